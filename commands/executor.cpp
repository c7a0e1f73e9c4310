// The command executor: one executor per opcode, run in buffer order on the
// selection of the command's nation.
#include "commands/executor.h"

#include <algorithm>
#include <cstring>

#include "airsea/flyers.h"
#include "airsea/ships.h"
#include "airsea/transport.h"
#include "commands/cmdbuf.h"
#include "commands/lockstep.h"
#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "saves/catalogue.h"
#include "units/building.h"
#include "units/combat.h"
#include "units/create.h"
#include "units/harvest.h"
#include "units/move_orders.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/seawork.h"
#include "units/rally.h"
#include "units/walls.h"
#include "units/production.h"
#include "units/unit_step.h"
#include "units/upgrade.h"

uint8_t CmdDone[kMaxUnits];
uint8_t PresenceMap[kPresenceSide * kPresenceSide];

namespace {

constexpr int kPrioHigh = 129;  // the high group move: passes every priority test

// ---- The nation's selection ----

// The entries the count and both arrays agree on.
int SelSize(int nation) {
  return static_cast<int>(
      std::min({static_cast<size_t>(SelCount[nation]), SelUnits[nation].size(), SelSerials[nation].size()}));
}

// Entry i as a unit a command may act on: not a gap, its slot holds the
// unit that was selected (same serial), of the command's nation. A recalled
// group may hold members whose slots were reused, by another nation too,
// until the next purge; those are never commanded.
Unit* Usable(int nation, int i) {
  if (i >= SelSize(nation)) return nullptr;
  Unit* u = UnitAt(SelUnits[nation][i]);
  // A passenger rides off the map and obeys nothing until it is put ashore,
  // nor does a tanker loading inside its platform until it comes out.
  if (!u || u->Serial != SelSerials[nation][i] || u->NNum != nation || u->Aboard || InsidePlatform(*u)) return nullptr;
  return u;
}

template <typename Fn>
void ForEachSelected(int nation, Fn fn) {
  // The bound is read again for every entry: no verb may make the walk
  // read past the arrays.
  for (int i = 0; i < SelSize(nation); i++)
    if (Unit* u = Usable(nation, i)) fn(*u);
}

// The CmdDone rule: a unit that took a command of this execution is passed
// over; one whose verb accepts is entered.
template <typename Verb>
void ForEachNotDone(int nation, Verb verb) {
  ForEachSelected(nation, [&](Unit& u) {
    if (CmdDone[u.OID]) return;
    if (verb(u)) CmdDone[u.OID] = 1;
  });
}

void FreeSelection(int nation) {
  std::vector<uint16_t>().swap(SelUnits[nation]);
  std::vector<uint16_t>().swap(SelSerials[nation]);
  SelCount[nation] = 0;
}

// ---- Argument checks ----

bool TypeOf(int nation, uint32_t t) {
  const Nation& n = Nations[nation];
  return static_cast<int64_t>(t) < n.NMon && t < static_cast<uint32_t>(MaxTypes) && n.Mon[t] != nullptr;
}

bool UpgradeOf(int nation, uint32_t u) {
  const Nation& n = Nations[nation];
  return static_cast<int64_t>(u) < n.UpgradeCount && u < static_cast<uint32_t>(MaxUpgrades) &&
         n.UpgradeList[u] != nullptr;
}

bool FieldInRange(const Command& c, CmdField f, int i) {
  const uint32_t v = c.arg[i];
  switch (f) {
    case CmdField::CellX:
      return v >= 1 && static_cast<int>(v) <= msx;
    case CmdField::CellY:
      return v >= 1 && static_cast<int>(v) <= msy;
    // The view of a map narrower than itself shows cells past the map: a
    // click or a band there still counts. The formation rule holds a group
    // move's target inside the map, and a selection visits map cells only.
    case CmdField::TargetX:
    case CmdField::TargetY:
      return v < static_cast<uint32_t>(kMapSide);
    case CmdField::PixelX:
    case CmdField::PixelY:
      return v < static_cast<uint32_t>(kMapSide) * 32;
    case CmdField::Unit:
      return v < static_cast<uint32_t>(kMaxUnits);
    case CmdField::Type:
      return TypeOf(c.nation, v);
    case CmdField::Group:
      return v <= 9;
    case CmdField::UnitKind:
      return v < static_cast<uint32_t>(kUnitKinds);
    case CmdField::ResKind:
      return v >= 1 && v < static_cast<uint32_t>(ResourceKindCount);
    case CmdField::Upgrade:
      return UpgradeOf(c.nation, v);
    case CmdField::WallSet:
      return static_cast<int64_t>(v) < WallSystemSize();
    case CmdField::WallKind:
      return v <= 1;
    case CmdField::WallNation:
      return v == c.nation;
    case CmdField::Cells:
      if (v == 0) return false;
      for (uint32_t k = 0; k < v; k++)
        if (!OnMap(c.tail[2 * k], c.tail[2 * k + 1])) return false;
      return true;
    case CmdField::Name: {
      // A save's title, never a file name (the catalogue finds the file):
      // any bytes a save keeps, within the field and with no byte 0 inside.
      if (v > static_cast<uint32_t>(kMaxCmdName)) return false;
      for (uint32_t k = 0; k < v; k++)
        if (c.tail[k] == 0) return false;
      return true;
    }
    case CmdField::Weapon:
    case CmdField::Flag:
    case CmdField::Key:
    case CmdField::End:
      return true;
  }
  return false;
}

// ---- Selections by cells and by type ----

// Opcodes 1, 16 and 17: the nation's units on the cells of the rectangle
// (x outer, y inner); 16 only units of a kind, 17 of a type; 1 also takes
// the nation's flyers over it.
void CellRectSelect(int nation, uint8_t op, int x0, int y0, int x1, int y1, uint32_t value) {
  const int old = SelSize(nation);
  for (int i = 0; i < old; i++) {
    Unit* u = UnitAt(SelUnits[nation][i]);
    if (!u || u->NNum != nation) continue;
    if (op == OP_SELECT_RECT && u->Serial != SelSerials[nation][i]) continue;
    u->Selected = false;
  }
  FreeSelection(nation);

  auto candidate = [&](int x, int y) -> Unit* {
    Unit* u = UnitAt(UnitMap[y * kMapSide + x]);
    if (!u || u->NNum != nation) return nullptr;
    if (op == OP_SELECT_RECT_KIND && u->UnitKind != value) return nullptr;
    if (op == OP_SELECT_RECT_TYPE && u->NIndex != value) return nullptr;
    return u;
  };
  const int px0 = x0 * 32, py0 = y0 * 32, px1 = x1 * 32 + 31, py1 = y1 * 32 + 31;

  size_t ground = 0;
  for (int x = x0; x <= x1; x++)
    for (int y = y0; y <= y1; y++) ground += candidate(x, y) != nullptr;
  const bool flyers = op == OP_SELECT_RECT;
  const size_t flying = flyers ? SelectFlyObjects(nation, px0, py0, px1, py1, nullptr, nullptr, 0) : 0;
  if (ground + flying == 0) return;

  std::vector<uint16_t>& units = SelUnits[nation];
  std::vector<uint16_t>& serials = SelSerials[nation];
  units.reserve(ground + flying);
  serials.reserve(ground + flying);
  for (int x = x0; x <= x1; x++)
    for (int y = y0; y <= y1; y++) {
      Unit* u = candidate(x, y);
      if (!u || u->Selected) continue;
      units.push_back(u->OID);
      serials.push_back(u->Serial);
      u->Selected = true;
    }
  if (flying > 0) SelectFlyObjects(nation, px0, py0, px1, py1, &units, &serials, 1);
  const size_t n = std::min({units.size(), serials.size(), static_cast<size_t>(0xFFFF)});
  units.resize(n);
  serials.resize(n);
  if (n == 0)
    FreeSelection(nation);
  else
    SelCount[nation] = static_cast<uint16_t>(n);
}

// Opcodes 42 and 43: keep only, or drop, the units of a type; gaps and
// empty slots go too. A dropped entry clears only its own unit's flag, not
// that of a newer unit in a reused slot.
void FilterByType(int nation, uint32_t type, bool keep) {
  const int n = SelSize(nation);
  int k = 0;
  for (int i = 0; i < n; i++) {
    Unit* u = UnitAt(SelUnits[nation][i]);
    if (!u) continue;
    if ((u->NIndex == type) == keep) {
      SelUnits[nation][k] = SelUnits[nation][i];
      SelSerials[nation][k] = SelSerials[nation][i];
      k++;
    } else if (u->Serial == SelSerials[nation][i] && u->NNum == nation) {
      u->Selected = false;
    }
  }
  SelUnits[nation].resize(k);
  SelSerials[nation].resize(k);
  if (k == 0)
    FreeSelection(nation);
  else
    SelCount[nation] = static_cast<uint16_t>(k);
}

// ---- Production ----

// The first ready building that can start at once; else the first with
// the shortest queue.
void ExecProduce(int nation, int type) {
  Unit* best = nullptr;
  int shortest = 1000;
  const int n = SelSize(nation);
  for (int i = 0; i < n; i++) {
    Unit* u = Usable(nation, i);
    if (!u) continue;
    const int q = QueueCount(*u, type);
    if (q == -1 && u->Ready) {
      StartProduction(*u, type);
      CmdDone[u->OID] = 1;
      return;
    }
    if (q > 0 && q < shortest) {
      shortest = q;
      best = u;
    }
  }
  if (best) {
    StartProduction(*best, type);
    CmdDone[best->OID] = 1;
  }
}

// The first building with the longest queue of the type.
void ExecCancelProduction(int nation, int type) {
  Unit* best = nullptr;
  int longest = 0;
  ForEachSelected(nation, [&](Unit& u) {
    if (CmdDone[u.OID]) return;
    const int q = QueueCount(u, type);
    if (q > longest) {
      longest = q;
      best = &u;
    }
  });
  if (best) {
    CancelProduction(*best, type);
    CmdDone[best->OID] = 1;
  }
}

// ---- One command ----

void Execute(const Command& c) {
  const int nat = c.nation;
  const uint32_t* a = c.arg;
  const int x = static_cast<int>(a[0]), y = static_cast<int>(a[1]);
  switch (c.op) {
    case OP_SELECT_RECT:
    case OP_SELECT_RECT_KIND:
    case OP_SELECT_RECT_TYPE:
      CellRectSelect(nat, c.op, x, y, static_cast<int>(a[2]), static_cast<int>(a[3]), a[4]);
      break;
    case OP_GROUP_MOVE:
      GroupMoveTo(nat, x, y, PrioPlayer);
      break;
    case OP_GROUP_MOVE_HIGH:
      GroupMoveTo(nat, x, y, kPrioHigh);
      break;
    case OP_ATTACK:
      ForEachSelected(nat, [&](Unit& u) { AttackObj(u, static_cast<int>(a[0]), PrioPlayer); });
      break;
    case OP_PLACE_UNIT:
      PlaceObject(nat, x, y, static_cast<int>(a[2]));
      break;
    case OP_BUILD: {
      Nation& n = Nations[nat];
      const int type = static_cast<int>(a[2]);
      if (!CanPlace(n, type, x, y)) break;
      const int building = CreateBuilding(n, type, x, y);
      if (building < 0) break;
      ForEachNotDone(nat, [&](Unit& u) { return !u.Dead && BuildOrRepair(u, building, PrioPlayer); });
      break;
    }
    case OP_PRODUCE:
      ExecProduce(nat, static_cast<int>(a[0]));
      break;
    case OP_STORE_GROUP:
      StoreGroup(SelSets[nat * 10 + static_cast<int>(a[0])], nat);
      break;
    case OP_RECALL_GROUP:
      RecallGroup(SelSets[nat * 10 + static_cast<int>(a[0])], nat);
      break;
    case OP_REPAIR:
      ForEachNotDone(nat, [&](Unit& u) { return BuildOrRepair(u, static_cast<int>(a[0]), PrioPlayer); });
      break;
    case OP_BUILD_WALL: {
      const int set = CreateWallSet(static_cast<int>(a[0]), nat, static_cast<int>(a[2]), c.tail);
      if (set < 0) break;
      ForEachNotDone(nat, [&](Unit& u) { return BuildWall(u, set, PrioPlayer); });
      break;
    }
    case OP_REPAIR_WALL:
      ForEachNotDone(nat, [&](Unit& u) { return BuildWall(u, static_cast<int>(a[0]), PrioPlayer); });
      break;
    case OP_DESTROY_WALL:
      ForEachNotDone(nat, [&](Unit& u) { return DestroyWall(u, static_cast<int>(a[0]), PrioPlayer); });
      break;
    case OP_HARVEST:
      ForEachNotDone(nat, [&](Unit& u) { return OrderHarvest(u, x, y, static_cast<int>(a[2]), PrioPlayer); });
      break;
    case OP_UPGRADE:
      ForEachSelected(nat, [&](Unit& u) { StartUpgrade(u, static_cast<int>(a[0])); });
      break;
    case OP_OIL_HARVEST:
      ForEachNotDone(nat, [&](Unit& u) { return OrderOilHarvest(u, static_cast<int>(a[0]), PrioPlayer); });
      break;
    case OP_SELECT_BOX:
      SelectInRect(nat, x, y, static_cast<int>(a[2]), static_cast<int>(a[3]), nullptr, 0, a[4] != 0);
      break;
    case OP_SELECT_BOX_KIND:
      SelectInRect(nat, x, y, static_cast<int>(a[2]), static_cast<int>(a[3]), IsKind, static_cast<int>(a[4]),
                   a[5] != 0);
      break;
    case OP_SELECT_BOX_TYPE:
      SelectInRect(nat, x, y, static_cast<int>(a[2]), static_cast<int>(a[3]), IsType, static_cast<int>(a[4]),
                   a[5] != 0);
      break;
    case OP_SET_RALLY:
      ForEachSelected(nat, [&](Unit& u) { SetDestination(u, x, y); });
      break;
    case OP_MOVE_ALL:
      ForEachSelected(nat, [&](Unit& u) { MoveTo(u, x, y, PrioPlayer); });
      break;
    case OP_STOP:
      ForEachSelected(nat, [&](Unit& u) {
        ClearOrders(u);
        SetAnimSlot(u, kSlotStand, u.IdleAnim, 0);
        StartAnim(u, kSlotStand);
      });
      break;
    case OP_HOLD:
      ForEachSelected(nat, [&](Unit& u) {
        u.HoldGround = true;
        if (u.Layer == 0)
          LMap[u.y * kMapSide + u.x] = 1;
        else if (u.Layer == 1)
          WMap[u.y * kMapSide + u.x] = 1;
      });
      break;
    case OP_PATROL:
      // Priority 0: a unit busy with a weightier order keeps it.
      ForEachSelected(nat, [&](Unit& u) { Patrol(u, u.x, u.y, x, y, PrioIdle); });
      break;
    case OP_FIRE_AT:
      ForEachSelected(nat, [&](Unit& u) { FireAt(u, x, y, static_cast<int>(a[2]), PrioPlayer); });
      break;
    case OP_ATTACK_WITH:
      ForEachSelected(nat, [&](Unit& u) { AttackWith(u, x, static_cast<int>(a[1]), PrioPlayer); });
      break;
    case OP_BOARD:
      ForEachSelected(nat, [&](Unit& u) { GoOnBoard(u, x, PrioPlayer); });
      break;
    case OP_UNLOAD:
      ForEachSelected(nat, [&](Unit& u) { UnloadAt(u, x, y); });
      break;
    case OP_DESTROY_SELF:
      ForEachSelected(nat, [&](Unit& u) {
        u.Burning = true;
        Die(u);
      });
      break;
    case OP_ATTACK_POINT:
      ForEachSelected(nat, [&](Unit& u) { AttackPoint(u, x, y, PrioPlayer); });
      break;
    case OP_SHOOT_WALL:
      ForEachSelected(nat, [&](Unit& u) { ShootWall(u, x, y, PrioPlayer); });
      break;
    case OP_LAND:
      ForEachSelected(nat, [&](Unit& u) { LandFlyObject(u); });
      break;
    case OP_LAUNCH_SPECIAL:
      ForEachSelected(nat, [&](Unit& u) { LaunchSpecial(u, x, y); });
      break;
    case OP_CANCEL_PRODUCTION:
      ExecCancelProduction(nat, static_cast<int>(a[0]));
      break;
    case OP_AUTO_REPAIR:
      ForEachSelected(nat, [&](Unit& u) {
        const MonsterType* t = u.Type();
        if (t && (t->MenuFlags & MonsterType::MNF_CANREPAIR)) u.AutoWork = a[0] != 0;
      });
      break;
    case OP_SAVE_GAME:
    case OP_LOAD_GAME: {
      char name[kMaxCmdName + 1] = {};
      std::memcpy(name, c.tail, static_cast<size_t>(c.tailLen));
      const int32_t key = static_cast<int32_t>(a[0]);
      if (c.op == OP_SAVE_GAME) {
        SaveByCommand(nat, key, name);
      } else {
        LoadByCommand(nat, key, name);
        GameTickNo = 0;
        RandIndex = 0;
      }
      break;
    }
    case OP_KEEP_TYPE:
    case OP_DROP_TYPE:
      FilterByType(nat, a[0], c.op == OP_KEEP_TYPE);
      break;
    default:
      break;
  }
}

}  // namespace

bool CommandInRange(const Command& c) {
  if (c.op >= kCmdOpcodes || !CmdLayouts[c.op].encoder || c.nation >= NumNations) return false;
  const CmdLayout& layout = CmdLayouts[c.op];
  for (int i = 0; i < c.nargs && i < kMaxCmdFields; i++)
    if (!FieldInRange(c, layout.field[i], i)) return false;
  switch (c.op) {
    case OP_SELECT_BOX:
    case OP_SELECT_BOX_KIND:
    case OP_SELECT_BOX_TYPE:
      return c.arg[0] <= c.arg[2] && c.arg[1] <= c.arg[3];
    default:
      return true;
  }
}

void ClearCmdDone() { std::memset(CmdDone, 0, sizeof CmdDone); }

namespace {
// Stands in for a free slot: of no alliance, it adds nothing to block 0.
const Unit kNoAlliance{};
}  // namespace

void BuildPresenceMap() {
  std::memset(PresenceMap, 0, sizeof PresenceMap);
  // Every slot, once a frame: the records lie a few lines apart, so the
  // lines read are asked for sixteen slots ahead; a free slot reads the
  // record of no alliance, where a branch would guess wrong wherever units
  // have died.
  constexpr int kAhead = 16;
  const int n = std::min<int>(MaxObj, kMaxUnits);
  auto record = [](int i) { return UnitTable[i] ? UnitTable[i] : &kNoAlliance; };
  for (int i = 0; i < n; i++) {
    if (i + kAhead < n) {
      const Unit* ahead = record(i + kAhead);
      __builtin_prefetch(&ahead->x);
      __builtin_prefetch(&ahead->NMask);
    }
    const Unit* u = record(i);
    PresenceMap[(u->y / 4) * kPresenceSide + u->x / 4] |= u->NMask;
  }
}

void GroupMoveTo(int nation, int x, int y, int priority) {
  const int n = SelSize(nation);
  if (n == 0) return;
  int s = 0;
  while ((s + 1) * (s + 1) <= n) s++;
  const int c = s * s < n ? s + 1 : s;
  const int r = s;
  int x0 = x - c / 2, y0 = y - r / 2;
  if (x0 <= 0) x0 = 1;
  if (y0 <= 0) y0 = 1;
  if (x0 + c > msx) x0 = msx - c + 1;
  if (y0 + r > msy) y0 = msy - r + 1;
  int px = x0, py = y0;
  for (int i = 0; i < n; i++) {
    if (px - x0 + 1 > c) {
      py++;
      px = x0;
    }
    Unit* u = Usable(nation, i);
    // A block wider or taller than the map, and the rows beyond c x r,
    // still send every unit to a cell of the map.
    if (u && !CmdDone[u->OID]) MoveTo(*u, std::clamp(px, 1, msx), std::clamp(py, 1, msy), priority);
    px++;
  }
}

void ExecuteCommands() {
  ClearCmdDone();
  for (int n = 0; n < NumNations; n++) PurgeSelection(n);
  const int len = std::clamp(CmdLen, 0, kCmdBufRoom);
  int p = 0;
  while (p < len) {
    Command c;
    const CmdScan scan = DecodeCommand(CmdBuf, len, p, c);
    if (scan == CmdScan::Truncated) break;
    if (scan == CmdScan::NotCommand) {
      p++;
      continue;
    }
    if (CommandInRange(c)) Execute(c);
    p += c.size;
  }
  ClearCommands();
  BuildPresenceMap();
}
