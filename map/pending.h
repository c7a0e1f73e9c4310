// Placeholders for map work that is not built yet.
#pragma once

#include <cstdint>

// ---- Map layers ----
extern int msx, msy;
extern int minix, miniy;
void LoadLockTable();

// ---- Map files ----
void LoadBackground();
void LoadTilePics();
void LoadMPF(const char* name);

// ---- Relief and the lit-tile cache ----
void AllocLitTileCache();

// ---- Fog of war and darkness tables ----
extern uint8_t FogOn;
void BuildFogLevels();
void LoadGrdTables();

// ---- Map view and minimap ----
extern uint8_t ShowHealthBars, HideDebugInfo, EditorHelp;
void DrawMapView();
void DrawMiniMap();

// ---- Terrain painting in the editor ----
extern int HillStep, HillPen, PaintPen;
extern uint8_t HillMode, PaintMode, PaintKind, PickStartPos;
void LoadTileCompat(const char* file);
