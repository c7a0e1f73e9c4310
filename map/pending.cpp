// Placeholders for map work that is not built yet.
#include "map/pending.h"

#include "engine/pending.h"


void BuildRegionMap() {}
void UpdateBlockRegion(int, int) {}
void MergeRegionsAt(int, int) {}
