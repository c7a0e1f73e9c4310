// The game tick and the end of the frame: the call order that network play
// relies on, the periodic work, the autosave and the frame pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "ai/city.h"
#include "commands/cmdbuf.h"
#include "commands/lockstep.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "map/layers.h"
#include "map/mapview.h"
#include "map/layers.h"
#include "map/terrain_paint.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "saves/loadsave.h"
#include "tests/harness/harness.h"
#include "ui/netdialogs.h"
#include "units/asks.h"
#include "units/building.h"
#include "units/create.h"
#include "units/rally.h"
#include "units/walls.h"
#include "units/unit.h"

namespace {

class TickTest : public harness::GameTest {
 protected:
  void TearDown() override {
    for (Unit*& u : UnitTable) u = nullptr;
    MaxObj = 0;
    harness::GameTest::TearDown();
  }
};

// What the tick's hook sees just before the city step.
struct AtCity {
  std::vector<int> cities;
  int stats = 0, count = 0, markers = -1;
  uint16_t index = 0;
  bool key = true;
};
AtCity at;

TEST_F(TickTest, OneTickCallsEveryStepInOrder) {
  // Slots 0, 2, 3 and 5 in use below MaxObj 6; slot 7 lies beyond it.
  Unit a, b, c, d, beyond;
  a.OID = 0, a.DestX = 5, a.DestY = 6, a.Selected = 1, a.NNum = 3;  // marker
  b.OID = 2, b.DestX = 7, b.DestY = 8, b.Selected = 0, b.NNum = 3;  // not selected
  c.OID = 3, c.DestX = 9, c.DestY = 9, c.Selected = 1, c.NNum = 4;  // another nation
  d.OID = 5, d.DestX = 0, d.DestY = 4, d.Selected = 1, d.NNum = 3;  // no rally point
  beyond.OID = 7;
  UnitTable[0] = &a, UnitTable[2] = &b, UnitTable[3] = &c, UnitTable[5] = &d, UnitTable[7] = &beyond;
  MaxObj = 6;
  LocalNation = 3;
  struct Case {
    int tickBefore;
    int city;
  };
  const Case cases[] = {
      // Tick 0: the random sample, then the city of nation 1.
      {0, 1},
      // Tick 7 becomes 8: nation 0's city, then the statistics and the
      // seekers (seen through what they changed).
      {7, 0},
      {12, 5},
  };
  for (const Case& cs : cases) {
    GameTickNo = cs.tickBefore;
    // The census the city step redoes shows that no other city runs.
    for (City& c : Cities) {
      c.FlagsA = 0;
      c.HighestType = 0xFFFF;
    }
    Cities[cs.city].FlagsA = kCityComputer;
    // The unit count and the random sample are real now: seen through what
    // they changed by the time the neighbouring steps run.
    MyUnitCount = OtherUnitCount = -1;
    uint16_t startIndex = RandIndex;
    // Seen just before the city step, which follows the keys.
    at = AtCity{};
    // A key that does nothing waits: it is taken before the city step.
    LastKey = 'Y';
    KeyWaiting = 1;
    // Last tick's markers, and a wall of the local nation: the wall pass
    // lights its cell after the flyers.
    RallyMarkers.count = 7;
    ClearWalls();
    WallCell cell;
    cell.x = cell.y = 12;
    cell.life = 1;
    WallSystem[0].Cells = {cell};
    WallSystem[0].Count = 1;
    WallSystem[0].Nation = 3;
    FogMap[12 * kMapSide + 12] = 0;
    // The statistics, real now, are seen by the record they reset: after
    // the city step, before the units.
    NationStats[6].MinX = -1;
    BeforeCityStep = [](int nation) {
      at.cities.push_back(nation);
      at.stats = NationStats[6].MinX;
      at.count = MyUnitCount;
      at.markers = RallyMarkers.count;
      at.index = RandIndex;
      at.key = KeyWaiting;
    };
    GameTick();
    BeforeCityStep = nullptr;
    EXPECT_EQ(at.cities, std::vector<int>{cs.city}) << "tick " << cs.tickBefore;
    EXPECT_EQ(GameTickNo, cs.tickBefore + 1);
    EXPECT_EQ(at.stats, -1);
    EXPECT_EQ(NationStats[6].MinX, cs.tickBefore % 8 == 7 ? 55255 : -1) << "tick " << cs.tickBefore;
    // The count runs first, on its 16-tick beat: three units of nation 3.
    EXPECT_EQ(at.count, cs.tickBefore % 16 == 0 ? 3 : -1) << "tick " << cs.tickBefore;
    // The markers are emptied before the city step and refilled in the second
    // pass: the selected unit of the local nation with a rally point.
    EXPECT_EQ(at.markers, 0);
    EXPECT_EQ(RallyMarkers.count, 1);
    EXPECT_EQ(RallyMarkers.x[0], 5);
    EXPECT_EQ(RallyMarkers.y[0], 6);
    EXPECT_EQ(FogMap[12 * kMapSide + 12], 10000);
    // The sample is drawn before the city step, and the key is taken.
    EXPECT_EQ(at.index, cs.tickBefore % 64 == 0 ? startIndex + 1 : startIndex) << "tick " << cs.tickBefore;
    EXPECT_FALSE(at.key);
    for (int k = 0; k < 8; k++)
      EXPECT_EQ(Cities[k].HighestType != 0xFFFF, k == cs.city) << "tick " << cs.tickBefore << " city " << k;
  }
}

TEST_F(TickTest, UnitsMadeOrEndedDuringAStepAreSeenInTheSamePass) {
  // The passes of the tick walk the table this way.
  Unit a, b, c;
  a.OID = 0, b.OID = 1, c.OID = 2;
  UnitTable[0] = &a;
  UnitTable[1] = &b;
  MaxObj = 2;
  std::vector<int> seen;
  ForEachUnit([&](Unit* u) {
    seen.push_back(u->OID);
    if (u == &a) {
      UnitTable[2] = &c;  // a creation raises MaxObj
      MaxObj = 3;
      UnitTable[1] = nullptr;  // a death frees the slot
    }
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 2}));
}

// The second pass reads only the slots whose units the first saw could
// need it, until a unit is made: from then on it reads every slot. Units
// made between the passes, below and above the others, and the units of
// the other nations, unselected or without a rally point: the markers are
// those of the selected units of the local nation with one, in slot order.
TEST_F(TickTest, TheSecondPassMeetsTheUnitsMadeSinceTheFirst) {
  LocalNation = 2;
  auto put = [](int slot, int nation, bool selected, int destX) {
    Unit& u = OpenSlot(slot);
    u.OID = static_cast<uint16_t>(slot);
    u.NNum = u.Owner = static_cast<uint8_t>(nation);
    u.Selected = selected;
    u.DestX = static_cast<uint8_t>(destX);
    u.DestY = static_cast<uint8_t>(slot);
    return &u;
  };
  static std::vector<int> madeBetween;
  static void (*harnessCheck)() = nullptr;
  harnessCheck = AfterUnitPass;
  struct Case {
    const char* what;
    std::vector<int> between;  // slots made between the passes, each marked
    std::vector<int> markers;  // the markers' rows: their units' slots
  } cases[] = {
      {"nothing made", {}, {3, 9}},
      {"one made below the others", {1}, {1, 3, 9}},
      {"one made above them", {20}, {3, 9, 20}},
      {"two", {6, 30}, {3, 6, 9, 30}},
  };
  for (const Case& c : cases) {
    for (Unit*& u : UnitTable) u = nullptr;
    MaxObj = 0;
    put(3, 2, true, 40);
    put(4, 2, false, 40);  // not selected
    put(5, 2, true, 0);    // no rally point
    put(7, 1, true, 40);   // another nation's
    put(9, 2, true, 41);
    madeBetween = c.between;
    AfterUnitPass = [] {
      if (harnessCheck) harnessCheck();
      for (int slot : madeBetween) {
        Unit& u = OpenSlot(slot);
        u.OID = static_cast<uint16_t>(slot);
        u.NNum = u.Owner = 2;
        u.Selected = true;
        u.DestX = 42;
        u.DestY = static_cast<uint8_t>(slot);
      }
    };
    GameTick();
    AfterUnitPass = harnessCheck;
    std::vector<int> rows;
    for (int k = 0; k < RallyMarkers.count; k++) rows.push_back(RallyMarkers.y[k]);
    EXPECT_EQ(rows, c.markers) << c.what;
  }
}

TEST_F(TickTest, PeriodicWorkFallsOnItsTicks) {
  // The sample is sign-extended from the table's 16 bits.
  RandTable[3] = -2;  // the third draw, at tick 128
  RandIndex = 0;
  GameTickNo = 0;
  std::vector<int> draws, stats;
  std::vector<int> cities;  // the city whose census ran, in the first ticks
  std::vector<int> counts;
  for (int t = 0; t < 130; t++) {
    uint16_t before = RandIndex;
    MyUnitCount = -1;
    NationStats[6].MinX = -1;
    for (City& c : Cities) c.HighestType = 0xFFFF;
    calls::StartRecording();
    GameTick();
    for (int k = 0; k < 8; k++)
      if (Cities[k].HighestType != 0xFFFF && t < 9) cities.push_back(k);
    if (RandIndex != before) draws.push_back(t);
    if (MyUnitCount != -1) counts.push_back(t);
    if (NationStats[6].MinX != -1) stats.push_back(t);
  }
  EXPECT_EQ(draws, (std::vector<int>{0, 64, 128}));
  EXPECT_EQ(SyncRandSample, -2);
  EXPECT_EQ(SyncIndexSample, 3);
  EXPECT_EQ(RandIndex, 3);
  EXPECT_EQ(stats, (std::vector<int>{7, 15, 23, 31, 39, 47, 55, 63, 71, 79, 87, 95, 103, 111, 119, 127}));
  // The count keeps its own 16-tick rhythm.
  EXPECT_EQ(counts, (std::vector<int>{0, 16, 32, 48, 64, 80, 96, 112, 128}));
  EXPECT_EQ(cities, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
  EXPECT_EQ(GameTickNo, 130);
}

TEST_F(TickTest, TicksPerSecondFollowTheTimeOfDay) {
  plat::headless::SetClock(5000);  // second 5 of the virtual day
  for (int i = 0; i < 3; i++) GameTick();
  EXPECT_EQ(FpsSecond, 5);
  EXPECT_EQ(FpsCount, 3);
  EXPECT_EQ(FPS, 0);
  plat::headless::SetClock(6200);
  GameTick();
  EXPECT_EQ(FPS, 3);
  EXPECT_EQ(FpsCount, 1);
  EXPECT_EQ(FpsSecond, 6);
  EXPECT_EQ(TickStart, 6200);
}

TEST_F(TickTest, AutosaveFourMinutesAfterAResetThenEveryMinute) {
  GameDelay = 0;
  struct Case {
    const char* what;
    uint32_t start;
    bool editor;
    int16_t players;
    int me, host;
    const char* save;  // the expected save call
  };
  const std::string single = "SaveGame(saveAUTO.sav,АВТОСОХРАНЕНИЕ,0)";
  // No corpse lies anywhere, as on every map.
  std::fill(std::begin(CorpseMap), std::end(CorpseMap), 0xFFFF);
  // The name the player gave the game stays the save dialog's default.
  std::strcpy(SaveName, "AB");
  const Case cases[] = {
      {"single", 1000, false, 1, 0, -1, "SaveGame"},
      {"single across the clock's wrap", 0xFFFD0000u, false, 1, 0, -1, "SaveGame"},
      {"editor", 5000, true, 1, 0, -1, "SaveGame"},
      {"network host", 1000, false, 2, 7, 7, "command"},
      {"network client", 1000, false, 3, 8, 7, nullptr},
  };
  for (const Case& c : cases) {
    NPlayers = c.players;
    MyPlayerID = c.me;
    HostPlayerID = c.host;
    LocalNation = 2;
    std::snprintf(AutosaveName, 32, "Save 42");
    plat::headless::SetClock(c.start);
    if (c.editor)
      ResetForEditor();
    else
      ResetForGame();
    // The frame reads the clock before its one pacing pump.
    struct Step {
      uint32_t at;
      bool saves;
    };
    const Step steps[] = {{60000, false}, {240000, false}, {240001, true}, {250000, false},
                          {300001, false}, {300002, true}, {360003, true}};
    for (const Step& s : steps) {
      uint32_t now = c.start + s.at;
      plat::headless::SetClock(now);
      plat::RemoveFile("saveAUTO.sav");
      EndGameFrame();
      // The autosave's file, by the name and key its header holds.
      std::vector<std::string> saves;
      if (plat::FileExists("saveAUTO.sav")) {
        const std::vector<uint8_t> b = harness::ReadFile(dir->File("saveAUTO.sav"));
        if (b.size() > 15 && b.size() >= 15u + b[14]) {
          const std::string name(reinterpret_cast<const char*>(&b[15]));
          const int32_t key = static_cast<int32_t>(b[8] | b[9] << 8 | b[10] << 16 | static_cast<uint32_t>(b[11]) << 24);
          saves.push_back("SaveGame(saveAUTO.sav," + name + "," + std::to_string(key) + ")");
        }
      }
      // The host's save is a command for the next frame: opcode, nation,
      // key, name length and name.
      std::vector<uint8_t> command(CmdBuf, CmdBuf + CmdLen), expectedCommand;
      std::vector<std::string> expected;
      if (s.saves && c.save) {
        if (std::string(c.save) == "SaveGame") {
          expected.push_back(single);
        } else {
          expectedCommand = {40, 2, static_cast<uint8_t>(now), static_cast<uint8_t>(now >> 8),
                             static_cast<uint8_t>(now >> 16), static_cast<uint8_t>(now >> 24), 7};
          for (char ch : std::string("Save 42")) expectedCommand.push_back(static_cast<uint8_t>(ch));
        }
      }
      EXPECT_EQ(saves, expected) << c.what << " at +" << s.at;
      EXPECT_EQ(command, expectedCommand) << c.what << " at +" << s.at;
      // Host or not, the next autosave is a minute away.
      if (s.saves) {
        EXPECT_EQ(static_cast<uint32_t>(LastAutoSave), now) << c.what;
      }
      EXPECT_STREQ(SaveName, "AB") << c.what << " at +" << s.at;
    }
  }
}

TEST_F(TickTest, EndOfFrameOrderThenPacing) {
  GameDelay = 0;
  // The frame's commands are executed between the exchange and the spells.
  ASSERT_TRUE(CmdStop(0));
  std::vector<int> lengths;
  calls::Hook = [&](const std::string& e) {
    if (e == "SpellStep") lengths.push_back(CmdLen);
  };
  harness::TracePumps();
  harness::MarkFrameEnds();
  calls::StartRecording();
  EndGameFrame();
  calls::Hook = nullptr;
  EXPECT_EQ(calls::Trace, (std::vector<std::string>{"SpellStep", "PumpMessages"}));
  EXPECT_EQ(lengths, (std::vector<int>{0}));
}

TEST_F(TickTest, PacingWaitsForTheDelayAndAlwaysEnds) {
  struct Case {
    int delay;
    uint32_t clock;
    uint32_t sinceTickStart;  // ms the frame has already taken
    uint64_t pumps;
  };
  const Case cases[] = {
      {0, 1000, 0, 1},              // still pumps once
      {50, 1000, 0, 50},
      {50, 0xFFFFFFF0u, 0, 50},     // across the clock's wrap
      {50, 1000, 20, 30},
      {50, 1000, 80, 1},            // a long frame is not shortened further
      {100, 1000, 0, 100},
      {-5, 1000, 0, 1},             // out of range: held to 0..100
      {INT_MIN, 1000, 0, 1},
      {1000, 1000, 0, 100},
      {INT_MAX, 0xFFFFFF00u, 0, 100},
  };
  for (const Case& c : cases) {
    GameDelay = c.delay;
    LastAutoSave = static_cast<int>(c.clock);
    plat::headless::SetClock(c.clock);
    TickStart = static_cast<int>(c.clock - c.sinceTickStart);
    uint64_t before = plat::headless::PumpCount();
    EndGameFrame();
    EXPECT_EQ(plat::headless::PumpCount() - before, c.pumps) << "delay " << c.delay << " clock " << c.clock;
  }
}

TEST_F(TickTest, ResetsPutTheModesIntoTheirStartState) {
  struct Case {
    bool editor;
    uint8_t editorMode, fog, help;
  };
  for (const Case& c : {Case{false, 0, 1, 0}, Case{true, 1, 0, 1}}) {
    HillPen = PaintPen = 9;
    PaintKind = HillMode = PaintMode = PickStartPos = 5;
    MyUnitCount = OtherUnitCount = 0;
    GameStartTime = 77;
    plat::headless::SetClock(0xFFFFF000u);
    if (c.editor)
      ResetForEditor();
    else
      ResetForGame();
    EXPECT_EQ(HillPen, 3);
    EXPECT_EQ(PaintPen, 2);
    EXPECT_EQ(PaintKind + HillMode + PaintMode + PickStartPos, 0);
    EXPECT_EQ(EditorMode, c.editorMode);
    EXPECT_EQ(FogOn, c.fog);
    EXPECT_EQ(EditorHelp, c.help);
    EXPECT_EQ(MyUnitCount, 1);
    EXPECT_EQ(OtherUnitCount, 1);
    EXPECT_EQ(static_cast<uint32_t>(LastAutoSave), 0xFFFFF000u + 180000u);
    EXPECT_EQ(static_cast<uint32_t>(GameStartTime), c.editor ? 77u : 0xFFFFF000u);
  }
}

}  // namespace
