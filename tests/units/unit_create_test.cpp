// Creation of ground units and buildings, and their death and erasure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/call_trace.h"
#include "ai/city.h"
#include "engine/sound.h"
#include "engine/tick.h"
#include "tests/harness/unit_fixture.h"
#include "units/create.h"

namespace {

using namespace unitfix;

// The kind picks which of a nation's block counters a unit is counted in. The three values differ,
// so a check on one kind cannot pass on another kind's count.
constexpr uint8_t kSoldierKind = 2, kHallKind = 4, kFarmKind = 3;

// Nation 0 on a 20 by 20 land map: a soldier (type 0), a 3 by 2 building
// (type 1) and a farm (type 2, 2 by 2).
class Units : public ::testing::Test {
 protected:
  // Table-driven tests also call this at the top of each case to start over, so anything a case
  // changes in a type must be set after the call. It leaves RandIndex at 0 and the unit table
  // empty, and several tests count on both.
  void SetUp() override {
    MakeMap(20, 20);
    FillRandom();
    ResetUnits();
    soldier = GroundType(60, kSoldierKind);
    hall = BuildingType(1200, kHallKind, 3, 2);
    farm = BuildingType(400, kFarmKind, 2, 2);
    farm.UnitFlags |= MonsterType::UF_FARM;
    SetNation(0, {&soldier, &hall, &farm});
    ClearLogs();
  }

  // Slot numbers index UnitStore directly, so the reference stays readable after Die or EraseUnit
  // empties the UnitTable entry. The tests depend on that when they look at a unit that is gone.
  Unit& Make(int type, int x, int y) {
    EXPECT_EQ(CreateUnit(Nations[0], x, y, type), 1) << "type " << type << " at " << x << "," << y;
    return UnitStore[NewUnitID];
  }

  // The nation refers to these objects and holds no copies. A test can change a type after SetUp
  // and the next creation sees it, and creation itself may write back, as it does with a footprint
  // of 0.
  MonsterType soldier, hall, farm;
};

// A farm as the construction-site creator leaves it: complete neither in
// Ready nor in NFarms.
Unit& LaySite(MonsterType& type, int typeIndex, int x, int y) {
  int slot = LowestFreeSlot();
  Unit& u = OpenSlot(slot);
  InitUnit(u, type);
  u.OID = static_cast<uint16_t>(slot);
  u.Owner = u.NNum = 0;
  u.TypeRec = u.NIndex = static_cast<uint16_t>(typeIndex);
  u.x = static_cast<uint8_t>(x);
  u.y = static_cast<uint8_t>(y);
  u.UnitKind = type.Kind;
  u.SizeX = type.SizeX;
  u.SizeY = type.SizeY;
  // Far below MaxLife and with Ready left unset, this is a building still under construction.
  u.Life = 2;
  u.MaxLife = type.Life;
  u.BuildTotal = 5;
  // Only the block counter rises here. NUnits and NFarms stay as they are, which is why the
  // unfinished farm's row expects 0, 0, 1 where the finished farm expects 0, 1, 1.
  ++*KindCounter(0, u.x, u.y, u.UnitKind);
  // Last, because the cells to take follow from the number, position and size set above. For the 2
  // by 2 farm it fills four cells in both UnitMap and LLock.
  LockGround(u);
  return u;
}

// What a creation or a death left on the map and in the counters.
struct Snapshot {
  int nunits, nfarms, kind;
  int unitCells;    // cells of the square holding the OID in UnitMap
  int lockedCells;  // cells of the square with LLock set
  bool corpse;  // CorpseMap at the unit's cell holds it
  bool slotTaken, dead;
  size_t shots;
  int randMoved;
};

// Works on a unit already dead or erased as well, since the record keeps its position and number.
// The side comes from the caller: the 3 by 2 hall is measured over a 3 by 3 square, so 9 cells and
// not 6.
Snapshot Take(const Unit& u, int side, uint8_t kind, uint16_t randBefore) {
  Snapshot s{};
  s.nunits = Nations[0].NUnits;
  s.nfarms = Nations[0].NFarms;
  s.kind = KindAt(0, u.x, u.y, kind);
  for (int y = u.y; y < u.y + side; y++)
    for (int x = u.x; x < u.x + side; x++) {
      s.unitCells += UnitMap[Cell(x, y)] == u.OID;
      s.lockedCells += LLock[Cell(x, y)] != 0;
    }
  s.corpse = CorpseMap[Cell(u.x, u.y)] == u.OID;
  s.slotTaken = UnitTable[u.OID] == &u;
  s.dead = u.Dead;
  s.shots = LiveShots().size();
  // The mask keeps the count right when the index wraps round the table. With 8192 entries, going
  // from 8190 to 2 gives -8188, and masking with 8191 leaves the 4 draws made.
  s.randMoved = (RandIndex - randBefore) & (kRandTableSize - 1);
  return s;
}

// Compares field by field with EXPECT, so one run reports every field that differs instead of
// stopping at the first.
void ExpectSnapshot(const Snapshot& got, const Snapshot& want, const std::string& what) {
  EXPECT_EQ(got.nunits, want.nunits) << what;
  EXPECT_EQ(got.nfarms, want.nfarms) << what;
  EXPECT_EQ(got.kind, want.kind) << what;
  EXPECT_EQ(got.unitCells, want.unitCells) << what;
  EXPECT_EQ(got.lockedCells, want.lockedCells) << what;
  EXPECT_EQ(got.corpse, want.corpse) << what;
  EXPECT_EQ(got.slotTaken, want.slotTaken) << what;
  EXPECT_EQ(got.dead, want.dead) << what;
  EXPECT_EQ(got.shots, want.shots) << what;
  EXPECT_EQ(got.randMoved, want.randMoved) << what;
}

// A dead soldier keeps its slot, marked Dead, and leaves a corpse. A dead building gives up its
// slot at once, with no corpse and Dead still false, and throws debris instead.
TEST_F(Units, CreationAndDeathOfGroundUnitsAndBuildings) {
  struct Case {
    const char* name;
    int type;  // -1: an unfinished farm laid as a site
    int side;
    uint8_t kind;
    // The rows fill Snapshot by position, so a field added or moved there shifts every number
    // below. For the hall's death, 2 x 3 x 2 gives 12 shots, and 12 x (3 + 1) draws gives 48.
    Snapshot created, died;
  } cases[] = {
      // Creation draws the serial and the facing; a building's death three
      // numbers per debris shot, 2 x SizeX x SizeY of them, and the shot's
      // serial.
      {"soldier", 0, 1, kSoldierKind, {1, 0, 1, 1, 1, false, true, false, 0, 2}, {0, 0, 0, 0, 0, true, true, true, 0, 0}},
      {"3x2 hall", 1, 3, kHallKind, {0, 0, 1, 9, 9, false, true, false, 0, 2}, {0, 0, 0, 0, 0, false, false, false, 12, 48}},
      {"farm", 2, 2, kFarmKind, {0, 1, 1, 4, 4, false, true, false, 0, 2}, {0, 0, 0, 0, 0, false, false, false, 8, 32}},
      {"unfinished farm", -1, 2, kFarmKind, {0, 0, 1, 4, 4, false, true, false, 0, 1},
       {0, 0, 0, 0, 0, false, false, false, 8, 32}},
  };
  for (const Case& c : cases) {
    SetUp();
    uint16_t r0 = RandIndex;
    Unit& u = c.type >= 0 ? Make(c.type, 6, 7) : LaySite(farm, 2, 6, 7);
    Snapshot created = Take(u, c.side, c.kind, r0);
    ExpectSnapshot(created, c.created, std::string(c.name) + " created");
    EXPECT_TRUE(LockCountsFollowLocks()) << c.name;

    // Taken afresh so that the death's draws are counted apart from those of the creation.
    uint16_t r1 = RandIndex;
    Die(u);
    Snapshot died = Take(u, c.side, c.kind, r1);
    ExpectSnapshot(died, c.died, std::string(c.name) + " died");
    EXPECT_TRUE(LockCountsFollowLocks()) << c.name;
    // The soldier leaves no shots, so for it this loop checks nothing. For the others, no shooter
    // and a mask of 0 mean the debris belongs to nobody.
    for (const Shot* s : LiveShots()) {
      EXPECT_EQ(s->ShotWeapon, 3) << c.name;
      EXPECT_EQ(s->Speed, 15) << c.name;
      EXPECT_EQ(s->Mask, 0) << c.name;
      EXPECT_EQ(s->Shooter, kNoUnit) << c.name;
      // Positions carry 8 fraction bits, and a cell is 128 units wide. Debris of the hall starts
      // from 768 up to but not including 1152 across, and from 896 up to 1152 down: the real 3 by
      // 2 footprint, not the locked square.
      EXPECT_GE(s->PosX >> 8, 6 * 128) << c.name;
      EXPECT_LT(s->PosX >> 8, 6 * 128 + 128 * u.SizeX) << c.name;
      EXPECT_GE(s->PosY >> 8, 7 * 128) << c.name;
      EXPECT_LT(s->PosY >> 8, 7 * 128 + 128 * u.SizeY) << c.name;
    }
  }
}

TEST_F(Units, DebrisDrawsColumnThenRowThenDirection) {
  Unit& u = Make(1, 6, 7);
  // Set after Make, because the creation has already drawn two numbers. A draw steps the index
  // first and then reads, so the next three come from RandIndex + 1 to + 3.
  RandTable[RandIndex + 1] = 0x7FFF;  // column: 127 * SizeX 3
  RandTable[RandIndex + 2] = 0x0100;  // row: 1 * SizeY 2
  RandTable[RandIndex + 3] = 0x1234;  // direction: low byte
  Die(u);
  ASSERT_EQ(LiveShots().size(), 12u);
  // The high byte of a draw is scaled by the footprint: 0x7F is 127, times 3 is 381, so the shot
  // starts at 768 + 381 = 1149, still inside the hall's right edge at 1152.
  EXPECT_EQ(LiveShots()[0]->PosX >> 8, 6 * 128 + 381);
  EXPECT_EQ(LiveShots()[0]->PosY >> 8, 7 * 128 + 2);
  EXPECT_EQ(LiveShots()[0]->Dir, 0x34);
}

// MaxObj is one past the highest slot ever taken. Filling a gap leaves it alone, and only a unit
// placed at the very end raises it.
TEST_F(Units, SlotsAreTakenLowestFirstAndMaxObjOnlyRises) {
  for (int i = 0; i < 11; i++) Make(0, 2 + i, 2);
  EXPECT_EQ(MaxObj, 11);
  // Only the table entries are emptied. The two units still hold their map cells in row 2, so the
  // new ones are placed in row 4.
  UnitTable[3] = UnitTable[5] = nullptr;
  Make(0, 2, 4);
  EXPECT_EQ(NewUnitID, 3);
  EXPECT_EQ(MaxObj, 11);
  Make(0, 3, 4);
  EXPECT_EQ(NewUnitID, 5);
  Make(0, 4, 4);
  EXPECT_EQ(NewUnitID, 11);
  EXPECT_EQ(MaxObj, 12);
  Die(UnitStore[11]);
  UnitTable[11] = nullptr;  // as the step frees it after the death animation
  EXPECT_EQ(MaxObj, 12);
}

// Clearing the table empties the block counters and the flyer grid only
// where they were written since the last clearing: each way of writing
// them, one after the other, is gone after the clearing that follows it.
TEST_F(Units, ClearingEmptiesTheCountersAndTheGridHoweverTheyWereWritten) {
  // Stands in for the counter table of a loaded game. Only the first and last bytes are set, so a
  // clearing that stops short at either end is caught.
  std::vector<uint8_t> saved(sizeof KindCount);
  saved.front() = 1;
  saved.back() = 2;
  // The lambdas capture nothing, which lets them be plain function pointers. What one of them
  // needs from outside comes in as the argument.
  const struct {
    const char* what;
    void (*write)(const std::vector<uint8_t>& saved);
  } cases[] = {
      {"units created", [](const std::vector<uint8_t>&) {
         CreateUnit(Nations[0], 3, 3, 0);
         CreateUnit(Nations[0], 9, 3, 1);
       }},
      {"the last nation's last counter", [](const std::vector<uint8_t>&) { ++*KindCounter(7, 255, 255, 9); }},
      {"a save's whole table", [](const std::vector<uint8_t>& saved) { RestoreKindCount(saved.data()); }},
      {"three nations in every block", [](const std::vector<uint8_t>&) {
         // One step of 4 cells is one block, so this touches 64 x 64 blocks for each of three
         // nations, 12288 counters in all.
         for (int n = 0; n < 3; n++)
           for (int y = 0; y < 256; y += 4)
             for (int x = 0; x < 256; x += 4) ++*KindCounter(n, static_cast<uint8_t>(x), static_cast<uint8_t>(y), n);
       }},
      {"the last block by its index", [](const std::vector<uint8_t>&) {
         FlyGrid[kFlyGridSide * kFlyGridSide - 1].Count = 1;
         FlyGrid[kFlyGridSide * kFlyGridSide - 1].Units[kFlyCellRoom - 1] = 3;
       }},
      {"every block in a walk", [](const std::vector<uint8_t>&) {
         // Writing 0 is a real change although Count stays 0: 0 is the number of the first unit,
         // and an empty entry holds 0xFFFF.
         for (FlyCell& c : FlyGrid) c.Units[0] = 0;
       }},
  };
  const FlyCell fresh;
  // There is no SetUp between cases on purpose. Each write starts from what the previous clearing
  // left, so a clearing that loses track of later writes shows up.
  for (const auto& c : cases) {
    c.write(saved);
    ClearUnitTable();
    int counters = 0, blocks = 0;
    for (uint8_t k : KindCount) counters += k != 0;
    // Reading through std::as_const keeps the check from counting as a write to the grid, which
    // would influence the next clearing.
    for (const FlyCell& cell : std::as_const(FlyGrid)) blocks += std::memcmp(&cell, &fresh, sizeof fresh) != 0;
    EXPECT_EQ(counters, 0) << c.what;
    EXPECT_EQ(blocks, 0) << c.what;
  }
}

// A refusal must come before any side effect: no slot, no count, no draw, no sound, and no
// correction of the type's footprint.
TEST_F(Units, RefusedCreationChangesNothing) {
  // This soldier takes slot 0, so slot 1 is the one a wrongly accepted creation would fill, and
  // MaxObj has to stay at 1.
  Make(0, 5, 5);
  PutTile(9, 9, kRock);
  CorpseMap[Cell(12, 12)] = 0;  // a corpse does not stop a creation
  // The hall at (7, 8) covers columns 7 to 9 and rows 8 to 9, so only its last cell meets the
  // rock. Type 3 is one past the nation's types 0 to 2.
  struct Case {
    const char* name;
    int x, y, type;
  } cases[] = {
      {"unit there", 5, 5, 0},     {"rock", 9, 9, 0},           {"border ring", 0, 5, 0},
      {"beyond the ring", 30, 5, 0}, {"far off", 300, -4, 0},   {"type index = NMon", 12, 12, 3},
      {"negative type", 12, 12, -1}, {"hall over the rock", 7, 8, 1}, {"hall past the edge", 19, 3, 1},
  };
  Nation& n = Nations[0];
  soldier.SizeX = 0;  // made 1 only by a creation that happens
  int nunits = n.NUnits;
  uint16_t rand = RandIndex;
  for (const Case& c : cases) {
    ClearLogs();
    // A leftover value no creation here would give, so that finding 0xFFFF afterwards shows this
    // very refusal wrote it.
    NewUnitID = 42;
    EXPECT_EQ(CreateUnit(n, c.x, c.y, c.type), 0) << c.name;
    EXPECT_EQ(NewUnitID, 0xFFFF) << c.name;
    EXPECT_EQ(UnitTable[1], nullptr) << c.name;
    EXPECT_EQ(MaxObj, 1) << c.name;
    EXPECT_EQ(n.NUnits, nunits) << c.name;
    EXPECT_EQ(RandIndex, rand) << c.name;
    EXPECT_TRUE(calls::SoundRequests.empty()) << c.name;
  }
  EXPECT_EQ(soldier.SizeX, 0);
  // The same cell accepts a valid type, corpse and all. So the two refusals at (12, 12) came from
  // the type index and not from the place.
  Make(0, 12, 12);
  EXPECT_EQ(NewUnitID, 1);
  EXPECT_EQ(soldier.SizeX, 1);
}

// With every slot in use the creation gives up before it touches the map, the counters or the
// random table. RandIndex is still the 0 that SetUp left.
TEST_F(Units, AFullTableTakesNoSlot) {
  for (int i = 0; i < kMaxUnits; i++) UnitTable[i] = &UnitStore[i];
  MaxObj = kMaxUnits;
  EXPECT_EQ(CreateUnit(Nations[0], 4, 4, 0), 0);
  EXPECT_EQ(NewUnitID, 0xFFFF);
  EXPECT_EQ(RandIndex, 0);
  EXPECT_EQ(UnitMap[Cell(4, 4)], 0xFFFF);
  EXPECT_EQ(KindAt(0, 4, 4, kSoldierKind), 0);
  EXPECT_EQ(Nations[0].NUnits, 0);
}

TEST_F(Units, WaterAndAirTypesGoToTheirCreators) {
  MonsterType boat = GroundType(100, 5), plane = GroundType(100, 6);
  boat.MoveFlags |= MonsterType::MF_ONWATER;
  plane.MoveFlags |= MonsterType::MF_AIR;
  SetNation(3, {&soldier, &boat, &plane});
  // A ship on a locked anchor is refused by the ship creator.
  WLock[Cell(8, 8)] = 1;
  // A ship's anchor has both coordinates rounded down to even numbers: (8, 9) and, further down,
  // (9, 9) both come to (8, 8). Locking that one cell therefore refuses this ship, and freeing it
  // lets the next one in.
  EXPECT_EQ(CreateUnit(Nations[3], 8, 9, 1), 0);
  EXPECT_EQ(NewUnitID, 0xFFFF);
  EXPECT_EQ(UnitTable[0], nullptr);
  EXPECT_EQ(RandIndex, 0);
  WLock[Cell(8, 8)] = 0;
  EXPECT_EQ(CreateUnit(Nations[3], 9, 9, 1), 1);
  ASSERT_NE(UnitTable[0], nullptr);
  EXPECT_TRUE(UnitTable[0]->IsShip);
  EXPECT_EQ(UnitTable[0]->x, 8);
  EXPECT_EQ(UnitTable[0]->y, 8);
  ASSERT_EQ(CreateUnit(Nations[3], 10, 11, 2), 1);
  EXPECT_EQ(UnitTable[1]->Layer, 2);
  // A flyer lives on layer 2 and takes no cell of the ground map.
  EXPECT_EQ(UnitMap[Cell(10, 11)], 0xFFFF);
}

// Everything of the record that code can see: the saved range and the rest.
std::vector<uint8_t> Image(const Unit& u) {
  // Every value goes in as four bytes, low byte first, so two images stay aligned and compare
  // field for field. A field added to Unit outside the saved bytes must be added here too, or
  // leftovers in it go unnoticed.
  uint8_t saved[kUnitSavedSize], air[kAircraftSize];
  WriteUnitBytes(u, saved);
  WriteAircraftBytes(u, air);
  std::vector<uint8_t> img;
  auto put = [&](int64_t v) {
    for (int k = 0; k < 4; k++) img.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  for (uint8_t b : saved) put(b);
  for (uint8_t b : air) put(b);
  put(u.Owner), put(u.CrowdLink), put(u.TypeRec), put(u.PathValid), put(u.PathDestX), put(u.PathDestY);
  put(static_cast<int64_t>(u.WayX.size() + u.WayY.size())), put(u.NWay), put(u.CurWay), put(u.CurAnim);
  put(u.NCargo), put(u.Reserved118), put(u.FormLink), put(u.GroupLink), put(u.LocalOrder), put(u.OrderPrio);
  put(u.Motion), put(u.MotionPos), put(u.WeaponRec);
  for (const AnimSlotEntry& a : u.AnimSlot) put(a.Anim), put(a.Kind), put(a.SubKind);
  for (uint16_t c : u.Cargo) put(c);
  return img;
}

TEST_F(Units, ANewUnitInheritsNothingFromItsSlot) {
  // The reference image comes from a slot in its clean state. SetUp below refills the random
  // table, so the second unit draws the same serial and facing, and any difference must come from
  // the old record.
  std::vector<uint8_t> fresh = Image(Make(0, 6, 6));

  SetUp();  // the store keeps the bytes of the last game; make them all set
  Unit& old = UnitStore[0];
  uint8_t ones[kUnitSavedSize], air[kAircraftSize];
  std::memset(ones, 0xFF, sizeof ones);
  std::memset(air, 0xFF, sizeof air);
  ReadUnitBytes(old, ones);
  ReadAircraftBytes(old, air);
  // These fields lie outside the bytes loaded above, so each is given a value by hand that a new
  // unit would not have.
  old.CrowdLink = 3, old.PathValid = 1, old.PathDestX = 9, old.WayX = {1, 2}, old.NWay = 2, old.CurWay = 1;
  old.CurAnim = 640, old.NCargo = 4, old.Reserved118 = 7, old.FormLink = 0, old.GroupLink = 5;
  old.LocalOrder = 8, old.OrderPrio = 16, old.Motion = 9, old.MotionPos = 100, old.AnimSlot[4] = {64, 3, 1};
  old.WayY = {3}, old.PathDestY = 4, old.WeaponRec = 2, old.Owner = 6, old.TypeRec = 2;
  old.Cargo.fill(0x1234);
  UnitTable[0] = nullptr;  // freed; its bytes stay
  EXPECT_EQ(Image(Make(0, 6, 6)), fresh);
}

TEST_F(Units, CreationFillsTheRecordFromTheType) {
  MonsterType t = GroundType(75, 7);
  t.MaxMagic = 40;
  t.DelayTime = 12;
  t.WeaponCenterX = -3;
  t.WeaponCenterY = 5;
  t.Vision = 9, t.SearchTries = 4, t.LightMode = 2, t.LightRange = 6, t.DangerZone = 1;
  t.MoveFlags |= MonsterType::MF_TELEPORT | MonsterType::MF_TRANSPORT;
  t.FireFlags |= MonsterType::FF_TAKES_GOLD | MonsterType::FF_TAKES_WOOD;
  t.SpecialFlags |= MonsterType::SF_ANTINUCLEAR | MonsterType::SF_UFOTRANSFORM;
  t.UnitFlags |= MonsterType::UF_TOWN | MonsterType::UF_NOSEARCHVICTIM | MonsterType::UF_NOANSWER;
  t.BuildFlags |= MonsterType::BF_CANBUILD;
  t.MainWeapon = 17;
  t.SizeX = t.SizeY = 0;
  Nation& n = SetNation(5, {&soldier, &t});
  n.NatMask = 0x60;
  // SetUp leaves the index at 0 and a draw steps before it reads, so creation takes entries 1 and
  // 2. The facing comes out of 0x0E, 14, as 14 modulo 8 = 6.
  RandTable[1] = 0x1357;  // serial
  RandTable[2] = 0x000E;  // facing 6

  ASSERT_EQ(CreateUnit(n, 3, 4, 1), 1);
  const Unit& u = UnitStore[NewUnitID];
  EXPECT_EQ(u.Serial, 0x1357);
  EXPECT_EQ(u.Facing, 6);
  EXPECT_EQ(u.Owner, 5);
  EXPECT_EQ(u.NNum, 5);
  // Taken from the nation's mask and not worked out from its number: nation 5 alone would be 0x20,
  // while 0x60 holds bits 5 and 6.
  EXPECT_EQ(u.NMask, 0x60);
  EXPECT_EQ(u.TypeRec, 1);
  EXPECT_EQ(u.NIndex, 1);
  EXPECT_EQ(u.Type(), &t);
  EXPECT_EQ(u.Life, 75);
  EXPECT_EQ(u.MaxLife, 75);
  EXPECT_EQ(u.UnitKind, 7);
  // A footprint of 0 becomes 1, in the type too.
  EXPECT_EQ(u.SizeX * 10 + u.SizeY, 11);
  EXPECT_EQ(t.SizeX * 10 + t.SizeY, 11);
  EXPECT_EQ(u.MaxMagic, 40);
  EXPECT_EQ(u.ReloadTime, 12);
  EXPECT_EQ(u.ShotDX, -3);
  EXPECT_EQ(u.ShotDY, 5);
  // Five one-digit fields checked in one number: 9, 4, 2, 6 and 1 read as 94261, so a wrong digit
  // points to its field.
  EXPECT_EQ(u.SeeRange * 10000 + u.SearchTries * 1000 + u.LightMode * 100 + u.LightRange * 10 + u.DangerZone, 94261);
  EXPECT_EQ(u.DepotFlags, 6);
  EXPECT_TRUE(u.Teleport && u.IsTransport && u.Transformable && u.IsTown && u.Worker && u.Mobile && u.Ready);
  EXPECT_TRUE(u.NoSearchVictim && u.NoAnswer);
  EXPECT_FALSE(u.NeedNoHelp || u.capBuilding || u.AIUnit || u.SeekWalls || u.Dead || u.IsShip);
  // A defender gets its first charge on its first step, not here.
  EXPECT_TRUE(u.Defender);
  EXPECT_EQ(u.Charges, 0);
  EXPECT_EQ(u.Reload, 0);
  EXPECT_EQ(u.WeaponRec, 17);
  EXPECT_EQ(u.DamageFactor, 16);
  EXPECT_EQ(u.EnemyDist, 5000);
  EXPECT_EQ(u.EnemyID, 0xFFFF);
  EXPECT_EQ(u.WorkTarget, 0xFFFF);
  EXPECT_EQ(u.Lifter, 0xFFFF);
  EXPECT_EQ(u.IdleTicks, 100);
  EXPECT_EQ(u.AnimSpeed, 10);
  EXPECT_EQ(u.MoveAnim, 1);
  EXPECT_EQ(u.GroupLink, kNoGroup);
  EXPECT_EQ(u.LocalOrder, kNoOrder);
  EXPECT_EQ(KindAt(5, 3, 4, 7), 1);
  EXPECT_EQ(n.NUnits, 1);
  ASSERT_EQ(calls::SoundRequests.size(), 1u);
  EXPECT_EQ(calls::SoundRequests[0].rule, 'O');
}

// SeekWalls needs both a computer-run city and a wall-killing type. AIUnit needs only the
// computer. NeedNoHelp follows from either the computer or the type's own flag.
TEST_F(Units, ComputerRunNationsMarkTheirUnits) {
  City computer, human;
  computer.FlagsA = 2;
  human.FlagsA = 1;
  struct Case {
    const char* name;
    City* city;
    bool wallKiller, typeNeedsNoHelp;
    bool seekWalls, aiUnit, needNoHelp;
  } cases[] = {
      {"computer, wall killer", &computer, true, false, true, true, true},
      {"computer", &computer, false, false, false, true, true},
      {"human, wall killer", &human, true, false, false, false, false},
      {"human, type needs no help", &human, false, true, false, false, true},
      {"no city at all", nullptr, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    // Has to follow SetUp, which builds the type anew and would wipe the flags.
    soldier.SpecialFlags = c.wallKiller ? MonsterType::SF_WALLKILLER : 0;
    if (c.typeNeedsNoHelp) soldier.UnitFlags |= MonsterType::UF_NEEDNOHELP;
    Nations[0].CityLink = c.city;
    const Unit& u = Make(0, 4, 4);
    EXPECT_EQ(u.SeekWalls, c.seekWalls) << c.name;
    EXPECT_EQ(u.AIUnit, c.aiUnit) << c.name;
    EXPECT_EQ(u.NeedNoHelp, c.needNoHelp) << c.name;
  }
  // The cities are locals of this test while Nations outlives it, so no link to them may remain,
  // whichever case runs last.
  Nations[0].CityLink = nullptr;
}

TEST_F(Units, DeathSoundIsTheTypesOrElseTheNations) {
  // Set once before the loop, so the test counts on the SetUp in each case leaving these two
  // nation fields alone.
  Nations[0].BuildingDieSound = 31;
  Nations[0].UnitDieSound = 32;
  struct Case {
    const char* name;
    int type;
    uint16_t typeSound;
    char rule;
    int id;
  } cases[] = {
      {"unit with its own", 0, 7, 'W', 7},
      {"unit without", 0, 0xFFFF, 'O', 32},
      {"building with its own", 1, 8, 'W', 8},
      {"building without", 1, 0xFFFF, 'O', 31},
  };
  for (const Case& c : cases) {
    SetUp();
    Nations[0].Mon[c.type]->DeathSound = c.typeSound;
    Unit& u = Make(c.type, 9, 10);
    // Drops the sound of the creation, so that the single request expected below is the death's.
    calls::SoundRequests.clear();
    Die(u);
    ASSERT_EQ(calls::SoundRequests.size(), 1u) << c.name;
    EXPECT_EQ(calls::SoundRequests[0].rule, c.rule) << c.name;
    EXPECT_EQ(calls::SoundRequests[0].id, c.id) << c.name;
    // Column and row in one number: 9 x 100 + 10 = 910, the cell of the unit.
    EXPECT_EQ(calls::SoundRequests[0].x * 100 + calls::SoundRequests[0].y, 910) << c.name;
  }
}

TEST_F(Units, DeathFreesTheProgramAndEveryOrder) {
  Unit& u = Make(0, 4, 4);
  uint16_t first = NewOrder(), second = NewOrder();
  // The unit points only to the first order. The second can be reached through this link alone, so
  // freeing just the head would leave it in use.
  OrderPool[first].next = second;
  u.LocalOrder = first;
  u.Motion = NewPathBlock();
  BlockAt(u.Motion).next = NewPathBlock();
  u.WayX = {5, 6};
  u.WayY = {5, 7};
  u.NWay = 2;
  u.CurWay = 1;
  Die(u);
  EXPECT_EQ(OrderPool.used[first] + OrderPool.used[second], 0);
  // In a fresh pool the two path blocks made above are numbers 0 and 1, which is why they can be
  // checked without keeping their numbers.
  EXPECT_EQ(PathPool.used[0] + PathPool.used[1], 0);
  EXPECT_EQ(u.Motion, kNoBlock);
  EXPECT_EQ(u.LocalOrder, kNoOrder);
  EXPECT_TRUE(u.WayX.empty() && u.WayY.empty());
  EXPECT_EQ(u.NWay + u.CurWay, 0);
}

// Riders vanish with the transport: slots freed at once, no corpses, orders given back, each
// counted out of the nation once. The transport itself dies like any ground unit and keeps its
// slot for now.
TEST_F(Units, PassengersDieWithTheirTransport) {
  soldier.MoveFlags |= MonsterType::MF_TRANSPORT;
  Unit& t = Make(0, 4, 4);
  Unit* riders[3];
  for (int i = 0; i < 3; i++) {
    Unit& p = Make(0, 6 + i, 4);
    RelockArea(p.x, p.y, 1, 1);  // boarding takes a rider off the map
    p.Aboard = true;
    p.WayX = p.WayY = {1, 2, 3};
    p.NWay = 3;
    p.LocalOrder = NewOrder();
    t.Cargo[i] = p.OID;
    riders[i] = &p;
  }
  t.Cargo[3] = 9000;  // damaged entries are passed over
  t.Cargo[4] = 200;   // an empty slot
  // The transport listed as its own passenger: following this entry would start its death again
  // from inside itself.
  t.Cargo[5] = t.OID;
  // Counts the three bad entries as well, so that the death has to pass over them and does not
  // simply stop before them.
  t.NCargo = 6;
  ASSERT_EQ(Nations[0].NUnits, 4);
  Die(t);
  EXPECT_EQ(Nations[0].NUnits, 0);
  for (Unit* p : riders) {
    EXPECT_EQ(UnitTable[p->OID], nullptr);
    EXPECT_TRUE(p->WayX.empty() && p->WayY.empty());
    EXPECT_EQ(p->NWay, 0);
    EXPECT_EQ(CorpseMap[Cell(p->x, p->y)], 0xFFFF);
  }
  for (Unit* p : riders) EXPECT_EQ(p->LocalOrder, kNoOrder);
  for (int i = 0; i < 3; i++) EXPECT_EQ(OrderPool.used[i], 0) << "rider's order " << i;
  EXPECT_EQ(UnitTable[t.OID], &t);  // the transport's own slot waits for its animation
  EXPECT_EQ(t.NCargo, 0);
}

// Whatever the first act did, the second must leave counters, maps, locks, shots, sounds and the
// random index as they were.
TEST_F(Units, DieAndEraseOnAUnitAlreadyGoneDoNothing) {
  using Act = void (*)(Unit&);
  struct Case {
    const char* name;
    int type;
    Act first, second;
  } cases[] = {
      {"soldier dies twice", 0, Die, Die},          {"soldier dies, then erased", 0, Die, EraseUnit},
      {"soldier erased, then dies", 0, EraseUnit, Die}, {"soldier erased twice", 0, EraseUnit, EraseUnit},
      {"hall dies twice", 1, Die, Die},             {"hall dies, then erased", 1, Die, EraseUnit},
      {"hall erased, then dies", 1, EraseUnit, Die},
  };
  for (const Case& c : cases) {
    SetUp();
    Make(0, 5, 4);  // a neighbour whose cell must stay
    Unit& u = Make(c.type, 6, 4);
    c.first(u);
    // The state is recorded after the first act, since that one is allowed to change things.
    uint16_t rand = RandIndex;
    int nunits = Nations[0].NUnits;
    std::vector<uint8_t> kinds(KindCount, KindCount + 40960);
    std::vector<uint16_t> units(UnitMap, UnitMap + kMapCells), corpses(CorpseMap, CorpseMap + kMapCells);
    std::vector<uint8_t> locks(LLock, LLock + kMapCells), counts(CellLocks, CellLocks + 4096);
    size_t shots = LiveShots().size(), sounds = calls::SoundRequests.size();
    c.second(u);
    EXPECT_EQ(RandIndex, rand) << c.name;
    EXPECT_EQ(Nations[0].NUnits, nunits) << c.name;
    // The tables are compared inside EXPECT_TRUE so that a failure prints one line and not
    // thousands of elements.
    EXPECT_TRUE(kinds == std::vector<uint8_t>(KindCount, KindCount + 40960)) << c.name;
    EXPECT_TRUE(units == std::vector<uint16_t>(UnitMap, UnitMap + kMapCells)) << c.name;
    EXPECT_TRUE(corpses == std::vector<uint16_t>(CorpseMap, CorpseMap + kMapCells)) << c.name;
    EXPECT_TRUE(locks == std::vector<uint8_t>(LLock, LLock + kMapCells)) << c.name;
    EXPECT_TRUE(counts == std::vector<uint8_t>(CellLocks, CellLocks + 4096)) << c.name;
    EXPECT_EQ(LiveShots().size(), shots) << c.name;
    EXPECT_EQ(calls::SoundRequests.size(), sounds) << c.name;
  }
}

TEST_F(Units, DeathAndErasureReleaseOnlyTheCellsCreationTook) {
  // A wide ground unit holds one cell like any other unit; a building its square.
  MonsterType big = GroundType(300, 2);
  big.SizeX = big.SizeY = 2;
  using Act = void (*)(Unit&);
  struct Case {
    const char* name;
    int type;
    Act end;
  } cases[] = {{"wide unit dies", 3, Die}, {"wide unit erased", 3, EraseUnit},
               {"hall dies", 1, Die},      {"hall erased", 1, EraseUnit}};
  for (const Case& c : cases) {
    SetUp();
    // SetUp gives the nation three types again, so the wide one has to be added back as type 3 in
    // every case.
    SetNation(0, {&soldier, &hall, &farm, &big});
    Unit& u = Make(c.type, 6, 6);
    // Read while the unit is still alive: 1 for the wide unit, 3 for the hall.
    int side = GroundSide(u);
    // Neighbours on every side of what the unit holds.
    std::vector<Unit*> around;
    // The first Make fills the rows above and below, corners included, and the second the columns
    // left and right without the corners, so no cell is asked for twice. Side 1 gives 8 neighbours
    // and side 3 gives 16.
    for (int d = -1; d <= side; d++)
      for (int e : {-1, side}) {
        around.push_back(&Make(0, 6 + d, 6 + e));
        if (d >= 0 && d < side) around.push_back(&Make(0, 6 + e, 6 + d));
      }
    c.end(u);
    for (int y = 6; y < 6 + side; y++)
      for (int x = 6; x < 6 + side; x++) {
        EXPECT_EQ(LLock[Cell(x, y)], 0) << c.name << " " << x << "," << y;
        EXPECT_EQ(UnitMap[Cell(x, y)], 0xFFFF) << c.name << " " << x << "," << y;
      }
    for (Unit* n : around) {
      EXPECT_EQ(UnitMap[Cell(n->x, n->y)], n->OID) << c.name << " " << int(n->x) << "," << int(n->y);
      EXPECT_EQ(LLock[Cell(n->x, n->y)], 1) << c.name << " " << int(n->x) << "," << int(n->y);
    }
    EXPECT_TRUE(LockCountsFollowLocks()) << c.name;
  }
}

// Erasure undoes the counts and locks as a death does, but silently and without a draw. Unlike
// Die, it frees a ground unit's slot immediately.
TEST_F(Units, ErasureLeavesNoCorpseSoundOrDebris) {
  Unit& s = Make(0, 4, 4);
  Unit& h = Make(1, 8, 8);
  Unit& f = Make(2, 14, 14);
  calls::SoundRequests.clear();
  uint16_t rand = RandIndex;
  for (Unit* u : {&s, &h, &f}) EraseUnit(*u);
  EXPECT_EQ(UnitTable[s.OID], nullptr);  // at once, also for a ground unit
  EXPECT_TRUE(s.Dead);
  EXPECT_EQ(UnitTable[h.OID], nullptr);
  EXPECT_EQ(UnitTable[f.OID], nullptr);
  EXPECT_EQ(Nations[0].NUnits, 0);
  EXPECT_EQ(Nations[0].NFarms, 0);
  EXPECT_EQ(KindAt(0, 4, 4, kSoldierKind) + KindAt(0, 8, 8, kHallKind) + KindAt(0, 14, 14, kFarmKind), 0);
  EXPECT_EQ(CorpseMap[Cell(4, 4)], 0xFFFF);
  EXPECT_EQ(RandIndex, rand);
  EXPECT_TRUE(calls::SoundRequests.empty());
  EXPECT_TRUE(LiveShots().empty());
  EXPECT_TRUE(LockCountsFollowLocks());
}

// Flyers and ships are made by their own creators; here they are put in
// their slots by hand, as those leave them.
Unit& Place(MonsterType& type, int typeIndex, int x, int y) {
  // LaySite also locks the ground cell and leaves NUnits alone. A caller whose unit does not stand
  // on the ground must release that lock itself.
  Unit& u = LaySite(type, typeIndex, x, y);
  u.Ready = true;
  return u;
}

TEST_F(Units, AFlyerExplodesAndLeavesItsSlot) {
  Unit& u = OpenSlot(0);
  InitUnit(u, soldier);
  u.Layer = 2;
  u.x = 10, u.y = 5;
  // A cell is 512 fine units wide, so these are the middle of cell (10, 5): 10.5 x 512 = 5376 and
  // 5.5 x 512 = 2816.
  u.FineX = 5376, u.FineY = 2816;
  u.UnitKind = kSoldierKind;
  ++*KindCounter(0, 10, 5, kSoldierKind);
  Nations[0].NUnits = 1;
  AirMap[Cell(10, 5)] = 0;
  // An entry away from the flyer and with another number. The checks below expect it emptied by
  // the death too.
  AirMap[Cell(3, 3)] = 44;
  FlyCell& cell = FlyGrid[FlyBlockY(u.FineY) * kFlyGridSide + FlyBlockX(u.FineX)];
  // Put in the fourth place with the earlier ones empty, so the removal has to find the unit by
  // its number and not by the count.
  cell.Units[3] = 0;
  cell.Count = 1;
  uint16_t r = RandIndex;
  RandTable[r + 1] = 0x0010;  // first explosion's row
  RandTable[r + 2] = 0x01F0;  // and its column
  RandTable[r + 3] = 0x0200;  // the big explosion, 60 above the point
  Die(u);
  EXPECT_EQ(cell.Count, 0);
  EXPECT_EQ(cell.Units[3], 0xFFFF);
  ASSERT_EQ(LiveShots().size(), 3u);
  EXPECT_EQ(LiveShots()[0]->ShotWeapon, kExpl2Weapon);
  // Only the low byte of the draw counts, taken about the centre: 1344 + 240 - 128 = 1456 across.
  // Down, it is 704 + 16 - 128 - 60 = 532.
  EXPECT_EQ(LiveShots()[0]->PosX >> 8, 5376 / 4 + 0xF0 - 128);
  EXPECT_EQ(LiveShots()[0]->PosY >> 8, 2816 / 4 + 0x10 - 128 - 60);
  // Row, column, explosion size and the shot's serial for each.
  EXPECT_EQ((RandIndex - r) & 8191, 12);
  EXPECT_EQ(AirMap[Cell(10, 5)], 0xFFFF);
  EXPECT_EQ(AirMap[Cell(3, 3)], 0xFFFF);
  EXPECT_TRUE(u.Dead);
  EXPECT_EQ(UnitTable[0], nullptr);
  EXPECT_EQ(Nations[0].NUnits, 0);
  EXPECT_EQ(KindAt(0, 10, 5, kSoldierKind), 0);
  EXPECT_EQ(CorpseMap[Cell(10, 5)], 0xFFFF);
}

// The reverse of the flyer's death: Die frees the slot at once and makes explosions, while erasure
// keeps the slot, marked Dead, and makes none. In both cases the flyer leaves its grid cell.
TEST_F(Units, AnErasedFlyerKeepsItsSlotForItsLastAnimation) {
  Unit& u = OpenSlot(0);
  InitUnit(u, soldier);
  u.Layer = 2;
  u.x = 10, u.y = 5;
  u.FineX = 5376, u.FineY = 2816;
  Nations[0].NUnits = 1;
  FlyCell& cell = FlyGrid[FlyBlockY(u.FineY) * kFlyGridSide + FlyBlockX(u.FineX)];
  cell.Units[0] = 0;
  cell.Count = 1;
  uint16_t r = RandIndex;
  EraseUnit(u);
  EXPECT_EQ(cell.Count, 0);
  EXPECT_EQ(cell.Units[0], 0xFFFF);
  EXPECT_TRUE(LiveShots().empty());
  EXPECT_EQ(RandIndex, r);
  EXPECT_TRUE(u.Dead);
  EXPECT_EQ(UnitTable[0], &u);
  EXPECT_EQ(Nations[0].NUnits, 0);
}

TEST_F(Units, ADyingShipGivesBackItsWaterCell) {
  for (int y = 10; y <= 12; y++)
    for (int x = 10; x <= 12; x++) PutTile(x, y, kSea);
  Unit& ship = Place(soldier, 0, 10, 10);
  RelockArea(10, 10, 1, 1);  // a ship holds no ground lock
  ship.IsShip = true;
  ship.Layer = 1;
  // Written after the ground lock is released, so that the cell names the ship while only the
  // water lock is held.
  UnitMap[Cell(10, 10)] = ship.OID;
  WLock[Cell(10, 10)] = 1;
  // Remembered before the death, because giving back the water cell must not alter the ground lock
  // of the same cell.
  uint8_t ground = LLock[Cell(10, 10)];
  Die(ship);
  EXPECT_EQ(WLock[Cell(10, 10)], 0);
  EXPECT_EQ(WMap[Cell(10, 10)], 0);
  EXPECT_EQ(UnitMap[Cell(10, 10)], 0xFFFF);
  EXPECT_EQ(LLock[Cell(10, 10)], ground);
  EXPECT_EQ(CorpseMap[Cell(10, 10)], ship.OID);
  EXPECT_TRUE(ship.Dead);
}

// A reference is a slot number together with a serial. It still finds the unit while it is dying,
// and stops matching once another unit with a new serial has the slot.
TEST_F(Units, ADyingUnitKeepsItsReferenceUntilItsSlotIsReused) {
  Unit& u = Make(0, 4, 4);
  uint16_t oid = u.OID, serial = u.Serial;
  Die(u);
  ASSERT_EQ(LiveUnit(oid, serial), &u);
  EXPECT_TRUE(LiveUnit(oid, serial)->Dead);
  UnitTable[oid] = nullptr;  // the step frees it after the animation
  CorpseMap[Cell(4, 4)] = 0xFFFF;
  Make(0, 9, 9);
  ASSERT_EQ(NewUnitID, oid);
  // Without differing serials the last check would prove nothing, since the slot number is the
  // same for both units.
  ASSERT_NE(UnitStore[oid].Serial, serial);
  EXPECT_EQ(LiveUnit(oid, serial), nullptr);
}

}  // namespace
