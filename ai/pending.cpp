// Placeholders for work of this subsystem that is not built yet.
#include "ai/pending.h"

#include "ai/city.h"
#include "engine/pending.h"

namespace pending_ai {
std::function<bool(City&, int&, int&, int, int, int)> SiteSearch;
std::function<uint16_t(int, int, uint8_t)> WorkerSearch;
}  // namespace pending_ai

namespace {
// The index comes from the address, so the city must be an element of Cities; the third one gives
// "2".
std::string CityNo(const City& city) { return std::to_string(&city - Cities); }
// A std::string must not be built from a null pointer, and Name is null by default.
std::string SquadName(const Crowd& crowd) { return crowd.Name ? crowd.Name : ""; }
}  // namespace

// Both scorers leave x and y as they came and rate every place 0.
int ScoreSiteNear(int&, int&, int, int, uint8_t) { return 0; }
int ScoreSiteEdge(int&, int&, int, int, uint8_t) { return 0; }
bool City::FindBuildSite(int& x, int& y, int w, int h, int kind) {
  pending::Call("FindBuildSite", CityNo(*this) + "," + pending::Args({w, h, kind}));
  // An unset std::function throws when called, so it is tested first; without one the answer is
  // false and x and y keep their values.
  return pending_ai::SiteSearch && pending_ai::SiteSearch(*this, x, y, w, h, kind);
}
bool FindPortSite(uint8_t nation, int& x, int& y) {
  return pending::Call("FindPortSite", pending::Args({nation, x, y})) != 0;
}
bool FindOilSite(int& x, int& y, int radius) { return pending::Call("FindOilSite", pending::Args({x, y, radius})) != 0; }
void SetBlockFlags(int x, int y, uint8_t nation) { pending::Call("SetBlockFlags", pending::Args({x, y, nation})); }
uint16_t FindIdleWorker(int x, int y, uint8_t nation) {
  pending::Call("FindIdleWorker", pending::Args({x, y, nation}));
  // The call is reported first either way, and the hook, if set, then decides the answer.
  return pending_ai::WorkerSearch ? pending_ai::WorkerSearch(x, y, nation) : 0xFFFF;
}
uint16_t FindIdleSeaWorker(int x, int y, uint8_t nation) {
  // 0xFFFF goes along because a plain 0 would read as an OID, not as "none".
  return static_cast<uint16_t>(pending::Call("FindIdleSeaWorker", pending::Args({x, y, nation}), 0xFFFF));
}

void CrowdAddEnemy(Crowd& crowd, uint16_t oid) { pending::Call("CrowdAddEnemy", SquadName(crowd) + "," + std::to_string(oid)); }
void ProcessCrowd(Crowd& crowd) { pending::Call("ProcessCrowd", SquadName(crowd)); }
void CrowdBounds(Crowd& crowd) { pending::Call("CrowdBounds", SquadName(crowd)); }
bool CrowdAttack(Crowd& crowd, int priority) {
  // Whatever number comes back is reduced to a bool, nonzero meaning true.
  return pending::Call("CrowdAttack", SquadName(crowd) + "," + std::to_string(priority)) != 0;
}
void KeepCrowdTogether(Crowd& crowd) { pending::Call("KeepCrowdTogether", SquadName(crowd)); }
bool TrimCrowd(Crowd& crowd) { return pending::Call("TrimCrowd", SquadName(crowd)) != 0; }
void GatherCrowd(Crowd& crowd, uint8_t nation) {
  pending::Call("GatherCrowd", SquadName(crowd) + "," + std::to_string(nation));
}
void DisbandCrowd(Crowd& crowd) { pending::Call("DisbandCrowd", SquadName(crowd)); }
