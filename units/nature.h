// Natural resources: the kinds read from "nres.dat", every nation's stocks,
// and the resources lying on the map as amounts at tile corners, taken one
// unit at a time by harvesting, the tiles changing as corners run empty.
//
// Kinds: 1 gold, 2 wood, 3 oil (0 none); oil lies in the oil-spot grid
// instead. A resource vertex (x, y) is the top-left corner of cell (x, y),
// at y * 256 + x; a cell's corner mask has bit 0 for its top-left corner,
// bit 1 top-right, bit 2 bottom-left, bit 3 bottom-right.
#pragma once

#include <cstdint>

class DigestWriter;

constexpr int kResKinds = 8;
constexpr uint8_t kGold = 1, kWood = 2, kOil = 3;
// The kind of an empty cost slot, which every stock can pay.
constexpr uint8_t kNoResKind = 255;
constexpr int32_t kDefaultGold = 5000;

struct ResKindRecord {
  uint8_t Defined = 0;
  char Name[32] = {};
  uint8_t CornerAmount = 0;  // full amount of one corner
  uint8_t Spare[2] = {};     // read, not used
  uint8_t LoadCapacity = 0;  // units a worker carries per trip
  int32_t CarryIdleAnim = 0;
  int32_t CarryMoveAnim = 1;
  int32_t DeliveryMultiplier = 0;  // resource added per carried unit
  // For each corner mask, four tiles to choose from.
  int32_t Tiles[16][4] = {};
};
extern ResKindRecord ResourceKind[kResKinds];

// Stocks and the bonus added to every delivered load, by nation and kind.
extern int32_t ResStock[8][kResKinds];
extern int32_t ResBonus[8][kResKinds];

// By tile number: the resource kind a tile shows and its corner mask.
extern uint8_t TileKind[256];
extern uint8_t TileMask[256];

// The kind and the units left at each vertex; rebuilt from the tiles after
// every map load.
extern uint8_t CornerKind[256 * 256];
extern uint8_t CornerAmount[256 * 256];
// The amount at a vertex; 0 for positions outside the grid.
uint8_t CornerAmountAt(int x, int y);

// Reads the kinds and their tiles. The stocks are cleared first and every
// nation gets 5000 gold; a missing file is reported and leaves just that.
void LoadNatureResources(const char* file = "nres.dat");
// The corners of the whole map from its tiles (one random draw per corner).
void BuildResourceCorners();
// The corners of one cell again from its tile (the editor's retiling).
void RetileCornersAt(int x, int y);

// Whether the nation can pay amount of the kind; an empty cost slot always.
// Stocks come from map files and prices from nation files unchecked: their
// sums stop at the ends of the 32-bit range instead of wrapping.
inline int32_t StockSum(int64_t stock, int64_t amount) {
  const int64_t v = stock + amount;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
bool HaveResource(uint8_t nation, uint8_t kind, uint16_t amount);

// The kind of the first corner of the cell still holding something, testing
// top-left, bottom-left, top-right, bottom-right; 0 none.
uint8_t GetResourceCornerAt(int x, int y);
// Takes one unit from each of the cell's four corners; the units taken.
int HarvestCell(int x, int y);
// Takes one unit from vertex (x, y); the last one retiles the four cells
// round it. False when the vertex is empty.
bool TakeFromCorner(int x, int y, uint8_t kind);
// The cell's tile from what is left at its corners; a resource cell with
// nothing left becomes free ground joined to its neighbours' area.
void RetileCell(int x, int y, uint8_t kind);
// The nearest vertex of the kind within rings of vertices round cell
// (x, y) that a worker of the region can reach; (x, y) becomes the free
// cell to walk to.
bool FindNearestResource(int& x, int& y, uint8_t rings, uint8_t kind, uint8_t region);
// For a worker on (x, y): the neighbour cell (north, east, west, south)
// whose outer corner holds the kind; false with x 255 when none.
bool AdjacentCorner(int& x, int& y, uint8_t kind);

void DigestNatureState(DigestWriter& w);
