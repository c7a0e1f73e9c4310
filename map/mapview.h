// The map view: terrain, corpses, units and buildings with their frames and
// marks, projectiles, aircraft, fog, the placement preview and the overlays,
// drawn into the off-screen image once per frame from (mapx, mapy) on, in
// 32-pixel cells or, in the half view, 16-pixel cells.
#pragma once

#include <cstdint>

struct Unit;

// Health bars over selected units (key toggle), the debug panel off, the
// editor's help text on.
extern uint8_t ShowHealthBars, HideDebugInfo, EditorHelp;
// The debug panel of the block under the mouse (key 'C').
extern uint8_t ShowBlockInfo;
// Milliseconds the last full-view drawing spent on the terrain, and from
// the end of the terrain to the end of the rally markers.
extern int ViewTerrainTime, ViewObjectTime;

// The whole map view for this frame; hands over to DrawMapViewHalf in the
// half view. Projectiles move only in the first drawing after a game tick:
// any other drawing (a loop's first full redraw, a mode change) shows them
// where they are.
void DrawMapView();
void DrawMapViewHalf();

// Selection frame (and health bar) of a selected unit of the local nation.
void DrawUnitFrame(const Unit* unit);
void DrawUnitFrameHalf(const Unit* unit);
// Selection corners and, when ShowHealthBars, the health bar; a null unit
// draws nothing.
void DrawSelFrame(const Unit* unit);
void DrawSelFrameHalf(const Unit* unit);
// The damage marks by DamageFactor (full view only).
void DrawRankMarks(const Unit& unit);
// The centred defeat or victory banner.
void ShowGameResult();

// Keeps the view on the map: mapx at most msx - smaplx + 1, then at least 1
// (a map narrower than the view shows from column 1); likewise mapy. Every
// change of the view origin or size goes through it.
void ClampView();

