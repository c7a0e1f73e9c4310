// The fog's drawing: the map view and the minimap darkened where the
// player's units do not see.
#pragma once

#include <cstdint>

// Darkness level by distance below full light.
extern uint8_t FogLevels[8192];

void BuildFogLevels();
// Darkness level of a visibility value.
int FogLevel(int v);

// Darkens the map view by the fog (full view; the half view's twin).
void ShowFog();
void DrawFogLayer();
void ShowFogHalf();
// Darkens one screen cell by the fog levels of its four corners.
void ShadeFogTile(int x, int y, int tl, int tr, int bl, int br);
void ShadeFogTileHalf(int x, int y, int tl, int tr, int bl, int br);
// Blacks out the minimap pixels of unseen cells.
void MiniMapFog();
