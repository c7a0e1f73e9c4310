// Every save the game writes loads, and plays on as in a fresh program. On
// every kit map, computer nations play with everything the kit has: besides
// what their cities build, each has an oil platform with its tanker on maps
// with oil, a transport that takes passengers on and puts them off, a
// teleport its rangers walk across, mages that cast the spells, flyers and a
// wall, all ordered by commands as a player orders them. The game is saved
// by the save command every few hundred ticks, and whenever one of the
// states a save must keep first shows (a tanker loading inside its platform,
// a unit on an open pad, passengers aboard, a lifted unit, a spell, a wall,
// many shots in flight), and the autosave writes its file among them. Each
// file is loaded in the program started afresh and played on: it loads with
// no word, it gives back every field it stores, nothing is reported while it
// plays, and a new process that loads it plays the same game tick for tick.
//
// CI plays each game short; GAME_LONG=1 (tools/run-tests --long) plays it
// long, with more saves, and checks every one of them in a process of its
// own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "airsea/flyers.h"
#include "airsea/ships.h"
#include "airsea/shots.h"
#include "airsea/spells.h"
#include "airsea/weapons.h"
#include "commands/cmdbuf.h"
#include "descriptions/monster_type.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "platform/platform.h"
#include "saves/loadsave.h"
#include "tests/harness/play_fixture.h"
#include "tests/harness/save_bytes.h"
#include "tests/harness/war_game.h"
#include "tools/datakit/types.h"
#include "units/building.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/rally.h"
#include "units/seawork.h"
#include "units/unit.h"
#include "units/walls.h"

namespace {

namespace kit = datakit::types;

bool Long() {
  const char* v = std::getenv("GAME_LONG");
  return v && *v && std::string(v) != "0";
}

// How long the game runs, how often it is saved, how long each save plays on.
// A state is saved when it first shows in each window of the game.
struct Lengths {
  int ticks, period, playOn, window;
};
Lengths Plan() { return Long() ? Lengths{30000, 500, 600, 3000} : Lengths{2400, 400, 150, 1200}; }

int Cell(int x, int y) { return y * kMapSide + x; }

// The save's name: its frame and why it was made, a state or the period.
std::string SaveNameFor(int frame, const std::string& why) { return std::to_string(frame) + " " + why; }
bool ForState(const std::string& name) { return name.find(" every ") == std::string::npos; }

// The load of a file as the main menu's load makes it (`loaded` sees the
// game it gave), the game loop's first full redraw, and its frames: one
// line a frame, the frame and the state digest. Empty when the file did
// not load.
std::string LoadAndPlay(play::PlayTest& t, const std::string& file, int frames,
                        const std::function<void()>& loaded = {}) {
  if (!LoadGame(file.c_str())) return {};
  if (loaded) loaded();
  ResetForGame();
  t.FirstFrame();
  std::string log;
  for (int f = 1; f <= frames; f++) {
    t.PlayFrame();
    char line[40];
    std::snprintf(line, sizeof line, "%d %016llx\n", f, static_cast<unsigned long long>(StateDigest()));
    log += line;
  }
  return log;
}

// What each nation uses of the kit beside its town, and where.
struct KitUse {
  int nation = 0;
  uint16_t teleport = kNoUnit, transport = kNoUnit, platform = kNoUnit, waller = kNoUnit;
  uint16_t flyers[2] = {kNoUnit, kNoUnit};
  int rallyX = 0, rallyY = 0;  // the teleport's far end
  int shoreX = 0, shoreY = 0;  // a land cell by the transport's water
  int home = 0;                // the frame its orders start from, apart for each nation
};

// The first cell at or round (x, y), ring by ring out to `reach`, that the
// test accepts.
bool Round(int x, int y, int reach, const std::function<bool(int, int)>& fits, int& fx, int& fy) {
  for (int r = 0; r <= reach; r++)
    for (int j = y - r; j <= y + r; j++)
      for (int i = x - r; i <= x + r; i++) {
        if (std::max(std::abs(i - x), std::abs(j - y)) != r || i < 2 || j < 2 || i >= msx - 1 || j >= msy - 1)
          continue;
        if (fits(i, j)) {
          fx = i, fy = j;
          return true;
        }
      }
  return false;
}

bool FreeLand(int x, int y, int side) {
  for (int j = 0; j < side; j++)
    for (int i = 0; i < side; i++) {
      const int c = Cell(x + i, y + j);
      if (x + i >= msx || y + j >= msy || UnitMap[c] != kNoUnit || LLock[c] || LMap[c] || WallSetMap[c] != kNoWall)
        return false;
    }
  return true;
}

// The building of the type the nation laid at (x, y); null when none.
Unit* Lay(int nation, int type, int x, int y) {
  PlaceObject(nation, x, y, type);
  Unit* u = UnitAt(UnitMap[Cell(x, y)]);
  return u && u->NIndex == type && u->NNum == nation ? u : nullptr;
}

class SavesOfAGame : public play::PlayTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    for (const std::string& f : plat::ListFiles("*.sav")) plat::RemoveFile(f.c_str());
  }

  // A game of computer nations on the map, each with its kit beside its
  // town.
  void SetUpGame(const char* map) {
    StartGame(map);
    InitWeapons();
    std::vector<int> nations;
    for (int k = 0; k < (msx > 200 ? 4 : 2); k++) nations.push_back(k);
    SeatComputerNations(nations);
    for (int k : nations) uses.push_back(Equip(k));
  }

  KitUse Equip(int k) {
    Nation& n = Nations[k];
    KitUse use;
    use.nation = k;
    use.home = 37 * k;
    const int sx = StartPos[k].x, sy = StartPos[k].y;
    auto land = [](int side) { return [side](int x, int y) { return FreeLand(x, y, side); }; };
    auto water = [](int i, int j) {
      return (i & 1) == 0 && (j & 1) == 0 && !WLock[Cell(i, j)] && !WMap[Cell(i, j)] && UnitMap[Cell(i, j)] == kNoUnit;
    };
    int x = 0, y = 0;
    // A teleport, its far end a few cells off, and rangers to walk across.
    if (Round(sx + 8, sy + 8, 14, land(4), x, y)) {
      if (Unit* t = Lay(k, kit::kTeleport, x + 1, y + 1)) use.teleport = t->OID;
      Round(x + 8, y, 6, land(1), use.rallyX, use.rallyY);
      for (int r = 0; r < 3; r++) wargame::Place(n, kit::kRanger, x + 4, y + 4);
    }
    // Mages that have rested, every spell enabled as research would. The
    // kit's spells are cast on their cell through a child weapon, which its
    // spell weapons do not have: here they fly, as a nation file may have
    // them, and are cast where the mage stands.
    const MonsterType& mage = *n.Mon[kit::kMage];
    for (int s = 0; s < mage.NMoreWeapons && s < 12; s++)
      if (mage.SpellSlot[s] != MonsterType::NoSpellSlot)
        n.MagicControl[mage.SpellSlot[s]].Flags |= MagicEntry::Enabled | MagicEntry::Flying;
    for (int m = 0; m < 2; m++)
      if (wargame::Place(n, kit::kMage, sx + 6, sy - 4)) UnitStore[NewUnitID].Magic = UnitStore[NewUnitID].MaxMagic;
    for (uint16_t& f : use.flyers)
      if (CreateFlyObject(n, sx - 4 + 2 * static_cast<int>(&f - use.flyers), sy + 6, kit::kFlyer)) f = NewUnitID;
    // A worker for the wall, off the town.
    if (wargame::Place(n, kit::kWorker, sx - 6, sy - 6)) use.waller = NewUnitID;
    // Oil: a platform on the nearest oil spot with its tanker, and a
    // refinery on the coast by it.
    int ox = 0, oy = 0;
    auto spot = [&](int i, int j) {
      return (i & 1) == 0 && (j & 1) == 0 && ResMap[(j / 2) * 128 + i / 2] && CanPlace(n, kit::kOilPlatform, i - 1, j - 1);
    };
    if (Round(sx, sy, kMapSide, spot, ox, oy)) {
      if (Unit* p = Lay(k, kit::kOilPlatform, ox - 1, oy - 1)) use.platform = p->OID;
      int dx = 0, dy = 0;
      if (Round(ox, oy, 14, [&](int i, int j) { return CanPlace(n, kit::kRefinery, i, j); }, dx, dy))
        Lay(k, kit::kRefinery, dx, dy);
      int wx = 0, wy = 0;
      if (Round(ox, oy + 4, 10, water, wx, wy)) CreateShip(n, wx, wy, kit::kTanker);
    }
    // A transport on the water nearest the town, with sappers on the shore
    // by it to take on board.
    int tx = 0, ty = 0;
    if (Round(sx, sy, 40, water, tx, ty) && CreateShip(n, tx, ty, kit::kTransport)) {
      use.transport = NewUnitID;
      if (Round(tx, ty, 8, land(1), use.shoreX, use.shoreY))
        for (int p = 0; p < 3; p++) wargame::Place(n, kit::kSapper, use.shoreX, use.shoreY);
    }
    return use;
  }

  // Up to six cells of free wall ground nearest (x, y), as a wall drag
  // takes them; empty when there is none.
  static std::vector<uint8_t> WallCells(int x, int y) {
    std::vector<uint8_t> cells;
    auto fits = [&](int i, int j) {
      if (FreeLand(i, j, 1) && IsWallGround(TileMap[(i - 1) * kMapSide + j - 1])) {
        cells.push_back(static_cast<uint8_t>(i));
        cells.push_back(static_cast<uint8_t>(j));
      }
      return cells.size() == 12;
    };
    int wx = 0, wy = 0;
    Round(x, y, 6, fits, wx, wy);
    return cells;
  }

  // The orders of the frame, as commands: the same rounds, each nation's
  // apart from the others'.
  void Orders(int frame) {
    ASSERT_FALSE(uses.empty());
    for (const KitUse& u : uses) {
      const int f = frame - u.home;
      if (f < 0) continue;
      const auto k = static_cast<uint8_t>(u.nation);
      // Every unit of the nation of the type, flyers too.
      const auto all = [&](int type) {
        CmdSelectBoxType(k, 0, 0, static_cast<uint16_t>(32 * msx + 31), static_cast<uint16_t>(32 * msy + 31),
                         static_cast<uint16_t>(type));
      };
      const Unit* t = UnitAt(u.teleport);
      if (f == 1 && t) {
        CmdSelectRectType(k, t->x, t->y, t->x, t->y, kit::kTeleport);
        CmdSetRally(k, static_cast<uint8_t>(u.rallyX), static_cast<uint8_t>(u.rallyY));
      }
      if (f == 2 && UnitAt(u.platform)) {
        all(kit::kTanker);
        CmdOilHarvest(k, u.platform);
      }
      if (const Unit* w = UnitAt(u.waller); f == 3 && w) {
        // The lone worker off the town raises a wall.
        CmdSelectRectType(k, w->x, w->y, w->x, w->y, kit::kWorker);
        const std::vector<uint8_t> cells = WallCells(w->x, w->y - 2);
        if (!cells.empty()) CmdBuildWall(k, 0, static_cast<uint16_t>(cells.size() / 2), cells.data());
      }
      if (f % 150 == 5 && t) {
        all(kit::kRanger);
        CmdMoveAll(k, static_cast<uint8_t>(t->x + 1), static_cast<uint8_t>(t->y + 1));
      }
      if (f % 600 == 7 && UnitAt(u.transport)) {
        all(kit::kSapper);
        CmdBoard(k, u.transport);
      }
      if (f % 600 == 307 && UnitAt(u.transport)) {
        all(kit::kTransport);
        CmdUnload(k, static_cast<uint8_t>(u.shoreX), static_cast<uint8_t>(u.shoreY));
      }
      if (f % 200 == 11) {
        all(kit::kMage);
        // Each spell in turn, a few cells from where the first mage stands.
        // The last, the lift, first.
        const int spells = std::max<int>(1, Nations[u.nation].Mon[kit::kMage]->NMoreWeapons);
        const int spell = (spells - 1 + f / 200) % spells;
        for (int i = 0; i < MaxObj; i++)
          if (const Unit* m = UnitTable[i]; m && !m->Dead && m->NNum == u.nation && m->NIndex == kit::kMage) {
            CmdFireAt(k, static_cast<uint8_t>(std::clamp(m->x + 3, 2, msx - 1)), m->y, static_cast<uint8_t>(spell));
            break;
          }
      }
      if (f % 500 == 13) {
        all(kit::kFlyer);
        const int enemy = uses[(&u - uses.data() + 1) % uses.size()].nation;
        CmdGroupMove(k, StartPos[enemy].x, StartPos[enemy].y);
      }
    }
  }

  // The states a save must keep, by name, as they show now.
  std::vector<std::string> StatesNow() const {
    std::vector<std::string> now;
    int shots = 0;
    for (int i = 0; i < kShotSlots; i++) shots += ShotUsed[i] != 0;
    if (shots >= 40) now.push_back("shots in flight");
    for (int i = 0; i < kSpellSlots; i++)
      if (SpellEffects[i].Active) now.push_back("a spell");
    for (const WallSet& w : WallSystem)
      if (w.Count) now.push_back("a wall");
    for (int i = 0; i < MaxObj; i++) {
      const Unit* u = UnitTable[i];
      if (!u || u->Dead) continue;
      const Order* running = u->LocalOrder == kNoOrder ? nullptr : &OrderAt(u->LocalOrder);
      if (InsidePlatform(*u, running)) now.push_back("a tanker inside");
      if (u->IsTransport && u->NCargo) now.push_back("passengers aboard");
      const MonsterType* type = u->Type();
      if (u->Layer == 2 && type && !(type->MoveFlags & MonsterType::MF_AIR)) now.push_back("a lifted unit");
      if (u->Teleport && u->Teleporting)
        for (int px = u->x; px < u->x + u->SizeX; px++)
          for (int py = u->y; py < u->y + u->SizeY; py++) {
            const Unit* on = UnitAt(UnitMap[Cell(px, py)]);
            if (OnOwnPad(*u, px, py) && on && on != u) now.push_back("a unit on an open pad");
          }
    }
    return now;
  }

  // The game played, saved by command every period and when a state first
  // shows, with one autosave: the files written.
  std::vector<std::string> PlayAndSave(const Lengths& len) {
    SetUpGame(GetParam());
    FirstFrame();
    for (int frame = 1; frame <= len.ticks; frame++) {
      if (frame == len.ticks / 2 + 1) LastAutoSave = static_cast<int>(plat::TickCount()) - 10 * 60 * 1000;
      PlayFrame([&] {
        Orders(frame);
        std::string why;
        if (frame % len.period == 0) why = "every " + std::to_string(len.period);
        for (const std::string& s : StatesNow())
          if (why.empty() && saved.insert({(frame - 1) / len.window, s}).second) why = s;
        if (!why.empty()) CmdSaveGame(0, frame, SaveNameFor(frame, why).c_str());
      });
      losses.Look();
    }
    EXPECT_EQ(plat::AssertCount(), 0);
    EXPECT_TRUE(plat::MessageBoxLog().empty());
    return plat::ListFiles("*.sav");
  }

  std::vector<KitUse> uses;
  std::set<std::pair<int, std::string>> saved;  // the states saved, by window
  play::Losses losses;
};

TEST_P(SavesOfAGame, EveryOneLoadsAndPlaysOnAsInAFreshProgram) {
  const Lengths len = Plan();
  const std::vector<std::string> files = PlayAndSave(len);
  if (HasFatalFailure()) return;
  // Everything showed, and was saved: the tanker where the map has oil.
  std::set<std::string> expected = {"a spell",         "a wall",        "a unit on an open pad",
                                    "passengers aboard", "a lifted unit", "shots in flight"};
  if (std::any_of(std::begin(ResMap), std::end(ResMap), [](uint16_t oil) { return oil != 0; }))
    expected.insert("a tanker inside");
  std::set<std::string> seen;
  for (const auto& [window, state] : saved) seen.insert(state);
  for (const std::string& s : expected) EXPECT_TRUE(seen.count(s)) << "never saved: " << s;
  // The flyers flew off to the enemy.
  int flown = 0;
  for (const KitUse& u : uses)
    for (uint16_t f : u.flyers)
      if (const Unit* flyer = UnitAt(f); !flyer || std::abs(flyer->x - StartPos[u.nation].x) > 8) flown++;
  EXPECT_GT(flown, 0) << "the flyers flew to the enemy";
  EXPECT_GT(losses.Total(), 0) << "there was fighting";
  ASSERT_GE(files.size(), static_cast<size_t>(len.ticks / len.period + 2));
  EXPECT_TRUE(std::count(files.begin(), files.end(), "saveAUTO.sav")) << "the autosave is among them";

  // The last save the command wrote, by the frame its name starts with.
  std::string last;
  int lastFrame = -1;
  for (const std::string& file : files) {
    int32_t key = 0;
    std::string name;
    if (file != "saveAUTO.sav" && ReadSaveHeader(file.c_str(), key, name) && std::atoi(name.c_str()) > lastFrame)
      last = file, lastFrame = std::atoi(name.c_str());
  }

  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  int inProcesses = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    int32_t key = 0;
    std::string name;
    ASSERT_TRUE(ReadSaveHeader(file.c_str(), key, name));
    const std::vector<uint8_t> bytes = harness::ReadFile(dir->File(file));
    // The program started afresh in this process.
    plat::Init(plat::Backend::Headless);
    RandIndex = 0;
    StartProgram();
    const std::string here = LoadAndPlay(*this, file, len.playOn, [&] {
      EXPECT_TRUE(plat::MessageBoxLog().empty()) << name;
      std::vector<uint8_t> again;
      EXPECT_TRUE(SaveBytes(name.c_str(), key, again));
      EXPECT_TRUE(again == savebytes::AsLoaded(bytes)) << name << ": a stored field came back otherwise";
    });
    ASSERT_FALSE(here.empty()) << name << " did not load";
    EXPECT_EQ(plat::AssertCount(), 0) << name;
    EXPECT_TRUE(plat::MessageBoxLog().empty()) << name;
    // In a process of its own: in CI the autosave, the saves of the states
    // and the last save; every one in the long form.
    if (!Long() && !ForState(name) && file != "saveAUTO.sav" && file != last) continue;
    inProcesses++;
    std::string out;
    const std::string log = dir->File(file + ".log");
    const int status = harness::RunProcess(
        {self, "--gtest_also_run_disabled_tests", "--gtest_filter=SavedGameAlone.DISABLED_LoadsAndPlaysOn"},
        {"SAVE_TEST_FILE=" + dir->File(file), "SAVE_TEST_LOG=" + log, "SAVE_TEST_FRAMES=" + std::to_string(len.playOn),
         "ASAN_OPTIONS=detect_leaks=0"},
        dir->path(), &out, 600);
    ASSERT_EQ(status, 0) << out;
    const std::vector<uint8_t> alone = harness::ReadFile(log);
    EXPECT_TRUE(std::string(alone.begin(), alone.end()) == here) << name << ": the fresh process plays another game";
  }
  EXPECT_GE(inProcesses, static_cast<int>(saved.size()) + 2);
}

INSTANTIATE_TEST_SUITE_P(KitMaps, SavesOfAGame,
                         ::testing::Values("plains96.kv", "coast128.kv", "wide254.kv", "wilds64.kv"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Run by the test above in a process of its own: a fresh program loads the
// save and plays on, writing its log.
class SavedGameAlone : public play::PlayTest {};

TEST_F(SavedGameAlone, DISABLED_LoadsAndPlaysOn) {
  const char* file = std::getenv("SAVE_TEST_FILE");
  const char* log = std::getenv("SAVE_TEST_LOG");
  const char* frames = std::getenv("SAVE_TEST_FRAMES");
  ASSERT_TRUE(file && log && frames);
  const std::string played = LoadAndPlay(*this, file, std::atoi(frames));
  ASSERT_FALSE(played.empty());
  harness::WriteFile(log, played);
}

}  // namespace
