/*
 * Keeps selections and stored groups as parallel arrays of ids and serials with a count beside
 * them. PurgeSelection, SelectInRect and RecallGroup first settle the three to one length, then
 * edit the arrays, and last let CountWritten derive the count from them. A unit's Selected flag
 * also keeps SelectInRect from taking a ground unit twice, so flags and entries have to change
 * together.
 */
#include "commands/selection.h"

#include <algorithm>

#include "airsea/flyers.h"
#include "engine/digest.h"
#include "map/layers.h"
#include "units/unit.h"

std::vector<uint16_t> SelUnits[kSelNations];
std::vector<uint16_t> SelSerials[kSelNations];
uint16_t SelCount[kSelNations];
SelectionSet SelSets[kSelSetCount];

namespace {

bool ValidNation(int nation) { return nation >= 0 && nation < kSelNations; }

// Frees the array's memory, not only its entries. One that holds none is
// left alone: most of them, at every map, game and load.
void Release(std::vector<uint16_t>& v) {
  // clear() would keep the capacity; the swap hands the buffer to a temporary that dies with the
  // statement.
  if (v.capacity() != 0) std::vector<uint16_t>().swap(v);
}

// The entries that the count and both arrays agree on; cuts the arrays and
// the count down to them, so that nothing is read past an array and nothing
// beyond the count comes back into the selection.
int Settle(std::vector<uint16_t>& units, std::vector<uint16_t>& serials, uint16_t& count) {
  // With a count of 5, 7 units and 4 serials, all three become 4. The result never exceeds the old
  // count, so it fits 16 bits again.
  size_t n = std::min({static_cast<size_t>(count), units.size(), serials.size()});
  units.resize(n);
  serials.resize(n);
  count = static_cast<uint16_t>(n);
  return static_cast<int>(n);
}

int SettleSelection(int nation) { return Settle(SelUnits[nation], SelSerials[nation], SelCount[nation]); }

void ReleaseSelection(int nation) {
  Release(SelUnits[nation]);
  Release(SelSerials[nation]);
  SelCount[nation] = 0;
}

// The count is what the arrays hold, however many entries were foreseen.
void CountWritten(int nation) {
  // The cap keeps the cast below from wrapping: 65536 entries would otherwise give a count of 0.
  // With the cap the count is 65535 and SettleSelection cuts the surplus entry off.
  size_t n = std::min<size_t>({SelUnits[nation].size(), SelSerials[nation].size(), 0xFFFF});
  if (n == 0) {
    ReleaseSelection(nation);
    return;
  }
  SelCount[nation] = static_cast<uint16_t>(n);
  SettleSelection(nation);
}

}  // namespace

// The member initialisers run first, so a new set goes from Flags 0 to 7.
SelectionSet::SelectionSet() { InitSelectionSet(*this); }

void InitSelectionSet(SelectionSet& set) {
  Release(set.Units);
  Release(set.Serials);
  set.Count = 0;
  set.Flags = static_cast<uint8_t>((set.Flags & 0xF0) | 7);
}

bool IsKind(const Unit& u, int value) { return u.UnitKind == value; }
bool IsType(const Unit& u, int value) { return u.NIndex == value; }

bool PointInRect(int x0, int y0, int x1, int y1, int px, int py) {
  return x0 <= px && px <= x1 && y0 <= py && py <= y1;
}

bool UnitInRect(const Unit* u, int x0, int y0, int x1, int y1) {
  if (!u) return false;
  int bx, by, size;
  GetUnitRect(*u, bx, by, size);
  // The far edges are inclusive: a box at 64 with size 32 ends at 95, so a rectangle starting at
  // 95 still touches it and one starting at 96 does not.
  int ex = bx + size - 1, ey = by + size - 1;
  return PointInRect(bx, by, ex, ey, x0, y0) || PointInRect(bx, by, ex, ey, x1, y0) ||
         PointInRect(bx, by, ex, ey, x0, y1) || PointInRect(bx, by, ex, ey, x1, y1) ||
         PointInRect(x0, y0, x1, y1, bx, by) || PointInRect(x0, y0, x1, y1, ex, by) ||
         PointInRect(x0, y0, x1, y1, bx, ey) || PointInRect(x0, y0, x1, y1, ex, ey);
}

void PurgeSelection(int nation) {
  if (!ValidNation(nation)) return;
  int n = SettleSelection(nation);
  std::vector<uint16_t>& units = SelUnits[nation];
  std::vector<uint16_t>& serials = SelSerials[nation];
  int kept = 0;
  for (int i = 0; i < n; i++) {
    // Survivors move down in place. kept never passes i, so no entry is overwritten before it was
    // read: A, gap, B becomes A, B.
    if (units[i] == kSelGap || !LiveUnit(units[i], serials[i])) continue;
    units[kept] = units[i];
    serials[kept] = serials[i];
    kept++;
  }
  units.resize(kept);
  serials.resize(kept);
  CountWritten(nation);
}

void SelectInRect(int nation, int x0, int y0, int x1, int y1, UnitFilter filter, int value, bool keep) {
  if (!ValidNation(nation)) return;
  int kept = SettleSelection(nation);
  std::vector<uint16_t>& units = SelUnits[nation];
  std::vector<uint16_t>& serials = SelSerials[nation];
  if (!keep) {
    for (int i = 0; i < kept; i++) {
      Unit* u = LiveUnit(units[i], serials[i]);
      // The flags go before the arrays, which are the only record here of whom to unflag. A unit
      // still flagged would also be skipped by the scan below and be missing from the new
      // selection.
      if (u && u->NNum == nation) u->Selected = false;
    }
    ReleaseSelection(nation);
    kept = 0;
  }

  // The rectangle's cells and one more on each side, for units that slide
  // into a neighbouring cell; only cells of the map are visited, whatever
  // rectangle the command carries.
  int cx0 = x0 / 32, cx1 = x1 / 32, cy0 = y0 / 32, cy1 = y1 / 32;
  // Pixels 100 to 200 give cells 3 to 6, widened to 2 to 7.
  if (cx0 > 1) cx0--;
  if (cx1 < msx) cx1++;
  if (cy0 > 1) cy0--;
  if (cy1 < msy) cy1++;
  cx0 = std::max(cx0, 1);
  cy0 = std::max(cy0, 1);
  // Staying below kMapSide keeps the UnitMap index within its row. A rectangle wholly off the map
  // leaves the end before the start, and the loops do nothing.
  cx1 = std::min({cx1, msx, kMapSide - 1});
  cy1 = std::min({cy1, msy, kMapSide - 1});

  auto candidate = [&](int x, int y) -> Unit* {
    // Counting and taking share this test, so both passes agree. The box test decides in the end,
    // because the widened cells also hold units outside the rectangle.
    Unit* u = UnitAt(UnitMap[y * kMapSide + x]);
    if (!u || u->NNum != nation) return nullptr;
    if (filter && !filter(*u, value)) return nullptr;
    return UnitInRect(u, x0, y0, x1, y1) ? u : nullptr;
  };

  // This counts cells, not units: a building standing on four visited cells adds 4, and units
  // already selected count too. It serves only as an upper bound for the reservation.
  size_t ground = 0;
  for (int y = cy0; y <= cy1; y++)
    for (int x = cx0; x <= cx1; x++)
      if (candidate(x, y)) ground++;
  // Without arrays to append to, this call only supplies the number of flyers to make room for;
  // the call with the arrays comes after the ground units.
  size_t flying = SelectFlyObjectsIf(nation, x0, y0, x1, y1, nullptr, nullptr, 0, filter, value);
  units.reserve(kept + ground + flying);
  serials.reserve(kept + ground + flying);

  for (int y = cy0; y <= cy1; y++)
    for (int x = cx0; x <= cx1; x++) {
      Unit* u = candidate(x, y);
      // The flag set below makes the second cell of the same building fail here, so it gets one
      // entry.
      if (!u || u->Selected) continue;
      units.push_back(u->OID);
      serials.push_back(u->Serial);
      u->Selected = true;
    }
  SelectFlyObjectsIf(nation, x0, y0, x1, y1, &units, &serials, 1, filter, value);
  // The appends leave SelCount behind, so it is brought up only after the flyers are in. If
  // nothing was found and nothing kept, this also frees the arrays.
  CountWritten(nation);
}

void StoreGroup(SelectionSet& set, int nation) {
  if (!ValidNation(nation)) return;
  // Settling first guarantees that n entries exist in both arrays. The serials are copied along,
  // so that a later recall can tell a member from a new unit in its slot.
  int n = SettleSelection(nation);
  ClearGroup(set, nation);
  set.Units.assign(SelUnits[nation].begin(), SelUnits[nation].begin() + n);
  set.Serials.assign(SelSerials[nation].begin(), SelSerials[nation].begin() + n);
  set.Count = static_cast<uint16_t>(n);
}

void ClearGroup(SelectionSet& set, int) {
  Release(set.Units);
  Release(set.Serials);
  // Flags stay as they are, unlike in InitSelectionSet.
  set.Count = 0;
}

void RecallGroup(SelectionSet& set, int nation) {
  if (!ValidNation(nation)) return;
  int n = SettleSelection(nation);
  // The old flags are dropped before the new ones are set; the other way round, a unit in both the
  // selection and the group would end up unflagged.
  for (int i = 0; i < n; i++)
    if (Unit* u = LiveUnit(SelUnits[nation][i], SelSerials[nation][i])) u->Selected = false;
  ReleaseSelection(nation);

  int members = Settle(set.Units, set.Serials, set.Count);
  std::vector<uint16_t>& units = SelUnits[nation];
  std::vector<uint16_t>& serials = SelSerials[nation];
  units.reserve(members);
  serials.reserve(members);
  for (int i = 0; i < members; i++) {
    // Gaps are left out, so the selection can be shorter than the group.
    if (set.Units[i] == kSelGap) continue;
    units.push_back(set.Units[i]);
    serials.push_back(set.Serials[i]);
    if (Unit* u = LiveUnit(set.Units[i], set.Serials[i])) u->Selected = true;
  }
  CountWritten(nation);
}

void ClearSelections() {
  for (int n = 0; n < kSelNations; n++) {
    Release(SelUnits[n]);
    Release(SelSerials[n]);
    SelCount[n] = 0;
  }
  for (SelectionSet& set : SelSets) {
    Release(set.Units);
    Release(set.Serials);
    set.Count = 0;
  }
}

namespace {

void DigestEntries(DigestWriter& w, uint16_t count, const std::vector<uint16_t>& units,
                   const std::vector<uint16_t>& serials) {
  size_t n = std::min({static_cast<size_t>(count), units.size(), serials.size()});
  // The stored count goes in beside the usable length, so a count that disagrees with its arrays
  // shows in the digest. Nothing is settled here, as taking a digest must not change the state.
  w.U16(count);
  w.U16(static_cast<uint16_t>(n));
  w.Array(units.data(), n);
  w.Array(serials.data(), n);
}

}  // namespace

void DigestSelectionState(DigestWriter& w) {
  for (int n = 0; n < kSelNations; n++) DigestEntries(w, SelCount[n], SelUnits[n], SelSerials[n]);
  for (const SelectionSet& set : SelSets) {
    DigestEntries(w, set.Count, set.Units, set.Serials);
    w.U8(set.Flags);
  }
}
