// Research: a complete building researches an upgrade its type lists. The
// research order counts the research time, waits while the gold is short,
// then charges the gold, makes the follow-up upgrades available and applies
// the effect: a delivery bonus, a better unit type, the building turned into
// another type in place, or a spell enabled.
#pragma once

#include <cstdint>

class DigestWriter;
struct Upgrade;
struct Unit;

// The research order's parameters (record offsets): the upgrade index, the
// progress (from 1) and the total (the research time).
constexpr int kUpgradeAt = 13, kUpgradeProgressAt = 15, kUpgradeTotalAt = 17;

// Starts research of the nation's upgrade on a ready building whose type
// lists it, when the upgrade is available and the nation has its gold (taken
// only at the end). Refused silently otherwise, and when the order pool is
// full or a conversion would not fit on the building's cells. An upgrade
// researched once only is taken at once, so no other building starts it.
void StartUpgrade(Unit& u, int upgrade);

// The handler of the research order, once per animation cycle.
void UpgradeLink(Unit& u);

// The upgrade's effect for the nation; a conversion turns unit (the
// researching building) into the upgrade's type. A kind without effect, or
// data naming nothing of the nation, does nothing.
void ApplyUpgrade(Upgrade& up, uint8_t nation, Unit& unit);

// Whether the building could be turned into the nation's type at its cell:
// a type of another footprint needs its new cells on the map and free
// (cells it holds itself count as free).
bool ConversionFits(const Unit& u, int typeIndex);

// What research changes beyond the types' saved values: every upgrade's
// flags, the types' light range and regeneration, the spell table.
void DigestUpgradeState(DigestWriter& w);
