// Placeholders for map work that is not built yet.
#include "map/pending.h"

#include "engine/pending.h"

// The tile pictures: zero until they are loaded.
uint8_t TilePics[256][1024];
uint8_t HalfTilePics[256][256];
void LoadBackground() { pending::Call("LoadBackground"); }
void LoadTilePics() { pending::Call("LoadTilePics"); }
void LoadMPF(const char* name) { pending::Call("LoadMPF", name); }

uint8_t ShowHealthBars = 0, HideDebugInfo = 0, EditorHelp = 0;
void DrawMapView() { pending::Call("DrawMapView"); }
void DrawMiniMap() { pending::Call("DrawMiniMap"); }

int HillStep = 0, HillPen = 0, PaintPen = 0;
uint8_t HillMode = 0, PaintMode = 0, PaintKind = 0, PickStartPos = 0;
void LoadTileCompat(const char* file) { pending::Call("LoadTileCompat", file); }
