/*
 * Fills the command panel's button grid for the current selection and turns clicks on those
 * buttons into orders. BuildCommandPanel reads the summary rows: a single row first gets its
 * type's own icons, then a menu for mobile units or a list of what the selected buildings produce
 * and research may follow. Each button registers a hot zone that carries one integer, either an
 * icon index, an order code, a type or upgrade index, or a position in CmdEntries. A click then
 * issues a command at once, opens a submenu, starts placing a building, or arms a handler that
 * waits for a click on the map.
 */
#include "ui/cmdpanel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "commands/cmdbuf.h"
#include "commands/pick.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/font.h"
#include "engine/cursor.h"
#include "engine/hotzones.h"
#include "engine/screen.h"
#include "engine/this_machine.h"
#include "map/regions.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/infopanel.h"
#include "map/layers.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/msglines.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/production.h"
#include "units/unit.h"
#include "units/walls.h"

// Index into the owner nation's Icons, or -1 for the top list. It outlives a rebuild as long as
// the panel still shows the same owner, unit and type.
int OpenSubmenu = -1;
// What the panel was last built for. The builders compare these with the new selection and close
// the submenu when they differ; PanelUnit holds kCommonMenuUnit while the common menu is shown.
const Nation* PanelOwner = nullptr;
uint16_t PanelUnit = kNoUnit;
const MonsterType* PanelType = nullptr;
// Magic of the single selected unit as of the last build, which EnterCastMode compares with the
// spell's cost. The common menu sets it to 0.
uint16_t CasterMagic = 0;
// Production entries (kind 0, index of a type) and research entries (kind 1, index of an upgrade).
// Hot zones hold positions in this array, so its order must not change between placing the buttons
// and handling their clicks.
CmdEntry CmdEntries[kMaxCmdEntries];
int CmdEntryCount = 0;

// Building placement, filled in by ProductionClick: mode 1 means a building has been chosen, and
// the type, nation, size and sprite describe it.
uint8_t BuildMode = 0;
uint16_t BuildType = 0;
uint8_t BuildNation = 0;
int BuildSizeX = 1, BuildSizeY = 1;
FrameEntry BuildSprite;

namespace {

constexpr int kOutlineOrder = 27, kOutlineCommonSpell = 28, kOutlineType = 15, kOutlineUpgrade = 240;
constexpr int kBarColour = 255;

// Must hold before LocalNation indexes a nation array or Local() narrows it to a byte; a negative
// number would otherwise turn into a valid-looking one.
bool LocalOk() { return LocalNation >= 0 && LocalNation < NumNations; }
uint8_t Local() { return static_cast<uint8_t>(LocalNation); }

int CellCount() { return std::min(CmdGridCols * CmdGridRows, kMaxCmdEntries); }
// Cells are numbered row by row from the top left. With 4 columns, cell 6 lies in column 2 (6 % 4)
// of row 1 (6 / 4).
int CellX(int cell) { return CmdGridX + (cell % CmdGridCols) * PanelCellW; }
int CellY(int cell) { return CmdGridY + (cell / CmdGridCols) * PanelCellH; }

// The three lookups give null for an index outside either the nation's count or the fixed array
// size. The slot itself may also be null, so callers test the result.
const IconDef* IconAt(const Nation& n, int index) {
  return index >= 0 && index < std::min<int>(n.NIcons, MaxIcons) ? n.Icons[index] : nullptr;
}
const Upgrade* UpgradeAt(const Nation& n, int index) {
  return index >= 0 && index < std::min(n.UpgradeCount, MaxUpgrades) ? n.UpgradeList[index] : nullptr;
}
const MonsterType* TypeAt(const Nation& n, int index) {
  return index >= 0 && index < std::min(n.NMon, MaxTypes) ? n.Mon[index] : nullptr;
}
// Null counts as not enabled, so a lookup can be passed straight in, and a true result also proves
// the pointer usable.
bool Enabled(const Upgrade* u) { return u && (u->Flags & Upgrade::Enabled); }
bool Enabled(const MonsterType* t) { return t && (t->UnitFlags & MonsterType::UF_ENABLED); }

void Picture(int x, int y, uint16_t set, uint16_t sprite, int mode) {
  DrawPanelPicture(x, y, FrameEntry{set, 0, 0, sprite}, mode);
}
// Draws nothing when the type has no such frame, since f is filled in only on success.
void TypePicture(int x, int y, const Nation& n, const MonsterType& t) {
  FrameEntry f;
  if (TypeKindFrame(n, t, kPortraitAnimKind, false, true, f)) DrawPanelPicture(x, y, f, LocalNation);
}
// The second frame starts one pixel further in but is one pixel smaller, so both share their right
// and bottom edges and the outline is doubled only at the left and top.
void UpgradeOutlines(int x, int y) {
  FrameRect(x, y, PanelCellW - 2, PanelCellH - 2, kOutlineUpgrade);
  FrameRect(x + 1, y + 1, PanelCellW - 3, PanelCellH - 3, kOutlineUpgrade);
}
// The bar under a button: its line, then the bar on the two rows below.
void ButtonBar(int x, int y, int64_t value, int64_t divisor, int colour, int lineColour) {
  HLine(x + 1, y + PanelCellH - 6, x + PanelCellW - 4, lineColour);
  DrawPanelBar(x, y + PanelCellH - 5, value, divisor, colour);
}

void TypeHint(const MonsterType* t, char* hint, size_t size) {
  GetUnitStatText(t, hint, size);
  AppendCostText(t, hint, size);
}
// Builds "Name(cost)"; an unknown upgrade leaves the name empty.
void UpgradeHint(const Nation& n, int index, char* hint, size_t size) {
  const Upgrade* u = UpgradeAt(n, index);
  std::snprintf(hint, size, "%s(", u ? u->Name.c_str() : "");
  AppendUpgradeCostText(n, hint, size, index);
  // The limit of size - 1 keeps at least one byte for the terminator. If the text already fills
  // the buffer, the closing bracket is dropped instead of being written past the end.
  const size_t used = strnlen(hint, size - 1);
  std::snprintf(hint + used, size - used, ")");
}

// The list of icon indexes the panel shows: the open submenu's, else the
// top list; an open icon without a list closes the submenu.
const std::vector<uint16_t>* SubmenuList(const Nation& n) {
  // Null tells the caller to use its own top list.
  if (OpenSubmenu < 0) return nullptr;
  const IconDef* icon = IconAt(n, OpenSubmenu);
  if (icon && !icon->List.empty()) return &icon->List;
  OpenSubmenu = -1;
  return nullptr;
}

// The mobile classes of the rows: land, water, air.
enum : int { kLand = 1, kWater = 2, kAir = 4 };
// Gives the union of the classes over all rows. Land units together with ships give 1 | 2 = 3,
// which equals no single class, so BuildCommonMenu keeps the common menu; 0 means nothing mobile
// is selected.
int MobileClasses() {
  int classes = 0;
  for (int r = 0; r < SummaryRowCount; r++) {
    const MonsterType* t = SummaryRows[r].Type;
    if (!t) continue;
    if (t->Kind == 2 && !(t->MoveFlags & (MonsterType::MF_AIR | MonsterType::MF_ONWATER))) classes |= kLand;
    if (t->Kind == 2 && (t->MoveFlags & MonsterType::MF_ONWATER)) classes |= kWater;
    if (t->Kind == 5) classes |= kAir;
  }
  return classes;
}

// Several buildings may offer the same thing, so a kind and index already listed is not added
// again and the nation of the first one stays. Once the array is full, further entries are
// dropped.
void AddEntry(const Nation* n, uint16_t index, uint16_t kind) {
  for (int i = 0; i < CmdEntryCount; i++)
    if (CmdEntries[i].kind == kind && CmdEntries[i].index == index) return;
  if (CmdEntryCount == kMaxCmdEntries) return;
  CmdEntries[CmdEntryCount++] = {n, index, kind};
}

// What the selected ready buildings produce and research.
void CollectEntries() {
  for (int r = 0; r < SummaryRowCount; r++) {
    const Unit* u = UnitAt(SummaryRows[r].Unit);
    const MonsterType* t = SummaryRows[r].Type;
    // The owner is checked here because it indexes Nations on the next line.
    if (!u || !u->Ready || !t || u->Owner >= NumNations) continue;
    const Nation& n = Nations[u->Owner];
    // NIndex may lie outside the type table, in which case the row has no produce list but its
    // upgrades are still collected.
    if (SummaryRows[r].NIndex < MaxTypes)
      for (uint16_t p : n.ProduceList[SummaryRows[r].NIndex])
        if (Enabled(TypeAt(n, p))) AddEntry(&n, p, 0);
    // The smaller of the declared count and the real list length, so a short list is not read past
    // its end.
    for (int i = 0; i < std::min<int>(t->NUpgrades, static_cast<int>(t->Upgrades.size())); i++)
      if (Enabled(UpgradeAt(n, t->Upgrades[i]))) AddEntry(&n, t->Upgrades[i], 1);
  }
}

// Starts at cell `first`, after any icon buttons, and stops at the end of the grid. The zones
// carry i, the position in CmdEntries, and not the cell number, because the row handlers look the
// entry up again.
void PlaceEntries(int first) {
  for (int i = 0; i < CmdEntryCount && first + i < CellCount(); i++) {
    const CmdEntry& e = CmdEntries[i];
    const int x = CellX(first + i), y = CellY(first + i);
    char hint[256];
    if (e.kind == 0) {
      const MonsterType* t = TypeAt(*e.nation, e.index);
      if (!t) continue;
      TypePicture(x, y, *e.nation, *t);
      FrameRect(x, y, PanelCellW - 2, PanelCellH - 2, kOutlineType);
      // The count and the progress bar appear only while something of this type is queued.
      if (const uint16_t q = SelQueueCount(e.index)) {
        char count[16];
        std::snprintf(count, sizeof count, "%d", q);
        DrawFontText(x + 2, y + 2, count, &Font16dr1b);
        // BuildTime is widened before it is doubled, so the product cannot overflow a narrower
        // type.
        ButtonBar(x, y, SelQueueProgress(e.index), 2 * int64_t(t->BuildTime), kBarColour, kOutlineType);
      }
      TypeHint(t, hint, sizeof hint);
      // Takes two handlers, one to order and one to cancel; research buttons below have only the
      // first.
      AddHotZone(x, y, PanelCellW, PanelCellH, ProduceRowClick, CancelProductionClick, i, hint);
    } else {
      const Upgrade* u = UpgradeAt(*e.nation, e.index);
      if (!u) continue;
      Picture(x, y, u->IconSet, u->IconSprite, LocalNation);
      UpgradeOutlines(x, y);
      if (u->Progress != 0) ButtonBar(x, y, u->Progress, u->Time, kOutlineUpgrade, kOutlineUpgrade);
      UpgradeHint(*e.nation, e.index, hint, sizeof hint);
      AddHotZoneL(x, y, PanelCellW, PanelCellH, UpgradeRowClick, i, hint);
    }
  }
}

// Buildings are not ordered here: after a check of the stock, the panel enters build mode and the
// place is chosen later. Other types are ordered at once, five at a time with Shift held.
void ProductionClick(const Nation& n, int type) {
  if (!LocalOk()) return;
  const MonsterType* t = TypeAt(n, type);
  if (!t) return;
  if (t->KindFlags & MonsterType::KF_BUILDING) {
    for (int i = 0; i < 4; i++) {
      const uint8_t kind = t->CostKind[i];
      // Unused cost slots are skipped, and so are kinds that would index past the resource stock.
      if (kind == MonsterType::NoCost || kind >= kResKinds) continue;
      // The first resource that falls short ends the click before build mode is entered. With 100
      // gold in stock and a cost of 150, the gold message appears and nothing else changes; equal
      // amounts are enough.
      if (ResStock[LocalNation][kind] < t->CostAmount[i]) {
        if (kind == kGold) SetMessageLine2("Не хватает золота.", 20);
        if (kind == kWood) SetMessageLine2("Не хватает дерева.", 20);
        return;
      }
    }
    BuildMode = 1;
    BuildSizeX = t->SizeX;
    BuildSizeY = t->SizeY;
    BuildType = static_cast<uint16_t>(type);
    // The pointer difference gives the nation's number, so n must be a reference into Nations
    // itself, not to a copy.
    BuildNation = static_cast<uint8_t>(&n - Nations);
    TypeKindFrame(n, *t, kStandAnimKind, false, true, BuildSprite);
    return;
  }
  const int times = plat::KeyHeld(plat::VK_SHIFT) ? 5 : 1;
  for (int k = 0; k < times; k++) CmdProduce(Local(), static_cast<uint16_t>(type));
}

// A map-click handler is a plain function pointer with no room for a spell code, so each code gets
// its own instance.
template <int Code>
void CastClick(int, int x, int y) {
  CastAt(Code, x, y);
}

// The next left click on the map goes to the handler, under a cursor of
// its own.
void ArmMapClick(int cursor, int hotY, void (*handler)(int, int, int)) {
  CursorFrame = cursor;
  CursorHotX = 16;
  CursorHotY = hotY;
  MapClickMode = 1;
  MapClickHandler = handler;
}

// Cells are 32 units wide and the pick is made at the centre: cell (3, 2) becomes the point (112,
// 80).
uint16_t UnitOnCell(int x, int y) { return PickUnitAt(x * 32 + 16, y * 32 + 16); }

}  // namespace

// With no owner remembered, the next build counts as a new selection.
void InitPanelLayout() {
  OpenSubmenu = -1;
  PanelOwner = nullptr;
  PanelUnit = kNoUnit;
  PanelType = nullptr;
}

// Returns how the rest of the panel goes on: -1 when these icons are the whole panel, otherwise
// the first cell left for production entries. That number counts the list entries gone through,
// and is 0 when there is no usable row or no icon.
int BuildIconButtons() {
  const SummaryRow& row = SummaryRows[0];
  const Unit* r = UnitAt(row.Unit);
  if (!r || r->Owner >= NumNations || !row.Type) return 0;
  const Nation& n = Nations[r->Owner];
  if (&n != PanelOwner || row.Unit != PanelUnit || row.Type != PanelType) OpenSubmenu = -1;
  PanelOwner = &n;
  PanelUnit = row.Unit;
  PanelType = row.Type;
  CasterMagic = row.Magic;

  const MonsterType& type = *row.Type;
  const std::vector<uint16_t>* list = SubmenuList(n);
  if (!list) list = &type.Buttons;
  // NButtons limits only the type's own list; an open submenu shows its whole list, as far as the
  // grid reaches.
  const int used = std::min({static_cast<int>(list->size()), OpenSubmenu < 0 ? int(type.NButtons) : kMaxCmdEntries,
                             CellCount()});
  if (used == 0) return 0;
  int cell = 0;
  for (int i = 0; i < used; i++) {
    const int index = (*list)[i];
    const IconDef* icon = IconAt(n, index);
    if (!icon) continue;
    const int x = CellX(cell), y = CellY(cell);
    char hint[256];
    switch (icon->IconKind) {
      case IconDef::Submenu:
        Picture(x, y, icon->IconSet, icon->IconSprite, 0);
        FrameRect(x, y, PanelCellW - 2, PanelCellH - 2, kOutlineOrder);
        AddHotZoneL(x, y, PanelCellW, PanelCellH, SubmenuClick, index, icon->Hint.c_str());
        break;
      case IconDef::Order:
      case IconDef::PointOrder:
        Picture(x, y, icon->IconSet, icon->IconSprite, LocalNation);
        FrameRect(x, y, PanelCellW - 2, PanelCellH - 2, kOutlineOrder);
        AddHotZoneL(x, y, PanelCellW, PanelCellH,
                    icon->IconKind == IconDef::Order ? ImmediateOrderClick : EnterMapClickMode, icon->Code,
                    icon->Hint.c_str());
        break;
      case IconDef::Research: {
        const Upgrade* u = UpgradeAt(n, icon->Code);
        // This `continue` goes on with the loop and so skips cell++: a button that is not
        // available takes no cell and the later ones move up.
        if (!Enabled(u)) continue;
        Picture(x, y, u->IconSet, u->IconSprite, LocalNation);
        UpgradeOutlines(x, y);
        UpgradeHint(n, icon->Code, hint, sizeof hint);
        AddHotZoneL(x, y, PanelCellW, PanelCellH, UpgradeIconClick, icon->Code, hint);
        break;
      }
      case IconDef::Produce: {
        const MonsterType* t = TypeAt(n, icon->Code);
        if (!Enabled(t)) continue;
        // Icon set 0 means the icon has no picture of its own, and the type's portrait is drawn
        // instead.
        if (icon->IconSet != 0)
          Picture(x, y, icon->IconSet, icon->IconSprite, LocalNation);
        else
          TypePicture(x, y, n, *t);
        FrameRect(x, y, PanelCellW - 2, PanelCellH - 2, kOutlineType);
        TypeHint(t, hint, sizeof hint);
        AddHotZoneL(x, y, PanelCellW, PanelCellH, ProduceIconClick, icon->Code, hint);
        break;
      }
      case IconDef::Spell:
        // For a spell icon, ListCount serves as the index into MagicControl, so it is checked
        // against that table's size first.
        if (icon->ListCount >= MaxMagicControl || !(n.MagicControl[icon->ListCount].Flags & MagicEntry::Enabled))
          continue;
        Picture(x, y, icon->IconSet, icon->IconSprite, LocalNation);
        AddHotZoneL(x, y, PanelCellW, PanelCellH, EnterCastMode, icon->Code, icon->Hint.c_str());
        break;
      default: continue;
    }
    cell++;
  }
  return (type.MenuFlags & MonsterType::MNF_EXTMENU) ? used : -1;
}

// Returns false, with nothing drawn, when no mobile unit is selected or there is no valid local
// nation; the caller then lists production and research.
bool BuildCommonMenu() {
  const int classes = MobileClasses();
  if (classes == 0 || !LocalOk()) return false;
  const Nation& n = Nations[LocalNation];
  // The special menus need a selection of exactly one class, and one that is empty falls back to
  // the common menu.
  const NationMenu* menu = &n.CommonMenu;
  if (classes == kLand) menu = &n.LandMenu;
  if (classes == kWater) menu = &n.WaterMenu;
  if (classes == kAir) menu = &n.AirMenu;
  if (menu->List.empty()) menu = &n.CommonMenu;
  if (&n != PanelOwner || PanelUnit != kCommonMenuUnit) OpenSubmenu = -1;
  PanelUnit = kCommonMenuUnit;
  PanelOwner = &n;
  CasterMagic = 0;

  const std::vector<uint16_t>* list = SubmenuList(n);
  const int count = list ? static_cast<int>(list->size()) : std::min<int>(menu->Count, int(menu->List.size()));
  if (!list) list = &menu->List;
  // The cell follows i directly, so an icon that is skipped leaves a gap, unlike in
  // BuildIconButtons.
  for (int i = 0; i < std::min(count, CellCount()); i++) {
    const int index = (*list)[i];
    const IconDef* icon = IconAt(n, index);
    if (!icon) continue;
    const int x = CellX(i), y = CellY(i);
    const char* hint = icon->Hint.c_str();
    switch (icon->IconKind) {
      case IconDef::Submenu:
        Picture(x, y, icon->IconSet, icon->IconSprite, 0);
        FrameRect(x, y, PanelCellW - 2, PanelCellH - 2, kOutlineOrder);
        AddHotZoneL(x, y, PanelCellW, PanelCellH, SubmenuClick, index, hint);
        break;
      case IconDef::Order:
      case IconDef::PointOrder:
        Picture(x, y, icon->IconSet, icon->IconSprite, LocalNation);
        FrameRect(x, y, PanelCellW - 2, PanelCellH - 2, kOutlineOrder);
        AddHotZoneL(x, y, PanelCellW, PanelCellH,
                    icon->IconKind == IconDef::Order ? ImmediateOrderClick : EnterMapClickMode, icon->Code, hint);
        break;
      case IconDef::Spell:
        Picture(x, y, icon->IconSet, icon->IconSprite, LocalNation);
        FrameRect(x, y, PanelCellW - 2, PanelCellH - 2, kOutlineCommonSpell);
        AddHotZoneL(x, y, PanelCellW, PanelCellH, EnterCastMode, icon->Code, hint);
        break;
      default: break;  // research and produce icons leave their cell empty
    }
  }
  return true;
}

void BuildCommandPanel() {
  // Cleared before any early return, so a click on an old row button fails the handlers' range
  // check.
  CmdEntryCount = 0;
  if (SummaryRowCount == 0) return;
  int first = 0;
  if (SummaryRowCount == 1) {
    first = BuildIconButtons();
    // Negative means the type's icons stand alone.
    if (first < 0) return;
  }
  if (BuildCommonMenu()) return;
  CollectEntries();
  PlaceEntries(first);
}

// ---- Button handlers ----

void SubmenuClick(int icon) {
  if (!LocalOk()) return;
  const IconDef* i = IconAt(Nations[LocalNation], icon);
  OpenSubmenu = i && !i->List.empty() ? icon : -1;
}

// These codes are numbered apart from those of MapClickHandlerFor: 5 switches auto-repair on here
// but means patrol there.
void ImmediateOrderClick(int code) {
  // Comes first, so an armed map order is dropped whichever button was pressed, and before
  // ArmWallTool runs.
  MapClickHandler = nullptr;
  if (!LocalOk()) return;
  switch (code) {
    case 3: CmdStop(Local()); break;
    case 4: CmdHold(Local()); break;
    case 5: CmdAutoRepair(Local(), 1); break;
    case 6: CmdAutoRepair(Local(), 0); break;
    case 7: ArmWallTool(); break;
    default: break;
  }
}

void EnterMapClickMode(int code) { ArmMapClick(2, 15, MapClickHandlerFor(code)); }

// The code indexes MagicCost, hence the range check. With too little magic the click does nothing
// and the cursor stays: at a cost of 50, 40 is refused and 50 is enough.
void EnterCastMode(int code) {
  if (!LocalOk() || code < 0 || code >= MaxSpellCodes) return;
  if (CasterMagic < Nations[LocalNation].MagicCost[code]) return;
  ArmMapClick(3, 16, CastHandlerFor(code));
}

void UpgradeIconClick(int upgrade) {
  if (LocalOk()) CmdUpgrade(Local(), static_cast<uint16_t>(upgrade));
}

void ProduceIconClick(int type) {
  if (LocalOk()) ProductionClick(Nations[LocalNation], type);
}

// The entry is checked again on the click, and its own nation is used, where ProduceIconClick
// takes the local one.
void ProduceRowClick(int entry) {
  if (entry >= 0 && entry < CmdEntryCount && CmdEntries[entry].kind == 0 && CmdEntries[entry].nation)
    ProductionClick(*CmdEntries[entry].nation, CmdEntries[entry].index);
}

void CancelProductionClick(int entry) {
  if (!LocalOk() || entry < 0 || entry >= CmdEntryCount || CmdEntries[entry].kind != 0 || !CmdEntries[entry].nation)
    return;
  const MonsterType* t = TypeAt(*CmdEntries[entry].nation, CmdEntries[entry].index);
  // ProductionClick puts buildings into build mode and not into a queue, so there is nothing to
  // cancel for them.
  if (t && !(t->KindFlags & MonsterType::KF_BUILDING)) CmdCancelProduction(Local(), CmdEntries[entry].index);
}

void UpgradeRowClick(int entry) {
  if (LocalOk() && entry >= 0 && entry < CmdEntryCount && CmdEntries[entry].kind == 1)
    CmdUpgrade(Local(), CmdEntries[entry].index);
}

// ---- Map-click handlers ----

void MapClickMove(int, int x, int y) {
  if (LocalOk()) CmdGroupMove(Local(), static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

void MapClickAttack(int, int x, int y) {
  if (!LocalOk()) return;
  const uint16_t oid = UnitOnCell(x, y);
  const Unit* u = UnitAt(oid);
  // Only a unit that shares no mask bit with the local nation is attacked. A friendly unit or an
  // empty cell gives a group move.
  if (u && !(u->NMask & Nations[LocalNation].NatMask))
    CmdAttack(Local(), oid);
  else
    CmdGroupMoveHigh(Local(), static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

void MapClickPatrol(int, int x, int y) {
  if (LocalOk()) CmdPatrol(Local(), static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

void MapClickAutoRepair(int, int, int) {
  if (LocalOk()) CmdAutoRepair(Local(), 1);
}

// Looks for gold and wood near the clicked cell, within its region, and orders harvesting of the
// nearer kind; nothing is sent when neither is found.
void MapClickHarvest(int, int x, int y) {
  if (!LocalOk()) return;
  const uint8_t region = RegionAt(x, y);
  // The search overwrites the coordinates it is given, so each resource gets its own copy of the
  // clicked cell.
  int gx = x, gy = y, wx = x, wy = y;
  const bool gold = FindNearestResource(gx, gy, 32, kGold, region);
  const bool wood = FindNearestResource(wx, wy, 32, kWood, region);
  if (!gold && !wood) return;
  uint8_t kind = gold ? kGold : kWood;
  // Distance is the sum of both axes. Gold 3 + 2 = 5 cells away loses to wood at 1 + 3 = 4, while
  // a tie stays with gold. The order still carries the clicked cell, not the one found.
  if (gold && wood && std::abs(wx - x) + std::abs(wy - y) < std::abs(gx - x) + std::abs(gy - y)) kind = kWood;
  CmdHarvest(Local(), static_cast<uint8_t>(x), static_cast<uint8_t>(y), kind);
}

void MapClickUnload(int, int x, int y) {
  if (LocalOk()) CmdUnload(Local(), static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

void MapClickAttackGround(int, int x, int y) {
  // The bounds are tested here because the cell indexes WallSetMap directly: (3, 2) is entry 2 *
  // 256 + 3 = 515. The value 0xFFFF marks a cell without a wall.
  if (!LocalOk() || x < 0 || y < 0 || x > 255 || y > 255) return;
  if (WallSetMap[y * 256 + x] != 0xFFFF)
    CmdShootWall(Local(), static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  else
    CmdAttackPoint(Local(), static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

void MapClickLaunch(int, int x, int y) {
  if (LocalOk()) CmdLaunchSpecial(Local(), static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

void MapClickRally(int, int x, int y) {
  if (LocalOk()) CmdSetRally(Local(), static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

// Codes that have no map order, 3 and 4 among them, give null.
void (*MapClickHandlerFor(int code))(int, int, int) {
  switch (code) {
    case 1: return MapClickMove;
    case 2: return MapClickAttack;
    case 5: return MapClickPatrol;
    case 6: return MapClickAutoRepair;
    case 7: return MapClickHarvest;
    case 8: return MapClickUnload;
    case 9: return MapClickAttackGround;
    case 10: return MapClickLaunch;
    case 11: return MapClickRally;
    default: return nullptr;
  }
}

void (*CastHandlerFor(int code))(int, int, int) {
  // The position in the table is the spell code, so the null at 8 must stay to keep 9 and 10 in
  // place. Code 8 and those past the end have no cast by map click.
  static void (*const kCasts[])(int, int, int) = {CastClick<0>, CastClick<1>, CastClick<2>, CastClick<3>,
                                                   CastClick<4>, CastClick<5>, CastClick<6>, CastClick<7>,
                                                   nullptr,      CastClick<9>, CastClick<10>};
  return code >= 0 && code < static_cast<int>(std::size(kCasts)) ? kCasts[code] : nullptr;
}

void CastAt(int code, int x, int y) {
  if (!LocalOk()) return;
  const uint16_t oid = UnitOnCell(x, y);
  const Unit* u = UnitAt(oid);
  // Compares nation numbers, not masks as MapClickAttack does, so a unit of any other nation
  // becomes the target. Over an own unit or empty ground the spell goes to the cell.
  if (u && u->NNum != LocalNation)
    CmdAttackWith(Local(), oid, static_cast<uint8_t>(code));
  else
    CmdFireAt(Local(), static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(code));
}
