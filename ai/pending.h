// Placeholders for computer-opponent work that is not built yet.
#pragma once

#include <cstdint>

struct City;

// ---- The city step and its production list ----
void ProcessCity(City& city);
// One entry of a city's production list; its fields come with the plan.
struct ProdEntry {};

// ---- Building sites: the scorers a city keeps per site kind ----
int ScoreSiteNear(int& x, int& y, int w, int h, uint8_t nation);
int ScoreSiteEdge(int& x, int& y, int w, int h, uint8_t nation);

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
