// The random start cells of a new blank map: each nation placed draws one
// away from the others, and the cells are game state.
#pragma once

class DigestWriter;

// The start cells RandomStartPos gave the nations placed so far; -1 none.
extern int RandStartX[8], RandStartY[8];

void ClearStartPos();
// A cell whose 16 x 16 block from it is free of ground locks and that lies
// at least 25 cells (|dx| + |dy|) from every nation placed so far.
void RandomStartPos(int& x, int& y);

void DigestStartPosState(DigestWriter& w);
