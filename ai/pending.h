// Placeholders for computer-opponent work that is not built yet: the
// building sites and workers, and the army squads.
#pragma once

#include <cstdint>
#include <functional>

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
struct Crowd {
  enum : uint8_t { Active = 1 << 0 };
  const char* Name = nullptr;
  uint8_t Flags = 0;
  int32_t Mode = 0;  // 1 gathered, 2 split off the guard
  uint16_t Enemies[32] = {};
  uint16_t MemberCount = 0;
};
// The squad a unit's CrowdLink names; none until the squads are built.
Crowd* CrowdAt(int16_t link);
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
