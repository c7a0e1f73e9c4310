// Placeholders for computer-opponent work that is not built yet.
#pragma once

#include <cstdint>

// ---- City record (only what the shell and the unit code touch) ----
struct City {
  // Bit 0: a building project is under way; bit 1: the computer runs the nation.
  uint8_t FlagsA = 0;
};
extern City Cities[8];
void InitCity(City& city, int x, int y, uint8_t nation);
void ProcessCity(City& city);
void CountNationStats();

// ---- Nation statistics ----
struct NationStat {
  int StrongFactor = 0;
};
extern NationStat NationStats[8];
// The debug frame of the 4x4 block under the mouse.
void DrawBlockInfo(int x, int y);

// ---- Army squads: what the debug panel shows of one ----
struct Crowd {
  const char* Name = nullptr;
  uint16_t Enemies[32] = {};
  uint16_t MemberCount = 0;
};
// The squad a unit's CrowdLink names; none until the squads are built.
Crowd* CrowdAt(int16_t link);
// A squad, and a city, learn an enemy unit.
void CrowdAddEnemy(Crowd& crowd, uint16_t oid);
void CityAddEnemy(City& city, uint16_t oid);
