// The unit under a point of the map, in map pixels: for the right click, the
// attack and cast modes and spell targets. Flying units are looked at first,
// through the flyer grid, then ground units and buildings through UnitMap;
// the first hit in scanning order wins. They only read.
#pragma once

#include <cstdint>

// x0 <= px <= x1 and y0 <= py <= y1.
bool PointInBox(int x0, int y0, int x1, int y1, int px, int py);

// Any unit: a flyer whose hit box (from 60 left and 50 above its centre to
// 60 right and 70 below) holds the point, in the point's block and those to
// its left and above; else the first unit on the cells left-above, left,
// above and at the point's cell, in that order, with no box test. So at a
// cell's centre a unit on the left or upper neighbour wins over the cell's
// own. 0xFFFF when none.
uint16_t PickUnitAt(int px, int py);

// A unit whose NMask lacks the nation's bit, in the 3 x 3 blocks and cells
// around the point: a flyer by its exact box, a ground unit by its box
// widened by 4 pixels on every side. 0xFFFF when none.
uint16_t PickEnemyAt(int px, int py, int nation);

// A unit of the nation, in the 3 x 3 blocks and cells around the point: a
// flyer by its box widened by 4 pixels, a ground unit by its exact box.
// 0xFFFF when none.
uint16_t PickOwnAt(int px, int py, int nation);
