/*
 * Turns a request for a unit into an order on the building's list, advances it one step per
 * handler call, and creates the unit when the count is full. StartProduction checks, charges and
 * pushes; ProductionLink works on the head of the list alone; CancelProduction can unlink an order
 * from any position. Type, progress, total and speed travel in the order record itself, so a
 * building can hold several requests without state of its own. The selection queries at the end
 * only read these records.
 */
#include "units/production.h"

#include <algorithm>

#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "engine/notices.h"
#include "units/create.h"
#include "units/harvest.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/unit.h"
#include "units/unit_step.h"

namespace {

// Production order parameters by record offset.
constexpr int kAtType = 11, kAtProgress = 13, kAtTotal = 15, kAtSpeed = 17;
constexpr int kMessageFrames = 30;
constexpr int kShipRings = 32;


// Type tables and farm counts go by Owner, while stocks and messages go by NNum, so callers that
// touch both check both against NumNations.
Nation* OwnerOf(const Unit& u) { return u.Owner < NumNations ? &Nations[u.Owner] : nullptr; }

const MonsterType* TypeOf(const Nation& n, int typeIndex) {
  if (typeIndex < 0 || typeIndex >= n.NMon || typeIndex >= MaxTypes) return nullptr;
  return n.Mon[typeIndex];
}

// Whether the building's own type lists the type as producible.
bool Produces(const Unit& b, int typeIndex) {
  const Nation* n = OwnerOf(b);
  if (!b.capBuilding || !n || b.TypeRec >= MaxTypes || !TypeOf(*n, typeIndex)) return false;
  const std::vector<uint16_t>& list = n->ProduceList[b.TypeRec];
  // The stored count is capped by the list's real size, so the search cannot run past its end.
  const size_t count = std::min<size_t>(n->ProduceCount[b.TypeRec], list.size());
  return std::find(list.begin(), list.begin() + static_cast<long>(count), typeIndex) != list.begin() + static_cast<long>(count);
}

// The food limit: room for one more unit.
bool FarmsAllow(const Nation& n) {
  // With 2 farms the limit is 30: at 29 units 30 >= 30 passes, at 30 units 30 >= 31 fails. The
  // 64-bit product keeps large counts from overflowing.
  return static_cast<int64_t>(kUnitsPerFarm) * n.NFarms >= static_cast<int64_t>(n.NUnits) + 1;
}

bool IsProduction(const Order& o) { return o.OrderType == OT_Production; }

// A negative typeIndex counts production orders of every type; other kinds of order in the same
// list are skipped.
int ProductionOrders(const Unit& u, int typeIndex = -1) {
  int count = 0;
  ForEachOrder(u, [&](uint16_t, const Order& o) {
    if (IsProduction(o) && (typeIndex < 0 || o.Word(kAtType) == typeIndex)) count++;
    return true;
  });
  return count;
}

// The first free land cell of the rings round the building, each ring
// widened on every side not yet at the map's edge; none once a ring that
// covers the map was searched.
bool FindLandCell(const Unit& b, int& fx, int& fy) {
  // The first ring lies just outside the footprint: a building at x 10 with SizeX 3 gives columns
  // 9 and 13. The side columns include the corners, so the rows searched after them leave the
  // corners out.
  int x0 = b.x - 1, y0 = b.y - 1, x1 = b.x + b.SizeX, y1 = b.y + b.SizeY;
  // An open teleport pad is free ground that creation refuses.
  auto take = [&](int x, int y) {
    if (!OnMap(x, y) || LLock[CellOf(x, y)] != 0 || UnitMap[CellOf(x, y)] != kNoUnit) return false;
    fx = x, fy = y;
    return true;
  };
  for (;;) {
    for (int y = y0; y <= y1; y++)
      if (take(x0, y)) return true;
    for (int y = y0; y <= y1; y++)
      if (take(x1, y)) return true;
    for (int x = x0 + 1; x <= x1 - 1; x++)
      if (take(x, y0)) return true;
    for (int x = x0 + 1; x <= x1 - 1; x++)
      if (take(x, y1)) return true;
    bool grew = false;
    if (x0 > 1) x0--, grew = true;
    if (y0 > 1) y0--, grew = true;
    if (x1 < msx) x1++, grew = true;
    if (y1 < msy) y1++, grew = true;
    if (!grew) return false;
  }
}

// The same on even cells in the water locks, at most 32 rings.
bool FindWaterCell(const Unit& b, int& fx, int& fy) {
  // Clearing the lowest bit rounds down to even: x 10 with SizeX 3 gives x0 = 8 and x1 = 14.
  const int x0 = (b.x - 1) & ~1, y0 = (b.y - 1) & ~1;
  const int x1 = (b.x + b.SizeX + 1) & ~1, y1 = (b.y + b.SizeY + 1) & ~1;
  auto take = [&](int x, int y) {
    if (!OnMap(x, y) || WLock[CellOf(x, y)] != 0) return false;
    fx = x, fy = y;
    return true;
  };
  return FindInEvenRings(x0, y0, x1, y1, kShipRings, take);
}

void Refuse(const Unit& b, const char* text) {
  if (b.NNum == LocalNation) ShowWarning(text, kMessageFrames);
}

}  // namespace

int QueueCount(Unit& u, int typeIndex) {
  if (!Produces(u, typeIndex)) return 0;
  const int n = ProductionOrders(u);
  return n == 0 ? -1 : n;
}

void StartProduction(Unit& u, int typeIndex) {
  Nation* n = OwnerOf(u);
  if (!u.capBuilding || !u.Ready || !n || u.NNum >= NumNations || !Produces(u, typeIndex)) return;
  if (!FarmsAllow(*n)) {
    Refuse(u, "Недостаточно ферм.");
    return;
  }
  // Produces has already found this type's record, so the pointer cannot be null here.
  const MonsterType& t = *TypeOf(*n, typeIndex);
  if (ResStock[u.NNum][1] < t.Price) {
    Refuse(u, "Недостаточно золота.");
    return;
  }
  // The order first: an empty pool must not cost the gold.
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  ResStock[u.NNum][1] = StockSum(ResStock[u.NNum][1], -int64_t{t.Price});
  Order& o = OrderAt(slot);
  o.priority = 0;
  o.OrderType = OT_Production;
  o.defer = 0;
  o.DoLink = H_ProductionLink;
  o.SetWord(kAtType, static_cast<uint16_t>(typeIndex));
  o.SetWord(kAtProgress, 0);
  // At speed 1 a BuildTime of 50 makes a total of 100, reached after 100 counted handler calls.
  o.SetWord(kAtTotal, static_cast<uint16_t>(t.BuildTime * 2));
  o.SetByte(kAtSpeed, 1);
  // On top of the stack; OrderPrio stays.
  o.next = u.LocalOrder;
  u.LocalOrder = slot;
  FreeMotion(u);
}

void ProductionLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  Order& o = OrderAt(u.LocalOrder);
  Nation* n = OwnerOf(u);
  // The limit is tested again on each call because queuing reserves no room. While the farms are
  // full the order stays at the head with its progress unchanged.
  if (n && !FarmsAllow(*n)) return;
  // The cap stops the 16-bit field from wrapping to a small value, and since the total is 16-bit
  // too, the cap still reaches it.
  const int progress = std::min(o.Word(kAtProgress) + o.Byte(kAtSpeed), 0xFFFF);
  o.SetWord(kAtProgress, static_cast<uint16_t>(progress));
  if (progress < o.Word(kAtTotal)) return;

  const int typeIndex = o.Word(kAtType);
  const MonsterType* t = n ? TypeOf(*n, typeIndex) : nullptr;
  int x = 0, y = 0;
  // A type gone from the table (an order read back from a file) trains
  // nothing.
  if (t && ((t->MoveFlags & MonsterType::MF_ONWATER) ? FindWaterCell(u, x, y) : FindLandCell(u, x, y))) {
    CreateUnit(*n, x, y, typeIndex);
    // DestX 0 means no rally point, and the new unit then gets no order here.
    if (u.DestX != 0 && NewUnitID != kNoUnit)
      if (Unit* fresh = UnitAt(NewUnitID)) WorkerRightClick(*fresh, u.DestX, u.DestY);
  }
  FreeMotion(u);
  DropRunningOrder(u);
  u.Engaged = false;
}

void CancelProduction(Unit& u, int typeIndex) {
  if (!u.capBuilding) return;
  uint16_t prev = kNoOrder, found = kNoOrder;
  // The walk starts at the head, so the latest request of the type goes first. With types 4, 7, 4
  // in the list, cancelling 7 leaves prev on the first 4, which is then linked to the last.
  ForEachOrder(u, [&](uint16_t slot, const Order& o) {
    if (IsProduction(o) && o.Word(kAtType) == typeIndex) {
      found = slot;
      return false;
    }
    prev = slot;
    return true;
  });
  if (found == kNoOrder) return;
  // The link is read before the order is freed, as the slot may not be relied on afterwards.
  const uint16_t next = OrderAt(found).next;
  if (prev == kNoOrder)
    u.LocalOrder = next;
  else
    OrderAt(prev).next = next;
  FreeOrder(u, found);

  // The type's costs come back, whatever was paid or trained.
  const Nation* n = OwnerOf(u);
  const MonsterType* t = n ? TypeOf(*n, typeIndex) : nullptr;
  if (!t || u.NNum >= NumNations) return;
  for (int k = 0; k < 4; k++)
    if (t->CostKind[k] != MonsterType::NoCost && t->CostKind[k] < 8) {
      int32_t& stock = ResStock[u.NNum][t->CostKind[k]];
      stock = StockSum(stock, t->CostAmount[k]);
    }
}

namespace {

// Gaps and ids without a unit are skipped, so the callback always gets an existing unit.
template <class Fn>
void ForEachLocalSelected(Fn fn) {
  if (LocalNation < 0 || LocalNation >= kSelNations) return;
  const std::vector<uint16_t>& sel = SelUnits[LocalNation];
  const size_t count = std::min<size_t>(SelCount[LocalNation], sel.size());
  for (size_t i = 0; i < count; i++)
    if (sel[i] != kSelGap)
      if (const Unit* u = UnitAt(sel[i])) fn(*u);
}

}  // namespace

uint16_t SelQueueCount(int typeIndex) {
  int sum = 0;
  ForEachLocalSelected([&](const Unit& u) { sum += ProductionOrders(u, typeIndex); });
  return static_cast<uint16_t>(std::min(sum, 0xFFFF));
}

// Looks at the head order of each building only: heads at 40 and 90 give 90, and a paused order
// behind a head does not count.
uint16_t SelQueueProgress(int typeIndex) {
  uint16_t best = 0;
  ForEachLocalSelected([&](const Unit& u) {
    if (u.LocalOrder >= kOrderPoolSize) return;
    const Order& o = OrderAt(u.LocalOrder);
    if (IsProduction(o) && o.Word(kAtType) == typeIndex) best = std::max(best, o.Word(kAtProgress));
  });
  return best;
}
