// The target search and the damage rule: what a blow costs at each tick
// phase, who strikes back and who is called to help, when the alarm
// sounds, how far a unit looks for enemies, and two fights run by the unit
// tick from the first search to the last blow.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/this_machine.h"
#include "tests/harness/call_trace.h"
#include "ai/city.h"
#include "commands/executor.h"
#include "platform/platform.h"
#include "tests/harness/combat_fixture.h"

namespace {

using combatfix::Battle;

class Damage : public Battle {
 protected:
  // Attacker A of nation 0 at (21, 20) and its victim V of nation 1 at
  // (20, 20), with an ally W of V's at (23, 20); V and W walk at priority
  // 0, so any attack request they take shows.
  void SetUp() override {
    Battle::SetUp();
    a = &Put(1, 0, 21, 20);
    v = &Put(2, 1, 20, 20);
    w = &Put(3, 1, 23, 20);
    fixture::Push(*v, OT_Move, H_MoveLink, 0);
    fixture::Push(*w, OT_Move, H_MoveLink, 0);
  }
  // Whom the unit attacks now; kNoUnit none.
  static uint16_t Attacks(const Unit& u) { return u.AttackMode ? u.EnemyID : kNoUnit; }
  Unit *a = nullptr, *v = nullptr, *w = nullptr;
};

// Basic damage less the victim's armour, less t/32 of the rest at tick
// phase t = GameTickNo & 7, plus piercing damage, for each phase.
TEST_F(Damage, TheArmourRuleOverTheEightTickPhases) {
  struct Row {
    const char* what;
    uint16_t armour;
    int basic, piercing;
    int loss[8];
  } rows[] = {
      {"armour stops basic damage, piercing goes through", 12, 10, 3, {3, 3, 3, 3, 3, 3, 3, 3}},
      {"basic equal to the armour", 4, 4, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"basic 20 against armour 4", 4, 20, 0, {16, 16, 15, 15, 14, 14, 13, 13}},
      {"and piercing 5", 4, 20, 5, {21, 21, 20, 20, 19, 19, 18, 18}},
      {"no armour", 0, 33, 0, {33, 32, 31, 30, 29, 28, 27, 26}},
      {"nothing", 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Row& r : rows)
    for (int t = 0; t < 8; t++) {
      SCOPED_TRACE(std::string(r.what) + ", phase " + std::to_string(t));
      SetUp();
      types[1].Armour = r.armour;
      v->NoAnswer = true;
      // Only the low three bits of the tick count count.
      GameTickNo = 8 * 1000 + t;
      MakeDamage(*v, r.basic, r.piercing);
      EXPECT_EQ(100 - v->Life, r.loss[t]);
      EXPECT_FALSE(v->Burning);
    }
}

// A blow that leaves no hit point is lethal: Life 0, burning when nobody
// dealt it or the attacker's weapon has letter F. The unit dies at the end
// of its cycle.
TEST_F(Damage, KillingBlows) {
  struct Case {
    const char* what;
    int basic, piercing;
    bool byAttacker;
    uint8_t fire;
    bool burning;
  } cases[] = {
      {"a spell or fire, exactly the life left", 0, 100, false, 0, true},
      {"a blade", 0, 150, true, 0, false},
      {"a burning weapon", 0, 150, true, MonsterType::FF_LETTER_F, true},
      // 64-bit products: 2^31 - 1 times 7 passes 2^31.
      {"a blow past 2^31 / 8 at phase 7", INT_MAX, 0, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    types[0].FireFlags = c.fire;
    GameTickNo = 7;
    MakeDamage(*v, c.basic, c.piercing, c.byAttacker ? AttackerOf(*a) : Attacker{});
    EXPECT_EQ(v->Life, 0);
    EXPECT_EQ(v->Burning, c.burning);
    EXPECT_FALSE(v->Dead) << "it dies when its cycle ends";
  }
  SetUp();
  MakeDamage(*v, 0, 99);
  EXPECT_EQ(v->Life, 1) << "one hit point left is not lethal";
}

// Who strikes back at an enemy's blow, and who is called to help: the
// victim at priority 1, its allies around at priority 0.
TEST_F(Damage, TheCounterAttackAndTheCallForHelp) {
  struct Case {
    const char* what;
    std::function<void(Unit& a, Unit& v, Unit& w)> shape;
    std::function<Attacker(Unit& a, Unit& v)> by;
    int answer;  // the priority the victim attacks at; -1 it does not
    bool helped;
  } cases[] = {
      // The call for help reaches the victim too, before its own answer.
      {"an enemy's blow", nullptr, nullptr, PrioHelp, true},
      {"friendly fire: the answer and the help are refused", [](Unit& a, Unit&, Unit&) { a.NMask |= 2; }, nullptr,
       -1, false},
      {"a fleeing victim neither answers nor calls", [](Unit&, Unit& v, Unit&) { v.Fleeing = true; }, nullptr, -1,
       false},
      {"a victim that never answers still calls", [](Unit&, Unit& v, Unit&) { v.NoAnswer = true; }, nullptr, -1,
       true},
      {"a victim that needs no help strikes back alone", [](Unit&, Unit& v, Unit&) { v.NeedNoHelp = true; },
       nullptr, PrioCounter, false},
      {"an ally that never answers is not called", [](Unit&, Unit&, Unit& w) { w.NoAnswer = true; }, nullptr,
       PrioHelp, false},
      {"an ally out of the help radius of the attacker", [](Unit&, Unit&, Unit&) { HELP_REQUEST_RADIUS = 1; },
       nullptr, PrioHelp, false},
      {"an attacker that is dying", [](Unit& a, Unit&, Unit&) { a.Dead = true; }, nullptr, -1, false},
      {"an attacker whose slot was freed", [](Unit& a, Unit&, Unit&) { UnitTable[a.OID] = nullptr; }, nullptr, -1,
       false},
      {"an attacker whose slot holds another unit now", nullptr,
       [](Unit& a, Unit&) { return Attacker{a.OID, static_cast<uint16_t>(a.Serial + 1)}; }, -1, false},
      {"the victim's own blow", nullptr, [](Unit&, Unit& v) { return AttackerOf(v); }, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.shape) c.shape(*a, *v, *w);
    const Attacker by = c.by ? c.by(*a, *v) : AttackerOf(*a);
    const uint16_t vOrder = v->LocalOrder, wOrder = w->LocalOrder;
    MakeDamage(*v, 10, 0, by);
    EXPECT_EQ(v->Life, 90) << "the blow costs its life all the same";
    EXPECT_EQ(Attacks(*v) == a->OID, c.answer >= 0);
    if (c.answer >= 0) {
      EXPECT_EQ(v->OrderPrio, c.answer);
    } else {
      EXPECT_EQ(v->LocalOrder, vOrder) << "its orders stay as they were";
    }
    EXPECT_EQ(Attacks(*w) == a->OID, c.helped);
    if (c.helped) {
      EXPECT_EQ(w->OrderPrio, PrioHelp);
    } else {
      EXPECT_EQ(w->LocalOrder, wOrder);
    }
  }
}

// The square round the victim: 6 cells each way, held inside column and
// row 1; allies only, the victim included.
TEST_F(Damage, AlertAlliesCallsTheAlliesWithinSixCells) {
  v->NoAnswer = true;  // the victim stands still; the rest is asked
  Unit& corner = Put(4, 1, 26, 26);
  Unit& beyond = Put(5, 1, 27, 20);
  Unit& above = Put(6, 1, 20, 13);
  Unit& enemy = Put(7, 0, 20, 24);
  AlertAllies(*v, a->OID);
  EXPECT_EQ(Attacks(*w), a->OID);
  EXPECT_EQ(Attacks(corner), a->OID) << "six cells along both axes";
  EXPECT_EQ(Attacks(beyond), kNoUnit);
  EXPECT_EQ(Attacks(above), kNoUnit);
  EXPECT_EQ(Attacks(enemy), kNoUnit) << "only those sharing the victim's alliance";
  EXPECT_EQ(Attacks(*v), kNoUnit) << "the victim is asked too, and refuses";

  // At the map's edge the square starts at column and row 1.
  SetUp();
  Unit& victim = Put(10, 1, 2, 2);
  Unit& edge = Put(11, 1, 1, 1);
  Unit& striker = Put(12, 0, 3, 3);
  AlertAllies(victim, striker.OID);
  EXPECT_EQ(Attacks(edge), striker.OID);
  EXPECT_EQ(Attacks(victim), striker.OID);
}

// The allies are called column by column, each from the top: the orders
// they take are handed out in that order.
TEST_F(Damage, AlertAlliesCallsColumnByColumn) {
  v->NoAnswer = true;
  ClearOrders(*v);
  ClearOrders(*w);
  const int cells[][2] = {{26, 14}, {14, 26}, {15, 25}, {15, 15}, {24, 21}, {22, 19}, {26, 26}, {17, 20}};
  std::vector<Unit*> allies = {w};
  uint16_t oid = 10;
  for (const auto& c : cells) allies.push_back(&Put(oid++, 1, c[0], c[1]));
  AlertAllies(*v, a->OID);
  for (Unit* u : allies) ASSERT_EQ(Attacks(*u), a->OID) << u->x << "," << u->y;
  std::vector<std::pair<int, int>> bySlot, byColumn;
  std::sort(allies.begin(), allies.end(), [](Unit* p, Unit* q) { return p->LocalOrder < q->LocalOrder; });
  for (Unit* u : allies) bySlot.emplace_back(u->x, u->y);
  byColumn = bySlot;
  std::sort(byColumn.begin(), byColumn.end());
  EXPECT_EQ(bySlot, byColumn);
}

// The alarm: at most once while the nation's timer runs (the city step
// lowers it by one a step), for the local player only, and only for a blow
// that costs life; every blow at 0 restarts the timer.
TEST_F(Damage, TheAlarmSoundsAtMostOncePerHundredCitySteps) {
  SoundOn = 1;
  LocalNation = 1;
  Nations[1].AlarmSound = 77;
  v->NoAnswer = true;
  auto alarms = [] { return calls::SoundRequests.size(); };
  auto hit = [&](int piercing) { MakeDamage(*v, 0, piercing); };
  calls::StartRecording();
  hit(1);
  ASSERT_EQ(alarms(), 1u);
  EXPECT_EQ(calls::SoundRequests[0].rule, 'S');
  EXPECT_EQ(calls::SoundRequests[0].id, 77);
  EXPECT_EQ(Nations[1].AlarmTimer, 100);
  for (int step = 1; step < 100; step++) {
    Nations[1].AlarmTimer--;
    hit(0);
    hit(1);
  }
  EXPECT_EQ(alarms(), 1u) << "silent for 99 steps";
  EXPECT_EQ(Nations[1].AlarmTimer, 1) << "a blow does not restart a running timer";
  Nations[1].AlarmTimer--;
  hit(1);
  EXPECT_EQ(alarms(), 2u) << "the hundredth step";
  EXPECT_EQ(Nations[1].AlarmTimer, 100);

  // A blow the armour stops restarts the timer without a sound.
  Nations[1].AlarmTimer = 0;
  hit(0);
  EXPECT_EQ(alarms(), 2u);
  EXPECT_EQ(Nations[1].AlarmTimer, 100);
  // Another player's unit: its nation's timer restarts, nothing sounds here.
  Nations[0].AlarmTimer = 0;
  Nations[0].AlarmSound = 78;
  MakeDamage(*a, 0, 5);
  EXPECT_EQ(alarms(), 2u);
  EXPECT_EQ(Nations[0].AlarmTimer, 100);
}

// The victim's city learns the attacker: a live one, once.
TEST_F(Damage, TheVictimsCityLearnsTheAttacker) {
  City& city = Cities[1];
  city = City{};
  std::fill(std::begin(city.Enemies), std::end(city.Enemies), 0xFFFF);
  Nations[1].CityLink = &city;
  v->NoAnswer = true;
  MakeDamage(*v, 0, 1, AttackerOf(*a));
  MakeDamage(*v, 0, 1, AttackerOf(*a));
  MakeDamage(*v, 0, 1);
  MakeDamage(*v, 0, 1, Attacker{a->OID, static_cast<uint16_t>(a->Serial + 1)});
  EXPECT_EQ(city.Enemies[0], a->OID);
  EXPECT_EQ(city.Enemies[1], 0xFFFF);
}

// ---- The search ----

class Search : public Battle {
 protected:
  // The searcher S of nation 0 at (10, 10), in block (2, 2); the presence
  // map as the end of the frame builds it.
  void SetUp() override {
    Battle::SetUp();
    s = &Put(1, 0, 10, 10);
  }
  // The next n probes all land on the block (dx, dy) away from the
  // searcher's: the draws they take are set in the random table.
  void AimProbes(int dx, int dy, int n) {
    const MonsterType& t = types[0];
    int r = std::clamp<int>(static_cast<int8_t>(t.Range & 0xFF), 0, 127);
    if (!s->capBuilding && r < 5) r = 5;
    const int off = r / 4;
    for (int i = 0; i < n; i++) {
      RandTable[(RandIndex + 1 + 2 * i) & 8191] = static_cast<int16_t>(dx + off);
      RandTable[(RandIndex + 2 + 2 * i) & 8191] = static_cast<int16_t>(dy + off);
    }
  }
  static uint16_t Attacks(const Unit& u) { return u.AttackMode ? u.EnemyID : kNoUnit; }
  Unit* s = nullptr;
};

// How far a unit looks: the low byte of its type's range read as a signed
// byte, at least 5 for a unit that is not a building; a find is nearer than
// that.
TEST_F(Search, TheRangeRules) {
  struct Case {
    const char* what;
    bool building;
    uint16_t range;
    int ex, ey;  // the enemy's cell
    bool found;
  } cases[] = {
      {"a foot soldier with range 1 searches 5 cells", false, 1, 14, 10, true},
      {"but not 5", false, 1, 15, 10, false},
      {"a building with range 2 searches 2", true, 2, 11, 11, true},
      {"but not 2", true, 2, 8, 10, false},
      {"range 8 in the next block", false, 8, 17, 17, true},
      {"range 8, 8 cells away", false, 8, 18, 10, false},
      {"only the low byte: 261 is 5", false, 261, 14, 10, true},
      {"a low byte of 200 is negative: at least 5 for a soldier", false, 200, 14, 10, true},
      {"and nothing at all for a building", true, 200, 11, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    types[0].Range = c.range;
    if (c.building) {
      s->capBuilding = true;
      s->Mobile = false;
      s->WeaponRec = 0;
    }
    s->SearchTries = 3;
    Unit& e = Put(2, 1, c.ex, c.ey);
    BuildPresenceMap();
    AimProbes(c.ex / 4 - 2, c.ey / 4 - 2, 3);
    SearchVictim(*s);
    EXPECT_EQ(Attacks(*s) == e.OID, c.found);
    if (c.found) {
      EXPECT_EQ(s->OrderPrio, PrioSearch);
    }
  }
}

// The own block is scanned first, without a draw; elsewhere only the
// probed blocks are, each after two draws, and only where the presence map
// shows another alliance.
TEST_F(Search, TheOwnBlockFirstThenTheProbes) {
  types[0].Range = 8;
  s->SearchTries = 3;
  // Two enemies one cell away in the own block: the column scanned first
  // wins the tie; an ally nearer still is passed over.
  Put(2, 0, 10, 11);
  Unit& later = Put(3, 1, 11, 9);
  Unit& first = Put(4, 1, 9, 11);
  Unit& far = Put(5, 1, 16, 10);
  BuildPresenceMap();
  uint16_t index = RandIndex;
  SearchVictim(*s);
  EXPECT_EQ(Attacks(*s), first.OID);
  EXPECT_EQ(RandIndex, index);
  (void)later;

  // The own block holding no enemy: the probes, two draws each, stop at
  // the first find.
  SetUp();
  types[0].Range = 8;
  s->SearchTries = 3;
  Unit& next = Put(5, 1, 16, 10);
  BuildPresenceMap();
  index = RandIndex;
  AimProbes(-1, -1, 1);  // an empty block first
  RandTable[(index + 3) & 8191] = 2 + 2;  // block (4, 2)
  RandTable[(index + 4) & 8191] = 0 + 2;
  SearchVictim(*s);
  EXPECT_EQ(Attacks(*s), next.OID);
  EXPECT_EQ(RandIndex, index + 4);

  // A block the presence map shows as the searcher's own alliance is not
  // scanned, whatever stands there.
  SetUp();
  types[0].Range = 8;
  s->SearchTries = 3;
  Put(5, 1, 16, 10);
  BuildPresenceMap();
  PresenceMap[2 * kPresenceSide + 4] = 1;
  AimProbes(2, 0, 3);
  index = RandIndex;
  SearchVictim(*s);
  EXPECT_EQ(Attacks(*s), kNoUnit);
  EXPECT_EQ(RandIndex, index + 6);
  (void)far;
}

// A block scanned once in a search holds nothing the same search could
// find there: a probe landing on it again still takes its two draws, and
// the search goes on to the next probe.
TEST_F(Search, AProbeOfABlockScannedAlreadyTakesItsDrawsAndGoesOn) {
  struct Case {
    const char* what;
    bool ownShown;  // the presence map shows the other alliance in the own block
    std::vector<std::pair<int, int>> probes;  // blocks, from the searcher's
    bool found;
  } cases[] = {
      {"the own block scanned, then probed", true, {{0, 0}, {2, 0}}, true},
      {"an empty block probed twice", false, {{-1, -1}, {-1, -1}, {2, 0}}, true},
      {"the own block not scanned, then probed", false, {{0, 0}, {2, 0}}, true},
      {"every probe on a block scanned already", true, {{0, 0}, {-1, -1}, {-1, -1}, {0, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    types[0].Range = 8;  // probes up to two blocks away
    s->SearchTries = static_cast<uint8_t>(c.probes.size());
    Unit& e = Put(5, 1, 16, 10);  // block (4, 2), two east of the searcher's
    BuildPresenceMap();
    PresenceMap[1 * kPresenceSide + 1] = e.NMask;
    if (c.ownShown) PresenceMap[2 * kPresenceSide + 2] |= e.NMask;
    const uint16_t index = RandIndex;
    for (size_t i = 0; i < c.probes.size(); i++) {
      RandTable[(index + 1 + 2 * i) & 8191] = static_cast<int16_t>(c.probes[i].first + 2);
      RandTable[(index + 2 + 2 * i) & 8191] = static_cast<int16_t>(c.probes[i].second + 2);
    }
    SearchVictim(*s);
    EXPECT_EQ(Attacks(*s), c.found ? e.OID : kNoUnit);
    EXPECT_EQ(RandIndex, static_cast<uint16_t>(index + 2 * c.probes.size()));
  }
}

// The presence map the end of the frame builds: each 4 by 4 block holds the
// alliance masks of the units in use standing on it, and nothing of a free
// slot's record, wherever among the slots (the first, the last, a run of
// them) the free ones lie.
TEST_F(Search, ThePresenceMapShowsTheAlliancesOfTheUnitsInUse) {
  std::fill(std::begin(PresenceMap), std::end(PresenceMap), 0xFF);
  UnitTable[1] = nullptr;  // the searcher's slot freed: block (2, 2) empty
  Put(2, 1, 1, 1);         // block (0, 0)
  Put(3, 0, 2, 3);         // block (0, 0) too
  for (int k = 4; k < 44; k++) Put(static_cast<uint16_t>(k), 1, 40 + k % 4, 40);  // block (10, 10)
  Unit& allied = Put(44, 0, 62, 62);  // block (15, 15), of an alliance of nations 0 and 2
  allied.NMask = 0x05;
  Put(45, 1, 20, 30);          // block (5, 7), freed below
  Put(46, 0, 0, 0).NMask = 0x80;  // block (0, 0), freed below
  for (int k = 20; k < 30; k++) {
    UnitStore[k].NMask = 0x40;
    UnitTable[k] = nullptr;
  }
  UnitTable[45] = UnitTable[46] = nullptr;
  ASSERT_EQ(MaxObj, 47);
  BuildPresenceMap();
  const struct {
    int bx, by;
    uint8_t mask;
  } shown[] = {{0, 0, 0x03}, {10, 10, 0x02}, {15, 15, 0x05}};
  for (int by = 0; by < kPresenceSide; by++)
    for (int bx = 0; bx < kPresenceSide; bx++) {
      uint8_t want = 0;
      for (const auto& b : shown)
        if (b.bx == bx && b.by == by) want = b.mask;
      EXPECT_EQ(PresenceMap[by * kPresenceSide + bx], want) << "block " << bx << ", " << by;
    }
}

// The ground scan of block (3, 3), cells 12 to 15 each way: the enemy
// nearest to the searcher's cell below the range, measured from the
// enemy's own cell (a building's top left); of equally near ones the first
// column by column, each column from the top. Allies, empty cells and
// numbers that name no unit are passed over.
TEST_F(Search, TheBlockScanTakesTheNearestEnemyFirstColumnByColumn) {
  struct Case {
    const char* what;
    int x, y, range;                           // the searcher's cell and range
    std::vector<std::pair<int, int>> enemies;  // slots 2, 3, ... in this order
    std::vector<std::pair<int, int>> allies;
    int found;  // index into enemies, -1 none
  } cases[] = {
      {"a tie: the first column wins over the first row", 13, 13, 8, {{15, 12}, {12, 15}}, {}, 1},
      {"a tie across rows and columns", 13, 13, 8, {{14, 12}, {12, 14}}, {}, 1},
      {"a tie in one column: the upper", 13, 13, 8, {{12, 14}, {12, 12}}, {}, 1},
      {"the nearer wins wherever it stands", 15, 15, 8, {{12, 12}, {15, 14}, {13, 12}}, {}, 1},
      {"an ally nearer still is passed over", 15, 15, 8, {{12, 12}}, {{14, 14}, {15, 14}}, 0},
      {"from outside the block", 20, 13, 8, {{12, 13}, {15, 15}, {14, 12}}, {}, 1},
      {"an enemy at the range is not found", 15, 15, 3, {{12, 12}}, {}, -1},
      {"the last cell alone", 13, 13, 8, {{15, 15}}, {{12, 12}, {13, 12}, {12, 13}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::vector<uint16_t> enemies;
    uint16_t slot = 2;
    for (auto [x, y] : c.enemies) enemies.push_back(Put(slot++, 1, x, y).OID);
    for (auto [x, y] : c.allies) Put(slot++, 0, x, y);
    const uint16_t want = c.found < 0 ? kNoUnit : enemies[c.found];
    EXPECT_EQ(ScanBlockGround(3, 3, c.x, c.y, c.range, 1), want);
    // The other cells holding numbers of no unit change nothing.
    for (int y = 12; y < 16; y++)
      for (int x = 12; x < 16; x++)
        if (uint16_t& cell = UnitMap[unitfix::Cell(x, y)]; cell == kNoUnit) cell = (x + y) % 2 ? 4000 : 0xFFFE;
    EXPECT_EQ(ScanBlockGround(3, 3, c.x, c.y, c.range, 1), want);
  }
  // A building standing into the block from the next one is as far as its
  // top left cell: the soldier two cells away wins over it.
  SetUp();
  PutBuilding(2, 1, 10, 10, 3, 3);
  Unit& soldier = Put(3, 1, 15, 15);
  EXPECT_EQ(ScanBlockGround(3, 3, 13, 13, 8, 1), soldier.OID);
}

// A flyer is found in the block's flyer-grid cell when the ground holds
// nobody.
TEST_F(Search, TheAirAfterTheGround) {
  types[0].Range = 8;
  s->SearchTries = 0;
  Unit& flyer = Put(2, 1, 12, 10);
  UnitMap[unitfix::Cell(12, 10)] = kNoUnit;
  flyer.Layer = 2;
  FlyCell& cell = FlyGrid[2 * kFlyGridSide + 2];
  cell.Count = 1;
  cell.Units[3] = flyer.OID;
  PresenceMap[2 * kPresenceSide + 2] = 3;
  EXPECT_EQ(ScanBlockGround(2, 2, 10, 10, 8, 1), kNoUnit);
  EXPECT_EQ(ScanBlockAir(2, 2, 10, 10, 8, 1), flyer.OID);
  EXPECT_EQ(ScanBlockAir(2, 2, 10, 10, 2, 1), kNoUnit) << "two cells away, range 2";
  cell.Count = 0;
  EXPECT_EQ(ScanBlockAir(2, 2, 10, 10, 8, 1), kNoUnit) << "an empty cell is not read";
  EXPECT_EQ(ScanBlockGround(64, 2, 10, 10, 8, 1), kNoUnit) << "no block past the grid";
}

TEST_F(Search, AFleeingUnitDoesNotSearch) {
  Put(2, 1, 11, 10);
  BuildPresenceMap();
  s->Fleeing = true;
  const uint16_t index = RandIndex;
  SearchVictim(*s);
  EXPECT_EQ(Attacks(*s), kNoUnit);
  EXPECT_EQ(RandIndex, index);
}

// ---- Two fights, tick by tick ----

class Fight : public Battle {
 protected:
  // The lives of the given units after every tick that changed one of them.
  std::vector<std::vector<int>> Run(std::vector<Unit*> units, int ticks, std::vector<int>* at = nullptr) {
    std::vector<std::vector<int>> seen;
    auto lives = [&] {
      std::vector<int> l;
      for (Unit* u : units) l.push_back(UnitTable[u->OID] == u ? u->Life : -1);
      return l;
    };
    std::vector<int> last = lives();
    for (int t = 0; t < ticks; t++) {
      Tick();
      ProcessShots();  // the projectiles move in the frame's drawing of the view
      std::vector<int> now = lives();
      if (now != last) {
        seen.push_back(now);
        if (at) at->push_back(static_cast<int>(GameTickNo));
      }
      last = now;
    }
    return seen;
  }
};

// Two enemy soldiers in one 4 by 4 block find each other, close and trade
// blows to a death. Basic 20 against armour 4 loses 16 - (16 t >> 5) at
// tick phase t; B's blows pierce 1 more. The blows fall every 11 ticks
// from tick 8, at phases 0, 3, 6, 1, 4, 7 and 2; A, first in slot order,
// strikes first and B falls before its last blow.
TEST_F(Fight, AMeleeDuelToTheDeath) {
  for (MonsterType& t : types) {
    t.BasicDamage = 20;
    t.Armour = 4;
  }
  types[1].PiercingDamage = 1;
  Unit& a = Put(1, 0, 8, 8);
  Unit& b = Put(2, 1, 10, 9);
  BuildPresenceMap();
  // The count runs over the whole process; other tests report on purpose.
  const int reports = plat::AssertCount();
  std::vector<int> ticks;
  const auto lives = Run({&a, &b}, 400, &ticks);
  const std::vector<std::vector<int>> expected = {{83, 84}, {67, 69}, {53, 56}, {36, 40},
                                                  {21, 26}, {7, 13},  {7, 0},   {7, -1}};
  EXPECT_EQ(lives, expected);
  ASSERT_EQ(ticks.size(), expected.size());
  EXPECT_EQ(std::vector<int>(ticks.begin(), ticks.end() - 1), (std::vector<int>{8, 19, 30, 41, 52, 63, 74}));
  EXPECT_GT(ticks.back(), 74) << "the slot is freed after the death cycle and the corpse's hold";
  EXPECT_EQ(a.LocalOrder, kNoOrder) << "its target gone, the winner stands";
  EXPECT_FALSE(a.AttackMode);
  EXPECT_EQ(plat::AssertCount(), reports);
}

}  // namespace
