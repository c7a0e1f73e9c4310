// The interface pictures (".bpx"): every picture the game loads at start-up,
// at the size its name announces, drawn in the interface colours 233..249
// (dark to light) so the menu fonts read on them in both palettes. "e" is a
// control's normal look (raised), "p" pressed (sunk), "d"/"w" disabled
// (flat grey); the arrows, the thumb and the check boxes keep colour 0
// round their shape, which the game draws transparent.
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/datakit/kit.h"
#include "tools/datakit/palette.h"
#include "tools/datakit/rlc_writer.h"
#include "ui/bpx.h"
#include "ui/interface.h"

namespace datakit {
namespace {

using Pic = Sprite;

uint8_t Ui(int shade) { return static_cast<uint8_t>(pal::kUiFirst + shade); }  // 0..16
constexpr uint8_t kGreyDark = 3, kGreyMid = 5, kGreyLight = 7;

void Fill(Pic& p, int x, int y, int w, int h, uint8_t c) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) p.Set(i, j, c);
}

// A frame of the given thickness: light on the top and left, dark on the
// bottom and right.
void Bevel(Pic& p, int x, int y, int w, int h, int thick, uint8_t light, uint8_t dark) {
  for (int t = 0; t < thick; t++) {
    for (int i = x + t; i < x + w - t; i++) {
      p.Set(i, y + t, light);
      p.Set(i, y + h - 1 - t, dark);
    }
    for (int j = y + t; j < y + h - t; j++) {
      p.Set(x + t, j, light);
      p.Set(x + w - 1 - t, j, dark);
    }
  }
}

enum class Look { Normal, Pressed, Disabled };

Look LookOf(char c) { return c == 'e' ? Look::Normal : c == 'p' ? Look::Pressed : Look::Disabled; }

// A push button or a field: raised, sunk or flat grey.
Pic Button(int w, int h, Look look) {
  Pic p(w, h);
  switch (look) {
    case Look::Normal:
      Fill(p, 0, 0, w, h, Ui(6));
      Bevel(p, 0, 0, w, h, 2, Ui(13), Ui(1));
      Bevel(p, 2, 2, w - 4, h - 4, 1, Ui(9), Ui(4));
      break;
    case Look::Pressed:
      Fill(p, 0, 0, w, h, Ui(3));
      Bevel(p, 0, 0, w, h, 2, Ui(0), Ui(11));
      break;
    case Look::Disabled:
      Fill(p, 0, 0, w, h, kGreyDark);
      Bevel(p, 0, 0, w, h, 2, kGreyMid, 1);
      break;
  }
  return p;
}

// The background of a list line or an edit line: a dark sunk field.
Pic Field(int w, int h) {
  Pic p(w, h);
  Fill(p, 0, 0, w, h, Ui(1));
  Bevel(p, 0, 0, w, h, 1, Ui(0), Ui(10));
  return p;
}

// A dialog or panel background: a wide raised frame round a dark face with
// a faint diagonal weave, so the widgets on it stand out. "y" pictures get
// a yellow inner line.
Pic Panel(int w, int h, bool yellow) {
  Pic p(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) p.at(x, y) = ((x + y) % 8 == 0 || (x - y + 1024) % 8 == 0) ? Ui(3) : Ui(2);
  Bevel(p, 0, 0, w, h, 3, Ui(14), Ui(0));
  Bevel(p, 3, 3, w - 6, h - 6, 2, Ui(8), Ui(5));
  Bevel(p, 5, 5, w - 10, h - 10, 1, Ui(0), Ui(12));
  if (yellow) Bevel(p, 8, 8, w - 16, h - 16, 1, pal::kYellow, pal::kYellow);
  return p;
}

// The main-menu background: a landscape under a sky, a sun and a ridge.
Pic Landscape(int w, int h) {
  Pic p(w, h);
  const int horizon = h * 3 / 5;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (y < horizon) {
        p.at(x, y) = static_cast<uint8_t>(pal::kWater + 12 + 19 * y / horizon);
        continue;
      }
      int depth = (y - horizon) * pal::kRampLen / (h - horizon);
      p.at(x, y) = static_cast<uint8_t>(pal::kGrass + pal::kRampLen - 1 - depth);
    }
  for (int x = 0; x < w; x++) {
    // Two ridges of rock, the far one lighter.
    auto tri = [](int v, int period) { return std::abs(v % period - period / 2); };
    int far = horizon - 150 + tri(x + 40, 320) * 100 / 160 + tri(x, 110) * 30 / 55;
    int nearTop = horizon - 70 + tri(x + 150, 420) * 50 / 210 + tri(x + 20, 70) * 12 / 35;
    for (int y = far; y < horizon; y++) p.Set(x, y, static_cast<uint8_t>(pal::kRock + 20 - (y - far) / 8));
    for (int y = nearTop; y < horizon + 4; y++) p.Set(x, y, static_cast<uint8_t>(pal::kRock + 10 - (y - nearTop) / 10));
  }
  for (int y = -40; y <= 40; y++)
    for (int x = -40; x <= 40; x++)
      if (x * x + y * y <= 1600) p.Set(w * 3 / 4 + x, h / 6 + y, pal::kYellow);
  Bevel(p, 0, 0, w, h, 4, Ui(14), Ui(0));
  return p;
}

// A scroll-bar arrow pointing up, down, left or right on a small button.
Pic Arrow(char dir, Look look) {
  const int n = 20;
  Pic p(n, n);
  const uint8_t face = look == Look::Normal ? Ui(7) : look == Look::Pressed ? Ui(3) : kGreyDark;
  const uint8_t mark = look == Look::Normal ? Ui(16) : look == Look::Pressed ? pal::kYellow : kGreyLight;
  Fill(p, 1, 1, n - 2, n - 2, face);
  if (look == Look::Pressed)
    Bevel(p, 1, 1, n - 2, n - 2, 1, Ui(0), Ui(11));
  else
    Bevel(p, 1, 1, n - 2, n - 2, 1, look == Look::Normal ? Ui(14) : kGreyMid, 1);
  // A filled triangle, 11 wide at its base, 6 deep.
  for (int d = 0; d < 6; d++)
    for (int s = -d; s <= d; s++) {
      int along = 7 + d, across = 10 + s;
      switch (dir) {
        case 'u': p.Set(across, along, mark); break;
        case 'd': p.Set(across, n - 1 - along, mark); break;
        case 'l': p.Set(along, across, mark); break;
        default: p.Set(n - 1 - along, across, mark); break;
      }
    }
  return p;
}

// A scroll-bar track: a sunk groove, grey while the slider is empty.
Pic Track(int w, int h, bool range) {
  Pic p(w, h);
  Fill(p, 0, 0, w, h, range ? Ui(2) : kGreyDark);
  Bevel(p, 0, 0, w, h, 1, range ? Ui(0) : 1, range ? Ui(9) : kGreyMid);
  if (w > h)
    Fill(p, 3, h / 2 - 1, w - 6, 2, range ? Ui(5) : kGreyMid);
  else
    Fill(p, w / 2 - 1, 3, 2, h - 6, range ? Ui(5) : kGreyMid);
  return p;
}

Pic Thumb() {
  Pic p(18, 18);
  Fill(p, 1, 1, 16, 16, Ui(10));
  Bevel(p, 1, 1, 16, 16, 2, Ui(16), Ui(2));
  Fill(p, 6, 6, 6, 6, Ui(13));
  return p;
}

// Check boxes (square, a tick when on) and radio boxes (round, a dot).
Pic Check(bool radio, bool on) {
  const int n = 24;
  Pic p(n, n);
  if (!radio) {
    Fill(p, 2, 2, n - 4, n - 4, Ui(1));
    Bevel(p, 2, 2, n - 4, n - 4, 2, Ui(0), Ui(13));
    if (on)
      for (int i = 0; i < 12; i++) {
        int x = 6 + i, y = i < 4 ? 11 + i : 14 - (i - 4);
        for (int t = 0; t < 3; t++) p.Set(x, y + t, pal::kGreen);
      }
    return p;
  }
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      int dx = 2 * x - (n - 1), dy = 2 * y - (n - 1), r2 = dx * dx + dy * dy;
      if (r2 <= 20 * 20) p.at(x, y) = dx + dy < 0 ? Ui(5) : Ui(13);
      if (r2 <= 16 * 16) p.at(x, y) = Ui(1);
      if (on && r2 <= 9 * 9) p.at(x, y) = pal::kYellow;
    }
  return p;
}

// The size a picture's name announces ("r164x28e.bpx": 164 by 28).
bool NamedSize(const std::string& name, int& w, int& h) {
  return std::sscanf(name.c_str() + 1, "%dx%d", &w, &h) == 2;
}

Pic Draw(const std::string& name) {
  if (name == "zast.bpx") return Landscape(800, 600);
  if (name == "panel1.bpx") return Panel(288, 288, false);
  if (name.rfind("sb_", 0) == 0) {
    if (name == "sb_btn.bpx") return Thumb();
    if (name == "sb_vbar.bpx" || name == "sb_vbare.bpx") return Track(20, 126, name == "sb_vbare.bpx");
    if (name == "sb_hbar.bpx" || name == "sb_hbare.bpx") return Track(176, 20, name == "sb_hbare.bpx");
    return Arrow(name[3], LookOf(name[6]));  // "sb_up_e": direction u/d/l/r, look e/p/d
  }
  if (name.rfind("chk", 0) == 0) return Check(name[3] == '2', name.find("_on") != std::string::npos);
  int w = 0, h = 0;
  if (!NamedSize(name, w, h)) {
    std::fprintf(stderr, "datakit: no size for %s\n", name.c_str());
    std::exit(1);
  }
  if (h > 28) return Panel(w, h, name[0] == 'y');
  if (name == "r224x28e.bpx") return Field(w, h);
  return Button(w, h, LookOf(name[name.size() - 5]));
}

void WriteInterface(const std::string& dir) {
  for (const InterfacePicture& p : InterfacePictures) {
    Pic pic = Draw(p.file);
    WriteBytes(dir, p.file, EncodeBpx(pic.w, pic.h, pic.px.data()));
  }
}
Register reg("interface", WriteInterface);

}  // namespace
}  // namespace datakit
