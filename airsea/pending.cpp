// Placeholders for work of this subsystem that is not built yet.
#include "airsea/pending.h"

#include "units/pending.h"
#include "units/unit.h"

namespace pending_airsea {
std::vector<Launch> Launches;
std::vector<Created> Creations;
std::vector<uint16_t> FlyCellRemovals;
std::vector<std::pair<int32_t, int32_t>> Explosions;
}  // namespace pending_airsea

namespace {
int NationNumber(const Nation& n) {
  for (int i = 0; i < 8; i++)
    if (&Nations[i] == &n) return i;
  return -1;
}
}  // namespace

bool CreateShip(Nation& nation, int x, int y, int typeIndex) {
  pending_airsea::Creations.push_back({'S', NationNumber(nation), x, y, typeIndex});
  return false;
}

bool CreateFlyObject(Nation& nation, int x, int y, int typeIndex) {
  pending_airsea::Creations.push_back({'F', NationNumber(nation), x, y, typeIndex});
  return false;
}

void RemoveFromFlyCell(const Unit& u) { pending_airsea::FlyCellRemovals.push_back(u.OID); }

void LaunchShotDir(int weapon, int32_t x, int32_t y, int dir, int speed, uint8_t mask, uint16_t shooter) {
  pending_airsea::Launches.push_back({weapon, x, y, dir, speed, mask, shooter});
}

void SpawnExplosion(int32_t x, int32_t y) { pending_airsea::Explosions.push_back({x, y}); }
