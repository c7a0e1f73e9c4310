// A small world for the order and unit-step tests: a map, one nation with a
// hand-made animation collection, units placed in slots, and a probe that
// counts the calls of an order handler.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/harness/call_trace.h"
#include "descriptions/monster_type.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "units/graphics.h"
#include "units/orders.h"
#include "units/unit.h"
#include "units/unit_step.h"
#include "tests/harness/fresh_state.h"

namespace fixture {

// An animation of the collection: frames per direction entry (the same for
// all eight), with its kind and sub-kind in the type's list.
struct Anim {
  uint8_t frames;
  uint16_t kind, subKind;
};

// Byte offset of animation i in the collection.
inline int32_t AnimAt(int i) { return i * 64; }

// Nation 0 gets the animations, in list order, as its one type's list.
inline MonsterType& MakeType(const std::vector<Anim>& anims, uint16_t life = 100) {
  static MonsterType type;
  type = MonsterType{};
  Nation& n = Nations[0];
  n.GacTable.assign(anims.size() * 64, 0);
  n.GmcTable.assign(anims.size() * 8, 0);
  for (size_t i = 0; i < anims.size(); i++) {
    for (int d = 0; d < 8; d++) n.GacTable[i * 64 + d * 8] = anims[i].frames;
    uint32_t at = static_cast<uint32_t>(AnimAt(static_cast<int>(i)));
    uint8_t* e = &n.GmcTable[i * 8];
    e[0] = static_cast<uint8_t>(at);
    e[1] = static_cast<uint8_t>(at >> 8);
    e[2] = static_cast<uint8_t>(at >> 16);
    e[3] = static_cast<uint8_t>(at >> 24);
    e[4] = static_cast<uint8_t>(anims[i].kind);
    e[5] = static_cast<uint8_t>(anims[i].kind >> 8);
    e[6] = static_cast<uint8_t>(anims[i].subKind);
    e[7] = static_cast<uint8_t>(anims[i].subKind >> 8);
  }
  type.NAnims = static_cast<uint16_t>(anims.size());
  type.Anims = 0;
  type.Life = life;
  type.SizeX = type.SizeY = 1;
  n.NMon = 1;
  fresh::Lend(n.Mon[0], &type);
  return type;
}

// An empty map of w by h cells: no units, no corpses, no fog.
inline void MakeMap(int w, int h) {
  msx = w;
  msy = h;
  std::memset(UnitMap, 0xFF, sizeof UnitMap);
  std::memset(CorpseMap, 0xFF, sizeof CorpseMap);
  std::memset(FogMap, 0, sizeof FogMap);
}

// A live ground unit of nation 0 in slot oid at (x, y), standing in the
// type's first animation as creation leaves it.
inline Unit& PlaceUnit(uint16_t oid, const MonsterType& type, uint8_t x = 10, uint8_t y = 10) {
  Unit& u = UnitStore[oid];
  u = Unit{};
  u.OID = oid;
  u.Owner = 0;
  u.TypeRec = 0;
  u.x = x;
  u.y = y;
  u.SizeX = u.SizeY = 1;
  u.Life = u.MaxLife = type.Life;
  u.Mobile = u.Ready = true;
  u.NNum = 0;
  u.DamageFactor = 16;
  u.EnemyID = 0xFFFF;
  u.EnemyDist = 5000;
  u.Facing = 4;
  SetAnimSlot(u, kSlotStand, 0, 0);
  StartAnim(u, kSlotStand);
  u.AnimSpeed = 10;
  UnitTable[oid] = &u;
  NoteOpenedSlot(oid);  // not made by OpenSlot: listed by hand
  if (oid >= MaxObj) MaxObj = static_cast<uint16_t>(oid + 1);
  return u;
}

// Gives the unit an order pushed in front of its list, as a verb does.
inline uint16_t Push(Unit& u, uint8_t type, uint8_t handler, int priority) {
  uint16_t slot = NewOrder();
  if (slot != kNoOrder) InstallOrder(u, slot, priority, VerbLink::Push, type, handler);
  return slot;
}

// A motion program of n chained blocks.
inline void GiveProgram(Unit& u, int n) {
  uint16_t prev = kNoBlock;
  for (int i = 0; i < n; i++) {
    uint16_t b = NewPathBlock();
    if (prev == kNoBlock)
      u.Motion = b;
    else
      BlockAt(prev).next = b;
    prev = b;
  }
}

inline int UsedOrders() {
  int n = 0;
  for (uint8_t f : OrderPool.used) n += f;
  return n;
}

inline int UsedBlocks() {
  int n = 0;
  for (uint8_t f : PathPool.used) n += f;
  return n;
}

// Counts the calls of one handler slot while it lives; the handler may also
// act on the unit.
class Probe {
 public:
  explicit Probe(uint8_t slot, void (*action)(Unit&) = nullptr) : slot_(slot), saved_(HandlerTable[slot].order) {
    calls_ = 0;
    ticks_.clear();
    action_ = action;
    HandlerTable[slot].order = [](Unit& u) {
      calls_++;
      ticks_.push_back(GameTickNo);
      if (action_) action_(u);
    };
  }
  ~Probe() { HandlerTable[slot_].order = saved_; }
  int calls() const { return calls_; }
  const std::vector<int>& ticks() const { return ticks_; }

 private:
  uint8_t slot_;
  OrderHandler saved_;
  static inline int calls_ = 0;
  static inline std::vector<int> ticks_;
  static inline void (*action_)(Unit&) = nullptr;
};

inline void ClearCalls() {
  calls::StartRecording();  // the placeholders log their calls only while recording
}

// Steps one unit for n ticks, counting ticks from GameTickNo.
inline void Step(Unit& u, int n) {
  for (int i = 0; i < n; i++) {
    GameTickNo++;
    ProcessUnit(u);
  }
}

}  // namespace fixture
