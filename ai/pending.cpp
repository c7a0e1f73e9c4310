// Placeholders for work of this subsystem that is not built yet.
#include "ai/pending.h"

#include "ai/city.h"
#include "engine/pending.h"

void ProcessCity(City& city) { pending::Call("ProcessCity", std::to_string(&city - Cities)); }
int ScoreSiteNear(int&, int&, int, int, uint8_t) { return 0; }
int ScoreSiteEdge(int&, int&, int, int, uint8_t) { return 0; }
void CrowdAddEnemy(Crowd& crowd, uint16_t oid) {
  pending::Call("CrowdAddEnemy", std::string(crowd.Name ? crowd.Name : "") + "," + std::to_string(oid));
}
