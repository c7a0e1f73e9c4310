// The current selection of every nation and its ten stored groups.
//
// Commands change them only through the executor, so they are simulation
// state, equal on every machine. An entry names a unit by OID and the Serial
// it had when it was taken; an entry whose unit died or whose slot was
// reused stays until the next purge. The invariant the map view relies on:
// a unit's Selected flag is set exactly while an entry of its nation's
// selection names it with its current serial.
#pragma once

#include <cstdint>
#include <vector>

struct Unit;

constexpr int kSelNations = 8;
constexpr int kGroupsPerNation = 10;
constexpr int kSelSetCount = kSelNations * kGroupsPerNation;
constexpr uint16_t kSelGap = 0xFFFF;  // an entry that names no unit

// Entries 0 .. SelCount - 1 of SelUnits and SelSerials form nation n's
// selection. Whoever changes SelCount keeps both arrays at least that long;
// the operations below also cut arrays that are longer back to SelCount.
// An empty selection holds no memory.
extern std::vector<uint16_t> SelUnits[kSelNations];
extern std::vector<uint16_t> SelSerials[kSelNations];
extern uint16_t SelCount[kSelNations];

// One stored group: members 0 .. Count - 1 of Units and Serials. Flags is
// kept for the save file only.
struct SelectionSet {
  std::vector<uint16_t> Units, Serials;
  uint16_t Count = 0;
  uint8_t Flags = 0;
  SelectionSet();
};
// Empties the group and sets the low four bits of its flags to 7 (the upper
// four stay).
void InitSelectionSet(SelectionSet& set);
// Group g of nation n at n * 10 + g.
extern SelectionSet SelSets[kSelSetCount];

// A selection filter: does the unit pass for this value?
using UnitFilter = bool (*)(const Unit& u, int value);
// UnitKind equals the value.
bool IsKind(const Unit& u, int value);
// NIndex (the type's index in its nation) equals the value.
bool IsType(const Unit& u, int value);

// x0 <= px <= x1 and y0 <= py <= y1.
bool PointInRect(int x0, int y0, int x1, int y1, int px, int py);
// Whether the unit's box (GetUnitRect) meets the pixel rectangle: a corner
// of the rectangle lies in the box or a corner of the box in the rectangle.
// A rectangle that crosses the box with no corner inside either does not
// count. False for a null unit.
bool UnitInRect(const Unit* u, int x0, int y0, int x1, int y1);

// Drops the entries that are gaps or whose unit is gone (free slot, or a
// serial that differs), keeping the order. Flags are not touched.
void PurgeSelection(int nation);

// Selects the nation's units whose box meets the rectangle of map pixels
// (x0 <= x1, y0 <= y1) and that pass the filter (when given): ground units
// and buildings first, row by row, then flyers. With keep the new units are
// added behind the current selection, else they replace it. A unit already
// selected is not taken again; a building is taken once.
void SelectInRect(int nation, int x0, int y0, int x1, int y1, UnitFilter filter, int value, bool keep);

// Copies the nation's selection into the group; the selection is unchanged.
void StoreGroup(SelectionSet& set, int nation);
// Empties the group.
void ClearGroup(SelectionSet& set, int nation);
// Every nation's selection and stored group emptied, their arrays released
// (between games); the groups' flags stay.
void ClearSelections();

// Makes the group the nation's selection. Members that died or whose slot
// was reused are taken all the same (the next purge drops them); only the
// live ones get Selected.
void RecallGroup(SelectionSet& set, int nation);

class DigestWriter;
// Every nation's selection and stored groups into the state digest: the
// executor commands units through them, so they are equal on every machine.
void DigestSelectionState(DigestWriter& w);
