// The state digest: what it covers, what it leaves out, and that the same
// inputs give the same digest every tick.
//
// Every later subsystem extends the digest with the state it adds (its own
// Digest*State function, one line in StateDigest) and checks it here: one
// case per covered area in the table of DigestCovers, and, when its state
// is this machine's own, one in DigestLeavesOut.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/selection.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/terrain_paint.h"
#include "tests/harness/harness.h"
#include "tests/order_fixture.h"
#include "tests/unit_fixture.h"
#include "ui/msglines.h"
#include "units/asks.h"
#include "units/create.h"
#include "units/move_orders.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/pending.h"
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
      {"TileMap", [] { Flip(TileMap[1000]); }},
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
      {"block's last byte", [&] { Flip(block.code[kPathCodeBytes - 1]); }},
      {"a zero past the program", [&] { Flip(block.code[kPathCodeBytes - 9]); }},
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
  ExpectEachChanges(
      {
          {"LocalNation", [] { Flip(LocalNation); }},
          {"mapx", [] { Flip(mapx); }},
          {"mapy", [] { Flip(mapy); }},
          {"FogMap", [=] { Flip(FogMap[cell]); }},
          {"unit counts seen from LocalNation", [] { Flip(MyUnitCount); }},
          {"message line", [] { MsgLine1.text[0] = static_cast<char>(MsgLine1.text[0] ^ 1); }},
          {"a free order's bytes", [=] { Flip(OrderPool.rec[freeOrder].param[0]); }},
          {"a free block's bytes", [=] { Flip(PathPool.rec[freeBlock].code[0]); }},
          {"a ring entry already taken out", [] { Flip(DeferRing[(DeferHead + kDeferRingSize - 1) % kDeferRingSize]); }},
          {"an ask of an earlier tick", [] { Flip(Asks[kMaxAsks - 1].x); }},
          {"the ask resolver's stamps", [=] { Flip(AskStampMap[cell]); }},
          {"rally markers", [] { Flip(RallyMarkers.count); }},
          {"the wall being drawn", [] { WallDrag.Count = WallDrag.Count ? 0 : 1; }},
          {"the wall tool", [] { Flip(WallToolArmed); }},
      },
      false);
}

}  // namespace
