// Placeholders for work of this subsystem that is not built yet.
#include "map/pending.h"

#include "engine/pending.h"

int msx = 0, msy = 0;
int minix = 0, miniy = 0;
void LoadLockTable() { pending::Call("LoadLockTable"); }

void LoadBackground() { pending::Call("LoadBackground"); }
void LoadTilePics() { pending::Call("LoadTilePics"); }
void LoadMPF(const char* name) { pending::Call("LoadMPF", name); }

void AllocLitTileCache() { pending::Call("AllocLitTileCache"); }

uint8_t FogOn = 0;
void BuildFogLevels() { pending::Call("BuildFogLevels"); }
void LoadGrdTables() { pending::Call("LoadGrdTables"); }

uint8_t ShowHealthBars = 0, HideDebugInfo = 0, EditorHelp = 0;
void DrawMapView() { pending::Call("DrawMapView"); }
void DrawMiniMap() { pending::Call("DrawMiniMap"); }

int HillStep = 0, HillPen = 0, PaintPen = 0;
uint8_t HillMode = 0, PaintMode = 0, PaintKind = 0, PickStartPos = 0;
void LoadTileCompat(const char* file) { pending::Call("LoadTileCompat", file); }
