// A small screen and world for the map-view tests: an image of the test's
// own with the view at (64, 32), a 20 by 20 map of plain tiles that the
// relief passes through unshaded, solid-colour sprites and a collection in
// which animation k shows frame k.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "commands/lockstep.h"
#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "map/relief.h"
#include "map/relief_draw.h"
#include "tests/harness/draw_target.h"
#include "tests/harness/harness.h"
#include "tests/harness/unit_fixture.h"
#include "ui/mapmouse.h"
#include "ui/cmdpanel.h"
#include "units/create.h"
#include "units/graphics.h"
#include "units/nation.h"
#include "units/unit.h"
#include "units/walls.h"

namespace viewfix {

constexpr int kW = 352, kH = 224;  // the image
constexpr int kViewX = 64, kViewY = 32, kCols = 8, kRows = 5;
constexpr uint8_t kGround = 100, kBack = 7;

// A set of solid rectangles: sprite i is w x h of one colour.
struct Box {
  int w, h;
  uint8_t colour;
};
// The set's file; each box between `pad` empty rows above and below.
inline std::vector<uint8_t> SetFile(const std::vector<Box>& boxes, int pad = 0) {
  std::vector<uint8_t> d(8 + 4 * boxes.size());
  d[4] = static_cast<uint8_t>(boxes.size());
  for (size_t i = 0; i < boxes.size(); i++) {
    const uint32_t at = static_cast<uint32_t>(d.size());
    for (int k = 0; k < 4; k++) d[8 + 4 * i + k] = static_cast<uint8_t>(at >> (8 * k));
    const Box& b = boxes[i];
    d.insert(d.end(), {static_cast<uint8_t>(b.w), 0, static_cast<uint8_t>(b.h + 2 * pad), 0});
    d.insert(d.end(), static_cast<size_t>(pad), 0);
    for (int r = 0; r < b.h; r++) {
      d.insert(d.end(), {1, 0, static_cast<uint8_t>(b.w)});
      d.insert(d.end(), static_cast<size_t>(b.w), b.colour);
    }
    d.insert(d.end(), static_cast<size_t>(pad), 0);
  }
  return d;
}
inline RlcSet* MakeSet(const std::vector<Box>& boxes) {
  auto* set = new RlcSet;
  set->data = SetFile(boxes);
  set->count = static_cast<uint32_t>(boxes.size());
  return set;
}

struct Frame {
  uint16_t set;
  int8_t dx, dy;
  uint16_t sprite;
};

// The weapons' collection: one animation whose facing f shows sprite f of
// set 0 at offset (dx, dy).
inline void SetWeaponFrames(int dx, int dy) {
  WeaponNation.NAnim = 1;
  WeaponNation.GacTable.assign(AnimRecordSize, 0);
  WeaponNation.FrameTable.assign(UsedFacings * FrameEntrySize, 0);
  for (int f = 0; f < UsedFacings; f++) {
    uint8_t* e = &WeaponNation.GacTable[f * DirEntrySize];
    e[0] = 1;
    e[4] = static_cast<uint8_t>(4 * f);
    uint8_t* p = &WeaponNation.FrameTable[f * FrameEntrySize];
    p[2] = static_cast<uint8_t>(dx);
    p[3] = static_cast<uint8_t>(dy);
    p[4] = static_cast<uint8_t>(f);
  }
}

class ViewTest : public harness::GameTest {
 public:
  std::unique_ptr<harness::DrawTarget> image;
  std::vector<std::unique_ptr<RlcSet>> owned;
  MonsterType ground = unitfix::GroundType(100, 2);

  void SetUp() override {
    harness::GameTest::SetUp();
    image = std::make_unique<harness::DrawTarget>(kW, kH, kBack);
    ImageRows = kH;
    ModeWidth = ScreenWidth = kW;
    ModeHeight = ScreenHeight = kH;
    smapx = kViewX;
    smapy = kViewY;
    smaplx = kCols;
    smaply = kRows;
    HalfView = 0;
    CellShift = 5;
    mapx = mapy = 1;
    LocalNation = 0;
    EditorMode = 0;
    HideDebugInfo = 1;
    FogOn = 0;
    MyUnitCount = OtherUnitCount = 1;
    SetClipWindow(0, 0, kW, kH, kW);

    unitfix::MakeMap(20, 20);
    unitfix::ResetUnits();
    std::fill(std::begin(WallSetMap), std::end(WallSetMap), 0xFFFF);
    std::memset(TilePics, 0, sizeof TilePics);
    std::memset(TilePics[0], kGround, sizeof TilePics[0]);
    for (int i = 0; i < 256; i++) HalfTilePics[0][i] = kGround;
    // Every darkness row passes colours through.
    for (auto& row : DarkBShade)
      for (int p = 0; p < 256; p++) row[p] = static_cast<uint8_t>(p);
    for (auto& row : DarkFog)
      for (int p = 0; p < 256; p++) row[p] = static_cast<uint8_t>(p);
    AllocLitTileCache();
    ResetRelief();
  }

  void TearDown() override {
    for (RlcSet*& s : MonSprites) s = nullptr;
    ImgRlc = nullptr;
    image.reset();
    harness::GameTest::TearDown();
  }

  RlcSet* Own(RlcSet* s) {
    owned.emplace_back(s);
    return s;
  }

  // Nation 0's collection: animation k's five facings all show frame k.
  void SetFrames(const std::vector<Frame>& frames) {
    Nation& n = unitfix::SetNation(0, {&ground});
    n.NAnim = static_cast<int32_t>(frames.size());
    n.GacTable.assign(frames.size() * AnimRecordSize, 0);
    n.FrameTable.assign(frames.size() * FrameEntrySize, 0);
    for (size_t k = 0; k < frames.size(); k++) {
      for (int f = 0; f < UsedFacings; f++) {
        uint8_t* e = &n.GacTable[k * AnimRecordSize + f * DirEntrySize];
        e[0] = 1;
        const uint32_t first = static_cast<uint32_t>(4 * k);
        for (int b = 0; b < 4; b++) e[4 + b] = static_cast<uint8_t>(first >> (8 * b));
      }
      uint8_t* p = &n.FrameTable[k * FrameEntrySize];
      p[0] = static_cast<uint8_t>(frames[k].set);
      p[1] = static_cast<uint8_t>(frames[k].set >> 8);
      p[2] = static_cast<uint8_t>(frames[k].dx);
      p[3] = static_cast<uint8_t>(frames[k].dy);
      p[4] = static_cast<uint8_t>(frames[k].sprite);
      p[5] = static_cast<uint8_t>(frames[k].sprite >> 8);
    }
  }

  // A unit of nation 0 in slot `slot` on cell (x, y) showing animation
  // `anim`; a building covers size x size cells of UnitMap.
  Unit& Place(int slot, int x, int y, int anim, bool building = false, int size = 1) {
    Unit& u = OpenSlot(slot);
    u.OID = static_cast<uint16_t>(slot);
    u.x = static_cast<uint8_t>(x);
    u.y = static_cast<uint8_t>(y);
    u.CurAnim = anim * AnimRecordSize;
    u.SizeX = u.SizeY = static_cast<uint8_t>(size);
    u.capBuilding = building;
    u.DamageFactor = 16;
    u.Life = u.MaxLife = 100;
    u.NMask = 1;
    for (int j = 0; j < size; j++)
      for (int i = 0; i < size; i++) UnitMap[(y + j) * kMapSide + x + i] = static_cast<uint16_t>(slot);
    return u;
  }

  uint8_t At(int x, int y) const { return image->At(x, y); }
  // The screen pixel of map cell (x, y)'s top-left corner.
  int CellX(int x) const { return smapx + 32 * (x - mapx); }
  int CellY(int y) const { return smapy + 32 * (y - mapy); }
};

}  // namespace viewfix
