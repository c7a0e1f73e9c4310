// Drawing the flyers: by altitude over their shadows, with the selection
// frames of the selected ones.
#pragma once

#include <cstdint>

struct Unit;

void ShowFlyObjects();
void ShowFlyObjectsHalf();
void DrawFlySelection(const Unit& u);
// order[0 .. count) becomes 0 .. count - 1 ordered by height[], lowest
// first, equals in their order: the order the flyers are drawn in.
void SortFlyersByHeight(const int32_t* height, int* order, int count);
