// Rally points and teleports. A building whose type may set a destination
// keeps one target cell (DestX, DestY; DestX 0 none): where the units it
// trains go, and for a teleport the far end where every unit stepping on
// its pad lands. While the local player has such buildings selected their
// rally points blink as crosses on the map view and dots on the minimap.
#pragma once

#include <cstdint>

struct Order;
struct Unit;

// The teleport's pad: columns 1, 2 and rows 1..3 from its top-left cell.
constexpr int kPadColumns = 2, kPadRows = 3;
// How far the landing search grows from the rally point (side of the square).
constexpr int kLandingSide = 49;
// The teleport's damage per unit it moves.
constexpr int kTeleportPiercing = 18;
// The weapon whose animation plays where a unit vanished.
constexpr int kTeleportFlashWeapon = 21;

// Sets or clears the rally point of a ready building whose type may set a
// destination; a cell inside its own footprint clears it. A teleport given
// its first destination while it has no order opens its pad and gets the
// teleport order. Cells off the map, and units that may not, change nothing.
void SetDestination(Unit& u, int x, int y);
// The teleport order's handler: moves every ground unit on the pad to the
// free cell nearest the rally point.
void TeleportLink(Unit& t);

// Whether (x, y) is one of the teleport's own pad cells: on the pad and in
// its footprint (which stands on the map).
bool OnOwnPad(const Unit& t, int x, int y);
// Whether a teleport with these orders (in list order) has its pad open: it
// opens the pad as it takes the teleport order, which it keeps for its
// life. An open pad's own cells are the teleport's in UnitMap wherever no
// unit stands, and free in the ground layers.
bool PadOpen(const Unit& t, const Order* orders, int count);

// The rally points shown in this tick (the local player's selection).
constexpr int kMaxRallyMarkers = 512;
struct RallyMarkerList {
  uint8_t x[kMaxRallyMarkers] = {};
  uint8_t y[kMaxRallyMarkers] = {};
  int32_t count = 0;
};
extern RallyMarkerList RallyMarkers;

void ClearRallyMarkers();
// Appends one cell; the 513th marker of a tick is dropped.
void AddRallyMarker(uint8_t x, uint8_t y);
