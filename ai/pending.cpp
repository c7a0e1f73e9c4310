// Placeholders for work of this subsystem that is not built yet.
#include "ai/pending.h"

#include "engine/pending.h"

City Cities[8];
void InitCity(City&, int x, int y, uint8_t nation) {
  pending::Call("InitCity", std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(nation));
}
void ProcessCity(City& city) { pending::Call("ProcessCity", std::to_string(&city - Cities)); }
void CountNationStats() { pending::Call("CountNationStats"); }

NationStat NationStats[8];
void DrawBlockInfo(int x, int y) { pending::Call("DrawBlockInfo", std::to_string(x) + "," + std::to_string(y)); }
Crowd* CrowdAt(int16_t) { return nullptr; }
void CrowdAddEnemy(Crowd& crowd, uint16_t oid) {
  pending::Call("CrowdAddEnemy", std::string(crowd.Name ? crowd.Name : "") + "," + std::to_string(oid));
}
void CityAddEnemy(City& city, uint16_t oid) {
  pending::Call("CityAddEnemy", pending::Args({static_cast<int>(&city - Cities), oid}));
}
