// The save file. The seed is a save of a game on a kit map with units of
// two nations, nation 1 run by the computer with a squad of its warriors;
// a file that loads is played for two ticks from tick 0, as the load
// command starts it (what passed the checks must be safe to run: nation 1's
// city step runs its squads). A load empties the game before it places the
// file's and a refused one changes nothing, so the game the ticks played is
// emptied the same way afterwards: loading the seed back would read every
// nation file again. More seeds: the same game with one squad number out of
// its range, which the reader refuses. The input is handed to the reader
// as the bytes a file read gives (the set-up reads the seed from its file
// once, by the same load); its copy keeps its room from input to input.
#include <algorithm>
#include <iterator>

#include "ai/city.h"
#include "engine/digest.h"
#include "engine/tick.h"
#include "saves/clear.h"
#include "saves/loadsave.h"
#include "tests/fuzz/frame.h"
#include "units/unit.h"

namespace {
std::vector<uint8_t> Base, Input;

int RunSave(const uint8_t* data, size_t size) {
  Input.assign(data, data + size);
  if (LoadSaveBytes(Input) == SaveSection::None) {
    GameTickNo = 0;
    GameTick();
    GameTick();
    ClearGameState();
  }
  fuzz::EndInput();
  return 0;
}

// Nation 1's warriors as its first squad, where they stand.
void RaiseSquad() {
  City& city = Cities[1];
  city.FlagsA |= kCityComputer;
  Crowd& q = city.Squads[0];
  q.Nation = 1;
  q.Flags = Crowd::Active;
  q.Members.clear();
  for (int i = 0; i < MaxObj; i++)
    if (Unit* u = UnitTable[i]; u && u->NNum == 1 && u->UnitKind == 2) {
      q.Members.push_back(u->OID);
      u->CrowdLink = CrowdLinkOf(1, 0);
    }
  q.MemberCount = static_cast<uint16_t>(q.Members.size());
  CrowdBounds(q);
  const int32_t target[6] = {q.Box[0], q.Box[1], 2, 2, q.Box[0] + 1, q.Box[1] + 1};
  std::copy(std::begin(target), std::end(target), q.Target);
  q.LastMoveX = 4;
  q.LastMoveLen = 16;
  q.GoalX = q.GoalY = 10;
  q.Mode = 1;
}
}  // namespace

void FuzzSetUp() {
  fuzz::StartProgram();
  fuzz::StartGame("coast128.kv");
  fuzz::PopulateGame();
  RaiseSquad();
  if (!SaveBytes("fuzz", 7, Base) || LoadSaveBytes(Base) != SaveSection::None) fuzz::Die("the seed save does not load");
  GameTickNo = 0;  // as every input's load is played from
  const uint64_t loaded = StateDigest();
  fuzz::Seed("game.sav", Base);
  Crowd& q = Cities[1].Squads[0];
  const struct {
    const char* name;
    int32_t* field;
    int32_t value;
  } outOfRange[] = {
      {"squad-target.sav", &q.Target[0], 100000}, {"squad-last-move.sav", &q.LastMoveX, 1000000000},
      {"squad-box.sav", &q.Box[4], 64},           {"squad-goal.sav", &q.GoalY, -1000000},
      {"squad-idle.sav", &q.Idle, 5000},          {"squad-mode.sav", &q.Mode, 3},
  };
  for (const auto& s : outOfRange) {
    const int32_t kept = *s.field;
    *s.field = s.value;
    std::vector<uint8_t> bytes;
    if (SaveBytes("fuzz", 7, bytes)) fuzz::Seed(s.name, bytes);
    *s.field = kept;
  }
  ClearGameState();
  fuzz::WriteInput("fuzz.sav", Base.data(), Base.size());
  // The seed loads from its file into the game its first load made, and
  // nothing of one input reaches the next: after a refused file and a load
  // played and emptied, it loads into the same game again.
  const bool fromFile = LoadGame("fuzz.sav");
  GameTickNo = 0;
  if (!fromFile || StateDigest() != loaded) fuzz::Die("the seed save loads from its file into another game");
  ClearGameState();
  std::vector<uint8_t> cut(Base.begin(), Base.begin() + static_cast<std::ptrdiff_t>(Base.size() / 2));
  RunSave(cut.data(), cut.size());
  RunSave(Base.data(), Base.size());
  const bool again = LoadSaveBytes(Base) == SaveSection::None;
  GameTickNo = 0;
  if (!again || StateDigest() != loaded)
    fuzz::Die("the seed loads into another state after other inputs");
  ClearGameState();
  fuzz::EndInput();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return RunSave(data, size); }
