// Placeholders for map work that is not built yet.
#include "map/pending.h"

#include "engine/pending.h"


void DrawMiniMap() { pending::Call("DrawMiniMap"); }
namespace {
std::string Area(int x, int y, int w, int h) {
  return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
}
}  // namespace
void HatchArea(int x, int y, int w, int h) { pending::Call("HatchArea", Area(x, y, w, h)); }
void HatchAreaOk(int x, int y, int w, int h) { pending::Call("HatchAreaOk", Area(x, y, w, h)); }
void HatchAreaHalf(int x, int y, int w, int h) { pending::Call("HatchAreaHalf", Area(x, y, w, h)); }
void HatchAreaOkHalf(int x, int y, int w, int h) { pending::Call("HatchAreaOkHalf", Area(x, y, w, h)); }
