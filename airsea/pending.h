// Placeholders for work of this subsystem that is not built yet: the ship
// and aircraft creators, the flyer grid, shots and explosions.
#pragma once

#include <cstdint>
#include <vector>

struct Nation;
struct Unit;

// The creators of ships and aircraft; true when a unit was made.
bool CreateShip(Nation& nation, int x, int y, int typeIndex);
bool CreateFlyObject(Nation& nation, int x, int y, int typeIndex);

// Takes a dying or erased flyer out of its flyer-grid cell: every entry
// holding its OID is freed and the cell's count lowered for each.
void RemoveFromFlyCell(const Unit& u);

// A shot flying in a direction (positions in 1/128 cell; shooter an OID,
// 0xFFFF none).
void LaunchShotDir(int weapon, int32_t x, int32_t y, int dir, int speed, uint8_t mask, uint16_t shooter);
// An explosion just above a point (1/128 cell).
void SpawnExplosion(int32_t x, int32_t y);

// ---- Test support: what the placeholders were asked ----
namespace pending_airsea {
struct Launch {
  int weapon;
  int32_t x, y;
  int dir, speed;
  uint8_t mask;
  uint16_t shooter;
};
struct Created {
  char kind;  // 'S' ship, 'F' flyer
  int nation, x, y, typeIndex;
};
extern std::vector<Launch> Launches;
extern std::vector<Created> Creations;
extern std::vector<uint16_t> FlyCellRemovals;  // OIDs
extern std::vector<std::pair<int32_t, int32_t>> Explosions;
}  // namespace pending_airsea
