// The command executor on a raw command buffer, as a merged network frame
// hands it over: a fresh game on the kit's smallest map, which holds every
// kind of ground, objects and walls, with units of two nations each time,
// the buffer executed, then two ticks run what the commands set going. The
// set-up checks that an input run again ends in the same state, and that
// the cheap start every input takes is a full one.
#include <algorithm>
#include <cstring>

#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "engine/tick.h"
#include "map/mapfiles.h"
#include "tests/fuzz/frame.h"
#include "tools/datakit/types.h"
#include "units/nation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

void FuzzSetUp() {
  fuzz::StartProgram();
  fuzz::StartGame("wilds64.kv", true, true);
  fuzz::PopulateGame();
  const uint64_t fullStart = StateDigest();
  // Seeds: what the encoders write for the orders a player gives.
  using namespace datakit::types;
  const StartCell s = StartPos[0], t = StartPos[1];
  ClearCommands();
  CmdSelectRect(0, static_cast<uint8_t>(s.x - 3), static_cast<uint8_t>(s.y - 3), static_cast<uint8_t>(s.x + 3),
                static_cast<uint8_t>(s.y + 3));
  CmdGroupMove(0, t.x, t.y);
  CmdStoreGroup(0, 1);
  CmdAttackPoint(0, t.x, t.y);
  CmdSelectRectType(1, static_cast<uint8_t>(t.x - 3), static_cast<uint8_t>(t.y - 3), static_cast<uint8_t>(t.x + 3),
                    static_cast<uint8_t>(t.y + 3), kWorker);
  CmdBuild(1, static_cast<uint8_t>(t.x + 4), t.y, kFarm);
  CmdHarvest(1, static_cast<uint8_t>(t.x + 2), static_cast<uint8_t>(t.y + 2), 1);
  CmdPatrol(1, s.x, s.y);
  const std::vector<uint8_t> orders(CmdBuf, CmdBuf + CmdLen);
  fuzz::Seed("orders", orders);
  ClearCommands();
  CmdSelectBox(0, 0, 0, 4000, 4000);
  const uint8_t wall[] = {static_cast<uint8_t>(s.x + 5), s.y, static_cast<uint8_t>(s.x + 6), s.y};
  CmdBuildWall(0, 0, 2, wall);
  CmdProduce(0, kFootman);
  CmdRecallGroup(0, 1);
  CmdStop(0);
  CmdHold(0);
  CmdDestroySelf(0);
  const std::vector<uint8_t> more(CmdBuf, CmdBuf + CmdLen);
  fuzz::Seed("more", more);
  // A save command writes a file of the data copy, a load command reads
  // one: what an input saved must not be there for the next to load.
  ClearCommands();
  CmdSelectBox(0, 0, 0, 4000, 4000);
  CmdGroupMove(0, t.x, t.y);
  CmdSaveGame(0, 7, "kept");
  CmdSaveGame(1, 8, "other");
  const std::vector<uint8_t> saves(CmdBuf, CmdBuf + CmdLen);
  fuzz::Seed("saves", saves);
  ClearCommands();
  CmdLoadGame(0, 7, "kept");
  CmdLoadGame(1, 8, "other");
  const std::vector<uint8_t> loads(CmdBuf, CmdBuf + CmdLen);
  fuzz::Seed("loads", loads);
  ClearCommands();
  fuzz::CheckSameStart(LLVMFuzzerTestOneInput, orders, more);
  fuzz::CheckSameStart(LLVMFuzzerTestOneInput, more, orders);
  fuzz::CheckSameStart(LLVMFuzzerTestOneInput, loads, saves);
  fuzz::CheckSameStart(LLVMFuzzerTestOneInput, saves, loads);
  // After a game played, and what upgrades change in the nations' types
  // and upgrades, the cheap start gives what a full one gave.
  Nations[0].Mon[kFootman]->Armour++;
  Nations[1].Mon[kArcher]->Regenerates = true;
  for (Nation& n : Nations)
    if (n.UpgradeCount > 0 && n.UpgradeList[0]) n.UpgradeList[0]->Progress++;
  if (fuzz::NationsAsKept()) fuzz::Die("the nations' records are not compared");
  fuzz::RestartGame();
  fuzz::PopulateGame();
  if (StateDigest() != fullStart) fuzz::Die("a start again differs from a full start");
  if (!fuzz::NationsAsKept()) fuzz::Die("a start again leaves the nations' records as a game changed them");
  if (!fuzz::OnlyKitFiles()) fuzz::Die("a start again leaves the files an input wrote");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RestartGame();
  fuzz::PopulateGame();
  ClearCommands();
  CmdLen = static_cast<int>(std::min<size_t>(size, kMergedCmdBytes));
  std::memcpy(CmdBuf, data, static_cast<size_t>(CmdLen));
  ExecuteCommands();
  GameTick();
  GameTick();
  fuzz::EndInput();
  return 0;
}
