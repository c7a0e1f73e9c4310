// Placeholders for map work that is not built yet.
#include "map/pending.h"

#include "engine/pending.h"


uint8_t ShowHealthBars = 0, HideDebugInfo = 0, EditorHelp = 0;
void DrawMapView() { pending::Call("DrawMapView"); }
void DrawMiniMap() { pending::Call("DrawMiniMap"); }

void BuildRegionMap() {}
void UpdateBlockRegion(int, int) {}
void MergeRegionsAt(int, int) {}
