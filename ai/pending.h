// Placeholders for computer-opponent work that is not built yet.
#pragma once

#include <cstdint>
#include <vector>

struct City;

// ---- The city step and its production list ----
void ProcessCity(City& city);
// One entry of a city's production list; its fields come with the plan.
struct ProdEntry {};

// ---- Building sites: the scorers a city keeps per site kind ----
int ScoreSiteNear(int& x, int& y, int w, int h, uint8_t nation);
int ScoreSiteEdge(int& x, int& y, int w, int h, uint8_t nation);

// ---- Army squads ----
// The squad record with the fields a save file keeps; the squads' steps are
// not built yet, so nothing but a load fills it.
struct Crowd {
  const char* Name = nullptr;
  uint8_t Spare4[2] = {};
  uint8_t Nation = 0;
  uint8_t Flags = 0;  // bit 0 active
  uint16_t MemberCount = 0;
  std::vector<uint16_t> Members;  // MemberCount OIDs, 0xFFFF a gap
  int32_t LastMoveX = 0, LastMoveY = 0, LastMoveLen = 0;  // the last change of the target square
  int32_t Target[6] = {};  // x0, y0, w, h, x1, y1, in 4x4-cell blocks
  int32_t Box[6] = {};     // the blocks its members occupy, likewise
  int32_t Spare74[2] = {};
  int32_t GoalX = 0, GoalY = 0;
  int32_t Idle = 0, Total = 0;
  int32_t Mode = 0;  // 1 after gathering, 2 split off the guard
  int32_t Spare102 = 0;
  uint16_t Enemies[32] = {};
  int32_t LastScore = 0;
};
// A squad learns an enemy unit.
void CrowdAddEnemy(Crowd& crowd, uint16_t oid);
