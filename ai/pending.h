// Placeholders for computer-opponent work that is not built yet.
#pragma once

#include <cstdint>

struct City;

// ---- The city step and its production list ----
void ProcessCity(City& city);
// One entry of a city's production list; its fields come with the plan.
struct ProdEntry {};
