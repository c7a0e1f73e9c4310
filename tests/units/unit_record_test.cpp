// The unit record's saved bytes, the unit table's counts and references, the
// cell distance and the on-screen box of a unit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/this_machine.h"
#include "engine/tick.h"
#include "tests/harness/unit_fixture.h"
#include "units/create.h"

namespace {

using namespace unitfix;

// One field or flag of a saved range set to a distinct value, and the bytes
// that must then stand at its offset (every other byte of the range 0).
struct Golden {
  // The layout lookup compares this name by text, so it must be spelled exactly as the layout
  // spells it. It also labels the trace when a row fails.
  const char* name;
  // Counted from the start of the record, not of the saved range, so CheckGolden subtracts the
  // range's base before indexing its buffers.
  int offset;
  // A plain function pointer, so the lambdas in the tables must not capture anything.
  void (*set)(Unit&);
  // Lowest byte first: 0x1234 is listed as 0x34, 0x12. For a flag or bit field this is the whole
  // byte with only that field's bits set, so Spare32 = 0x9, which starts at bit 3, is listed as
  // 0x48.
  std::vector<uint8_t> bytes;
};

// Record offsets and values as the save file lays them out.
const Golden kUnitGolden[] = {
    {"OID", 27, [](Unit& u) { u.OID = 0x1234; }, {0x34, 0x12}},
    {"NIndex", 29, [](Unit& u) { u.NIndex = 0x0567; }, {0x67, 0x05}},
    {"Selected", 31, [](Unit& u) { u.Selected = true; }, {0x01}},
    {"Spare31_1", 31, [](Unit& u) { u.Spare31_1 = true; }, {0x02}},
    {"Mirrored", 31, [](Unit& u) { u.Mirrored = true; }, {0x04}},
    {"Deferred", 31, [](Unit& u) { u.Deferred = true; }, {0x08}},
    {"Dead", 31, [](Unit& u) { u.Dead = true; }, {0x10}},
    {"Sliding", 31, [](Unit& u) { u.Sliding = true; }, {0x20}},
    {"Spare31_6", 31, [](Unit& u) { u.Spare31_6 = true; }, {0x40}},
    {"StepWanted", 31, [](Unit& u) { u.StepWanted = true; }, {0x80}},
    {"Engaged", 32, [](Unit& u) { u.Engaged = true; }, {0x01}},
    {"AttackMode", 32, [](Unit& u) { u.AttackMode = true; }, {0x02}},
    {"Fleeing", 32, [](Unit& u) { u.Fleeing = true; }, {0x04}},
    {"Spare32", 32, [](Unit& u) { u.Spare32 = 0x9; }, {0x48}},
    {"FormMark", 32, [](Unit& u) { u.FormMark = true; }, {0x80}},
    {"Spare33_0", 33, [](Unit& u) { u.Spare33_0 = true; }, {0x01}},
    {"FormMove", 33, [](Unit& u) { u.FormMove = true; }, {0x02}},
    {"Confined", 33, [](Unit& u) { u.Confined = true; }, {0x04}},
    {"StepRefused", 33, [](Unit& u) { u.StepRefused = true; }, {0x08}},
    {"capBuilding", 33, [](Unit& u) { u.capBuilding = true; }, {0x10}},
    {"Mobile", 33, [](Unit& u) { u.Mobile = true; }, {0x20}},
    {"Worker", 33, [](Unit& u) { u.Worker = true; }, {0x40}},
    {"IsTown", 33, [](Unit& u) { u.IsTown = true; }, {0x80}},
    {"Ready", 34, [](Unit& u) { u.Ready = true; }, {0x01}},
    {"NoSearchVictim", 34, [](Unit& u) { u.NoSearchVictim = true; }, {0x02}},
    {"NoAnswer", 34, [](Unit& u) { u.NoAnswer = true; }, {0x04}},
    {"NeedNoHelp", 34, [](Unit& u) { u.NeedNoHelp = true; }, {0x08}},
    {"IsShip", 34, [](Unit& u) { u.IsShip = true; }, {0x10}},
    {"AskMade", 34, [](Unit& u) { u.AskMade = true; }, {0x20}},
    {"Circling", 34, [](Unit& u) { u.Circling = true; }, {0x40}},
    {"Teleporting", 34, [](Unit& u) { u.Teleporting = true; }, {0x80}},
    {"Teleport", 35, [](Unit& u) { u.Teleport = true; }, {0x01}},
    {"HoldGround", 35, [](Unit& u) { u.HoldGround = true; }, {0x02}},
    {"Spare35", 35, [](Unit& u) { u.Spare35 = 0x2; }, {0x08}},
    {"IsTransport", 35, [](Unit& u) { u.IsTransport = true; }, {0x10}},
    {"Aboard", 35, [](Unit& u) { u.Aboard = true; }, {0x20}},
    {"Burning", 35, [](Unit& u) { u.Burning = true; }, {0x40}},
    {"Regenerates", 35, [](Unit& u) { u.Regenerates = true; }, {0x80}},
    {"SeekWalls", 36, [](Unit& u) { u.SeekWalls = true; }, {0x01}},
    {"AIUnit", 36, [](Unit& u) { u.AIUnit = true; }, {0x02}},
    {"Defender", 36, [](Unit& u) { u.Defender = true; }, {0x04}},
    {"Transformable", 36, [](Unit& u) { u.Transformable = true; }, {0x08}},
    {"AutoWork", 36, [](Unit& u) { u.AutoWork = true; }, {0x10}},
    {"Spare36", 36, [](Unit& u) { u.Spare36 = 0x5; }, {0xA0}},
    {"Lifter", 37, [](Unit& u) { u.Lifter = 0xBEEF; }, {0xEF, 0xBE}},
    {"DepotFlags", 39, [](Unit& u) { u.DepotFlags = 0x06; }, {0x06}},
    {"DamageFactor", 40, [](Unit& u) { u.DamageFactor = 48; }, {48}},
    {"FactorTimer", 41, [](Unit& u) { u.FactorTimer = 1000; }, {0xE8, 0x03}},
    {"MaxMagic", 43, [](Unit& u) { u.MaxMagic = 0x0102; }, {0x02, 0x01}},
    {"Magic", 45, [](Unit& u) { u.Magic = 0x0304; }, {0x04, 0x03}},
    {"ProgressMax", 47, [](Unit& u) { u.ProgressMax = 0x0506; }, {0x06, 0x05}},
    {"Progress", 49, [](Unit& u) { u.Progress = 0x0708; }, {0x08, 0x07}},
    {"Serial", 51, [](Unit& u) { u.Serial = 0x7ABC; }, {0xBC, 0x7A}},
    {"UnitKind", 53, [](Unit& u) { u.UnitKind = 9; }, {9}},
    {"SizeX", 54, [](Unit& u) { u.SizeX = 3; }, {3}},
    {"SizeY", 55, [](Unit& u) { u.SizeY = 2; }, {2}},
    {"Countdown", 56, [](Unit& u) { u.Countdown = 77; }, {77}},
    {"Life", 57, [](Unit& u) { u.Life = 0x0A0B; }, {0x0B, 0x0A}},
    {"MaxLife", 59, [](Unit& u) { u.MaxLife = 0x0C0D; }, {0x0D, 0x0C}},
    {"x", 61, [](Unit& u) { u.x = 201; }, {201}},
    {"y", 62, [](Unit& u) { u.y = 202; }, {202}},
    {"DestX", 63, [](Unit& u) { u.DestX = 11; }, {11}},
    {"DestY", 64, [](Unit& u) { u.DestY = 12; }, {12}},
    {"ZoneX0", 65, [](Unit& u) { u.ZoneX0 = 13; }, {13}},
    {"ZoneY0", 66, [](Unit& u) { u.ZoneY0 = 14; }, {14}},
    {"ZoneX1", 67, [](Unit& u) { u.ZoneX1 = 15; }, {15}},
    {"ZoneY1", 68, [](Unit& u) { u.ZoneY1 = 16; }, {16}},
    {"FormX", 69, [](Unit& u) { u.FormX = 17; }, {17}},
    {"FormY", 70, [](Unit& u) { u.FormY = 18; }, {18}},
    {"ShotDX", 71, [](Unit& u) { u.ShotDX = -2; }, {0xFE, 0xFF}},
    {"ShotDY", 73, [](Unit& u) { u.ShotDY = -300; }, {0xD4, 0xFE}},
    {"Reload", 75, [](Unit& u) { u.Reload = 3000; }, {0xB8, 0x0B}},
    {"ReloadTime", 77, [](Unit& u) { u.ReloadTime = 8; }, {8}},
    {"Reserved78", 78, [](Unit& u) { u.Reserved78 = 0x5A; }, {0x5A}},
    {"ArriveTries", 79, [](Unit& u) { u.ArriveTries = 19; }, {19}},
    {"IdleTicks", 80, [](Unit& u) { u.IdleTicks = 100; }, {100}},
    {"BuildTotal", 81, [](Unit& u) { u.BuildTotal = 21; }, {21}},
    {"BuildDone", 82, [](Unit& u) { u.BuildDone = 22; }, {22}},
    {"NNum", 83, [](Unit& u) { u.NNum = 7; }, {7}},
    {"SubX", 84, [](Unit& u) { u.SubX = -32; }, {0xE0}},
    {"SubY", 85, [](Unit& u) { u.SubY = -31; }, {0xE1}},
    {"EnemyDist", 86, [](Unit& u) { u.EnemyDist = 5000; }, {0x88, 0x13}},
    {"EnemyID", 88, [](Unit& u) { u.EnemyID = 0x1FFE; }, {0xFE, 0x1F}},
    {"EnemySerial", 90, [](Unit& u) { u.EnemySerial = 0x2345; }, {0x45, 0x23}},
    {"NMask", 92, [](Unit& u) { u.NMask = 0x81; }, {0x81}},
    {"WorkState", 93, [](Unit& u) { u.WorkState = 2; }, {2}},
    {"Carried", 94, [](Unit& u) { u.Carried = 3; }, {3}},
    {"Charges", 95, [](Unit& u) { u.Charges = 20; }, {20}},
    {"WorkTarget", 96, [](Unit& u) { u.WorkTarget = 0x0FED; }, {0xED, 0x0F}},
    {"SeeRange", 98, [](Unit& u) { u.SeeRange = 23; }, {23}},
    {"SearchTries", 99, [](Unit& u) { u.SearchTries = 24; }, {24}},
    {"LightMode", 100, [](Unit& u) { u.LightMode = 2; }, {2}},
    {"LightRange", 101, [](Unit& u) { u.LightRange = 25; }, {25}},
    {"DangerZone", 102, [](Unit& u) { u.DangerZone = 26; }, {26}},
    {"Facing", 103, [](Unit& u) { u.Facing = 5; }, {5}},
    {"AnimFrame", 104, [](Unit& u) { u.AnimFrame = 27; }, {27}},
    {"AnimTick", 105, [](Unit& u) { u.AnimTick = 28; }, {28}},
    {"AnimSpeed", 106, [](Unit& u) { u.AnimSpeed = 250; }, {250}},
    {"IdleAnim", 107, [](Unit& u) { u.IdleAnim = 29; }, {29}},
    {"MoveAnim", 108, [](Unit& u) { u.MoveAnim = 30; }, {30}},
    {"Layer", 109, [](Unit& u) { u.Layer = 2; }, {2}},
};

// Keep the row with the highest offset last, because CheckGolden takes the end of the range from
// the final row. The negative values check sign extension over four bytes: -128 is stored as 0x80,
// 0xFF, 0xFF, 0xFF.
const Golden kAircraftGolden[] = {
    {"FineX", 124, [](Unit& u) { u.FineX = 0x01020304; }, {0x04, 0x03, 0x02, 0x01}},
    {"FineY", 128, [](Unit& u) { u.FineY = -2; }, {0xFE, 0xFF, 0xFF, 0xFF}},
    {"FlyDestX", 132, [](Unit& u) { u.FlyDestX = 0x11223344; }, {0x44, 0x33, 0x22, 0x11}},
    {"FlyDestY", 136, [](Unit& u) { u.FlyDestY = 0x00055667; }, {0x67, 0x56, 0x05, 0x00}},
    {"FlySpeedX", 140, [](Unit& u) { u.FlySpeedX = -128; }, {0x80, 0xFF, 0xFF, 0xFF}},
    {"FlySpeedY", 144, [](Unit& u) { u.FlySpeedY = 0x7F; }, {0x7F, 0x00, 0x00, 0x00}},
    {"OrbitRadius", 148, [](Unit& u) { u.OrbitRadius = 3072; }, {0x00, 0x0C, 0x00, 0x00}},
    {"Reserved152", 152, [](Unit& u) { u.Reserved152 = 0xA5A5A5A5; }, {0xA5, 0xA5, 0xA5, 0xA5}},
    {"Altitude", 156, [](Unit& u) { u.Altitude = 8; }, {0x08, 0x00, 0x00, 0x00}},
    {"Heading", 160, [](Unit& u) { u.Heading = 192; }, {192}},
};

// Size is part of the array reference types below, so pairing a range with read or write functions
// for another buffer length does not compile.
template <int Size>
struct Range {
  // Record offset of the range's first byte, which is index 0 in the buffers.
  int base;
  void (*write)(const Unit&, uint8_t (&)[Size]);
  void (*read)(Unit&, const uint8_t (&)[Size]);
  // A view only; the storage behind it has to outlive the Range.
  std::span<const SavedField> layout;
};

// Each row is checked alone on a fresh unit, written, read back and looked up in the layout. Its
// setter is also applied to one shared unit, which is compared after the loop with the combined
// bytes of the whole table.
template <int Size, size_t N>
void CheckGolden(const Range<Size>& r, const Golden (&golden)[N]) {
  std::vector<uint8_t> all(Size, 0);
  Unit everything;
  for (const Golden& g : golden) {
    SCOPED_TRACE(g.name);
    std::vector<uint8_t> expect(Size, 0);
    for (size_t k = 0; k < g.bytes.size(); k++) {
      // Subtracting the base turns a record offset into a buffer index. FineX at 124 and FlyDestX
      // at 132 therefore land 8 bytes apart whatever the base is.
      expect[g.offset - r.base + k] = g.bytes[k];
      // OR rather than assignment, because several rows can name the same byte. The eight flags at
      // offset 31 add up to 0xFF; plain assignment would keep only the last, 0x80.
      all[g.offset - r.base + k] |= g.bytes[k];
    }
    // A fresh unit per row means the expected zeros also cover the defaults: a saved field that
    // did not start at 0 would fail every row but its own.
    Unit u;
    g.set(u);
    g.set(everything);
    uint8_t out[Size];
    r.write(u, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + Size), expect);

    // Read back into a fresh record: the field alone comes back.
    Unit back;
    // The write has already been checked against the table, so it can serve here to inspect the
    // read. A value loaded into the wrong field comes out at the wrong offset, and one that is
    // dropped comes out as 0.
    r.read(back, out);
    uint8_t again[Size];
    r.write(back, again);
    EXPECT_EQ(std::vector<uint8_t>(again, again + Size), expect);

    // The layout names the field at the same offset.
    bool named = false;
    // The loop does not stop at the first match, so a name listed twice in the layout must have
    // the right offset both times.
    for (const SavedField& f : r.layout)
      if (std::string(f.name) == g.name) {
        named = true;
        EXPECT_EQ(f.offset, g.offset);
      }
    // Without this, a name absent from the layout would pass unnoticed, since the offset check
    // above would never run.
    EXPECT_TRUE(named);
  }
  // All at once: no two fields share a bit.
  uint8_t out[Size];
  r.write(everything, out);
  // The shared unit went through the setters in table order, so one that wiped a neighbour's bits
  // would leave a byte short of its OR.
  EXPECT_EQ(std::vector<uint8_t>(out, out + Size), all);
  // The last row must end exactly where the range does: Layer gives 109 + 1 = 110 and Heading
  // gives 160 + 1 = 161. A range that grows without a new final row fails here.
  EXPECT_EQ(golden[N - 1].offset + golden[N - 1].bytes.size(), static_cast<size_t>(r.base + Size));
}

TEST(UnitSavedBytes, EachFieldAndFlagLandsAtItsOffset) {
  CheckGolden(Range<kUnitSavedSize>{kUnitSavedBase, WriteUnitBytes, ReadUnitBytes, UnitSavedLayout()}, kUnitGolden);
  CheckGolden(Range<kAircraftSize>{kAircraftBase, WriteAircraftBytes, ReadAircraftBytes, AircraftLayout()},
              kAircraftGolden);
  // The name lookup goes only from table to layout. Equal counts cover the other direction, as
  // long as no name is repeated: a layout entry without a row makes the numbers differ.
  EXPECT_EQ(std::size(kUnitGolden), UnitSavedLayout().size());
  EXPECT_EQ(std::size(kAircraftGolden), AircraftLayout().size());
}

TEST(UnitSavedBytes, EveryBitRoundTripsReservedOnesIncluded) {
  // 0xA5 and 0x5A are complements, so each bit is tried both as 1 and as 0, and 0xFF sets them all
  // together. A bit the record has no place for would be lost on the way back.
  for (uint8_t fill : {uint8_t{0xFF}, uint8_t{0xA5}, uint8_t{0x5A}}) {
    uint8_t in[kUnitSavedSize], out[kUnitSavedSize];
    std::memset(in, fill, sizeof in);
    Unit u;
    ReadUnitBytes(u, in);
    WriteUnitBytes(u, out);
    EXPECT_EQ(0, std::memcmp(in, out, sizeof in)) << int(fill);

    uint8_t ain[kAircraftSize], aout[kAircraftSize];
    std::memset(ain, fill, sizeof ain);
    // The aircraft range is loaded into the same unit, on top of the fields just read.
    ReadAircraftBytes(u, ain);
    WriteAircraftBytes(u, aout);
    EXPECT_EQ(0, std::memcmp(ain, aout, sizeof ain)) << int(fill);
  }
  // Signed fields come back signed.
  uint8_t in[kUnitSavedSize];
  std::memset(in, 0xFF, sizeof in);
  Unit u;
  ReadUnitBytes(u, in);
  // Two 0xFF bytes must read as -1, not 65535, while the unsigned Lifter below keeps 0xFFFF.
  // Spare32 is four bits wide, so its full value is 0xF.
  EXPECT_EQ(u.ShotDX, -1);
  EXPECT_EQ(u.SubY, -1);
  EXPECT_EQ(u.Lifter, 0xFFFF);
  EXPECT_TRUE(u.Dead);
  EXPECT_EQ(u.Spare32, 0xF);
}

// The distance is the larger of the two axis differences. From (10, 20) to (13, 21) they are 3 and
// 1, so the result is 3.
TEST(UnitTable, CellDistanceIsChebyshevFromTheOwnCell) {
  Unit u;
  u.x = 10;
  u.y = 20;
  struct Case {
    // The coordinates are bytes but the distance is wider. The last two cases span most of the
    // map: 10 - 255 must count as 245, where byte arithmetic would wrap to 11.
    uint8_t x, y;
    uint16_t d;
  } cases[] = {{10, 20, 0}, {11, 21, 1}, {9, 19, 1}, {13, 21, 3}, {10, 12, 8}, {255, 0, 245}, {0, 255, 235}};
  // The casts make the coordinates print as numbers; a uint8_t would be streamed as a character.
  for (const Case& c : cases) EXPECT_EQ(u.CellDistance(c.x, c.y), c.d) << int(c.x) << "," << int(c.y);
}

TEST(UnitTable, KindCountersSitWhereTheSaveFileKeepsThem) {
  // Coordinates are grouped four to a block, so 9 falls in block 2 and 13 in block 3. A block
  // holds 10 counters, a row 64 blocks (640) and a plane 64 rows (40960), which puts this counter
  // at 83864.
  EXPECT_EQ(KindCounter(2, 9, 13, 4) - KindCount, 2 * 40960 + 3 * 640 + 2 * 10 + 4);
  // The highest valid arguments reach the very last counter: block 63 on both axes gives 63 * 640
  // + 63 * 10 + 9 = 40959 within the last plane.
  EXPECT_EQ(KindCounter(7, 255, 255, 9) - KindCount, 8 * 40960 - 1);
  // The first argument runs from 0 to 7 and the last from 0 to 9. Just outside either range the
  // result is null, not a pointer into a neighbouring plane or block.
  EXPECT_EQ(KindCounter(8, 1, 1, 0), nullptr);
  EXPECT_EQ(KindCounter(-1, 1, 1, 0), nullptr);
  EXPECT_EQ(KindCounter(0, 1, 1, 10), nullptr);
}

// Units put straight into slots, as a save loader would.
Unit& Place(int slot, uint8_t nation, uint16_t type) {
  Unit& u = OpenSlot(slot);
  // The id is kept equal to the slot index. The type passed in is an index into the list given to
  // SetNation, so in the counting test 0 is the plain type and 1 the UFO.
  u.OID = static_cast<uint16_t>(slot);
  u.Owner = u.NNum = nation;
  u.TypeRec = type;
  return u;
}

TEST(UnitTable, CountUnitsOnlyOnItsBeatAndWithoutUfos) {
  MonsterType plain = GroundType(10, 2), ufo = GroundType(10, 2);
  ufo.SpecialFlags |= MonsterType::SF_UFO;
  SetNation(0, {&plain, &ufo});
  SetNation(1, {&plain, &ufo});
  // Makes nation 1 the local side, so its units go to MyUnitCount and those of nation 0 to
  // OtherUnitCount.
  LocalNation = 1;
  Place(0, 1, 0);
  Place(1, 1, 0).Dead = true;  // a dying unit still counts
  Place(2, 1, 1);              // never counted
  Place(4, 0, 0);
  // A building counts like any other unit. Slots 4 and 5 make the other side's 2, and the UFO in
  // slot 6 adds nothing.
  Place(5, 0, 0).capBuilding = true;
  Place(6, 0, 1);
  Place(9, 1, 0);
  UnitTable[9] = nullptr;  // freed: skipped

  // 77 is a marker no real count here can produce, so finding it unchanged shows that CountUnits
  // left both totals alone.
  MyUnitCount = OtherUnitCount = 77;
  // None of these is a multiple of 16; 15 and 17 sit right beside a beat.
  for (int tick : {1, 15, 17, 33}) {
    GameTickNo = tick;
    CountUnits();
    EXPECT_EQ(MyUnitCount, 77) << tick;
    EXPECT_EQ(OtherUnitCount, 77) << tick;
  }
  for (int tick : {0, 16, 4096}) {
    // Set again for each tick, so a correct total left from the previous beat cannot hide a
    // skipped count.
    MyUnitCount = OtherUnitCount = 77;
    GameTickNo = tick;
    CountUnits();
    // Slots 0 and 1 count; slot 2 is a UFO and slot 9 was emptied.
    EXPECT_EQ(MyUnitCount, 2) << tick;
    EXPECT_EQ(OtherUnitCount, 2) << tick;
  }
}

TEST(UnitTable, ReferencesHoldOnlyWhileTheSerialMatches) {
  Unit& u = Place(7, 0, 0);
  u.Serial = 1234;
  // A reference is a slot index plus the serial seen when it was taken, and both must still agree.
  // Being one off in the serial is enough to get null.
  EXPECT_EQ(LiveUnit(7, 1234), &u);
  EXPECT_EQ(LiveUnit(7, 1235), nullptr);
  u.Dead = true;
  EXPECT_EQ(LiveUnit(7, 1234), &u);  // dying, still there
  UnitTable[7] = nullptr;
  EXPECT_EQ(LiveUnit(7, 1234), nullptr);
  Place(7, 0, 0).Serial = 999;  // the slot reused
  // The slot is occupied again, but by serial 999, so the old reference must not resolve to the
  // newcomer.
  EXPECT_EQ(LiveUnit(7, 1234), nullptr);
  EXPECT_EQ(LiveUnit(kNoUnit, 0), nullptr);
  // One past the last slot gives null instead of reading beyond the table.
  EXPECT_EQ(UnitAt(kMaxUnits), nullptr);
}

TEST(UnitRect, TheUnitOverloadTakesPoseAndFramesFromTheRecord) {
  // A 4-frame and a 3-frame direction entry in nation 0's collection.
  Nations[0].GacTable.assign(128, 0);
  // The sliding cases choose between these two entries through CurAnim, 0 or 64; the remaining
  // entries stay 0.
  Nations[0].GacTable[0] = 4;
  Nations[0].GacTable[64] = 3;
  struct Case {
    const char* name;
    void (*set)(Unit&);
    // Expected box in pixels, at 32 per cell: cell (10, 5) with size 2 gives 320, 160 and 64.
    int left, top, size;
  } cases[] = {
      {"standing ground unit of size 2", [](Unit& u) { u.x = 10, u.y = 5, u.SizeX = 2; }, 320, 160, 64},
      {"flyer", [](Unit& u) { u.Layer = 2, u.FineX = 5376, u.FineY = 2816, u.Altitude = 8; }, 304, 146, 64},
      {"sliding east, 4 frames",
       [](Unit& u) {
         // The cell's left edge is 320 and SubX moves it to 288. Frame 2 of 4 is half a step,
         // adding 16, so the expected left is 304.
         u.x = 10, u.y = 5, u.SizeX = 1, u.SubX = -32, u.Sliding = true, u.Facing = 2, u.AnimFrame = 2;
         u.CurAnim = 0;
       },
       304, 160, 32},
      {"sliding east, 3 frames: no slide",
       [](Unit& u) {
         // Same pose as the case before except for the animation. With 3 frames nothing is added
         // for the current frame, so the box stays at 320 - 32 = 288.
         u.x = 10, u.y = 5, u.SizeX = 1, u.SubX = -32, u.Sliding = true, u.Facing = 2, u.AnimFrame = 2;
         u.CurAnim = 64;
       },
       288, 160, 32},
      {"no animation", [](Unit& u) { u.x = 10, u.y = 5, u.SizeX = 1, u.Sliding = true, u.AnimFrame = 2; },
       320, 160, 32},
      {"sea building", [](Unit& u) { u.x = 10, u.y = 6, u.IsShip = true, u.capBuilding = true; }, 336, 208, 64},
  };
  // The sea building is the case to watch when changing offsets: its box starts 16 pixels right of
  // and below its cell corner, 320 + 16 and 192 + 16, and is 64 wide although SizeX is not set.
  for (const Case& c : cases) {
    Unit u;
    c.set(u);
    // No case expects -1, so an output that GetUnitRect failed to fill in would show up.
    int left = -1, top = -1, size = -1;
    GetUnitRect(u, left, top, size);
    EXPECT_EQ(left, c.left) << c.name;
    EXPECT_EQ(top, c.top) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
}

}  // namespace
