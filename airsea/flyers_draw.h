// Drawing the flyers: by altitude over their shadows, with the selection
// frames of the selected ones.
#pragma once

struct Unit;

void ShowFlyObjects();
void ShowFlyObjectsHalf();
void DrawFlySelection(const Unit& u);
