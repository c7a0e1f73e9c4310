// The state digest: what it covers, what it leaves out, and that the same
// inputs give the same digest every tick.
//
// Every later subsystem extends the digest with the state it adds (its own
// Digest*State function, one line in StateDigest) and checks it here: one
// case per covered area in the table of DigestCovers, and, when its state
// is this machine's own, one in DigestLeavesOut.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/selection.h"
#include "commands/startpos.h"
#include "engine/digest.h"
#include "engine/game_start.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/terrain_paint.h"
#include "airsea/shots.h"
#include "airsea/spells.h"
#include "airsea/weapons.h"
#include "commands/cmdbuf.h"
#include "commands/lockstep.h"
#include "platform/headless.h"
#include "tests/harness/fresh_state.h"
#include "tests/harness/harness.h"
#include "tests/harness/play_fixture.h"
#include "tools/datakit/types.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "tests/harness/war_game.h"
#include "ui/msglines.h"
#include "units/asks.h"
#include "units/create.h"
#include "units/motion.h"
#include "units/move_orders.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/seawork.h"
#include "units/rally.h"
#include "units/unit.h"
#include "units/walls.h"

namespace {

// A small game in progress: a walking unit with its order and motion
// program, a standing one, a selection, a stored group and a unit in the
// deferred ring.
class DigestWorld : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    unitfix::MakeMap(64, 64);
    unitfix::FillRandom();
    unitfix::ResetUnits();
    ResetOrderPools();
    GameTickNo = 0;
    fixture::MakeType({{2, 0, 0}, {4, 1, 0}});
    for (int y = 14; y <= 26; y++) unitfix::PutTile(8, y, unitfix::kRock);  // the walker plans round it
    ASSERT_EQ(CreateUnit(Nations[0], 5, 20, 0), 1);
    walker = UnitTable[NewUnitID];
    ASSERT_EQ(CreateUnit(Nations[0], 9, 30, 0), 1);
    stander = UnitTable[NewUnitID];
    MoveTo(*walker, 50, 20, 16);
    for (int t = 0; t < 40 && walker->Motion == kNoBlock; t++) GameTick();
    ASSERT_NE(walker->LocalOrder, kNoOrder);
    ASSERT_NE(walker->Motion, kNoBlock);
    SelUnits[0] = {walker->OID};
    SelSerials[0] = {walker->Serial};
    SelCount[0] = 1;
    SelSets[3].Units = {stander->OID};
    SelSets[3].Serials = {stander->Serial};
    SelSets[3].Count = 1;
    DeferOrder(stander->OID);
    ASSERT_TRUE(stander->Deferred);
  }
  Unit* walker = nullptr;
  Unit* stander = nullptr;
};

// The bytes of the block's program, up to and with the opcode that ends it.
int ProgramEnd(const PathBlock& b) {
  int at = 0;
  while (at < kPathCodeBytes) {
    const uint8_t op = b.code[at];
    at += std::max(MotionOpLength(op), 1);
    if (op == MOP_End || op == MOP_Next || MotionOpLength(op) == 0) break;
  }
  return at;
}

struct Change {
  std::string what;
  std::function<void()> flip;  // applied twice it restores the state
};

template <class T>
void Flip(T& v) {
  v = static_cast<T>(v ^ 1);
}

// Each flip changes the digest, and flipping back restores it: the digest
// is a function of the state and nothing else.
void ExpectEachChanges(const std::vector<Change>& changes, bool changesDigest) {
  const uint64_t base = StateDigest();
  for (const Change& c : changes) {
    c.flip();
    const uint64_t changed = StateDigest();
    c.flip();
    if (changesDigest)
      EXPECT_NE(changed, base) << c.what;
    else
      EXPECT_EQ(changed, base) << c.what;
    EXPECT_EQ(StateDigest(), base) << c.what << " flipped back";
  }
}

TEST_F(DigestWorld, DigestCovers) {
  Unit& u = *walker;
  Order& order = OrderAt(u.LocalOrder);
  PathBlock& block = BlockAt(u.Motion);
  MonsterType& type = *Nations[0].Mon[0];
  const int cell = 20 * kMapSide + 5;
  std::vector<Change> changes = {
      {"GameTickNo", [] { Flip(GameTickNo); }},
      {"EditorMode", [] { Flip(EditorMode); }},
      {"RandIndex", [] { Flip(RandIndex); }},
      {"RandTable", [] { Flip(RandTable[4000]); }},
      {"msx", [] { Flip(msx); }},
      {"TileMap", [] { Flip(TileMap[3 * kMapSide + 40]); }},  // column 4, row 41
      {"the map's last tile", [] { Flip(TileMap[(msx - 1) * kMapSide + msy - 1]); }},
      {"the map's last corner", [] { Flip(CornerMap[msy * 256 + msx]); }},
      {"HeightMap", [] { Flip(HeightMap[257 * kMapSide - 1]); }},
      {"UnitMap", [=] { Flip(UnitMap[cell]); }},
      {"AirMap", [=] { Flip(AirMap[cell]); }},
      {"CorpseMap", [=] { Flip(CorpseMap[cell]); }},
      {"LLock", [=] { Flip(LLock[cell]); }},
      {"LMap", [=] { Flip(LMap[cell]); }},
      {"WLock", [=] { Flip(WLock[cell]); }},
      {"WMap", [=] { Flip(WMap[cell]); }},
      {"CellLocks", [] { Flip(CellLocks[64 * 64 - 1]); }},
      {"CornerMap", [=] { Flip(CornerMap[cell]); }},
      {"ResStock", [] { Flip(ResStock[7][3]); }},
      {"ResBonus", [] { Flip(ResBonus[2][1]); }},
      {"ResMap", [] { Flip(ResMap[128 * 128 - 1]); }},
      {"CornerKind", [=] { Flip(CornerKind[cell]); }},
      {"CornerAmount", [=] { Flip(CornerAmount[cell]); }},
      {"NatMask", [] { Flip(Nations[5].NatMask); }},
      {"NUnits", [] { Flip(Nations[0].NUnits); }},
      {"NFarms", [] { Flip(Nations[7].NFarms); }},
      {"TaxStock", [] { Flip(Nations[1].TaxStock); }},
      {"AiLevel", [] { Flip(Nations[2].AiLevel); }},
      {"AlarmTimer", [] { Flip(Nations[3].AlarmTimer); }},
      {"WeaponCooldown", [] { Flip(Nations[4].WeaponCooldown); }},
      {"AiStep", [] { Flip(Nations[6].AiStep); }},
      {"NMon", [] { Flip(Nations[1].NMon); }},
      {"type UnitFlags", [&] { Flip(type.UnitFlags); }},
      {"type Life", [&] { Flip(type.Life); }},
      {"type Armour", [&] { Flip(type.Armour); }},
      {"type PiercingDamage", [&] { Flip(type.PiercingDamage); }},
      {"type BasicDamage", [&] { Flip(type.BasicDamage); }},
      {"type Range", [&] { Flip(type.Range); }},
      {"MaxObj", [] { Flip(MaxObj); }},
      {"NewUnitID", [] { Flip(NewUnitID); }},
      {"a slot freed", [&] { UnitTable[u.OID] = UnitTable[u.OID] ? nullptr : &u; }},
      {"KindCount", [] { Flip(KindCount[7 * kKindCountPerNation + 5]); }},
      // The unit's fields that no save keeps.
      {"Owner", [&] { Flip(u.Owner); }},
      {"CrowdLink", [&] { Flip(u.CrowdLink); }},
      {"TypeRec", [&] { Flip(u.TypeRec); }},
      {"PathValid", [&] { Flip(u.PathValid); }},
      {"PathDestX", [&] { Flip(u.PathDestX); }},
      {"PathDestY", [&] { Flip(u.PathDestY); }},
      {"NWay", [&] { Flip(u.NWay); }},
      {"CurWay", [&] { Flip(u.CurWay); }},
      {"WayX", [&, added = false]() mutable { added = !added, added ? u.WayX.push_back(7) : u.WayX.pop_back(); }},
      {"WayY", [&, added = false]() mutable { added = !added, added ? u.WayY.push_back(0) : u.WayY.pop_back(); }},
      {"CurAnim", [&] { Flip(u.CurAnim); }},
      {"Cargo", [&] { Flip(u.Cargo[kCargoRoom - 1]); }},
      {"Reserved118", [&] { Flip(u.Reserved118); }},
      {"NCargo", [&] { Flip(u.NCargo); }},
      {"FormLink", [&] { Flip(u.FormLink); }},
      {"GroupLink", [&] { Flip(u.GroupLink); }},
      {"LocalOrder", [&] { Flip(u.LocalOrder); }},
      {"OrderPrio", [&] { Flip(u.OrderPrio); }},
      {"Motion", [&] { Flip(u.Motion); }},
      {"MotionPos", [&] { Flip(u.MotionPos); }},
      {"AnimSlot Anim", [&] { Flip(u.AnimSlot[4].Anim); }},
      {"AnimSlot Kind", [&] { Flip(u.AnimSlot[2].Kind); }},
      {"AnimSlot SubKind", [&] { Flip(u.AnimSlot[0].SubKind); }},
      {"WeaponRec", [&] { Flip(u.WeaponRec); }},
      // The pools, their cursors and the ring.
      {"order pool cursor", [] { Flip(OrderPool.cursor); }},
      {"order slot taken", [] { Flip(OrderPool.used[kOrderPoolSize - 1]); }},
      {"order next", [&] { Flip(order.next); }},
      {"order priority", [&] { Flip(order.priority); }},
      {"OrderType", [&] { Flip(order.OrderType); }},
      {"order defer", [&] { Flip(order.defer); }},
      {"DoLink", [&] { Flip(order.DoLink); }},
      {"order parameter", [&] { Flip(order.param[7]); }},
      {"block pool cursor", [] { Flip(PathPool.cursor); }},
      {"block taken", [] { Flip(PathPool.used[kPathPoolSize - 1]); }},
      {"program's first byte", [&] { Flip(block.code[0]); }},
      {"program's end", [&] { Flip(block.code[ProgramEnd(block) - 1]); }},
      {"block next", [&] { Flip(block.next); }},
      {"DeferHead", [] { Flip(DeferHead); }},
      {"DeferTail", [] { Flip(DeferTail); }},
      {"unit in the ring", [] { Flip(DeferRing[DeferHead % kDeferRingSize]); }},
      // Asks posted in a tick, and the selections.
      {"an ask posted", [] { NAsks = NAsks ? 0 : 1; }},
      {"SelCount", [] { Flip(SelCount[0]); }},
      {"SelUnits", [] { Flip(SelUnits[0][0]); }},
      {"SelSerials", [] { Flip(SelSerials[0][0]); }},
      {"group Count", [] { Flip(SelSets[3].Count); }},
      {"group Units", [] { Flip(SelSets[3].Units[0]); }},
      {"group Serials", [] { Flip(SelSets[3].Serials[0]); }},
      {"group Flags", [] { Flip(SelSets[79].Flags); }},
  };
  // Every field of the saved ranges, by their layout tables.
  for (auto layout : {UnitSavedLayout(), AircraftLayout()})
    for (const SavedField& f : layout)
      changes.push_back({std::string("unit ") + f.name, [&u, &f] { f.set(u, f.get(u) ^ 1); }});
  ExpectEachChanges(changes, true);

  // An ask's fields, while one is posted.
  Asks[0] = {walker->OID, kAskNoLink, walker->x, walker->y, 1, 0};
  NAsks = 1;
  ExpectEachChanges({{"ask unit", [] { Flip(Asks[0].unit); }},
                     {"ask link", [] { Flip(Asks[0].link); }},
                     {"ask x", [] { Flip(Asks[0].x); }},
                     {"ask y", [] { Flip(Asks[0].y); }},
                     {"ask dx", [] { Flip(Asks[0].dx); }},
                     {"ask dy", [] { Flip(Asks[0].dy); }}},
                    true);

  // The wall table: a set's own fields, each field of a cell, both maps and
  // the table's size. (Rally points and teleports live in the unit record.)
  const uint8_t cells[] = {30, 30, 31, 30};
  ASSERT_EQ(CreateWallSet(0, 1, 2, cells), 0);
  // Looked up at each change: growing the table moves the sets.
  auto set = [] { return &WallSystem[0]; };
  std::vector<Change> walls = {
      {"wall Count", [=] { Flip(set()->Count); }},
      {"wall Nation", [=] { Flip(set()->Nation); }},
      {"wall Kind", [=] { Flip(set()->Kind); }},
      {"wall Index", [=] { Flip(set()->Index); }},
      {"WallSetMap", [] { Flip(WallSetMap[30 * kMapSide + 31]); }},
      {"WallCellMap", [] { Flip(WallCellMap[30 * kMapSide + 31]); }},
      {"WallSystem grown", [added = false]() mutable {
         added = !added;
         WallSystem.resize(added ? 2048 : 1024);
       }},
  };
  for (const WallCellField& f : WallCellLayout)
    walls.push_back({"wall cell field", [set, &f] {
                       if (f.width == 1)
                         Flip(set()->Cells[1].*f.byte);
                       else
                         Flip(set()->Cells[1].*f.word);
                     }});
  ExpectEachChanges(walls, true);
}

// What only this machine sees, and the scratch of the simulation that
// steers nothing once a tick is over.
TEST_F(DigestWorld, DigestLeavesOut) {
  const int cell = 20 * kMapSide + 5;
  int freeOrder = 0;
  while (OrderPool.used[freeOrder]) freeOrder++;
  int freeBlock = 0;
  while (PathPool.used[freeBlock]) freeBlock++;
  PathBlock& block = BlockAt(walker->Motion);
  ASSERT_LT(ProgramEnd(block), kPathCodeBytes - 1);
  const int shot = TakeShotSlot();
  ASSERT_GE(shot, 0);
  ExpectEachChanges(
      {
          {"LocalNation", [] { Flip(LocalNation); }},
          {"mapx", [] { Flip(mapx); }},
          {"mapy", [] { Flip(mapy); }},
          {"FogMap", [=] { Flip(FogMap[cell]); }},
          {"whether the view shows a shot", [=] { Shots[shot].Flags ^= Shot::Visible; }},
          // What a larger map of an earlier game left past the map's edges.
          {"a tile past the map's last row", [] { Flip(TileMap[3 * kMapSide + msy]); }},
          {"a tile past the map's last column", [] { Flip(TileMap[msx * kMapSide + 3]); }},
          {"a corner past the map's edge", [] { Flip(CornerMap[3 * 256 + msx + 1]); }},
          {"unit counts seen from LocalNation", [] { Flip(MyUnitCount); }},
          {"message line", [] { MsgLine1.text[0] = static_cast<char>(MsgLine1.text[0] ^ 1); }},
          {"a free order's bytes", [=] { Flip(OrderPool.rec[freeOrder].param[0]); }},
          {"a free block's bytes", [=] { Flip(PathPool.rec[freeBlock].code[0]); }},
          {"a byte past a program's end", [&] { Flip(block.code[ProgramEnd(block)]); }},
          {"a block's last byte", [&] { Flip(block.code[kPathCodeBytes - 1]); }},
          {"a ring entry already taken out", [] { Flip(DeferRing[(DeferHead + kDeferRingSize - 1) % kDeferRingSize]); }},
          {"an ask of an earlier tick", [] { Flip(Asks[kMaxAsks - 1].x); }},
          {"the ask resolver's stamps", [=] { Flip(AskStampMap[cell]); }},
          {"rally markers", [] { Flip(RallyMarkers.count); }},
          {"the wall being drawn", [] { WallDrag.Count = WallDrag.Count ? 0 : 1; }},
          {"the wall tool", [] { Flip(WallToolArmed); }},
      },
      false);
}


// The journey: the program starts, a game on a map of the kit begins with
// soldiers of two nations, and each nation selects its soldiers and sends
// them across the map by its commands, as the map-view mouse encodes them.
// The mouse rests in the middle of the screen.
class DigestJourney : public play::PlayTest {
 protected:
  struct Run {
    std::vector<uint64_t> digests;  // after every frame
    int moved = 0;                   // soldiers that left their start cell
  };

  Run Journey(int localNation, int viewX, int viewY) {
    Run run;
    plat::Init(plat::Backend::Headless);
    RandIndex = 0;  // as a new process starts: the start-up draws from the table too
    StartProgram();
    StartGame("plains96.kv");
    InitWeapons();
    LocalNation = localNation;

    using datakit::types::kFootman;
    struct Soldier {
      int nation, x, y;
    };
    const Soldier soldiers[] = {{0, 4, 52}, {0, 5, 52}, {0, 4, 53}, {3, 60, 20}, {3, 61, 20}};
    std::vector<std::pair<uint16_t, int>> made;  // OID, start cell
    for (const Soldier& s : soldiers) {
      if (CreateUnit(Nations[s.nation], s.x, s.y, kFootman) != 1) {
        ADD_FAILURE() << "no soldier at " << s.x << "," << s.y;
        return run;
      }
      made.push_back({NewUnitID, s.y * kMapSide + s.x});
    }
    plat::headless::Post(plat::headless::MouseMove(600, 400));
    PumpMessages();
    mapx = viewX;
    mapy = viewY;
    FirstFrame();
    for (int f = 0; f < 160; f++) {
      if (f == 2) {
        CmdSelectRect(0, 3, 51, 6, 54);
        CmdSelectRect(3, 59, 19, 62, 21);
      }
      if (f == 4) {
        CmdGroupMove(0, 22, 47);
        CmdGroupMove(3, 40, 30);
      }
      Frame();
      run.digests.push_back(StateDigest());
    }
    for (auto [oid, cell] : made) run.moved += UnitTable[oid] && UnitTable[oid]->y * kMapSide + UnitTable[oid]->x != cell;
    return run;
  }
};

TEST_F(DigestJourney, SameInputsGiveTheSameDigestEveryTickWhateverThePlayerSees) {
  const Run first = Journey(0, 1, 41);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(first.moved, 5) << "every soldier walks";
  ASSERT_EQ(first.digests.size(), 160u);
  // The state changes as the soldiers walk.
  EXPECT_NE(first.digests[10], first.digests[60]);

  struct Case {
    const char* what;
    int localNation, viewX, viewY;
  } cases[] = {
      {"again from a fresh start", 0, 1, 41},
      {"another nation's player, another view", 3, 40, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Run again = Journey(c.localNation, c.viewX, c.viewY);
    ASSERT_EQ(again.digests.size(), first.digests.size());
    size_t differ = 0;
    while (differ < first.digests.size() && first.digests[differ] == again.digests[differ]) differ++;
    EXPECT_EQ(differ, first.digests.size()) << "first differs after frame " << differ;
    EXPECT_EQ(again.moved, 5);
  }
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  EXPECT_EQ(plat::AssertCount(), 0);
}

// The digest log: a line "tick digest" per game tick, appended.
TEST_F(DigestWorld, TheDigestLogGetsALinePerTick) {
  const std::string log = dir->File("digest.log");
  harness::WriteFile(log, std::string("earlier run\n"));
  setenv("GAME_DIGEST_LOG", log.c_str(), 1);
  std::string expected = "earlier run\n";
  for (int t = 0; t < 3; t++) {
    GameTick();
    char line[40];
    std::snprintf(line, sizeof line, "%d %016llx\n", GameTickNo, static_cast<unsigned long long>(StateDigest()));
    expected += line;
  }
  unsetenv("GAME_DIGEST_LOG");
  GameTick();  // no longer logged
  const auto bytes = harness::ReadFile(log);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}


// A game plays the same whatever game this process ran before it: what
// the last one left at its end (ship asks waiting for a next tick, the
// flyer last steered, its nations on the target search's map, delivery
// bonuses) is gone when the next one starts.
class DigestAfterAnotherGame : public play::PlayTest {
 protected:
  // Every nation's footmen where the next nation's army stands: they meet
  // at once.
  static void Neighbours() {
    for (int n = 0; n < NumNations; n++) {
      int x = 0, y = 0;
      wargame::ArmySpot((n + 1) % NumNations, x, y);
      for (int k = 0; k < 8; k++) EXPECT_TRUE(wargame::Place(Nations[n], datakit::types::kFootman, x, y));
    }
  }
  // The war of 160 units with neighbours: the digest at the start and
  // after every tick.
  static std::vector<uint64_t> Play() {
    std::vector<uint64_t> digests;
    EXPECT_GE(wargame::StartGame(160), 160);
    Neighbours();
    digests.push_back(StateDigest());
    for (int t = 0; t < 80; t++) {
      wargame::Tick();
      digests.push_back(StateDigest());
    }
    return digests;
  }
};

TEST_F(DigestAfterAnotherGame, AGamePlaysTheSameWhateverGameRanBefore) {
  auto play = [](int units, int ticks) {
    wargame::StartGame(units);
    for (int t = 0; t < ticks; t++) wargame::Tick();
  };
  struct Case {
    const char* before;
    std::function<void()> play;
  } cases[] = {
      {"a game of towns alone", [&] { play(0, 1); }},
      {"a larger war, left in the middle of the battle", [&] { play(400, 150); }},
      {"towns with lumber mills, neighbours",
       [&] {
         play(0, 0);
         for (int n = 0; n < NumNations; n++)
           EXPECT_TRUE(wargame::Place(Nations[n], datakit::types::kLumberMill, StartPos[n].x + 6, StartPos[n].y + 6));
         Neighbours();
         for (int t = 0; t < 16; t++) wargame::Tick();
       }},
  };
  std::vector<std::vector<uint64_t>> runs;
  for (const Case& c : cases) {
    c.play();
    runs.push_back(Play());
  }
  const std::vector<uint64_t>& first = runs[0];
  for (size_t r = 1; r < runs.size(); r++) {
    SCOPED_TRACE(cases[r].before);
    size_t same = 0;
    while (same < first.size() && same < runs[r].size() && first[same] == runs[r][same]) same++;
    EXPECT_EQ(same, first.size()) << "the digests part at tick " << same;
  }
  EXPECT_NE(first.front(), first.back());  // the game does play
}

// Two processes of the real program, headless, started on the same map and
// fed the same input script, log the same digest at every tick; a third one
// that leaves out the order parts from them once the order takes effect.
TEST(DigestProgram, TwoProcessesFedTheSameInputLogTheSameDigests) {
  harness::TempDir dir(true);
  // Where the program puts the view and its worker: nation 0's start cell
  // on the view centred there, in the 1024 x 768 mode of the default
  // settings (the map view 27 by 24 cells from x = 160); the first input
  // pass sees the mouse at (0, 0), which scrolls the view a cell up and left.
  ASSERT_TRUE(LoadMapaTerrain("plains96.kv"));
  const int sx = StartPos[0].x, sy = StartPos[0].y;
  const int viewX = std::min(std::max(1, sx - 13), msx - 28) - 1, viewY = std::min(std::max(1, sy - 12), msy - 25) - 1;
  auto screenX = [&](int x) { return std::to_string(160 + 32 * (x - viewX) + 16); };
  auto screenY = [&](int y) { return std::to_string(32 * (y - viewY) + 16); };
  const std::string worker = screenX(sx) + " " + screenY(sy);
  const std::string target = screenX(sx + 8) + " " + screenY(sy + 3);
  // Input passes run two or three to a frame: the click picks the worker,
  // the right click sends it off, and the game runs on for a while.
  const std::string select = "move " + worker + "\nwait 6\nldown " + worker + "\nlup " + worker + "\nwait 6\n";
  const std::string order = "move " + target + "\nwait 3\nrdown " + target + "\nrup " + target + "\n";
  harness::WriteFile(dir.File("walk.txt"), select + order + "wait 400\nclose\n");
  harness::WriteFile(dir.File("stand.txt"), select + "move " + target + "\nwait 406\nclose\n");

  auto run = [&](const std::string& script, const std::string& log) {
    std::string out;
    const int status = harness::RunProcess(
        {GAME_BINARY}, {"GAME_HEADLESS=1", "GAME_TEST_MAP=plains96.kv", "GAME_INPUT_SCRIPT=" + script, "GAME_DIGEST_LOG=" + log},
        dir.path(), &out);
    EXPECT_EQ(status, 0) << out;
    const auto bytes = harness::ReadFile(dir.File(log));
    std::vector<std::string> lines;
    std::stringstream text(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  };
  const auto first = run("walk.txt", "first.log"), second = run("walk.txt", "second.log");
  const auto standing = run("stand.txt", "stand.log");
  ASSERT_GT(first.size(), 100u);
  EXPECT_EQ(first.front().substr(0, 2), "1 ");
  EXPECT_EQ(first, second);
  // The order changes the state: the logs part a few ticks in and stay
  // apart while the worker walks.
  ASSERT_GT(standing.size(), 100u);
  size_t same = 0;
  while (same < first.size() && same < standing.size() && first[same] == standing[same]) same++;
  EXPECT_GT(same, 2u);
  EXPECT_LT(same, 20u);
  EXPECT_NE(first[100], standing[100]);
}

// A network game's start on this machine gives the game of a fresh program
// whatever this process played before: a game on every map of the kit,
// after a war with every spell, logs the digests a fresh process logs for
// it, tick by tick (a free spell slot keeps the bytes of its last spell, and
// only what a running step reads is part of the game).
class DigestAfterAPlayedGame : public play::PlayTest {
 protected:
  // A mage of the nation with magic for every spell, near (x, y); its OID.
  static uint16_t Mage(int nation, int x, int y) {
    if (!wargame::Place(Nations[nation], datakit::types::kMage, x, y)) return kNoUnit;
    UnitTable[NewUnitID]->Magic = 30000;
    return NewUnitID;
  }
  // Every spell, cast by the mage round its cell, in the order given.
  static void CastEvery(uint16_t mage, bool reversed) {
    const Unit* m = UnitAt(mage);
    if (!m) return;
    for (int k = 1; k <= 11; k++) {
      const int type = reversed ? 12 - k : k;
      CastSpell(type, m->NNum, m->x + (type % 3) - 1, m->y + (type % 5) - 2, mage);
    }
  }
  // What the process plays first: the war of the benchmarks, with spells
  // running when it is left.
  static void PlayAWar() {
    wargame::StartGame(240);
    const uint16_t mages[2] = {Mage(0, StartPos[0].x + 3, StartPos[0].y + 3), Mage(5, StartPos[5].x + 3, StartPos[5].y + 3)};
    for (int t = 0; t < 90; t++) {
      if (t % 30 == 0)
        for (uint16_t m : mages) CastEvery(m, false);
      wargame::Tick();
    }
  }
  // The game under test: the start of a network game of one machine on the
  // map, two computer nations seated, and the player's mages casting every
  // spell now and then; every tick's digest goes to the log.
  void PlayTheGame(const std::string& map, const std::string& log) {
    std::snprintf(MapName, sizeof MapName, "%s", map.c_str());
    NPlayers = 1;
    StartNetGame(0);
    RandIndex = 0;
    GameTickNo = 0;
    SeatComputerNations({1, 2});
    const uint16_t mage = Mage(0, StartPos[0].x + 2, StartPos[0].y + 2);
    ASSERT_NE(mage, kNoUnit) << map;
    setenv("GAME_DIGEST_LOG", log.c_str(), 1);
    for (int t = 0; t < kTicks; t++) {
      if (t % 40 == 1) CastEvery(mage, t % 80 == 1);
      PlayFrame();
    }
    unsetenv("GAME_DIGEST_LOG");
    LogTickDigest();  // closes the log
    MapName[0] = 0;   // no network game was set up
  }
  static std::vector<std::string> Lines(const std::string& path) {
    const auto bytes = harness::ReadFile(path);
    std::vector<std::string> lines;
    std::stringstream text(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  static constexpr int kTicks = 200;
};

// Run by the test below, in a process of its own.
TEST_F(DigestAfterAPlayedGame, DISABLED_TheGameInAFreshProcess) {
  const char* map = std::getenv("DIGEST_TEST_MAP");
  const char* log = std::getenv("DIGEST_TEST_LOG");
  ASSERT_TRUE(map && log);
  PlayTheGame(map, log);
}

// The start cells a network start draws are part of the game: the end of
// a test puts back the fresh program's, so a game of the next test in this
// process plays as in a fresh one.
TEST_F(DigestAfterAPlayedGame, TheNextTestFindsTheStartCellsOfAFreshProgram) {
  const auto startCells = [] {
    DigestWriter w;
    DigestStartPosState(w);
    return w.Finish();
  };
  const uint64_t atStart = startCells();
  PlayTheGame("plains96.kv", dir->File("game.log"));
  ASSERT_NE(startCells(), atStart) << "the network start drew start cells";
  fresh::EndTest();
  EXPECT_EQ(startCells(), atStart);
}

TEST_F(DigestAfterAPlayedGame, LogsWhatAFreshProcessLogsOnEveryMap) {
  const std::vector<std::string> maps = plat::ListFiles("*.kv");
  ASSERT_GE(maps.size(), 3u);
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  std::vector<harness::Process> fresh(maps.size());
  for (size_t i = 0; i < maps.size(); i++) {
    fresh[i].argv = {self, "--gtest_also_run_disabled_tests",
                     "--gtest_filter=DigestAfterAPlayedGame.DISABLED_TheGameInAFreshProcess"};
    fresh[i].env = {"DIGEST_TEST_MAP=" + maps[i], "DIGEST_TEST_LOG=" + dir->File("fresh-" + maps[i] + ".log")};
    fresh[i].cwd = dir->path();
  }
  harness::RunProcesses(fresh, 600);
  for (size_t i = 0; i < maps.size(); i++) {
    SCOPED_TRACE(maps[i]);
    ASSERT_EQ(fresh[i].status, 0) << fresh[i].output;
    PlayAWar();
    const std::string log = dir->File("after-" + maps[i] + ".log");
    PlayTheGame(maps[i], log);
    const auto before = Lines(dir->File("fresh-" + maps[i] + ".log")), after = Lines(log);
    ASSERT_EQ(after.size(), static_cast<size_t>(kTicks));
    ASSERT_EQ(before.size(), after.size());
    size_t same = 0;
    while (same < after.size() && before[same] == after[same]) same++;
    EXPECT_EQ(same, after.size()) << "the logs part at line " << same + 1;
    EXPECT_NE(after.front(), after.back());
  }
}

}  // namespace
