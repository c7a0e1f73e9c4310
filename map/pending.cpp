// Placeholders for work of this subsystem that is not built yet.
#include "map/pending.h"

void BuildRegionMap() {}
void UpdateBlockRegion(int, int) {}
void MergeRegionsAt(int, int) {}
