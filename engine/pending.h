// Placeholders for engine work that is not built yet: the tick globals and
// the positional sounds.
#pragma once

#include <cstdint>
#include <vector>

// Ticks since the start; +1 per GameTick.
extern int GameTickNo;
// The nation this machine's player commands.
extern int LocalNation;

// Play a sound id for map cell (x, y); a negative id plays nothing.
void PlayWarSound(int x, int y, int id);
void PlayOrderSound(int x, int y, int id);

// ---- Test support: what the placeholders were asked ----
namespace pending_engine {
struct Sound {
  char rule;  // 'W' war, 'O' order
  int x, y, id;
};
extern std::vector<Sound> Sounds;
}  // namespace pending_engine
