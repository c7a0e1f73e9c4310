// Sea building and oil. Oil lies at spots on the water, one per 2x2-cell
// block of ResMap. A ship that can build (a sea worker) raises water
// buildings in trips between the site and the nearest own coast building;
// once an oil platform is complete the ship becomes its tanker: it enters
// the platform, loads, sails to the nearest coast building and delivers 10
// oil, over and over. Both orders are order type 39 and hold their target
// by OID and Serial.
#pragma once

#include <cstdint>

class DigestWriter;
struct Order;
struct Unit;

// Oil of each 2x2 block's spot, (y / 2) * 128 + x / 2; 0 none. Harvesting
// never lowers it.
extern uint16_t ResMap[128 * 128];

// The sea orders' parameters (record offsets): the target's OID and Serial.
constexpr int kSeaTargetAt = 11, kSeaSerialAt = 13;
// Oil a tanker delivers per trip.
constexpr int kOilPerTrip = 10;

// Sends a sea worker to build or repair a live water building of its own
// or an allied nation. Refused below the ship's OrderPrio, for a unit that
// is no worker or is a building, and when the order pool is full.
bool OrderSeaBuild(Unit& u, int building, int priority);
// Makes a sea worker the tanker of an own, finished oil platform; refused
// as above.
bool OrderOilHarvest(Unit& u, int platform, int priority);

// The handlers of the two orders, once per cycle of a ship at rest.
void SeaBuildLink(Unit& u);
void OilHarvestLink(Unit& u);

// Whether the unit, running this order (null: none), is a tanker loading
// inside its platform: it has the platform's cell but stands in no layer of
// the map until it comes out.
bool InsidePlatform(const Unit& u, const Order* running);
// The same for a unit of the game, by the order it runs. It obeys nothing
// until it is out, as a passenger does not.
bool InsidePlatform(const Unit& u);

// The nearest live coast building of the ship's nation (Chebyshev distance,
// the first of equals); 0xFFFF when there is none.
uint16_t FindCoastDepot(const Unit& u);

void DigestOilSpotState(DigestWriter& w);
