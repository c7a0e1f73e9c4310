// The save file. The seed is a save of a game on a kit map with units of
// two nations; a file that loads is played for two ticks (what passed the
// checks must be safe to run). A load empties the game before it places
// the file's and a refused one changes nothing, so the game the ticks
// played is emptied the same way afterwards: loading the seed back read
// every nation file twice more and halved the inputs a second.
#include "engine/tick.h"
#include "saves/clear.h"
#include "saves/loadsave.h"
#include "tests/fuzz/frame.h"

namespace {
std::vector<uint8_t> Base;
}

void FuzzSetUp() {
  fuzz::StartProgram();
  fuzz::StartGame("coast128.kv");
  fuzz::PopulateGame();
  if (!SaveBytes("fuzz", 7, Base) || LoadSaveBytes(Base) != SaveSection::None) fuzz::Die("the seed save does not load");
  fuzz::Seed("game.sav", Base);
  ClearGameState();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.sav", data, size);
  if (LoadGame("fuzz.sav")) {
    GameTick();
    GameTick();
    ClearGameState();
  }
  fuzz::EndInput();
  return 0;
}
