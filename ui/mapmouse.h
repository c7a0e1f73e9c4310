// The mouse on the map: selections by the rubber band, orders by right
// click, building placement, the map-click modes, the key selections, the
// editor's tools, edge scrolling, the minimap jump and the half view. Every
// player action becomes a command; only the editor's tools and the view
// change state here.
#pragma once

#include <cstdint>

struct MonsterType;

// The rubber band's anchor in map pixels: it follows the mouse while the
// left button is up.
extern int DragAnchorX, DragAnchorY;
// A band or an order reply was started by the current press.
extern uint8_t DragActive;
// The info panel plays the first selected unit's reply: kind 0 selection,
// 1 order.
extern uint8_t ReplyPending;
extern int ReplyKind;
// The next left click on the map goes to the handler (nation, cell x, y).
extern uint8_t MapClickMode;
extern void (*MapClickHandler)(int nation, int x, int y);
// A selection or special command chosen by a key, carried out by the next
// mouse pass.
extern uint8_t CommandMode;
// The type a left click places (below 200), 254 an oil spot, 255 none.
extern uint16_t PlaceType;

// One mouse pass with the mouse at screen pixel (x, y).
void ProcessMapMouse(int x, int y);
// At most one reply sound per press.
void RequestUnitReply(int kind);
// Switch the map view to 16-pixel cells and back to the laid-out view.
void SetHalfView();
void SetFullView();

// May an n x n building stand with its top-left at (x, y)? Always in the
// editor; else every cell lies two cells inside the map and is explored.
bool CheckBuildArea(int x, int y, int n);
// False, with a warning line, when a type that takes gold deliveries would
// stand too near a gold corner; true for every other type.
bool CheckGoldDistance(int x, int y, const MonsterType* type);
// Both checks for the building waiting to be placed, with its own nation's
// type for each; false when that type does not exist.
bool BuildSiteOk(int x, int y);
