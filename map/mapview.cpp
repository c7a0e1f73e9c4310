#include "engine/keycommands.h"
#include "map/mapview.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include <immintrin.h>

#include "ai/city_draw.h"
#include "airsea/flyers.h"
#include "airsea/flyers_draw.h"
#include "airsea/shots.h"
#include "airsea/shots_draw.h"
#include "commands/cmdbuf.h"
#include "commands/lockstep.h"
#include "commands/pick.h"
#include "commands/selection.h"
#include "engine/font.h"
#include "engine/rlc.h"
#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/drawn_steps.h"
#include "map/fog.h"
#include "map/fog_cover_draw.h"
#include "map/fog_draw.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/minimap.h"
#include "map/relief_draw.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/msglines.h"
#include "ui/cmdpanel.h"
#include "units/building.h"
#include "units/graphics_draw.h"
#include "units/nation.h"
#include "units/nature_draw.h"
#include "units/orders.h"
#include "units/seawork_draw.h"
#include "units/rally_draw.h"
#include "units/walls_draw.h"
#include "units/unit.h"
#include "ui/interface.h"
#include "ui/widget_kinds.h"

uint8_t ShowHealthBars = 0, HideDebugInfo = 0, EditorHelp = 0;
uint8_t ShowBlockInfo = 0;
int ViewTerrainTime = 0, ViewObjectTime = 0;

namespace {

int Now() { return static_cast<int>(plat::TickCount()); }

constexpr int kColStep[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kRowStep[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The slide of a unit between two cells, as the unit box has it.
int Slide(const Unit& u, int s, int d) {
  if (!u.Sliding) return 0;
  const int frames = CurAnimFrames(u);
  if (frames <= 3) return 0;
  return u.AnimFrame * s * d / frames;
}

// The current frame of the unit's current animation, from its owner's
// collection.
bool CurrentFrame(const Unit& u, FrameEntry& f) {
  if (u.Owner >= NumNations || u.CurAnim < 0) return false;
  return DirFrame(Nations[u.Owner], static_cast<uint32_t>(u.CurAnim), u.AnimFrame, f);
}

// Column c, row r of the view; the unit's offset within its cell when sub.
void DrawBody(const Unit& u, int c, int r, bool half, bool sub) {
  FrameEntry f;
  if (!CurrentFrame(u, f)) return;
  const int cell = half ? 16 : 32;
  int x = smapx + cell * c, y = smapy + cell * r;
  if (sub) {
    x += half ? u.SubX >> 1 : u.SubX;
    y += half ? u.SubY >> 1 : u.SubY;
  }
  FrameSprite at;
  if (PlaceAnimFrame(x, y, f, u.Mirrored, half, at)) DrawRlcUncovered(at.x, at.y, *at.set, at.index, u.NNum);
}

void DrawLiving(const Unit& u, int c, int r, bool half) {
  DrawBody(u, c, r, half, true);
  if (half) {
    DrawUnitFrameHalf(&u);
  } else {
    DrawUnitFrame(&u);
    DrawRankMarks(u);
  }
}

// SubY as the passes sort it: halved in the half view.
int SortY(const Unit& u, bool half) { return half ? u.SubY >> 1 : u.SubY; }

// Two cells side by side, a row of both to a 64-byte store: where the first
// starts a cache line, that is half the stores, each of a whole line.
__attribute__((target("avx512f"))) void CopyCellPair(uint8_t* dst, const uint8_t* left, const uint8_t* right,
                                                      ptrdiff_t pitch) {
  for (int k = 0; k < 32; k++, dst += pitch) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + 32 * k));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + 32 * k));
    _mm512_storeu_si512(dst, _mm512_inserti64x4(_mm512_castsi256_si512(a), b, 1));
  }
}

// The cell size is a constant here, so that each row's copy is a few
// moves rather than a call.
template <int kCell>
void DrawTerrainCells() {
  // Only whole cells that lie in the image.
  const int cols = std::min(smaplx, (ImagePitch - smapx) / kCell), rows = std::min(smaply, (ImageRows - smapy) / kCell);
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) {
      const int x = mapx + c, y = mapy + r;
      uint8_t* dst = DrawBase + static_cast<size_t>(smapy + kCell * r) * ImagePitch + smapx + kCell * c;
      if (x < 1 || y < 1 || x > msx || y > msy) {
        // Past the edge of a map narrower than the view.
        for (int k = 0; k < kCell; k++) std::memset(dst + static_cast<size_t>(k) * ImagePitch, 0, kCell);
        continue;
      }
      auto hidden = [](int cx, int cy) { return FogOn && FogMap[cy * kMapSide + cx] <= 512; };
      if (hidden(x, y)) continue;
      if constexpr (kCell == 32) {
        // Only cells already lit: a tile made now could take the other's
        // slot, and they are made in the order drawn.
        if (RlcVectorBlits && (reinterpret_cast<uintptr_t>(dst) & 63) == 0 && c + 1 < cols && x + 1 <= msx &&
            !hidden(x + 1, y))
          if (const uint8_t *left = CachedLitTile(x, y), *right = CachedLitTile(x + 1, y); left && right) {
            CopyCellPair(dst, left, right, static_cast<ptrdiff_t>(ImagePitch));
            c++;
            continue;
          }
      }
      const uint8_t* src = kCell == 16 ? LitTileHalf(x, y) : LitTile(x, y);
      for (int k = 0; k < kCell; k++) std::memcpy(dst + static_cast<size_t>(k) * ImagePitch, src + k * kCell, kCell);
    }
}

void DrawTerrain(bool half) {
  if (!DrawBase) return;
  if (half)
    DrawTerrainCells<16>();
  else
    DrawTerrainCells<32>();
}

// The widest footprint a building has; the still-unit pass looks this far
// left of the view, and above it, for buildings that reach into it.
constexpr int kMaxBuildingSide = 4;

// The columns c from c0 to c1 of row y whose cell in the layer names a
// slot, left to right, into taken; their number. Most cells of the view
// are empty, and the passes below visit only these.
int TakenColumns(const uint16_t* layer, int y, int c0, int c1, int* taken) {
  if (y < 0 || y >= kMapSide) return 0;
  const int from = std::max(c0, -mapx), to = std::min(c1, kMapSide - 1 - mapx);
  const uint16_t* row = layer + y * kMapSide + mapx;
  int n = 0;
  for (int c = from; c <= to; c++) {
    taken[n] = c;
    n += row[c] != kNoUnit;
  }
  return n;
}

void DrawObjects(bool half) {
  int taken[kMapSide];
  auto at = [](const uint16_t* layer, int c, int y) { return UnitAt(layer[y * kMapSide + mapx + c]); };
  // Buildings whose own cell lies in the rows above the view but whose
  // footprint reaches into it, drawn before the view's first row as their
  // rows come first.
  for (int r = 1 - kMaxBuildingSide; r < 0; r++) {
    const int y = mapy + r;
    if (y < 1) continue;
    const int n = TakenColumns(UnitMap, y, std::max(1 - kMaxBuildingSide, 1 - mapx), smaplx - 1, taken);
    for (int i = 0; i < n; i++) {
      const int c = taken[i], x = mapx + c;
      const Unit* u = at(UnitMap, c, y);
      if (u && u->capBuilding && u->x == x && u->y == y && u->y + u->SizeX > mapy && SortY(*u, half) == 0)
        DrawLiving(*u, c, r, half);
    }
  }
  for (int r = 0; r < smaply; r++) {
    const int y = mapy + r;
    int n = TakenColumns(CorpseMap, y, -1, smaplx, taken);
    for (int i = 0; i < n; i++)
      if (const Unit* u = at(CorpseMap, taken[i], y)) DrawBody(*u, taken[i], r, half, false);
    n = TakenColumns(UnitMap, y, 1 - kMaxBuildingSide, smaplx, taken);
    for (int i = 0; i < n; i++) {
      const int c = taken[i];
      if (c < -1) continue;
      const Unit* u = at(UnitMap, c, y);
      if (u && SortY(*u, half) < 0) DrawLiving(*u, c, r, half);
    }
    for (int i = 0; i < n; i++) {
      const int c = taken[i], x = mapx + c;
      if (x < 1 || c >= smaplx) continue;
      const Unit* u = at(UnitMap, c, y);
      if (!u || SortY(*u, half) != 0) continue;
      // A building covers several cells: drawn from its own cell only.
      if (u->capBuilding && (u->x != x || u->y != y)) continue;
      DrawLiving(*u, c, r, half);
    }
    for (int i = 0; i < n; i++) {
      const int c = taken[i];
      if (c < 0 || c >= smaplx) continue;
      const Unit* u = at(UnitMap, c, y);
      if (u && SortY(*u, half) > 0) DrawLiving(*u, c, r, half);
    }
  }
}

void Text(int x, int y, const GlyphFont* font, const char* format, ...) __attribute__((format(printf, 4, 5)));
void Text(int x, int y, const GlyphFont* font, const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  DrawFontText(x, y, buf, font);
}

const Unit* FirstSelected() {
  if (LocalNation < 0 || LocalNation >= NumNations) return nullptr;
  if (SelCount[LocalNation] == 0 || SelUnits[LocalNation].empty()) return nullptr;
  return UnitAt(SelUnits[LocalNation][0]);
}

void DrawStartNumbers() {
  for (int n = 0; n < NumNations; n++) {
    const int x = StartPos[n].x, y = StartPos[n].y;
    if (x < mapx || x >= mapx + smaplx || y < mapy || y >= mapy + smaply) continue;
    Text(smapx + 32 * (x - mapx) + 8, smapy + 32 * (y - mapy) + 2, &Font32w, "%d", n + 1);
  }
}

void DrawWaypoints() {
  const Unit* u = FirstSelected();
  if (!u || u->WayX.empty()) return;
  for (size_t k = u->CurWay; k < u->NWay && k < u->WayX.size() && k < u->WayY.size(); k++)
    FrameRect(smapx + 16 * (u->WayX[k] - mapx) + 13, smapy + 16 * (u->WayY[k] - mapy) + 13, 6, 6, 255);
}

void DrawPlacementPreview(bool half) {
  if (!BuildMode) return;
  const int cell = half ? 16 : 32;
  if (mx < smapx || my < smapy || mx >= smapx + cell * (smaplx - BuildSizeX + 1) ||
      my >= smapy + cell * (smaply - BuildSizeY + 1))
    return;
  const int px = mx & ~(cell - 1), py = my & ~(cell - 1);
  const int cx = mapx + (px - smapx) / cell, cy = mapy + (py - smapy) / cell;
  bool ok = BuildSiteOk(cx, cy);
  if (ok) ok = BuildNation < NumNations && CanPlace(Nations[BuildNation], BuildType, static_cast<uint8_t>(cx),
                                                    static_cast<uint8_t>(cy));
  if (half)
    (ok ? HatchAreaOkHalf : HatchAreaHalf)(cx, cy, BuildSizeX, BuildSizeY);
  else
    (ok ? HatchAreaOk : HatchArea)(cx, cy, BuildSizeX, BuildSizeY);
  DrawAnimFrame(px, py, BuildSprite, false, LocalNation, half);
}

const char* const kEditorHelp[] = {
    "'P' - выбор объекта",
    "F1  - Help",
    "F2  - Трава",
    "F3  - Пустыня",
    "F4  - Лес",
    "F5  - Вода",
    "F6  - Камни",
    "F7  - Создать выпуклость",
    "F8  - Создать впадину",
    "F9  - режим управления",
    "'1'..'9' - Выбор размера пера",
    "'W' - Постройка стены",
    "'T' - Выбор стартовой позиции",
    "'R' - Начальные ресурсы",
    "NUM 1..8 - Выбор нации",
    "L  - Режим карты",
};

void DrawEditorHelp(bool half) {
  Text(smapx + 164, smapy + 128, &Font16w, "%s", "Реактор карты. (F1 - убрать надписи)");
  const int lines = static_cast<int>(std::size(kEditorHelp)) - (half ? 1 : 0);
  for (int i = 0; i < lines; i++) Text(smapx + 64, smapy + 148 + 20 * i, &Font16w, "%s", kEditorHelp[i]);
}

// The debug panel: lines 16 pixels apart, until one would lie below y 500.
class DebugLines {
 public:
  int y = smapy + 23;
  void Line(int x, const GlyphFont* font, int advance, const char* format, ...) __attribute__((format(printf, 5, 6))) {
    if (y > 500) return;
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    DrawFontText(x, y, buf, font);
    y += advance;
  }
};

void DrawOrderLines(DebugLines& d, const Unit& u) {
  d.Line(smapx, &Font16w, 16, "%s", "Што мне нонче делать.");
  uint16_t slot = u.LocalOrder;
  // The list cannot be longer than the pool; a damaged link ends it there.
  for (int n = 0; slot < kOrderPoolSize && n < kOrderPoolSize && d.y <= 500; n++) {
    const Order& o = OrderAt(slot);
    const int x = smapx + 4;
    switch (o.OrderType) {
      case OT_Move: d.Line(x, &Font16dr1, 16, "Повеление:(Подь ка в:x=%d,y=%d)", o.Byte(11), o.Byte(12)); break;
      case OT_Attack: d.Line(x, &Font16dr1, 16, "Повеление:(Мочить тварь:%d)", u.EnemyID); break;
      case OT_StepAside: d.Line(x, &Font16dr1, 16, "Повеление:(Посторонись, направление:%d)", o.Byte(11)); break;
      default: d.Line(x, &Font16dr1, 16, "Повеление:(Дурницi якiсь:%d)", o.OrderType); break;
    }
    slot = o.next;
  }
}

void DrawDebugPanel(bool half) {
  const int cell = half ? 16 : 32;
  const Nation& nat = Nations[LocalNation >= 0 && LocalNation < NumNations ? LocalNation : 0];
  DebugLines d;
  d.Line(smapx, &Font16w, 16, "LastKey=%d", LastKey);
  const int cx = mapx + (mx - smapx) / cell, cy = mapy + (my - smapy) / cell;
  DrawBlockInfo(cx, cy);
  Text(smapx, smapy + cell * smaply - 96, &Font16w, "(%d,%d)", cx, cy);
  d.Line(smapx, &Font16w, 16, "AI=%d", static_cast<uint16_t>(nat.AiStep) + 1);
  d.Line(smapx, &Font16w, 16, "Farms:%d,Gidot:%d", nat.NFarms, nat.NUnits);
  d.Line(smapx, &Font16w, 16, "%d,%d", SyncIndexSample, SyncRandSample);
  if (half)
    d.Line(smapx, &Font16w, 16, "%d", LitMisses);
  else
    d.Line(smapx, &Font16w, 16, "CNTR: %d", LitMisses);
  LitMisses = 0;
  if (!half) {
    for (int i = 1; i <= 4; i++) d.Line(smapx, &Font16w, 16, "Time %d: %d", i + 1, PhaseTimes[i]);
    d.Line(smapx, &Font16w, 16, "Time 6: %d", ViewTerrainTime);
    d.Line(smapx, &Font16w, 16, "Time 7: %d", ViewObjectTime);
    d.Line(smapx, &Font16w, 16, "Time 8: %d", FlushTime);
  }
  d.Line(smapx, &Font16w, 16, "Time:%d", GameTickNo);
  d.Line(smapx, &Font16w, 16, "Sequene errors:%d (%d)", SyncErrors, SyncDelta);
  d.Line(smapx, &Font16w, 16, "Strong factor:%d", NationStats[&nat - Nations].StrongFactor);
  d.Line(smapx, &Font16w, 16, "RSCRSizeX:%d", RSCRSizeX);
  d.Line(smapx, &Font16w, 16, "minix=%d,miniy=%d", minix, miniy);
  d.Line(smapx, &Font16w, 16, "mx=%d,my=%d,lp=%d", mx, my, lp);
  d.Line(smapx, &Font16w, 16, "LPitch:%d", LPitch);
  d.Line(smapx, &Font16w, 16, "%s", FleeMode ? "Режим сваливания от врага" : "Режим борьбы с врагом");
  d.Line(smapx, &Font16w, 16, "FPS:%d, Waiting: %d", FPS, NetWaiting);
  // The tick empties this counter and nothing counts into it.
  d.Line(smapx, &Font16w, 20, "Всего тварюк:%d", 0);

  const Unit* u = FirstSelected();
  if (!u) return;
  d.Line(smapx, &Font16w, 16, "Номер избранной тварюки :%d,(x=%d,y=%d)", u->OID, u->x, u->y);
  d.Line(smapx + 4, &Font16w, 16, "Нумер племени:%d", u->NMask);
  d.Line(smapx + 4, &Font16w, 16, "Vx,Vy=%d,%d", u->FlySpeedX, u->FlySpeedY);
  if (const Crowd* crowd = u->CrowdLink != kNoLink ? CrowdAt(u->CrowdLink) : nullptr) {
    d.y += 10;
    d.Line(smapx + 4, &Font16w, 16, "%s", crowd->Name ? crowd->Name : "");
    std::string enemies = "Атаковать:";
    for (int k = 0; k < 32; k++)
      if (crowd->Enemies[k] != 0xFFFF) enemies += std::to_string(crowd->Enemies[k]) + "(" + std::to_string(k) + ") ";
    d.Line(smapx + 4, &Font16w, 16, "%s", enemies.c_str());
    d.Line(smapx + 4, &Font16w, 16, "Численность:%d", crowd->MemberCount);
  }
  if (u->FormMove) {
    d.Line(smapx + 4, &Font16w, 16, "Квадрат назначения:(%d,%d)-(%d,%d)", u->ZoneX0, u->ZoneY0, u->ZoneX1, u->ZoneY1);
    d.Line(smapx + 4, &Font16w, 20, "Точка назначения:(%d,%d)", u->FormX, u->FormY);
  }
  if (u->LocalOrder != kNoOrder) DrawOrderLines(d, *u);
}

void DrawView(bool half) {
  const int start = Now();
  PhaseTimes[0] = start;
  ClampView();

  DrawTerrain(half);
  if (!half) ViewTerrainTime = Now() - start;

  const int cell = half ? 16 : 32;
  SetClipWindow(smapx, smapy, cell * smaplx, cell * smaply, ImagePitch);
  if (!half) {
    if (EditorMode) DrawStartNumbers();
    DrawOilSpots();
  }
  // Sprites under the black of the fog are left out, by a bound on what
  // the fade below leaves of it. Nothing else here changes the fog before
  // its shading: the projectiles' step lights no cell, and the drawing
  // only reads it.
  MarkFogCover(half);
  DrawObjects(half);

  // The projectiles move (drawn by their own step) and the fog fades here;
  // the flyers' drawing reads nothing these steps change.
  if (!AdvanceDrawnSteps()) DrawShots();
  if (half)
    ShowFlyObjectsHalf();
  else
    ShowFlyObjects();
  ForgetFogCover();

  if (EditorMode) {
    if (PickStartPos)
      Text(smapx + 32, smapy + 64, &Font16w, "Игрок %d : Выбор стартовой позиции.", LocalNation + 1);
    else
      Text(smapx + 32, smapy + 64, &Font16w, "Игрок %d.", LocalNation + 1);
    if (half) DrawWaypoints();
  }
  SetClipWindow(0, 0, ScreenWidth, ScreenHeight, ImagePitch);

  DrawPlacementPreview(half);
  if (WallDrag.Count > 0) DrawWallSet(WallDrag);
  if (FogOn) {
    if (half)
      ShowFogHalf();
    else
      DrawFogLayer();
  }
  TickMessageLines();
  DrawRallyMarkers();
  if (!half) ViewObjectTime = Now() - start - ViewTerrainTime;

  if (SyncErrors != 0) {
    if (half) {
      for (int m = 0; m < 20; m++) HLine(smapx, smapy + 32 * m, RSCRSizeX, 255);
    } else {
      DrawFontText(MsgX, MsgY - 100, "ВНИМАНИЕ!!! НАРУШЕНИЕ СИНХРОНИЗАЦИИ !!!!", &ActiveFont);
      SyncErrors = 0;
    }
  }
  // The editor's stocks were filled with the drawn steps.
  if (!EditorMode) ShowGameResult();
  if (EditorHelp && EditorMode) DrawEditorHelp(half);
  DrawResourcePanel();
  if (!EditorMode && !HideDebugInfo) DrawDebugPanel(half);
}

void SelFrame(const Unit* u, bool half) {
  if (!u) return;
  int left = 0, top = 0, size = 0;
  GetUnitRect(*u, left, top, size);
  int cell = 32;
  if (half) {
    left >>= 1;
    top >>= 1;
    size >>= 1;
    cell = 16;
  }
  const int L = left + smapx - cell * mapx, T = top + smapy - cell * mapy, S = size;
  constexpr int kCorner = 251, kBarEdge = 255, kBar = 250;
  for (int row : {T, T + S - 1}) {
    HLine(L, row, L + 2, kCorner);
    HLine(L + S - 3, row, L + S - 1, kCorner);
  }
  for (int col : {L, L + S - 1}) {
    VLine(col, T, T + 2, kCorner);
    VLine(col, T + S - 3, T + S - 1, kCorner);
  }
  if (!ShowHealthBars) return;
  const int l = S - 12;
  const int w = u->MaxLife ? u->Life * l / u->MaxLife : l;
  const int Y = T - 12;
  VLine(L + 4, Y, Y + 2, kBarEdge);
  VLine(L + S - 5, Y, Y + 2, kBarEdge);
  for (int x : {L + 5, L + S - 6})
    for (int y : {Y, Y + 2}) HLine(x, y, x, kBarEdge);
  HLine(L + 5, Y + 1, L + 7 + w, kBar);
}

}  // namespace

void ClampView() {
  if (mapx > msx - smaplx + 1) mapx = msx - smaplx + 1;
  if (mapx < 1) mapx = 1;
  if (mapy > msy - smaply + 1) mapy = msy - smaply + 1;
  if (mapy < 1) mapy = 1;
}

void DrawMapView() {
  if (HalfView) {
    DrawMapViewHalf();
    return;
  }
  DrawView(false);
}

void DrawMapViewHalf() { DrawView(true); }

void DrawUnitFrame(const Unit* unit) {
  if (unit && unit->Selected && unit->NNum == LocalNation) DrawSelFrame(unit);
}
void DrawUnitFrameHalf(const Unit* unit) {
  if (unit && unit->Selected && unit->NNum == LocalNation) DrawSelFrameHalf(unit);
}
void DrawSelFrame(const Unit* unit) { SelFrame(unit, false); }
void DrawSelFrameHalf(const Unit* unit) { SelFrame(unit, true); }

void DrawRankMarks(const Unit& u) {
  const int f = u.Facing & 7;
  const int px = smapx + 32 * (u.x - mapx) + u.SubX + Slide(u, 32, kColStep[f]);
  const int py = smapy + 32 * (u.y - mapy) + u.SubY + Slide(u, 32, kRowStep[f]);
  const int df = u.DamageFactor;
  if (df < 16) {
    DrawRlc(px, py - 32, ImgRlc, 0, 0);
  } else if (df > 16) {
    DrawRlc(px, py - 32, ImgRlc, 3, 0);
    if (df > 32) DrawRlc(px + 10, py - 22, ImgRlc, 1, 0);
    if (df > 48) DrawRlc(px, py - 20, ImgRlc, 1, 0);
  }
}

void ShowGameResult() {
  const char* text = MyUnitCount == 0 ? "ВЫ ПРОИГРАЛИ !" : OtherUnitCount == 0 ? "ПОЗДРАВЛЯЕМ ПОБЕДИТЕЛЯ!" : "";
  const int h = GetTextWidth(text, &PassiveFont) / 2;
  if (h == 0) return;
  const int cell = 1 << CellShift;
  DrawFontText(smapx + smaplx * cell / 2 - h, smapy + smaply * cell / 2, text, &PassiveFont);
}
