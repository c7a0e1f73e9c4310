/*
 * Every frame DrawSelectionInfo empties the rows and the hot zones, GatherRows folds the local
 * nation's live selected units into one row per type, and each row is then drawn as a cell with
 * its portrait, count, bars and zone. The row's Unit stands for the whole type wherever a single
 * unit is needed: for the portrait, the progress bar and the detail lines. A click on a cell comes
 * back through SelectTypeClick with the type's NIndex and is answered with a selection command.
 * The helpers for frames, bars and cost texts do not depend on the rows.
 */
#include "ui/infopanel.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/city.h"
#include "commands/cmdbuf.h"
#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/font.h"
#include "engine/hotzones.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "engine/sound.h"
#include "engine/this_machine.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "map/layers.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/msglines.h"
#include "units/graphics_draw.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/unit.h"
#include "engine/notices.h"

SummaryRow SummaryRows[kMaxSummaryRows];
int SummaryRowCount = 0;

namespace {

void Append(char* text, size_t size, const char* format, ...) {
  if (!text || size == 0) return;
  // At most size - 1 bytes are searched, so the terminator written next always fits, even if the
  // text had none. A full buffer leaves vsnprintf one byte, and the text stays as it was.
  const size_t used = strnlen(text, size - 1);
  text[used] = 0;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + used, size - used, format, args);
  va_end(args);
}

// The selection's live units by type, at most 64 types.
void GatherRows(int nation) {
  // The count and both arrays are read side by side, so the shortest of the three sets the limit.
  const int n = std::min<int>({SelCount[nation], static_cast<int>(SelUnits[nation].size()),
                               static_cast<int>(SelSerials[nation].size())});
  for (int i = 0; i < n; i++) {
    Unit* u = LiveUnit(SelUnits[nation][i], SelSerials[nation][i]);
    if (!u || u->Dead) continue;
    MonsterType* type = u->Type();
    int r = 0;
    while (r < SummaryRowCount && SummaryRows[r].Type != type) r++;
    if (r == SummaryRowCount) {
      // With the table full a new type is skipped, but the loop goes on because later units may
      // belong to a row that exists.
      if (r == kMaxSummaryRows) continue;
      SummaryRows[r] = SummaryRow{};
      SummaryRows[r].Type = type;
      SummaryRowCount++;
    }
    SummaryRow& row = SummaryRows[r];
    row.Life += u->Life;
    row.MaxLife += u->MaxLife;
    row.Magic = std::max(row.Magic, u->Magic);
    // The first unit is taken ready or not, and each later ready one replaces it. For A unready, B
    // ready and C unready the row ends with B.
    if (row.Count++ == 0 || u->Ready) row.Unit = u->OID;
    row.NIndex = u->NIndex;
  }
}

// A percentage of a countdown, held to 0..100.
int Percent(int full, int left, int step) { return std::clamp((full - left) / step, 0, 100); }

}  // namespace

std::vector<std::string> InfoDetailLines(const SummaryRow& row, const Unit& u) {
  std::vector<std::string> lines;
  const MonsterType* t = row.Type;
  if (!t) return lines;
  // An owner outside the nation table falls back to 0, which keeps the indexing of Nations and
  // Cities in range.
  const int owner = u.Owner < NumNations ? u.Owner : 0;
  auto line = [&](const char* format, auto... values) {
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    lines.emplace_back(text);
  };
  // Life and magic come from the row and cover all units of the type, while damage, reload,
  // charges and cargo are those of the one unit u.
  line("Жизнь:%d/%d", row.Life, row.MaxLife);
  line("Броня:%d", t->Armour);
  // DamageFactor counts in sixteenths, so 16 changes nothing. Piercing 4 and basic 6 with factor
  // 24 show as 6-15.
  line("Удар:%d-%d", (t->PiercingDamage * u.DamageFactor) >> 4,
       ((t->PiercingDamage + t->BasicDamage) * u.DamageFactor) >> 4);
  if (row.Magic != 0) line("Магия:%d", row.Magic);
  if (t->SpecialFlags & MonsterType::SF_NUCLEAR) line("Ракета:%d%%", Percent(5000, u.Reload, 50));
  if (u.Defender) {
    line("Ракет:%d", u.Charges);
    if (u.Charges < 10) line("Следующая:%d%%", Percent(3000, u.Reload, 30));
  }
  if (t->UnitFlags & MonsterType::UF_FARM) {
    const int units = Nations[owner].NUnits;
    line("Всего ферм:%d", row.NIndex < kCityTypes ? Cities[owner].Finished[row.NIndex] : 0);
    // One farm for each full 15 units and one more: 14 units need 1, 15 need 2.
    line("Нужно:%d", units / 15 + 1);
    line("Обитателей:%d", units);
  }
  if (u.NCargo != 0) line("Внутри:%d", u.NCargo);
  if (u.AutoWork) line("Ремонтник");
  return lines;
}

bool TypeKindFrame(const Nation& n, const MonsterType& t, uint16_t kind, bool preferSub0, bool lastOtherwise,
                   FrameEntry& out) {
  out = FrameEntry{};
  AnimListEntry e;
  int exact = -1, first = -1, last = -1;
  for (int i = 0; i < t.NAnims && TypeAnim(n, t, i, e); i++) {
    if (e.Kind == kind && first < 0) first = i;
    if (e.Kind == kind && e.SubKind == 0 && exact < 0) exact = i;
    last = i;
  }
  // If the entries are kind 0, kind 8 sub-kind 1 and kind 8 sub-kind 0, a search for kind 8 has
  // first = 1 and exact = 2, and preferSub0 decides between them. A missing kind gives entry 0, or
  // 2 with lastOtherwise. The entry is read again below because the scan left e elsewhere.
  int pick = preferSub0 && exact >= 0 ? exact : first;
  if (pick < 0) pick = lastOtherwise ? last : (last >= 0 ? 0 : -1);
  return pick >= 0 && TypeAnim(n, t, pick, e) && DirFrame(n, e.Anim, 0, out);
}

void DrawPanelPicture(int x, int y, const FrameEntry& f, int mode) {
  FrameEntry at = f;
  // Only the copy loses its offsets; the caller's frame keeps them.
  at.DX = at.DY = 0;
  DrawAnimFrame(x, y, at, false, mode, false);
}

void DrawPanelBar(int x, int row, int64_t value, int64_t divisor, int colour) {
  if (divisor <= 0) return;
  const int64_t room = PanelCellW - 4;
  const int w = static_cast<int>(std::clamp<int64_t>(room * std::max<int64_t>(value, 0) / divisor, 0, room));
  // With no width the line would end at x, before its start at x + 1.
  if (w == 0) return;
  HLine(x + 1, row, x + w, colour);
  HLine(x + 1, row + 1, x + w, colour);
}

void SelectTypeClick(int type) {
  if (LocalNation < 0 || LocalNation >= NumNations) return;
  const auto n = static_cast<uint8_t>(LocalNation);
  const auto t = static_cast<uint16_t>(type);
  if (plat::KeyHeld(plat::VK_SHIFT))
    CmdDropType(n, t);
  else
    CmdKeepType(n, t);
}

void AppendCostText(const MonsterType* type, char* text, size_t size) {
  if (!type) return;
  for (int i = 0; i < 4; i++) {
    const uint8_t kind = type->CostKind[i];
    // The kind is checked before it indexes ResourceKind, so an unused or unknown slot adds
    // nothing.
    if (kind == MonsterType::NoCost || kind >= kResKinds) continue;
    Append(text, size, "%s %s : %d", i == 0 ? " " : ",", ResourceKind[kind].Name, type->CostAmount[i]);
  }
}

void AppendUpgradeCostText(const Nation& nation, char* text, size_t size, int upgrade) {
  if (upgrade < 0 || upgrade >= std::min(nation.UpgradeCount, MaxUpgrades) || !nation.UpgradeList[upgrade]) return;
  Append(text, size, " %s : %d", ResourceKind[kGold].Name, nation.UpgradeList[upgrade]->Cost);
}

void DrawSelectionInfo() {
  // Both are cleared before the early returns, so an empty selection leaves no cell of the last
  // frame clickable. The command panel's buttons are hot zones too, which is why it has to be
  // built after this.
  SummaryRowCount = 0;
  ClearHotZones();
  if (LocalNation < 0 || LocalNation >= NumNations) return;
  const int nation = LocalNation;
  if (SelCount[nation] == 0) return;

  // Only the first selected unit answers. While it is missing or dead the request stays pending
  // for a later frame.
  if (ReplyPending && !SelUnits[nation].empty() && !SelSerials[nation].empty()) {
    const Unit* first = LiveUnit(SelUnits[nation][0], SelSerials[nation][0]);
    if (first && !first->Dead) {
      if (const MonsterType* t = first->Type())
        PlayOrderSound(first->x, first->y, ReplyKind == 0 ? t->ClickSound : t->OrderSound);
      ReplyPending = 0;
    }
  }

  GatherRows(nation);
  // Rows beyond the grid are dropped from the count itself, so later readers see just the cells
  // that are drawn.
  SummaryRowCount = std::min(SummaryRowCount, InfoGridCols * InfoGridRows);

  for (int r = 0; r < SummaryRowCount; r++) {
    const SummaryRow& row = SummaryRows[r];
    const int x = InfoGridX + (r % InfoGridCols) * PanelCellW, y = InfoGridY + (r / InfoGridCols) * PanelCellH;
    const Unit* u = UnitAt(row.Unit);
    // The portrait is looked up as the unit's animation slot would take it,
    // without writing the slot: drawing changes no simulation state.
    FrameEntry f;
    if (u && row.Type && u->Owner < NumNations &&
        TypeKindFrame(Nations[u->Owner], *row.Type, kPortraitAnimKind, true, false, f))
      DrawPanelPicture(x, y, f, nation);
    // Counted from the cell's bottom, the dividing line lies at 6, the life bar covers 5 and 4,
    // and the progress bar covers 8 and 7, so none of them overlap.
    FrameRect(x, y, PanelCellW - 2, PanelCellH - 2, 15);
    HLine(x + 1, y + PanelCellH - 6, x + PanelCellW - 4, 15);
    DrawPanelBar(x, y + PanelCellH - 5, row.Life, row.MaxLife, 255);
    char text[192];
    std::snprintf(text, sizeof text, "%d", row.Count);
    DrawFontText(x + 3, y + 3, text, &Font16dr1b);
    // The count is already drawn, so the buffer can be reused for the hot zone's text.
    GetUnitStatText(row.Type, text, sizeof text);
    AddHotZoneL(x, y, PanelCellW, PanelCellH, SelectTypeClick, row.NIndex, text);
    if (u && !u->Ready && u->ProgressMax != 0) DrawPanelBar(x, y + PanelCellH - 8, u->Progress, u->ProgressMax, 250);
  }

  // GatherRows prefers a ready unit, so an unready one here means that no unit of the type is
  // ready, and no details are shown.
  if (SummaryRowCount == 1)
    if (const Unit* u = UnitAt(SummaryRows[0].Unit); u && u->Ready) {
      int y = InfoGridY + PanelCellH + 4;
      for (const std::string& line : InfoDetailLines(SummaryRows[0], *u)) {
        DrawFontText(InfoGridX + 4, y, line.c_str(), &Font16w);
        y += 16;
      }
    }
}
