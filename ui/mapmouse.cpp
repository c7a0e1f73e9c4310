/*
 * Turns the mouse state of one frame into selections, orders, editor changes and view moves.
 * ProcessMapMouse works in a fixed order: map point, map-click mode, key command, panel buttons
 * and wall tool, editor tools and building, rubber band, right-click orders, scrolling. An earlier
 * stage can return and so keep the click from the later ones. Clearing lp or rp spends a press,
 * while a latch left set lets the action repeat in the next pass. The pass relies on the view
 * geometry that LayoutGameScreen sets, and runs after the map is drawn, so that the band and the
 * minimap cross lie on top.
 */
#include "engine/cursor.h"
#include "engine/hotzones.h"
#include "ui/mapmouse.h"
#include "ui/msglines.h"

#include <algorithm>

#include "commands/cmdbuf.h"
#include "commands/lockstep.h"
#include "commands/pick.h"
#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "map/relief.h"
#include "map/relief_draw.h"
#include "map/terrain_paint.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/input.h"
#include "ui/cmdpanel.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/seawork.h"
#include "units/rally.h"
#include "units/walls_draw.h"
#include "units/unit.h"

// Kept in map pixels, not screen pixels, so the band's fixed corner stays on its spot of the map
// while the view scrolls.
int DragAnchorX = 0, DragAnchorY = 0;
uint8_t DragActive = 0;
uint8_t ReplyPending = 0;
int ReplyKind = 0;
uint8_t MapClickMode = 0;
void (*MapClickHandler)(int nation, int x, int y) = nullptr;
uint8_t CommandMode = 0;
uint16_t PlaceType = 255;

namespace {

void ResetCursor() { CursorFrame = CursorHotX = CursorHotY = 0; }

// Null when LocalNation is outside the nation table; callers test it before indexing the
// per-nation arrays.
Nation* LocalNationRecord() { return LocalNation >= 0 && LocalNation < NumNations ? &Nations[LocalNation] : nullptr; }

// The first entry of the local selection while it names the unit selected.
const Unit* FirstSelectedLive() {
  if (!LocalNationRecord() || SelCount[LocalNation] == 0 || SelUnits[LocalNation].empty() ||
      SelSerials[LocalNation].empty())
    return nullptr;
  const Unit* u = LiveUnit(SelUnits[LocalNation][0], SelSerials[LocalNation][0]);
  return u && !u->Dead ? u : nullptr;
}

// Runs in every pass; a mode of 0 matches no case. In the pairs 3 to 14 the odd number takes the
// whole map and the even one only the view, so 5 selects kind 2 everywhere and 6 the same kind in
// view.
void RunCommandMode() {
  const int n = LocalNation;
  // The whole map, and the view, in map pixels.
  const int mx0 = 0, my0 = 0, mx1 = 32 * msx, my1 = 32 * msy;
  // The far corner is the start of the last visible cell: with mapx 10 and 20 columns the box runs
  // from 320 to 928, where column 29 begins.
  const int vx0 = 32 * mapx, vy0 = 32 * mapy, vx1 = 32 * (mapx + smaplx - 1), vy1 = 32 * (mapy + smaply - 1);
  auto kind = [&](int k, bool view) {
    if (view)
      CmdSelectBoxKind(n, vx0, vy0, vx1, vy1, k);
    else
      CmdSelectBoxKind(n, mx0, my0, mx1, my1, k);
  };
  switch (CommandMode) {
    case 1: CmdSelectBox(n, mx0, my0, mx1, my1); break;
    case 2: CmdSelectBox(n, vx0, vy0, vx1, vy1); break;
    case 3: case 4: kind(0, CommandMode == 4); break;
    case 5: case 6: kind(2, CommandMode == 6); break;
    case 7: case 8: kind(1, CommandMode == 8); break;
    case 9: case 10: kind(4, CommandMode == 10); break;
    case 13: case 14: kind(5, CommandMode == 14); break;
    case 11:
    case 12:
      // Without a live first unit there is no type to match, and no command is sent.
      if (const Unit* u = FirstSelectedLive()) {
        if (CommandMode == 12)
          CmdSelectBoxType(n, vx0, vy0, vx1, vy1, u->NIndex);
        else
          CmdSelectBoxType(n, mx0, my0, mx1, my1, u->NIndex);
      }
      break;
    case 200: CmdDestroySelf(n); break;
    case 201: CmdLand(n); break;
    default: break;
  }
}

// The band's frame from the anchor to the mouse, clipped to the map view.
void DrawBand(int x, int y) {
  // 0 in the full view, 1 in the half view, where two map pixels share a screen pixel. With mapx
  // 10, an anchor at 480 lies 160 map pixels into the view, which the half view draws 80 pixels
  // from its left edge.
  const int shift = 5 - CellShift;
  const int ax = smapx + ((DragAnchorX - 32 * mapx) >> shift), ay = smapy + ((DragAnchorY - 32 * mapy) >> shift);
  // The anchor may have scrolled out of view, so the lines are clipped to keep them off the
  // panels.
  SetClipWindow(smapx, smapy, smaplx << CellShift, smaply << CellShift, ImagePitch);
  const int x0 = std::min(ax, x), x1 = std::max(ax, x), y0 = std::min(ay, y), y1 = std::max(ay, y);
  HLine(x0, y0, x1, 254);
  HLine(x0, y1, x1, 254);
  VLine(x0, y0, y1, 254);
  VLine(x1, y0, y1, 254);
  SetClipWindow(0, 0, ScreenWidth, ScreenHeight, ImagePitch);
}

// The orders of a right click on the view at map point (px, py), cell
// (cx, cy). False when the pass ends here.
bool RightClickOrders(int px, int py, int cx, int cy) {
  // The first match wins among Ctrl for a rally point, a resource corner and a wall; units are
  // looked up only after these. A false result makes ProcessMapMouse return before the edge scroll
  // and the minimap jump.
  const int n = LocalNation;
  Nation& nat = Nations[n];
  if (plat::KeyHeld(plat::VK_CONTROL)) {
    CmdSetRally(n, cx, cy);
    return false;
  }
  if (const uint8_t k = GetResourceCornerAt(cx, cy)) {
    CmdHarvest(n, cx, cy, k);
    CmdGroupMove(n, cx, cy);
    return true;
  }
  const uint16_t set = WallSetMap[cy * kMapSide + cx];
  if (const WallSet* wall = WallSetAt(set)) {
    if (wall->Nation == n)
      CmdRepairWall(n, set);
    else
      CmdDestroyWall(n, set);
    return true;
  }
  const uint16_t ownId = PickOwnAt(px, py, n), foreignId = PickEnemyAt(px, py, n);
  if (const Unit* own = UnitAt(ownId)) {
    if (own->IsTransport) {
      CmdBoard(n, ownId);
      return false;
    }
    if (own->Teleport && own->Ready) {
      CmdMoveAll(n, own->x + 1, own->y + 2);
      return false;
    }
    const MonsterType* t = own->Type();
    if (t && (t->UnitFlags & MonsterType::UF_ONOIL) && (own->NMask & nat.NatMask) && own->BuildDone == own->BuildTotal)
      CmdOilHarvest(n, ownId);
    else if (own->capBuilding && own->Life < own->MaxLife)
      CmdRepair(n, ownId);
    else
      CmdGroupMove(n, cx, cy);
  }
  if (const Unit* foreign = UnitAt(foreignId)) {
    if (foreign->Teleport && foreign->Ready) {
      CmdMoveAll(n, foreign->x + 1, foreign->y + 2);
      return false;
    }
    // A shared mask bit means the unit is not a target, so the selection moves there instead of
    // attacking.
    if (foreign->NMask & nat.NatMask)
      CmdGroupMove(n, cx, cy);
    else
      CmdAttack(n, foreignId);
  } else {
    CmdGroupMove(n, cx, cy);
  }
  return true;
}

// The minimap shows two cells per pixel: a map 128 cells wide covers 64 pixels. The right and
// bottom edges are outside.
bool OnMiniMap(int x, int y) { return x >= minix && y >= miniy && x < minix + msx / 2 && y < miniy + msy / 2; }

// Edge scroll, the minimap jump and the end of the pass.
void ScrollAndEnd(int x, int y) {
  // Moves one cell per pass. The far limit agrees with CentreView's: on a map of 64 with 20
  // columns, mapx stops at 43.
  if (x < 6 && mapx > 1) mapx--;
  if (y < 6 && mapy > 1) mapy--;
  if (x > ModeWidth - 29 && mapx + smaplx + 1 < msx) mapx++;
  if (y > ModeHeight - 6 && mapy + smaply + 1 < msy) mapy++;
  if (lp && mx > minix && my > miniy && mx < minix + msx / 2 && my < miniy + msy / 2) {
    // A quarter of the view's cells is half its width in minimap pixels, which centres the view on
    // the click. With minix 48 and 20 columns, x 78 gives (78 - 48 - 5) * 2 = 50, so cell 60 is in
    // the middle. Clicks near the border can overshoot; ClampView corrects that.
    mapx = (x - minix - smaplx / 4) * 2;
    mapy = (y - miniy - smaply / 4) * 2;
  }
  ClampView();
  EndInputPass();
}

}  // namespace

void RequestUnitReply(int kind) {
  // DragActive doubles as the guard against a second reply. It is cleared, together with
  // ReplyPending, by the next pass over the view without a held band; RedrawFrame draws the info
  // panel before that pass, so the request is seen first.
  if (DragActive) return;
  DragActive = 1;
  ReplyPending = 1;
  ReplyKind = kind;
}

bool CheckBuildArea(int x, int y, int n) {
  if (EditorMode) return true;
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      const int cx = x + i, cy = y + j;
      // Tested before the fog lookup, so the index stays inside the layer. On a map of 128 a
      // building of size 4 can start at 124 at most.
      if (cx < 2 || cx > msx - 1 || cy < 2 || cy > msy - 1) return false;
      if (FogMap[cy * kMapSide + cx] < 1000) return false;
    }
  return true;
}

bool CheckGoldDistance(int x, int y, const MonsterType* type) {
  if (!type || !(type->FireFlags & MonsterType::FF_TAKES_GOLD)) return true;
  // The window is lopsided because (x, y) is the top-left cell: for x 20 it covers columns 15 to
  // 29, cut off at the map's limits.
  for (int vy = std::max(y - 5, 2); vy <= std::min(y + 9, msy); vy++)
    for (int vx = std::max(x - 5, 2); vx <= std::min(x + 9, msx); vx++) {
      const int i = vy * kMapSide + vx;
      // A gold corner with nothing left does not block the site.
      if (CornerKind[i] == 1 && CornerAmount[i] != 0) {
        SetMessageLine2("Слишком близко к золоту.", 4);
        return false;
      }
    }
  return true;
}

bool BuildSiteOk(int x, int y) {
  if (BuildNation >= NumNations) return false;
  const Nation& nat = Nations[BuildNation];
  // BuildType is held against both the nation's count and the table size before it is used as an
  // index.
  const MonsterType* t = BuildType < nat.NMon && BuildType < MaxTypes ? nat.Mon[BuildType] : nullptr;
  if (!t) return false;
  // The gold check runs first, so its warning appears even where the area would be refused too.
  // SizeX serves for both sides.
  return CheckGoldDistance(x, y, t) && CheckBuildArea(x, y, t->SizeX);
}

void SetHalfView() {
  // A second call would double the cell counts again.
  if (HalfView) return;
  FlushLitTileCache();
  // Half the old width is taken off before the doubling, which keeps the centre: mapx 30 with 20
  // columns becomes 20 with 40, both centred on 40.
  mapx -= smaplx / 2;
  mapy -= smaply / 2;
  smaplx *= 2;
  smaply *= 2;
  HalfView = 1;
  CellShift = 4;
  ClampView();
}

void SetFullView() {
  HalfView = 0;
  FlushLitTileCache();
  CellShift = 5;
  // Undoes SetHalfView's shift, so it must use the doubled counts before they are reset: 40 / 4
  // moves mapx from 20 back to 30.
  mapx += smaplx / 4;
  mapy += smaply / 4;
  smaplx = (ModeWidth - 160) / 32;
  smaply = ScreenHeight / 32;
  ClampView();
}

void ProcessMapMouse(int x, int y) {
  // 1. The map point, in map pixels.
  bool onMini = false, onView = false;
  // Stays (0, 0) when the mouse is on neither the minimap nor the view, so the later stages must
  // test onMap or onView before using the point.
  int px = 0, py = 0;
  if (OnMiniMap(x, y)) {
    onMini = true;
    SetClipWindow(minix, miniy, msx / 2, msy / 2, ImagePitch);
    HLine(x - 4, y, x + 4, 255);
    VLine(x, y - 4, y + 4, 255);
    SetClipWindow(0, 0, ScreenWidth, ScreenHeight, ImagePitch);
    // Takes the centre of the cell under the pixel: 30 pixels into the minimap is cell 60, map
    // pixel 1936.
    const int cx = std::min(std::max((x - minix) * 2, 1), msx - 1);
    const int cy = std::min(std::max((y - miniy) * 2, 1), msy - 1);
    px = cx * 32 + 16;
    py = cy * 32 + 16;
  } else if (x > smapx && y > smapy && x < smapx + (smaplx << CellShift) && y < smapy + (smaply << CellShift)) {
    onView = true;
    // With mapx 10 and the mouse 100 pixels into the view, the full view gives 420, cell 13; the
    // half view counts each pixel twice and gives 520, cell 16.
    px = mapx * 32 + ((x - smapx) << (5 - CellShift));
    py = mapy * 32 + ((y - smapy) << (5 - CellShift));
  }
  const bool onMap = onMini || onView;
  // Map points lie inside the 256-wide layers: the view is on the map.
  px = std::clamp(px, 0, kMapSide * 32 - 1);
  py = std::clamp(py, 0, kMapSide * 32 - 1);
  const int cx = px / 32, cy = py / 32;

  // 2. A map-click mode takes the next click.
  if (MapClickMode) {
    // A click off the map ends the mode too, without calling the handler. Spending lp keeps the
    // same press from starting a band.
    if (lp) {
      if (onMap && MapClickHandler) MapClickHandler(0, cx, cy);
      lp = 0;
      ResetCursor();
      MapClickMode = 0;
      RequestUnitReply(1);
      EndInputPass();
      return;
    }
    if (rp) {
      // Cancels without an order: the latch is spent here, or the next
      // pass would see the press still held and order the selection.
      rp = 0;
      ResetCursor();
      MapClickMode = 0;
      EndInputPass();
      return;
    }
  }

  // 3. A selection key.
  RunCommandMode();
  // Cleared so that one key press acts in one pass only.
  CommandMode = 0;

  // 4, 5. The panel buttons, then the wall tool.
  ProcessHotZones();
  DragWall(x, y);
  // An armed wall tool keeps the click from the editor tools, the band and the orders, but the
  // view can still scroll.
  if (WallToolArmed) return ScrollAndEnd(x, y);

  // 6. The editor's tools and placements.
  if (lp && onView) {
    if (PickStartPos) {
      if (LocalNationRecord()) StartPos[LocalNation] = {static_cast<uint8_t>(cx), static_cast<uint8_t>(cy)};
      PickStartPos = 0;
    }
    if (HillMode) {
      RaiseHill(cx - 1, cy - 1, 4 * HillStep, HillPen);
      return ScrollAndEnd(x, y);
    }
    if (PaintMode) {
      PaintTerrain(cx - 1, cy - 1, PaintPen, PaintKind);
      return ScrollAndEnd(x, y);
    }
    if (PlaceType < 200) {
      // The latch stays: holding the button places again every frame.
      CmdPlaceUnit(LocalNation, cx, cy, PlaceType);
      EndInputPass();
      return;
    }
    // One entry covers 2 by 2 cells, 128 to a row: cell (21, 10) is entry 5 * 128 + 10 = 650.
    if (PlaceType == 254) ResMap[(cy / 2) * 128 + cx / 2] = 60000;
    if (BuildMode) {
      if (BuildSiteOk(cx, cy)) CmdBuild(LocalNation, cx, cy, BuildType);
      // The mode ends even when the site was refused, unless Shift is held to go on placing.
      // Spending lp limits it to one try per press.
      if (!plat::KeyHeld(plat::VK_SHIFT)) BuildMode = 0;
      lp = 0;
      EndInputPass();
      return;
    }
  }

  // 7. The rubber band, between the anchor and the map point.
  const bool bandHeld = lp && onView;
  const int bandX = std::min(DragAnchorX, px), bandY = std::min(DragAnchorY, py);
  if (onMap) {
    if (bandHeld) {
      // Only the band's first pass asks for a selection reply; the select command below is sent in
      // every pass, so the selection follows the band.
      if (!DragActive) {
        DragActive = 1;
        ReplyPending = 1;
        ReplyKind = 0;
      }
      DrawBand(x, y);
      CmdSelectBox(LocalNation, bandX, bandY, std::max(DragAnchorX, px), std::max(DragAnchorY, py));
    } else if (onView) {
      // With the button up the anchor trails the mouse, so a press starts the band where it
      // happened. Over the minimap the anchor is left alone.
      DragAnchorX = px;
      DragAnchorY = py;
      ReplyPending = 0;
      DragActive = 0;
    }
  }

  // 8. Orders by right click to the selection.
  if (onMap && rp && LocalNationRecord() && SelCount[LocalNation] != 0) {
    if (onMini) {
      // The latch stays: the order repeats while the button is held.
      CmdGroupMove(LocalNation, cx, cy);
    } else {
      // With a band held the order goes to its corner, else to the point.
      const int tx = bandHeld ? bandX : px, ty = bandHeld ? bandY : py;
      RequestUnitReply(1);
      // Spent before the orders are given, because a false result leaves the pass at once.
      rp = 0;
      if (!RightClickOrders(tx, ty, tx / 32, ty / 32)) return;
    }
  }

  // 9..11.
  ScrollAndEnd(x, y);
}
