// Placeholders for map work that is not built yet.
#pragma once

#include <cstdint>

// ---- Map files and the tile pictures loaded at start-up ----
extern uint8_t TilePics[256][1024];
extern uint8_t HalfTilePics[256][256];
void LoadBackground();
void LoadTilePics();
void LoadMPF(const char* name);

// ---- Map view and minimap ----
extern uint8_t ShowHealthBars, HideDebugInfo, EditorHelp;
void DrawMapView();
void DrawMiniMap();

// ---- Terrain painting in the editor ----
extern int HillStep, HillPen, PaintPen;
extern uint8_t HillMode, PaintMode, PaintKind, PickStartPos;
void LoadTileCompat(const char* file);
