// Placeholders for map work that is not built yet.
#pragma once

#include <cstdint>


// ---- Map view and minimap ----
extern uint8_t ShowHealthBars, HideDebugInfo, EditorHelp;
void DrawMapView();
void DrawMiniMap();

// ---- Regions of connected land and water ----
void BuildRegionMap();
void UpdateBlockRegion(int x, int y);
void MergeRegionsAt(int x, int y);
