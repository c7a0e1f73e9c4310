// The command executor on a raw command buffer, as a merged network frame
// hands it over: a fresh game with units of two nations each time, the
// buffer executed, then two ticks run what the commands set going.
#include <algorithm>
#include <cstring>

#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "engine/tick.h"
#include "map/mapfiles.h"
#include "tests/fuzz/frame.h"
#include "tools/datakit/types.h"

void FuzzSetUp() {
  fuzz::StartProgram();
  fuzz::StartGame();
  fuzz::PopulateGame();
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
  fuzz::Seed("orders", std::vector<uint8_t>(CmdBuf, CmdBuf + CmdLen));
  ClearCommands();
  CmdSelectBox(0, 0, 0, 4000, 4000);
  const uint8_t wall[] = {static_cast<uint8_t>(s.x + 5), s.y, static_cast<uint8_t>(s.x + 6), s.y};
  CmdBuildWall(0, 0, 2, wall);
  CmdProduce(0, kFootman);
  CmdRecallGroup(0, 1);
  CmdStop(0);
  CmdHold(0);
  CmdDestroySelf(0);
  fuzz::Seed("more", std::vector<uint8_t>(CmdBuf, CmdBuf + CmdLen));
  ClearCommands();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartGame();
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
