// Placeholders for work of this subsystem that is not built yet.
#pragma once

#include <cstdint>
#include <string>

// The description of a unit or building type: only the fields read so far.
struct MonsterType {
  std::string Name;  // display name, "_" turned into blanks
  uint8_t Kind = 0;
  uint16_t Life = 0;
  uint16_t Armour = 0;
  uint16_t PiercingDamage = 0;
  uint16_t BasicDamage = 0;
};
