// Placeholders for computer-opponent work that is not built yet: the
// building sites and workers, and the army squads' steps.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct City;

// ---- Building sites and workers ----
int ScoreSiteNear(int& x, int& y, int w, int h, uint8_t nation);
int ScoreSiteEdge(int& x, int& y, int w, int h, uint8_t nation);
// A site for a port near (x, y), the nation's mean building cell; the
// nearest oil spot within radius of (x, y). False (nothing found) for now.
bool FindPortSite(uint8_t nation, int& x, int& y);
bool FindOilSite(int& x, int& y, int radius);
// Marks the nation's blocks round a building laid at (x, y).
void SetBlockFlags(int x, int y, uint8_t nation);
// The nearest idle land or sea worker of the nation; 0xFFFF for now.
uint16_t FindIdleWorker(int x, int y, uint8_t nation);
uint16_t FindIdleSeaWorker(int x, int y, uint8_t nation);

// ---- Army squads ----
// The squad record with the fields a save file keeps; the squads' steps are
// not built yet, so nothing but a load and the city step's recall fill it.
struct Crowd {
  enum : uint8_t { Active = 1 << 0 };
  const char* Name = nullptr;
  uint8_t Spare4[2] = {};
  uint8_t Nation = 0;
  uint8_t Flags = 0;  // Active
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
// The squad verbs the city step calls.
void ProcessCrowd(Crowd& crowd);
void CrowdBounds(Crowd& crowd);
bool CrowdAttack(Crowd& crowd, int priority);
void KeepCrowdTogether(Crowd& crowd);
// Releases part of the guard for a new squad: true when it did.
bool TrimCrowd(Crowd& crowd);
void GatherCrowd(Crowd& crowd, uint8_t nation);
void DisbandCrowd(Crowd& crowd);

// ---- Test support: what the searches above answer until they are built ----
namespace pending_ai {
// When set, City::FindBuildSite and FindIdleWorker ask these instead of
// finding nothing.
extern std::function<bool(City& city, int& x, int& y, int w, int h, int kind)> SiteSearch;
extern std::function<uint16_t(int x, int y, uint8_t nation)> WorkerSearch;
}  // namespace pending_ai
