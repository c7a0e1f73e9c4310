// The unit graphics: "monsters.lst" with the sprite sets it names (".rlc"
// full size, ".rlx" half size), a ".gac"/".gmc" collection for each people
// and the weapons' collection, in the numbering of types.h.
//
// Sprites are drawn in code, in nation 0's colour range, 32 pixels to a
// cell. Every sprite is placed so that its centre lies 16 pixels right of
// and below the point it is drawn from (a unit's cell corner, a shot's
// position): mirroring for the facings 5 to 7 turns about that point.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "descriptions/monster_type.h"
#include "tools/datakit/kit.h"
#include "tools/datakit/palette.h"
#include "tools/datakit/rlc_writer.h"
#include "tools/datakit/types.h"

namespace datakit {
namespace {

using namespace types;

// ---- Colours ----
constexpr uint8_t kOutline = 1;
// N0 is the darkest of the four nation shades and N3 the lightest. Darker relies on that order
// when it steps a colour down by one.
constexpr uint8_t N0 = pal::kNationFirst, N1 = N0 + 1, N2 = N0 + 2, N3 = N0 + 3;
// Grey(0) is colour 1, the same as kOutline. The offset of one keeps the greys off colour 0, which
// stands for an undrawn pixel throughout the drawing code.
constexpr uint8_t Grey(int i) { return static_cast<uint8_t>(1 + i); }  // 0..8, dark to light
// The ramp helpers add an index to a ramp's first colour and don't check it. Darker treats the
// ramps as 32 colours long, so keep i within 0..31 or the result falls outside the ramp.
constexpr uint8_t Earth(int i) { return static_cast<uint8_t>(pal::kEarth + i); }
constexpr uint8_t Grass(int i) { return static_cast<uint8_t>(pal::kGrass + i); }
constexpr uint8_t Rock(int i) { return static_cast<uint8_t>(pal::kRock + i); }
constexpr uint8_t WaterC(int i) { return static_cast<uint8_t>(pal::kWater + i); }
constexpr uint8_t kWood = Earth(12), kWoodDark = Earth(6), kGold = Earth(31), kBone = Rock(30);
constexpr uint8_t kMetal = Rock(26), kMetalDark = Rock(14), kBlood = 172, kFire = 252, kFireCore = pal::kYellow;
constexpr uint8_t kGlow = 251, kFoam = WaterC(31), kPortraitBack = pal::kUiFirst + 2, kPortraitRim = pal::kUiFirst + 9;

const double kPi = std::acos(-1.0);

// ---- Geometry ----
struct P {
  // y grows downwards, as in the sprites, so "up" is negative y.
  double x, y;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double k) { return {a.x * k, a.y * k}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
// With y pointing down, a positive angle turns clockwise on the screen: Rot({0, -1}, 90) gives x =
// 1, y = 0, so north becomes east. Facing depends on this for its clockwise numbering.
P Rot(P v, double deg) {
  double a = deg * kPi / 180, c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// Facings 0..7: north, then clockwise.
P Facing(int f) { return Rot({0, -1}, 45.0 * f); }
P Perp(P d) { return {-d.y, d.x}; }  // the right hand of one looking along d
const P kUp{0, -1};

// Drawing onto a sprite in a logical frame: (x, y) lands on pixel
// (ox + k x, oy + k y). Shapes cover the pixels whose centres they hold.
struct Pen {
  // The pen only refers to the sprite, so the sprite has to outlive it. Drawing changes the sprite
  // at once, and a later shape overwrites an earlier one, which makes the order of calls the order
  // of depth.
  Sprite& s;
  // k scales the shapes' sizes as well as their positions, line widths included. Cover divides by
  // k, so it must not be 0.
  double ox = 0, oy = 0, k = 1;

  // The base of the shapes below. It walks the pixels of a bounding box and maps each pixel centre
  // back into the logical frame, where the inside test decides. A shape too small to hold a pixel
  // centre leaves no mark: a disc of radius 0.4 centred on a pixel corner is 0.7 away from the
  // nearest centres. Colour 0 is written like any other and so erases.
  template <class Inside>
  void Cover(P lo, P hi, Inside inside, uint8_t c) {
    // The box gets a margin of one pixel against rounding and is then cut to the sprite. The cut
    // is what keeps s.at within bounds, so callers may draw past the edges. A shape wholly outside
    // gives an empty loop.
    int x0 = std::max(0, static_cast<int>(std::floor(ox + k * lo.x)) - 1);
    int y0 = std::max(0, static_cast<int>(std::floor(oy + k * lo.y)) - 1);
    int x1 = std::min(s.w - 1, static_cast<int>(std::ceil(ox + k * hi.x)) + 1);
    int y1 = std::min(s.h - 1, static_cast<int>(std::ceil(oy + k * hi.y)) + 1);
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++)
        if (inside(P{(x + 0.5 - ox) / k, (y + 0.5 - oy) / k})) s.at(x, y) = c;
  }
  void Ellipse(P c, double rx, double ry, uint8_t col) {
    // A radius of 0 or less draws nothing. Without this test the inside function would divide by
    // zero.
    if (rx <= 0 || ry <= 0) return;
    Cover(
        c - P{rx, ry}, c + P{rx, ry},
        [&](P q) { return (q.x - c.x) * (q.x - c.x) / (rx * rx) + (q.y - c.y) * (q.y - c.y) / (ry * ry) <= 1; }, col);
  }
  void Disc(P c, double r, uint8_t col) { Ellipse(c, r, r, col); }
  // An ellipse turned along d: ra along it, rb across.
  void Oval(P c, P d, double ra, double rb, uint8_t col) {
    // A turned ellipse stays within the circle of its larger radius, so that circle's box is
    // enough whatever the direction. d must have length 1 for ra and rb to be true lengths, and
    // neither radius may be 0 because both are divisors.
    double r = std::max(ra, rb);
    P n = Perp(d);
    Cover(
        c - P{r, r}, c + P{r, r},
        [&](P q) {
          double a = Dot(q - c, d) / ra, b = Dot(q - c, n) / rb;
          return a * a + b * b <= 1;
        },
        col);
  }
  void Rect(double x0, double y0, double x1, double y1, uint8_t col) {
    // The left and top edges belong to the rectangle, the right and bottom ones don't. At scale 1
    // with whole coordinates, 14 to 32 covers pixels 14..31, exactly 18 of them, and rectangles
    // that share an edge neither overlap nor leave a gap.
    Cover(
        {x0, y0}, {x1, y1}, [&](P q) { return q.x >= x0 && q.x < x1 && q.y >= y0 && q.y < y1; }, col);
  }
  // w is the full width, hence the test against w * w / 4. At scale 1 an upright line at x = 23
  // runs between two pixel columns whose centres are 0.5 away: width 1.2 reaches 0.6 and fills
  // both columns, while a width below 1 fills neither.
  void Line(P a, P b, double w, uint8_t col) {
    P lo{std::min(a.x, b.x) - w, std::min(a.y, b.y) - w}, hi{std::max(a.x, b.x) + w, std::max(a.y, b.y) + w};
    P ab = b - a;
    double len2 = Dot(ab, ab);
    Cover(
        lo, hi,
        [&](P q) {
          // t is the nearest point on the segment as a fraction of its length. Clamping it to 0..1
          // gives the line round ends, and the test on len2 turns a line between two equal points
          // into a dot where it would otherwise divide by zero.
          double t = len2 > 0 ? std::clamp(Dot(q - a, ab) / len2, 0.0, 1.0) : 0;
          P e = q - (a + ab * t);
          return Dot(e, e) <= w * w / 4;
        },
        col);
  }
  void Poly(const std::vector<P>& pts, uint8_t col) {
    // pts must hold at least one point, since the bounds start from the first.
    P lo = pts[0], hi = pts[0];
    for (P p : pts) lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)}, hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    Cover(
        lo, hi,
        [&](P q) {
          bool in = false;
          // The even-odd rule: in flips for every edge crossed by a ray running to the right of q.
          // Hollow outlines such as the spells' bolt therefore work. A level edge fails the first
          // comparison, as both its ends lie on the same side of q.y, so the division below it
          // never meets a zero height.
          for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
            if ((pts[i].y > q.y) != (pts[j].y > q.y) &&
                q.x < (pts[j].x - pts[i].x) * (q.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
              in = !in;
          return in;
        },
        col);
  }
  // A parallelogram centred on c, half-length a along d, half-width b across.
  void Box(P c, P d, double a, double b, uint8_t col) {
    // The four corners go round the shape in order. If two neighbours were swapped, the outline
    // would cross itself and Poly would fill two triangles.
    P n = Perp(d);
    Poly({c + d * a + n * b, c + d * a - n * b, c - d * a - n * b, c - d * a + n * b}, col);
  }
};

void Outline(Sprite& s) { OutlineSprite(s, kOutline, false); }

// Half size: each 2x2 block takes its most frequent colour when two or
// more of its pixels are drawn.
Sprite Half(const Sprite& s) {
  // Rounding up keeps the last row and column of an odd-sized sprite: 46 x 38 becomes 23 x 19, and
  // a 1 x 1 filler stays 1 x 1 where plain division would give size 0.
  Sprite h((s.w + 1) / 2, (s.h + 1) / 2);
  for (int y = 0; y < h.h; y++)
    for (int x = 0; x < h.w; x++) {
      uint8_t c[4];
      int n = 0;
      for (int dy = 0; dy < 2; dy++)
        for (int dx = 0; dx < 2; dx++) {
          int sx = 2 * x + dx, sy = 2 * y + dy;
          // In an odd-sized sprite the last blocks reach past the edge, so the bounds are tested
          // before the pixel is read. Undrawn pixels aren't collected, so they never compete as a
          // colour.
          if (sx < s.w && sy < s.h && s.at(sx, sy) != 0) c[n++] = s.at(sx, sy);
        }
      // A block with fewer than two drawn pixels stays undrawn, which keeps single edge pixels
      // from thickening the small picture.
      if (n < 2) continue;
      int best = 0, bestCount = 0;
      for (int i = 0; i < n; i++) {
        int k = static_cast<int>(std::count(c, c + n, c[i]));
        // The strict comparison leaves a tie to the colour met first, reading left to right and
        // top to bottom. Colours 5, 9, 9 give 9, but 5, 9 give 5.
        if (k > bestCount) best = i, bestCount = k;
      }
      h.at(x, y) = c[best];
    }
  return h;
}

// One shade darker for a dying figure: the nation range and the ramps.
uint8_t Darker(uint8_t c) {
  // N3, N2 and N1 each step down by one. N0 is left out because the colour below it is no longer a
  // nation colour.
  if (c > N0 && c <= N3) return static_cast<uint8_t>(c - 1);
  // Ramp colours drop by four places, from 27 to 23 for instance. The first four of each 32 stay
  // as they are, since the step would carry them into the ramp before. The remainder is only right
  // while the ramps lie 32 apart, counted from pal::kGrass.
  if (c >= pal::kGrass && c < pal::kForest + 28 && (c - pal::kGrass) % 32 >= 4) return static_cast<uint8_t>(c - 4);
  return c;
}

// ---- Ground figures ----

enum class Tool { None, Sword, Axe, Bow, Staff, Pick, Club, Lance, Bomb, Claws };
// Carry draws the same body as Stand, and CarryWalk the same as Walk. What is carried comes
// separately through Load, so a carrying pose without a load looks like the plain one.
enum class Pose { Stand, Walk, Act, Carry, CarryWalk };
enum class Load { None, Gold, Wood };

// The defaults describe a bare, unarmed figure of normal size, and FigureOf changes only what a
// type needs. glow matters to the staff alone.
struct Figure {
  double size = 1;
  Tool tool = Tool::None;
  bool shield = false, mounted = false, robe = false, wings = false, hood = false, bones = false;
  uint8_t glow = kGlow;
};

struct Style {
  People people;
  uint8_t skin, skinDark;
};
Style StyleOf(People p) { return p == kHumans ? Style{p, Earth(27), Earth(20)} : Style{p, Grass(20), Grass(12)}; }

void DrawTool(Pen& g, const Figure& f, P hand, P d, Pose pose, int frame, int frames) {
  // The same factor as in DrawFigure. The two have to change together, or the tools no longer fit
  // the bodies that hold them.
  const double s = f.size * 1.2;
  const bool act = pose == Pose::Act;
  // The weapon's direction: raised at rest, swung through the strike.
  P v = d * 0.55 + kUp * 0.85;
  // The resting direction isn't of length 1, and the tool's drawn length follows it. Facing north
  // it is 0.55 + 0.85 = 1.4 long, facing south only 0.3, so the tool looks foreshortened when the
  // figure faces the viewer. A strike replaces it with a direction of length 1.
  if (act) {
    // The angle from the facing for each strike frame. The three frames AddFigureType asks for
    // swing through -75, -20 and 30 degrees, and a frame past the table keeps the last angle. A
    // strike of a single frame isn't turned at all and points straight ahead.
    static const double kSwing[4] = {-75, -20, 30, 45};
    v = Rot(d, kSwing[std::min(frame, 3)] * (frames > 1 ? 1 : 0));
  }
  switch (f.tool) {
    case Tool::None:
      break;
    case Tool::Sword:
      g.Line(hand, hand + v * (9 * s), 1.5, kMetal);
      g.Line(hand + v * 1.5 + Perp(v) * 1.8, hand + v * 1.5 - Perp(v) * 1.8, 1.2, kGold);
      break;
    case Tool::Axe:
      g.Line(hand, hand + v * (10 * s), 1.4, kWood);
      g.Poly({hand + v * (10 * s), hand + v * (7 * s), hand + v * (7.5 * s) + Perp(v) * 3.5,
              hand + v * (10.5 * s) + Perp(v) * 3.5},
             kMetal);
      break;
    case Tool::Club:
      g.Line(hand, hand + v * (9 * s), 2.6, kWood);
      g.Disc(hand + v * (9 * s), 2.4 * s, kWoodDark);
      break;
    case Tool::Pick:
      g.Line(hand, hand + v * (9 * s), 1.3, kWood);
      g.Line(hand + v * (9 * s) + Perp(v) * 3.5, hand + v * (9 * s) - Perp(v) * 3.5, 1.4, kMetal);
      break;
    case Tool::Lance: {
      P w = act ? d : d * 0.8 + kUp * 0.6;
      // The middle frame of the strike reaches 15 where the others reach 12, and that difference
      // makes the thrust.
      P tip = hand + w * ((act && frame == 1 ? 15 : 12) * s);
      g.Line(hand - w * 3, tip, 1.4, kWood);
      g.Line(tip - w * 2.5, tip + w * 0.5, 2, kMetal);
      break;
    }
    case Tool::Staff: {
      P top = hand + kUp * (10 * s) + d * 1.5;
      if (act) top = hand + (d * 0.7 + kUp * 0.7) * (10 * s);
      g.Line(hand + kUp * -3, top, 1.3, kWood);
      // The orb swells through the strike, with radii 2.2, 3.0 and 3.8 before the figure's scale.
      // From the second frame on it also gets a white core.
      double r = act ? 2.2 + 0.8 * frame : 2.0;
      g.Disc(top, r * s, f.glow);
      if (act && frame > 0) g.Disc(top, r * s * 0.45, pal::kWhite);
      break;
    }
    case Tool::Bow: {
      P n = Perp(d);
      P c = hand + d * 2.5;
      // How far the string is pulled back: 1.5, then 3.5, then 0 as the arrow leaves. The arrow is
      // drawn for the first two frames only, so the third shows an empty bow.
      double draw = act ? (frame == 0 ? 1.5 : frame == 1 ? 3.5 : 0) : 0;
      P prev{};
      for (int i = 0; i <= 6; i++) {
        // t runs from -1 to 1 along the bow. The term 1 - t * t is 0 at the tips and 1 in the
        // middle, which bows the wood 2.2 forward. The first point only sets prev, as there is
        // nothing yet to join it to.
        double t = (i - 3) / 3.0;
        P q = c + n * (t * 6 * s) + d * (2.2 * (1 - t * t));
        if (i) g.Line(prev, q, 1.3, kWoodDark);
        prev = q;
      }
      P nock = c - d * draw;
      g.Line(c + n * (6 * s), nock, 0.7, Grey(7));
      g.Line(c - n * (6 * s), nock, 0.7, Grey(7));
      if (act && frame < 2) g.Line(nock, nock + d * 9, 0.9, kWood);
      break;
    }
    case Tool::Bomb: {
      P b = hand + d * 3 + kUp * 1;
      // The bomb leaves the hand through the strike, at 3, 6 and 9 along a direction that is
      // forward but mostly up.
      if (act) b = hand + (d * 0.5 + kUp * 0.9) * (3 + 3 * frame);
      g.Disc(b, 3 * s, Grey(1));
      g.Disc(b + P{-1, -1}, 0.9, Grey(5));
      g.Disc(b + kUp * 3.5, 1.1, frame % 2 ? kFireCore : kFire);
      break;
    }
    case Tool::Claws:
      for (int i = -1; i <= 1; i++) g.Line(hand, hand + Rot(act ? d : v, 20.0 * i) * 4, 0.9, kBone);
      break;
  }
}

// A standing, walking, striking or carrying figure in a 32-pixel cell.
void DrawFigure(Pen& g, const Figure& f, const Style& st, int facing, Pose pose, int frame, int frames,
                Load load = Load::None) {
  const double s = f.size * 1.2;
  const P d = Facing(facing), n = Perp(d);
  const bool walking = pose == Pose::Walk || pose == Pose::CarryWalk;
  // Each walking frame is a quarter of the cycle. Frames 0..3 give the sines 0, 1, 0, -1, so step
  // is 0, 2.5, 0, -2.5 and the body lifts by 1 pixel on the two frames with the legs apart. Other
  // poses have phase 0 and keep still.
  const double ph = walking ? frame * kPi / 2 : 0;
  const double step = std::sin(ph) * 2.5, bob = -std::fabs(std::sin(ph));
  const P c{16, 18 + bob};
  // Of the drawn facings 0..4, north and north-east count as away. The limit lies below 0 because
  // the y of the east facing comes out of a cosine and may be a hair under 0; at a limit of 0
  // rounding would decide which side the tool is on.
  const bool away = d.y < -0.3;  // the tool shows behind the body
  const uint8_t body = f.bones ? Rock(24) : N1, bodyLight = f.bones ? kBone : N3;
  const uint8_t skin = f.bones ? kBone : st.skin, skinDark = f.bones ? Rock(20) : st.skinDark;
  // The tool hand is the figure's right one. The shield below goes to the opposite side, at minus
  // n.
  P hand = c + n * (5.5 * s) + P{0, -1};

  if (f.wings) {
    double span = 8 + (walking ? 2 * std::sin(ph) : 0);
    for (int side : {-1, 1})
      g.Poly({c + kUp * 4, c + n * (side * span) + kUp * 9, c + n * (side * (span - 2)) + P{0, 2}}, N0);
  }
  if (f.mounted) {
    g.Oval(c + P{0, 3}, d, 10, 4.5, kWoodDark);
    // Legs 0 and 1 are the front pair, 2 and 3 the hind pair, and odd ones stand on the right. The
    // step has opposite signs on the two sides, so the right legs go forward while the left ones
    // go back.
    for (int i = 0; i < 4; i++) {
      P leg = c + P{0, 3} + d * ((i < 2 ? 6 : -6) + (i % 2 ? step : -step)) + n * (i % 2 ? 3 : -3) + P{0, 4};
      g.Disc(leg, 1.6, Earth(3));
    }
    g.Disc(c + P{0, 1} + d * 10, 3, kWoodDark);
  } else if (!f.robe) {
    for (int side : {-1, 1}) g.Disc(c + n * (side * 2.5 * s) + P{0, 5.5 * s} + d * (side * step), 2.3 * s, skinDark);
  }
  // From here the parts are painted back to front. Facing away, the tool goes in before the load,
  // body and head, which then cover it; otherwise the last line of the function paints it on top
  // of them.
  if (away) DrawTool(g, f, hand, d, pose, frame, frames);
  // The gold sits behind the back, opposite the facing, and is painted before the body so that the
  // body overlaps it.
  if (load == Load::Gold) g.Disc(c - d * 3 + P{0, -3}, 3.4, kGold);
  if (load == Load::Wood)
    for (int i = 0; i < 2; i++) g.Line(c + n * -6 + P{0, -4.0 + 2.5 * i}, c + n * 6 + P{0, -4.0 + 2.5 * i}, 2, kWood);

  // A rider sits 3 pixels above the point a walker is built on. Body, shield and head hang on bc,
  // while the tool hand stays with c.
  const P bc = f.mounted ? c + P{0, -3} : c;
  if (f.robe) {
    g.Poly({bc + P{-4 * s, -4 * s}, bc + P{4 * s, -4 * s}, bc + P{7 * s, 8 * s}, bc + P{-7 * s, 8 * s}}, body);
    g.Poly({bc + P{-1.5, -4 * s}, bc + P{1.5, -4 * s}, bc + P{2.5, 8 * s}, bc + P{-2.5, 8 * s}}, N2);
  } else {
    g.Ellipse(bc, 5.5 * s, 6.2 * s, body);
    g.Ellipse(bc + P{-1.6, -1.8}, 2.6 * s, 2.8 * s, bodyLight);
    if (f.bones)
      for (int r = -1; r <= 1; r++) g.Line(bc + P{-3, 2.0 * r}, bc + P{3, 2.0 * r}, 0.8, Rock(14));
  }
  if (f.shield) {
    P sh = bc - n * (5.5 * s) + d * 1.5;
    g.Disc(sh, 3.6 * s, kMetalDark);
    g.Disc(sh, 2.6 * s, st.people == kHumans ? N3 : N2);
  }
  // The head, a little towards the facing.
  P h = bc + P{0, -8 * s} + d * 1.3;
  g.Disc(h, 3.6 * s, skin);
  // One head covering is chosen in this order: a hood or robe first, then the human helmet, then
  // the orc horns. Figures of bones get neither helmet nor horns, whichever people they belong to.
  if (f.hood || f.robe) {
    g.Ellipse(h + P{0, -1.2}, 4 * s, 3 * s, f.robe ? N2 : N0);
  } else if (st.people == kHumans && !f.bones) {
    g.Ellipse(h + P{0, -1.4}, 3.9 * s, 2.7 * s, kMetal);
    // Seen from behind, the helmet hides the whole head, so a second disc covers the skin.
    if (away) g.Disc(h, 3.4 * s, kMetal);
  } else if (!f.bones) {
    for (int side : {-1, 1}) g.Line(h + P{side * 2.8, -2}, h + P{side * 4.5, -5.5}, 1.1, kBone);
  }
  // A face is drawn only when the figure doesn't look away, and orcs get their tusks in the same
  // step.
  if (!away) {
    for (int side : {-1, 1}) g.Disc(h + d * 2 + n * (side * 1.3) + P{0, -0.3}, 0.6, Grey(0));
    if (st.people == kOrcs && !f.bones)
      for (int side : {-1, 1}) g.Disc(h + d * 2.6 + n * (side * 1.2) + P{0, 1.4}, 0.55, kBone);
  }
  if (!away) DrawTool(g, f, hand, d, pose, frame, frames);
}

// ---- Collections ----

struct Frame {
  uint16_t set = 0;
  // The offsets are one signed byte each, -128..127. The widest case is a ship's walk: a base of
  // -16 and a slide of up to 56 either way give -72..40. A longer span or a larger sprite has to
  // be checked against this limit.
  int8_t dx = 0, dy = 0;
  uint16_t sprite = 0;
};
using Anim = std::array<std::vector<Frame>, 5>;  // facings 0..4

// One object serves both peoples and the weapons. The sets only ever grow, so a sprite number
// handed out earlier stays valid until everything is written.
struct SpriteSets {
  std::vector<Sprite> sets[kSpriteSetCount];
  // The returned frame names the sprite by its place in the set, so it must be taken after the
  // sprite has been appended. The number is stored in 16 bits.
  Frame Add(int set, Sprite s, int dx, int dy) {
    sets[set].push_back(std::move(s));
    return Frame{static_cast<uint16_t>(set), static_cast<int8_t>(dx), static_cast<int8_t>(dy),
                 static_cast<uint16_t>(sets[set].size() - 1)};
  }
};

struct Collection {
  std::vector<Anim> anims;
  struct Type {
    MonsterType block;
    // An animation is named by its index in anims, so several kinds may point to the same one, as
    // the aircraft's two flight kinds do.
    std::vector<std::pair<uint16_t, int>> list;  // kind, animation
  };
  std::vector<Type> types;

  int AddAnim(Anim a) {
    anims.push_back(std::move(a));
    return static_cast<int>(anims.size()) - 1;
  }

  // Writes both files from the finished lists. The ".gac" has a header, a record of 64 bytes for
  // each animation (eight facings of 8 bytes) and then the frame records. The ".gmc" has a header,
  // a block for each type and then the entries that tie a kind to an animation.
  void Write(const std::string& dir, const std::string& base) const {
    std::vector<uint8_t> gac, frames;
    int nFrames = 0;
    std::vector<uint8_t> records;
    Put8(gac, 'G'), Put8(gac, 'A'), Put8(gac, 'C'), Put8(gac, 27);
    Put32(gac, static_cast<uint32_t>(anims.size()));
    // The number of frames isn't known until the facings have been compared below, so a zero holds
    // its place and is overwritten after the loop.
    size_t countAt = gac.size();
    Put32(gac, 0);
    for (const Anim& a : anims) {
      uint32_t pos[5];
      // Only neighbouring facings are compared. That is enough for the pictures made by Still,
      // whose five facings are equal: facing 0 writes its frames and the other four take over its
      // position in turn.
      for (int d = 0; d < 5; d++) {
        // A direction that repeats the one before it shares its frames.
        if (d > 0 && a[d].size() == a[d - 1].size() &&
            std::equal(a[d].begin(), a[d].end(), a[d - 1].begin(), [](const Frame& x, const Frame& y) {
              return x.set == y.set && x.dx == y.dx && x.dy == y.dy && x.sprite == y.sprite;
            })) {
          pos[d] = pos[d - 1];
          continue;
        }
        // A position advances by 4 for every frame record written so far, so the third record has
        // position 8. It has to be taken before the loop below adds this facing's own frames.
        pos[d] = static_cast<uint32_t>(nFrames) * 4;
        for (const Frame& f : a[d]) {
          Put16(frames, f.set);
          Put8(frames, static_cast<uint8_t>(f.dx));
          Put8(frames, static_cast<uint8_t>(f.dy));
          Put16(frames, f.sprite);
          Put16(frames, 0);
          nFrames++;
        }
      }
      for (int d = 0; d < 8; d++) {
        // Facings 5, 6 and 7 point to the frames of 3, 2 and 1. Their records don't differ from
        // the originals, so nothing in the file marks them as mirrored: that follows from the
        // facing number alone.
        int src = d < 5 ? d : 8 - d;
        // The frame count is a single byte, so a facing can hold at most 255 frames.
        Put8(gac, static_cast<unsigned>(a[src].size()));
        Put8(gac, 0), Put8(gac, 0), Put8(gac, 0);
        Put32(gac, pos[src]);
      }
    }
    // Fills in the held place, lowest byte first.
    for (int b = 0; b < 4; b++) gac[countAt + b] = static_cast<uint8_t>(static_cast<uint32_t>(nFrames) >> (8 * b));
    gac.insert(gac.end(), frames.begin(), frames.end());
    WriteBytes(dir, base + ".gac", gac);

    std::vector<uint8_t> gmc, entries;
    Put8(gmc, 'G'), Put8(gmc, 'M'), Put8(gmc, 'C'), Put8(gmc, 27);
    Put32(gmc, static_cast<uint32_t>(types.size()));
    Put32(gmc, CollectionBlockSize);
    size_t entriesAt = gmc.size();
    Put32(gmc, 0);
    uint32_t nEntries = 0;
    for (const Type& t : types) {
      // The method is const, so the two fields that depend on the file's layout are set in a copy.
      // Whatever callers put into NAnims and Anims is replaced here.
      MonsterType block = t.block;
      block.NAnims = static_cast<uint16_t>(t.list.size());
      // The place of the type's first entry in bytes from the start of the entry table, at 8 bytes
      // an entry. If the types before it had 6 and 5 entries, this is 88. The blocks and entries
      // must be produced in the same order for it to hold.
      block.Anims = nEntries * 8;
      for (auto& [kind, anim] : t.list) {
        // An animation is referred to by its byte offset among the ".gac" records: 8 facings of 8
        // bytes make 64, so animation 3 is at 192. A change to the facing record above has to be
        // matched here.
        Put32(entries, static_cast<uint32_t>(anim) * 64);
        Put16(entries, kind);
        Put16(entries, 0);
        nEntries++;
      }
      uint8_t rec[CollectionBlockSize];
      EncodeCollectionBlock(block, rec);
      gmc.insert(gmc.end(), rec, rec + CollectionBlockSize);
    }
    for (int b = 0; b < 4; b++) gmc[entriesAt + b] = static_cast<uint8_t>(nEntries >> (8 * b));
    gmc.insert(gmc.end(), entries.begin(), entries.end());
    WriteBytes(dir, base + ".gmc", gmc);
  }
};

// A sprite of a cell-sized look, drawn, outlined and placed.
template <class Draw>
Frame CellSprite(SpriteSets& ss, int set, int w, int h, Draw draw, bool outline = true) {
  Sprite s(w, h);
  // The offset puts the logical point (16, 16) on the middle of the sprite for any even size. A
  // 16-pixel shot has the offset -8, so (16, 16) lands on (8, 8), and Add then places the sprite
  // at 16 - 8 = 8, which brings its middle back to 16.
  Pen g{s, (w - 32) / 2.0, (h - 32) / 2.0, 1};
  draw(g);
  // The outline is added after the drawing is finished, since strokes made later could paint over
  // it.
  if (outline) Outline(s);
  return ss.Add(set, std::move(s), 16 - w / 2, 16 - h / 2);
}

// The same picture for every facing.
Anim Still(std::vector<Frame> frames) {
  Anim a;
  // The five facings share the same sprite numbers, so nothing is drawn again, and
  // Collection::Write stores the frames once.
  for (auto& d : a) d = frames;
  return a;
}

// A walk cycle carries the picture into the cell the unit has just entered
// (the unit starts the cycle a whole cell back): frame k of n lies k/n of a
// cell further along the facing, as the unit's box slides, so the unit
// moves on smoothly and stays inside its selection frame. Ships step two
// cells, a span of 64 pixels.
Anim Walking(Anim a, int span = 32) {
  // The cell step of facings 0..4: north, north-east, east, south-east, south. A diagonal moves
  // the full span on both axes.
  constexpr int kStepX[5] = {0, 1, 1, 1, 0}, kStepY[5] = {-1, -1, 0, 1, 1};
  for (int d = 0; d < 5; d++) {
    const int n = static_cast<int>(a[d].size());
    for (int k = 0; k < n; k++) {
      // The slide is added to the offset the sprite already has, so a cycle must go through here
      // only once. Four frames over 32 pixels move by 0, 8, 16 and 24; eight over 64 move by 0, 8
      // and so on to 56. The division is whole, so a frame count that doesn't divide the span
      // gives uneven steps. An empty facing never reaches it.
      a[d][k].dx = static_cast<int8_t>(a[d][k].dx + k * span * kStepX[d] / n);
      a[d][k].dy = static_cast<int8_t>(a[d][k].dy + k * span * kStepY[d] / n);
    }
  }
  return a;
}

template <class Draw>
Frame Portrait(SpriteSets& ss, People p, double scale, P centre, Draw draw) {
  Sprite fig(kPortraitW, kPortraitH);
  // The offsets put the logical point centre on pixel (23, 20) at any scale, one below the middle
  // of the 46 x 38 picture.
  Pen g{fig, kPortraitW / 2.0 - centre.x * scale, kPortraitH / 2.0 + 1 - centre.y * scale, scale};
  draw(g);
  // The figure is outlined on its own, still undrawn sheet and laid over the background
  // afterwards. Once the background is filled in, no undrawn pixel would be left to tell the
  // figure's edge.
  Outline(fig);
  Sprite s(kPortraitW, kPortraitH);
  for (int y = 0; y < s.h; y++)
    for (int x = 0; x < s.w; x++) {
      bool rim = x == 0 || y == 0 || x == s.w - 1 || y == s.h - 1;
      s.at(x, y) = rim ? kPortraitRim : fig.at(x, y) ? fig.at(x, y) : kPortraitBack;
    }
  // The icon's number is its place in the set and has to equal the type's index. This works
  // because WritePeople goes through the types in order and every type makes exactly one portrait.
  // A second portrait for a type would shift the icons after it.
  return ss.Add(IconSet(p), std::move(s), 0, 0);
}

MonsterType Block(int size, uint16_t life, uint16_t range) {
  MonsterType t;
  t.SizeX = t.SizeY = static_cast<uint8_t>(size);
  // None of the four cost places is used. Fields not set here keep the values MonsterType gives
  // them.
  for (int i = 0; i < 4; i++) t.CostKind[i] = MonsterType::NoCost;
  t.Life = life;
  t.Range = range;
  return t;
}

// ---- Ground units ----

Figure FigureOf(int type) {
  // A type without a case keeps the plain unarmed figure. The catapult has none because
  // WritePeople sends it to AddCatapult.
  Figure f;
  switch (type) {
    case kFootman:
      f.tool = Tool::Sword, f.shield = true;
      break;
    case kWorker:
      f.tool = Tool::Pick, f.size = 0.9, f.hood = true;
      break;
    case kBrute:
      f.tool = Tool::Club, f.size = 1.2;
      break;
    case kArcher:
      f.tool = Tool::Bow;
      break;
    case kMage:
      f.tool = Tool::Staff, f.robe = true;
      break;
    case kKnight:
      f.tool = Tool::Lance, f.mounted = true, f.shield = true;
      break;
    case kSapper:
      f.tool = Tool::Bomb, f.size = 0.85;
      break;
    case kHealer:
      f.tool = Tool::Staff, f.robe = true, f.glow = pal::kWhite;
      break;
    case kRanger:
      f.tool = Tool::Bow, f.hood = true;
      break;
    case kSkeleton:
      f.tool = Tool::Sword, f.bones = true, f.size = 0.95;
      break;
    case kDemon:
      f.tool = Tool::Claws, f.wings = true, f.size = 1.1;
      break;
  }
  return f;
}

void AddFigureType(Collection& col, SpriteSets& ss, People p, int type) {
  const Figure f = FigureOf(type);
  const Style st = StyleOf(p);
  const int set = p == kHumans ? kSetHumanUnits : kSetOrcUnits;
  // Draws a pose for the five stored facings and returns the animation's index. Walking poses are
  // given their slide before they are added, because the collection takes the animation over.
  auto anim = [&](Pose pose, int frames, Load load = Load::None) {
    Anim a;
    for (int d = 0; d < 5; d++)
      for (int k = 0; k < frames; k++)
        a[d].push_back(CellSprite(ss, set, 32, 32, [&](Pen& g) { DrawFigure(g, f, st, d, pose, k, frames, load); }));
    if (pose == Pose::Walk || pose == Pose::CarryWalk) a = Walking(std::move(a));
    return col.AddAnim(std::move(a));
  };
  Collection::Type t{Block(1, 60, 1), {}};
  t.list.push_back({kAnimStand, anim(Pose::Stand, 1)});
  t.list.push_back({kAnimWalk, anim(Pose::Walk, 4)});
  t.list.push_back({kAnimAct, anim(Pose::Act, 3)});

  // Dying: the standing figure sinks and darkens, then lies as a corpse.
  Anim die;
  for (int d = 0; d < 5; d++) {
    // The figure is kept without an outline here. It is squashed first and outlined afterwards, so
    // the rim stays one clean line and isn't squeezed or darkened with the body.
    Sprite stand(32, 32);
    Pen sg{stand};
    DrawFigure(sg, f, st, d, Pose::Stand, 0, 1);
    for (int k = 0; k < 3; k++) {
      Sprite s(32, 32);
      double squash = 1 - 0.28 * k;
      for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
          // Works backwards from the target row to the row it is taken from, with row 26 as the
          // fixed ground line. At k = 2 the squash is 0.44, so row 20 takes row 26 - 6 / 0.44,
          // about 12: what stood 14 above the ground now lies 6 above it. Rows that come from
          // outside the figure stay undrawn.
          int sy = static_cast<int>(std::lround(26 - (26 - y) / squash));
          // The figure also leans one pixel to the right with each frame.
          int sx = x - k;
          if (sy >= 0 && sy < 32 && sx >= 0 && sx < 32) {
            uint8_t c = stand.at(sx, sy);
            for (int i = 0; i < k; i++) c = Darker(c);
            s.at(x, y) = c;
          }
        }
      Outline(s);
      die[d].push_back(ss.Add(set, std::move(s), 0, 0));
    }
    // The fourth and last frame is the corpse. It lies level for north and south and slanted for
    // east. Both directions have length 1, as Oval needs.
    die[d].push_back(CellSprite(ss, set, 32, 32, [&](Pen& g) {
      P n = Perp(Facing(d));
      g.Ellipse({18, 24}, 7, 3, kBlood);
      g.Oval({15, 22}, n.x * n.x > 0.5 ? P{1, 0} : P{0.8, 0.6}, 7, 3, f.bones ? kBone : N0);
      g.Disc(P{15, 22} + P{-6, -1}, 2.4, f.bones ? kBone : st.skinDark);
    }));
  }
  t.list.push_back({kAnimDie, col.AddAnim(std::move(die))});
  // Only workers get the four carrying kinds. They have the same frame counts as standing and
  // walking, 1 and 4.
  if (type == kWorker) {
    t.list.push_back({kAnimCarryGoldStand, anim(Pose::Carry, 1, Load::Gold)});
    t.list.push_back({kAnimCarryGoldWalk, anim(Pose::CarryWalk, 4, Load::Gold)});
    t.list.push_back({kAnimCarryWoodStand, anim(Pose::Carry, 1, Load::Wood)});
    t.list.push_back({kAnimCarryWoodWalk, anim(Pose::CarryWalk, 4, Load::Wood)});
  }
  // Facing 4 looks south, towards the viewer, so the portrait shows a face.
  t.list.push_back({kAnimPortrait, col.AddAnim(Still({Portrait(ss, p, 1.2, {16, 16}, [&](Pen& g) {
                      DrawFigure(g, f, st, 4, Pose::Stand, 0, 1);
                    })}))});
  // Assigns into a slot that must already exist; WritePeople sizes the list before the first call.
  col.types[type] = std::move(t);
}

// ---- The catapult ----

void DrawCatapult(Pen& g, People p, int facing, int armAngle, int wheel, int broken) {
  const P d = Facing(facing), n = Perp(d), c{16, 18};
  for (int i = 0; i < 4; i++) {
    P w = c + d * (i < 2 ? 6 : -6) + n * (i % 2 ? 6.5 : -6.5);
    // The damage runs from 0 to 3: 0 and 1 draw the engine whole, 2 loses the arm and lets one
    // wheel slip, and 3 leaves the frame in pieces.
    if (broken >= 2 && i == 1) w = w + P{3, 4};
    g.Disc(w, 2.6, Grey(1));
    // A light spot near the rim shows the wheel turning, a quarter turn for each step of wheel.
    g.Disc(w + Rot({0, -1.4}, 90.0 * wheel), 0.8, kMetal);
  }
  if (broken < 3) {
    g.Box(c, d, 8, 5.5, p == kHumans ? kWood : kWoodDark);
    g.Box(c - d * 7, d, 1.5, 5.5, N1);
  } else {
    g.Box(c + P{-3, 2}, Rot(d, 30), 6, 2, kWoodDark);
    g.Box(c + P{4, 0}, Rot(d, -50), 5, 2, kWood);
    g.Box(c + P{0, 4}, d, 2, 2, N0);
  }
  if (broken >= 2) return;
  const P pivot = c - d * 2;
  double a = armAngle * kPi / 180;
  // The arm's angle is measured from straight back: 20 puts the tip 7.5 behind the pivot and 2.7
  // above it, 90 points up, and 160 puts it 7.5 in front.
  P tip = pivot + d * (-std::cos(a) * 8) + kUp * (std::sin(a) * 8);
  g.Line(pivot, tip, 1.8, kWoodDark);
  g.Disc(tip, 2.3, Earth(5));
  // The stone is in the cup while the angle is below 120. Of the strike's angles 20, 90 and 160,
  // the last shows the cup empty.
  if (armAngle < 120) g.Disc(tip, 1.3, Grey(5));
}

void AddCatapult(Collection& col, SpriteSets& ss, People p) {
  const int set = p == kHumans ? kSetHumanUnits : kSetOrcUnits;
  // arm, wheel and broken are functions of the frame number, so each animation states just what
  // changes in it and passes zero for the rest.
  auto anim = [&](int frames, auto arm, auto wheel, auto broken, bool walk = false) {
    Anim a;
    for (int d = 0; d < 5; d++)
      for (int k = 0; k < frames; k++)
        a[d].push_back(
            CellSprite(ss, set, 32, 32, [&](Pen& g) { DrawCatapult(g, p, d, arm(k), wheel(k), broken(k)); }));
    return col.AddAnim(walk ? Walking(std::move(a)) : std::move(a));
  };
  auto zero = [](int) { return 0; };
  Collection::Type t{Block(1, 110, 8), {}};
  t.list.push_back({kAnimStand, anim(
                                    1, [](int) { return 20; }, zero, zero)});
  t.list.push_back({kAnimWalk, anim(
                                   4, [](int) { return 20; }, [](int k) { return k; }, zero, true)});
  t.list.push_back({kAnimAct, anim(
                                  3, [](int k) { return 20 + 70 * k; }, zero, zero)});
  t.list.push_back({kAnimDie, anim(
                                  4, [](int) { return 20; }, zero, [](int k) { return k; })});
  t.list.push_back(
      {kAnimPortrait,
       col.AddAnim(Still({Portrait(ss, p, 1.2, {16, 16}, [&](Pen& g) { DrawCatapult(g, p, 3, 20, 0, 0); })}))});
  col.types[kCatapult] = std::move(t);
}

// ---- Ships: 64-pixel pictures centred on the anchor cell's centre ----

void DrawShip(Pen& g, People p, int type, int facing, int frame, bool moving, bool firing, int sinking) {
  const P d = Facing(facing), n = Perp(d), c{32, 32};
  struct Hull {
    double len, width;
  };
  // len and width are half measures, counted from the middle of the hull. The last line is the
  // submarine's and also serves any type not named above.
  const Hull h = type == kTanker       ? Hull{19, 8}
                 : type == kTransport  ? Hull{20, 10}
                 : type == kDestroyer  ? Hull{21, 6}
                 : type == kBattleship ? Hull{26, 9}
                                       : Hull{22, 5};
  const bool sub = type == kSubmarine;
  // Water around the hull: ripples at rest, a wake under way.
  if (!sinking) {
    for (int side : {-1, 1}) {
      P r = c + n * (side * (h.width + 2)) + d * ((frame % 2 ? 4 : -4) * side);
      g.Line(r - d * 3, r + d * 3, 1, WaterC(28));
    }
    if (moving)
      for (int i = 0; i < 3; i++) g.Disc(c - d * (h.len + 2 + 3 * i + (frame % 2) * 1.5), 2.2 - 0.5 * i, kFoam);
  }
  // Five corners: a pointed bow, the widest place half-way to it, and a stern at 0.85 of the
  // width. grow moves the whole outline out or in.
  auto hull = [&](double grow) {
    return std::vector<P>{c + d * (h.len + grow), c + d * (h.len * 0.5) + n * (h.width + grow),
                          c - d * (h.len + grow) + n * (h.width * 0.85 + grow),
                          c - d * (h.len + grow) - n * (h.width * 0.85 + grow),
                          c + d * (h.len * 0.5) - n * (h.width + grow)};
  };
  // Three hulls from large to small, each covering the middle of the one before, so a rim of the
  // nation's colour and a rim of planking stay visible around the deck.
  g.Poly(hull(1.2), sub ? N0 : N1);
  g.Poly(hull(0), sub ? WaterC(4) : p == kHumans ? Earth(9) : Grey(3));
  g.Poly(hull(-2.2), sub ? WaterC(8) : p == kHumans ? Earth(18) : Grey(5));
  P muzzle = c + d * (h.len + 3);
  switch (type) {
    case kTanker:
      g.Disc(c + d * 3, h.width * 0.75, Grey(2));
      g.Disc(c + d * 3 + P{-1.5, -1.5}, h.width * 0.3, Grey(6));
      g.Box(c - d * 12, d, 3, 4, kMetal);
      break;
    case kTransport:
      for (int i = -1; i <= 1; i++) g.Box(c + d * (8.0 * i), d, 3, 5.5, kWood);
      g.Box(c - d * 16, d, 2.5, 5, N2);
      break;
    case kDestroyer:
    case kBattleship: {
      int guns = type == kBattleship ? 2 : 1;
      for (int i = 0; i < guns; i++) {
        // A battleship's first turret stands 11 ahead and aims forward, its second 10 behind and
        // aims astern. A destroyer has one, 7 ahead. Only the first turret moves the muzzle, so a
        // single flash is drawn.
        P tur = c + d * (guns == 2 ? (i ? -10 : 11) : 7);
        P aim = i ? d * -1 : d;
        g.Line(tur, tur + aim * 9, 1.8, kMetalDark);
        g.Disc(tur, 3.6, kMetal);
        if (!i) muzzle = tur + aim * 10;
      }
      g.Box(c - d * (guns == 2 ? 0 : 8), d, 4, 3.5, N2);
      break;
    }
    default:  // submarine
      g.Oval(c - d * 3, d, 4, 2.5, N1);
      g.Line(c - d * 3, c - d * 3 + kUp * 4, 0.9, kMetal);
      muzzle = c + d * (h.len + 2);
      break;
  }
  if (firing) {
    // The first firing frame is a bright flash, any later one a smaller puff of grey smoke.
    g.Disc(muzzle, frame == 0 ? 3.2 : 2.2, frame == 0 ? kFireCore : Grey(7));
    if (frame == 0) g.Disc(muzzle, 1.6, pal::kWhite);
  }
  // Sinking: the water closes over the hull from its edges.
  if (sinking) {
    // The part that stays above water shrinks to 0.7, 0.4 and 0.1 of an ellipse slightly larger
    // than the hull for sinking 1, 2 and 3.
    double keep = 1 - 0.3 * sinking;
    auto& s = g.s;
    for (int y = 0; y < s.h; y++)
      for (int x = 0; x < s.w; x++) {
        if (!s.at(x, y)) continue;
        // The inverse of the pen's mapping, as in Cover, so the test runs in the same frame the
        // hull was drawn in, whatever the offset or scale.
        P q{(x + 0.5 - g.ox) / g.k, (y + 0.5 - g.oy) / g.k};
        double a = Dot(q - c, d) / (h.len + 2), b = Dot(q - c, n) / (h.width + 2);
        // Outside the ellipse two of three pixels are cleared and the third becomes foam. Adding
        // sinking shifts the pattern from frame to frame. Pixels that were never drawn have been
        // skipped, so the foam keeps to the ship's shape.
        if (a * a + b * b > keep * keep) s.at(x, y) = (x + y + sinking) % 3 ? 0 : kFoam;
      }
    for (int i = 0; i < sinking; i++) g.Disc(c + Rot(d, 120.0 * i) * (h.width + 3), 1.4, kFoam);
  }
}

void AddShip(Collection& col, SpriteSets& ss, People p, int type) {
  const int set = p == kHumans ? kSetHumanUnits : kSetOrcUnits;
  // Returns the pictures themselves and not an index, because the walk still has to go through
  // Walking before it is added. The wrapper below adds the others directly.
  auto frames = [&](int n, bool moving, bool firing, bool sinking) {
    Anim a;
    for (int d = 0; d < 5; d++)
      for (int k = 0; k < n; k++)
        a[d].push_back(CellSprite(ss, set, 64, 64,
                                  [&](Pen& g) { DrawShip(g, p, type, d, k, moving, firing, sinking ? k + 1 : 0); }));
    return a;
  };
  auto anim = [&](int n, bool moving, bool firing, bool sinking) {
    return col.AddAnim(frames(n, moving, firing, sinking));
  };
  Collection::Type t{Block(1, 150, type == kBattleship ? 7 : 5), {}};
  t.list.push_back({kAnimStand, anim(2, false, false, false)});
  // Enough frames to slide the two cells of a step smoothly.
  t.list.push_back({kAnimWalk, col.AddAnim(Walking(frames(8, true, false, false), 64))});
  // The tanker and the transport have the same two frames here but no muzzle flash.
  t.list.push_back({kAnimAct, anim(2, false, type != kTanker && type != kTransport, false)});
  t.list.push_back({kAnimDie, anim(3, false, false, true)});
  t.list.push_back({kAnimPortrait, col.AddAnim(Still({Portrait(ss, p, 0.75, {32, 32}, [&](Pen& g) {
                      DrawShip(g, p, type, 2, 0, false, false, 0);
                    })}))});
  col.types[type] = std::move(t);
}

// ---- Aircraft: 48-pixel pictures centred on the cell's centre ----

void DrawFlyer(Pen& g, People p, int type, int facing, int frame, bool attacking) {
  const P d = Facing(facing), n = Perp(d), c{24, 24};
  // The wing span through one beat, as a share of the full span: out, half in, in, half out. Four
  // frames close the cycle; the two hover frames use just the first two values.
  const double flap[4] = {1.0, 0.65, 0.3, 0.65};
  const uint8_t wing = p == kHumans ? Earth(26) : Grass(9), wingDark = p == kHumans ? Earth(18) : Grass(4);
  switch (type) {
    case kSaucer: {
      g.Disc(c, 11, kMetalDark);
      g.Disc(c, 9.5, kMetal);
      g.Ellipse(c, 9.5, 3, N1);
      g.Disc(c + P{0, -1}, 4, WaterC(27));
      // The lights move on by 22.5 degrees a frame, so after four frames each stands where its
      // neighbour began.
      for (int i = 0; i < 4; i++) g.Disc(c + Rot({0, -8}, 90.0 * i + 22.5 * frame), 1.2, i % 2 ? kGlow : kFireCore);
      if (attacking) g.Disc(c + P{0, 9}, 2 + frame, kGlow);
      return;
    }
    case kBomber: {
      g.Box(c - d * 1, d, 2.5, 15, wing);
      g.Box(c - d * 11, d, 1.5, 6, wingDark);
      g.Oval(c, d, 11, 4.5, N1);
      g.Oval(c + d * 2, d, 5, 2, N3);
      P nose = c + d * 12;
      // The propeller is seen edge on, so its turning shows as a change of length. The cosine of
      // 60 degrees times the frame gives half-lengths of 5, 2.5, 2.5 and 5 for frames 0..3.
      g.Line(nose + Perp(d) * Rot({1, 0}, 60.0 * frame).x * 5, nose - Perp(d) * Rot({1, 0}, 60.0 * frame).x * 5, 1,
             Grey(6));
      if (attacking) g.Disc(c + P{0, 3}, 2.5, Grey(1));
      return;
    }
    default: {
      const bool big = type == kFlyer;
      const double span = (big ? 18 : 13) * flap[frame % 4], len = big ? 10 : 7;
      for (int side : {-1, 1})
        g.Poly({c + d * 3 + n * (side * 3), c + n * (side * span) + d * -1, c + n * (side * span * 0.7) - d * 6,
                c - d * 3 + n * (side * 2)},
               side > 0 ? wing : wingDark);
      g.Line(c - d * (len - 1), c - d * (len + (big ? 6 : 3)), big ? 2.2 : 1.5, N0);
      g.Oval(c, d, len, big ? 4.2 : 3.2, N1);
      g.Oval(c + d * 1, d, len * 0.5, 1.6, N3);
      P head = c + d * (len + 1.5);
      g.Disc(head, big ? 3 : 2.2, p == kHumans ? Earth(24) : Grass(16));
      // The breath starts with the second frame. The first attack frame differs from flight in
      // nothing.
      if (attacking && frame > 0) {
        for (int i = 0; i < 3; i++) g.Disc(head + d * (3 + 3 * i), 1.6 + 0.6 * i + frame * 0.3, i ? kFire : kFireCore);
      }
    }
  }
}

void AddFlyer(Collection& col, SpriteSets& ss, People p, int type) {
  const int set = p == kHumans ? kSetHumanUnits : kSetOrcUnits;
  auto anim = [&](int frames, bool attacking) {
    Anim a;
    for (int d = 0; d < 5; d++)
      for (int k = 0; k < frames; k++)
        a[d].push_back(CellSprite(ss, set, 48, 48, [&](Pen& g) { DrawFlyer(g, p, type, d, k, attacking); }));
    return col.AddAnim(std::move(a));
  };
  Collection::Type t{Block(1, 100, 5), {}};
  // Moving and acting share the one flight animation, and the attack takes the kind that holds
  // dying for ground units. The flight frames don't go through Walking, so the pictures carry no
  // slide of their own.
  int hover = anim(2, false), fly = anim(4, false);
  t.list.push_back({kAnimStand, hover});
  t.list.push_back({kAnimWalk, fly});
  t.list.push_back({kAnimAct, fly});
  t.list.push_back({kAnimDie, anim(3, true)});
  t.list.push_back(
      {kAnimPortrait,
       col.AddAnim(Still({Portrait(ss, p, 0.95, {24, 24}, [&](Pen& g) { DrawFlyer(g, p, type, 3, 0, false); })}))});
  col.types[type] = std::move(t);
}

// ---- Buildings: a footprint of n cells drawn from its top-left corner ----

void DrawEmblem(Pen& g, People p, int type, P c, double r) {
  // r is the emblem's half size, and nearly everything scales with it apart from line widths. A
  // type without a case, such as the farm, gets no emblem.
  switch (type) {
    case kBarracks:
      g.Line(c + P{-r, -r}, c + P{r, r}, 2, kMetal);
      g.Line(c + P{r, -r}, c + P{-r, r}, 2, kMetal);
      g.Disc(c, r * 0.35, kGold);
      break;
    case kDetector:
      g.Line(c + P{0, r}, c + P{0, -r * 0.2}, 1.5, kMetalDark);
      g.Ellipse(c + P{0, -r * 0.4}, r, r * 0.45, kMetal);
      g.Disc(c + P{0, -r * 0.4}, r * 0.25, kGlow);
      break;
    case kHall:
      g.Rect(c.x - r * 0.6, c.y - r * 0.7, c.x + r * 0.5, c.y + r * 0.8, kWood);
      g.Rect(c.x - r * 0.45, c.y - r * 0.95, c.x + r * 0.35, c.y - r * 0.6, pal::kWhite);
      g.Line(c + P{r * 0.5, -r * 0.3}, c + P{r * 0.9, r * 0.3}, 1.4, kWood);
      break;
    case kLab:
      g.Poly({c + P{-r * 0.3, -r}, c + P{r * 0.3, -r}, c + P{r * 0.3, -r * 0.2}, c + P{r * 0.9, r}, c + P{-r * 0.9, r},
              c + P{-r * 0.3, -r * 0.2}},
             WaterC(26));
      g.Poly({c + P{-r * 0.6, r * 0.4}, c + P{r * 0.6, r * 0.4}, c + P{r * 0.9, r}, c + P{-r * 0.9, r}}, kGlow);
      break;
    case kRoost:
      g.Ellipse(c, r, r * 0.6, kWoodDark);
      g.Ellipse(c, r * 0.7, r * 0.35, Earth(3));
      for (int i = -1; i <= 1; i++) g.Ellipse(c + P{r * 0.35 * i, 0}, r * 0.22, r * 0.3, kBone);
      break;
    case kLumberMill:
      g.Line(c + P{-r, r * 0.5}, c + P{r, r * 0.5}, r * 0.5, kWood);
      g.Disc(c + P{0, -r * 0.25}, r * 0.7, kMetal);
      for (int i = 0; i < 8; i++) g.Disc(c + P{0, -r * 0.25} + Rot({0, -r * 0.75}, 45.0 * i), 1, kMetal);
      g.Disc(c + P{0, -r * 0.25}, r * 0.2, kMetalDark);
      break;
    case kFoundry:
    case kRefinery:
      if (type == kRefinery)
        for (int i = -1; i <= 1; i += 2) {
          g.Disc(c + P{r * 0.55 * i, 0}, r * 0.5, Grey(3));
          g.Disc(c + P{r * 0.55 * i - 1, -1}, r * 0.2, Grey(6));
        }
      else {
        g.Poly({c + P{-r, r * 0.3}, c + P{r, r * 0.3}, c + P{r * 0.6, r}, c + P{-r * 0.6, r}}, kMetalDark);
        g.Ellipse(c + P{0, r * 0.3}, r, r * 0.3, kFire);
      }
      break;
    case kMageTower:
      g.Poly({c + P{0, -r * 1.6}, c + P{r * 0.8, r}, c + P{-r * 0.8, r}}, N2);
      g.Poly({c + P{0, -r * 1.6}, c + P{r * 0.2, r}, c + P{-r * 0.25, r}}, N3);
      g.Disc(c + P{0, -r * 1.6}, r * 0.3, kGlow);
      break;
    case kSmithy:
      g.Poly({c + P{-r, -r * 0.3}, c + P{r, -r * 0.3}, c + P{r * 0.4, r * 0.2}, c + P{r * 0.4, r * 0.8},
              c + P{-r * 0.4, r * 0.8}, c + P{-r * 0.4, r * 0.2}},
             Grey(2));
      g.Line(c + P{r * 0.2, -r}, c + P{r * 0.9, -r * 0.4}, 1.5, kWood);
      break;
    case kShipyard:
      for (int i = -1; i <= 1; i++) g.Line(c + P{-r, r * 0.4 * i}, c + P{r, r * 0.4 * i}, 1.2, kWood);
      g.Line(c + P{0, -r}, c + P{0, r}, 1.5, kWoodDark);
      g.Line(c + P{-r * 0.7, r * 0.3}, c + P{0, r}, 1.3, kWoodDark);
      g.Line(c + P{r * 0.7, r * 0.3}, c + P{0, r}, 1.3, kWoodDark);
      break;
    case kTownCentre:
    case kKeep:
    case kCastle:
      g.Line(c + P{0, r}, c + P{0, -r}, 1.3, kWoodDark);
      g.Poly({c + P{0, -r}, c + P{r, -r * 0.6}, c + P{0, -r * 0.2}}, p == kHumans ? N3 : N2);
      break;
    case kMissileSilo:
      g.Disc(c, r, Grey(2));
      g.Disc(c, r * 0.75, Grey(4));
      g.Line(c + P{-r * 0.75, 0}, c + P{r * 0.75, 0}, 1, Grey(1));
      break;
    default:
      break;
  }
}

// Construction stages 0..3: foundation, scaffold, walls, finished.
void DrawBuilding(Pen& g, People p, int type, int stage, int frame) {
  const int n = kTypes[type].size;
  // The 3-pixel margin leaves room for the outline inside the footprint. The eaves lie at 58
  // percent of the height: for three cells S is 96, the roof spans 3 to 55.7 and the walls reach
  // down to 93.
  const double S = 32.0 * n, x0 = 3, x1 = S - 3, top = 3, eave = S * 0.58, bottom = S - 3;
  const bool human = p == kHumans;
  const uint8_t wall = human ? Rock(18) : kWood, wallLine = human ? Rock(11) : kWoodDark;
  const double mid = (x0 + x1) / 2;

  // The platform has a drawing of its own and returns early: a low base, then the deck, then the
  // derrick, and at the end the pennant. A frame above 0 adds the flame, which flickers by one
  // pixel of radius.
  if (type == kOilPlatform) {
    for (double lx : {6.0, S - 8})
      for (double ly : {S * 0.45, S - 6}) g.Line({lx, ly - 6}, {lx, ly}, 2, kWoodDark);
    if (stage == 0) {
      g.Rect(x0 + 2, S * 0.3, x1 - 2, S - 8, Grey(2));
      return;
    }
    g.Rect(x0, S * 0.28, x1, S - 10, Grey(4));
    g.Rect(x0, S * 0.28, x1, S * 0.33, Grey(6));
    g.Disc({S * 0.7, S * 0.6}, S * 0.13, Grey(1));
    if (stage >= 2) {
      P base1{S * 0.2, S * 0.62}, base2{S * 0.5, S * 0.62}, apex{S * 0.35, S * 0.06};
      g.Line(base1, apex, 1.5, kMetal);
      g.Line(base2, apex, 1.5, kMetal);
      for (int i = 1; i <= 3; i++) {
        // The derrick's cross bars sit at a quarter, half and three quarters of the height. Moving
        // both ends towards the apex by the same share keeps them level and within the legs.
        double t = i / 4.0;
        g.Line(base1 + (apex - base1) * t, base2 + (apex - base2) * t, 1, kMetalDark);
      }
      if (stage == 3) {
        g.Poly({apex, apex + P{8, 2}, apex + P{0, 5}}, N2);
        if (frame) {
          g.Disc(apex + P{0, -1}, 2.5 + frame % 2, kFire);
          g.Disc(apex + P{0, -1}, 1.4, kFireCore);
        }
      }
    }
    return;
  }
  if (type == kTeleport) {
    g.Ellipse({S / 2, S / 2 + 4}, S * 0.42, S * 0.3, stage ? Grey(4) : Earth(8));
    if (stage >= 2) g.Ellipse({S / 2, S / 2 + 4}, S * 0.34, S * 0.23, N1);
    if (stage == 3) {
      g.Ellipse({S / 2, S / 2 + 4}, S * 0.24, S * 0.15, kGlow);
      g.Ellipse({S / 2, S / 2 + 4}, S * 0.1, S * 0.06, pal::kWhite);
    }
    return;
  }

  // Kind 1 covers the missile defence and the long gun as well, so they share the narrow tower
  // shape below.
  const bool tower = kTypes[type].kind == 1;
  // Foundation: the footprint staked out.
  if (stage == 0) {
    g.Rect(x0, top + 6, x1, bottom, Earth(8));
    g.Rect(x0 + 2, top + 8, x1 - 2, bottom - 2, Earth(11));
    for (double sx : {x0 + 1, x1 - 2})
      for (double sy : {top + 7, bottom - 2}) g.Disc({sx, sy}, 1.5, kWood);
    return;
  }
  // Five strips, 5 pixels apart, form the field. They are bare earth during the building work and
  // turn green only at stage 3.
  if (type == kFarm) {
    // A field in the lower half, a cottage above it.
    for (int i = 0; i < 5; i++)
      g.Rect(x0, S * 0.55 + i * 5, x1, S * 0.55 + i * 5 + 3, stage == 3 ? Grass(22) : Earth(10));
  }
  // From here on the walls, roof and door are drawn from these five edges alone. A farm or tower
  // differs from a large building just by moving them, so new shapes should be made here.
  double wl = x0, wr = x1, roofTop = top, wallTop = eave, wallBottom = bottom;
  // On the farm's 64 pixels the cottage ends at x = 39.7 and its walls stand from y = 21.8 to
  // 33.3, clear of the field that starts at 35.2.
  if (type == kFarm) wr = S * 0.62, wallBottom = S * 0.52, wallTop = S * 0.34;
  if (tower) wl = S * 0.25, wr = S * 0.75, roofTop = top, wallTop = S * 0.42;
  // At stage 1 the walls have reached 45 percent of their height. They are measured up from the
  // bottom, so they grow from the ground.
  const double walls = stage == 1 ? 0.45 : 1.0;
  g.Rect(wl, wallBottom - (wallBottom - wallTop) * walls, wr, wallBottom, wall);
  for (double y = wallBottom - 4; y > wallBottom - (wallBottom - wallTop) * walls; y -= 4)
    g.Rect(wl, y, wr, y + 1, wallLine);
  if (!human)
    for (double x = wl + 3; x < wr; x += 4)
      g.Rect(x, wallBottom - (wallBottom - wallTop) * walls, x + 1, wallBottom, wallLine);
  if (stage == 1) {
    for (double x = wl; x <= wr; x += (wr - wl) / 3) g.Line({x, wallTop - 6}, {x, wallBottom}, 1.3, kWood);
    g.Line({wl, wallTop - 4}, {wr, wallTop - 4}, 1.2, kWood);
    return;
  }
  // The roof: rafters while it is being built, tiles or thatch when done.
  if (stage == 2) {
    // Five rafters at quarter steps. The added 0.1 lets the last one be drawn even if the repeated
    // additions overshoot wr by a rounding error.
    for (double x = wl; x <= wr + 0.1; x += (wr - wl) / 4)
      g.Line({x, wallTop}, {(wl + wr) / 2, roofTop + 2}, 1.2, kWood);
    return;
  }
  const uint8_t roof = N1, roofLight = N3, roofDark = N0;
  if (human) {
    g.Poly({{wl - 1, wallTop}, {wr + 1, wallTop}, {wr - 2, roofTop}, {wl + 2, roofTop}}, roof);
    for (double y = roofTop + 3; y < wallTop; y += 3) g.Rect(wl + 1, y, wr - 1, y + 1, roofDark);
    g.Rect(wl + 2, roofTop, wr - 2, roofTop + 1.5, roofLight);
  } else {
    g.Poly({{wl - 2, wallTop}, {wr + 2, wallTop}, {wr - 1, roofTop + 3}, {wl + 1, roofTop + 3}}, roof);
    for (double x = wl; x < wr - 2; x += 5)
      g.Poly({{x, roofTop + 4}, {x + 5, roofTop + 4}, {x + 2.5, roofTop - 1}}, roofDark);
    // The horns lean outwards: the one left of the middle to the left, the other to the right.
    for (double x : {wl - 1, wr + 1}) g.Line({x, wallTop}, {x + (x < mid ? -2 : 2), wallTop - 6}, 1.2, kBone);
  }
  // Shade on the right of the walls, the door and windows, the towers'
  // slits and guns.
  g.Rect(wr - (wr - wl) * 0.12, wallTop, wr, wallBottom, wallLine);
  // The door is 16 percent of the wall's width, but at least 3 pixels so that it survives on
  // narrow walls.
  const double dw = std::max(3.0, (wr - wl) * 0.16), dh = (wallBottom - wallTop) * 0.6, dm = (wl + wr) / 2;
  g.Rect(dm - dw / 2, wallBottom - dh, dm + dw / 2, wallBottom, Earth(3));
  g.Rect(dm - dw / 2 + 1, wallBottom - dh + 1, dm + dw / 2 - 1, wallBottom - dh + 2, kWoodDark);
  // Windows need a wall wider than 40 pixels. Farms, with about 37, and towers, with 32, go
  // without.
  if (wr - wl > 40)
    for (int side : {-1, 1}) {
      double wx = dm + side * (wr - wl) * 0.27;
      g.Rect(wx - 2.5, wallBottom - dh, wx + 2.5, wallBottom - dh + 4, pal::kYellow);
      g.Rect(wx - 2.5, wallBottom - dh + 4, wx + 2.5, wallBottom - dh + 5, wallLine);
    }
  // Towers get a parapet and their weapon and return here, so they never reach the emblem.
  if (tower) {
    g.Rect(wl - 2, wallTop - 3, wr + 2, wallTop, wallLine);
    for (double x = wl - 2; x < wr + 1; x += 4) g.Rect(x, wallTop - 6, x + 2, wallTop - 3, wall);
    P c{(wl + wr) / 2, (roofTop + wallTop) / 2};
    if (type == kGuardTower || type == kWatchTower) g.Rect(c.x - 0.8, wallTop + 3, c.x + 0.8, wallTop + 9, Grey(0));
    if (type == kCannonTower) g.Line(c, c + P{10, 6}, 3, Grey(1));
    if (type == kLongGun) g.Line(c + P{-4, 2}, c + P{14, -8}, 4, Grey(2));
    if (type == kMissileDefence)
      for (int i = -1; i <= 1; i++) g.Line(c + P{4.0 * i, 4}, c + P{4.0 * i + 2, -6}, 2.4, kMetal);
    return;
  }
  if (type == kKeep || type == kCastle) {
    // A keep has a single turret on the right, a castle one on each side. They are painted after
    // the main roof and stand in front of it.
    std::vector<double> xs = type == kCastle ? std::vector<double>{x0 + 4, x1 - 4} : std::vector<double>{x1 - 6};
    for (double x : xs) {
      g.Rect(x - 5, top + 2, x + 5, wallBottom, wall);
      g.Rect(x - 6, top, x + 6, top + 4, wallLine);
      g.Poly({{x - 5, top}, {x + 5, top}, {x, top - 2}}, roofLight);
    }
  }
  // The emblem sits in the middle of the roof, and its half size is about a third of the roof's
  // height: 17.9 for a building of three cells.
  DrawEmblem(g, p, type, {(wl + wr) / 2, (roofTop + wallTop) / 2 + 1}, (wallTop - roofTop) * 0.34);
  // The missile silo's hatch opens through its launch.
  if (type == kMissileSilo && frame) {
    P c{(wl + wr) / 2, (roofTop + wallTop) / 2 + 1};
    // The opening grows from 2 to 4 to 6 pixels over frames 1..3, and the tip of the missile
    // appears from frame 2. Frame 0 leaves the closed hatch of the emblem.
    g.Disc(c, 2.0 * frame, Grey(0));
    if (frame >= 2) g.Poly({c + P{-2, 2}, c + P{2, 2}, c + P{0, -2.0 * frame}}, N3);
  }
}

void AddBuilding(Collection& col, SpriteSets& ss, People p, int type) {
  const int set = p == kHumans ? kSetHumanBuildings : kSetOrcBuildings, S = 32 * kTypes[type].size;
  // Buildings are drawn from the footprint's top-left corner and placed at offset 0. That is why
  // this doesn't use CellSprite, which centres its picture on one cell.
  auto picture = [&](int stage, int frame) {
    Sprite s(S, S);
    Pen g{s};
    DrawBuilding(g, p, type, stage, frame);
    Outline(s);
    return ss.Add(set, std::move(s), 0, 0);
  };
  Collection::Type t{Block(kTypes[type].size, 400, kTypes[type].kind == 1 ? 6 : 1), {}};
  t.block.KindFlags = MonsterType::KF_BUILDING;
  // The finished picture is drawn once and used twice, as the standing animation and as the last
  // construction stage, so the two can't drift apart.
  Frame done = picture(3, 0);
  t.list.push_back({kAnimStand, col.AddAnim(Still({done}))});
  t.list.push_back({kAnimSite, col.AddAnim(Still({picture(0, 0), picture(1, 0), picture(2, 0), done}))});
  if (type == kOilPlatform || type == kMissileSilo) {
    std::vector<Frame> frames;
    // The frames start at 1 because frame 0 is the resting picture. The platform has two, the silo
    // three.
    for (int k = 1; k <= (type == kOilPlatform ? 2 : 3); k++) frames.push_back(picture(3, k));
    t.list.push_back({kAnimSpecial, col.AddAnim(Still(frames))});
  }
  // Scales any footprint to 34 pixels, which fits the 38-pixel height of the portrait: 0.53 for
  // two cells, 0.27 for four.
  double scale = 34.0 / S;
  t.list.push_back({kAnimPortrait, col.AddAnim(Still({Portrait(ss, p, scale, {S / 2.0, S / 2.0},
                                                               [&](Pen& g) { DrawBuilding(g, p, type, 3, 0); })}))});
  col.types[type] = std::move(t);
}

void WritePeople(const std::string& dir, SpriteSets& ss, People p) {
  Collection col;
  // The slots are made up front so that the Add functions can store by type index. The position in
  // this list becomes the position in the ".gmc" file.
  col.types.resize(kTypeCount);
  // The loop must run in rising type order, because each call appends the type's portrait to the
  // icon set.
  for (int t = 0; t < kTypeCount; t++) {
    switch (kTypes[t].place) {
      case Place::Land:
        if (t == kCatapult)
          AddCatapult(col, ss, p);
        else
          AddFigureType(col, ss, p, t);
        break;
      case Place::Water:
        AddShip(col, ss, p, t);
        break;
      case Place::Air:
        AddFlyer(col, ss, p, t);
        break;
      // Land, coast and sea buildings all come here. Their differences are left to DrawBuilding.
      default:
        AddBuilding(col, ss, p, t);
        break;
    }
  }
  col.Write(dir, kCollection[p]);
}

// ---- Weapon looks ----

// Pixel values of blended looks are darkness rows, 1..31.
void DrawLook(Pen& g, int w, int facing, int frame, int frames) {
  const P d = Facing(facing), c{16, 16};
  // The animation's progress from 0 at the first frame to 1 at the last. A look with one frame
  // stays at 0, which also avoids a division by zero.
  const double t = frames > 1 ? frame / double(frames - 1) : 0;
  auto burst = [&](double r) {
    // The burst cools as it grows: the white heart goes at half time, then the outer fire turns
    // grey, and the core follows last. With five frames t is 0, 0.25, 0.5, 0.75 and 1.
    g.Disc(c, r, t > 0.7 ? Grey(4) : kFire);
    g.Disc(c, r * 0.65, t > 0.8 ? Grey(6) : kFireCore);
    if (t < 0.5) g.Disc(c, r * 0.3, pal::kWhite);
  };
  switch (w) {
    case kArrow:
      g.Line(c - d * 5, c + d * 4, 1, kWood);
      g.Line(c + d * 3.5, c + d * 6, 1.6, kMetal);
      g.Line(c - d * 5 + Perp(d) * 1.5, c - d * 3.5, 0.9, pal::kWhite);
      break;
    case kAxe: {
      // A quarter turn for each frame, so the four frames make one full spin.
      P v = Rot(d, 90.0 * frame);
      g.Line(c - v * 4, c + v * 4, 1.2, kWood);
      g.Poly({c + v * 4, c + v * 1.5, c + v * 2 + Perp(v) * 3.5, c + v * 4.5 + Perp(v) * 3}, kMetal);
      break;
    }
    case kBoulder:
      g.Disc(c, 3.8, Grey(4));
      g.Disc(c + Rot({-1.3, -1.3}, 180.0 * frame), 1.3, Grey(7));
      break;
    case kCannonBall:
      g.Disc(c, 2.6, Grey(1)), g.Disc(c + P{-0.8, -0.8}, 0.8, Grey(6));
      break;
    case kShipShell:
      g.Disc(c, 2.2, Grey(2)), g.Disc(c, 1, kFire);
      break;
    case kFireball:
      for (int i = 3; i >= 1; i--) g.Disc(c - d * (2.5 * i), 2.8 - 0.6 * i + 0.4 * frame, i > 1 ? kFire : kFireCore);
      g.Disc(c + d * 1, 3.3, kFire);
      g.Disc(c + d * 1, 1.8, frame ? pal::kWhite : kFireCore);
      break;
    case kMagicBolt:
      g.Line(c - d * 6, c + d * 6, 3, kGlow);
      g.Line(c - d * 5, c + d * 6, 1.2, pal::kWhite);
      if (frame) g.Disc(c + d * 6, 2.2, kGlow);
      break;
    case kFlame:
    case kFlameSmall: {
      double k = w == kFlame ? 1.0 : 0.65;
      for (int i = -1; i <= 1; i++) {
        // Each tongue has its own phase, so the three don't rise and fall together. The height
        // stays between 5 and 11 before the scale k.
        double hgt = (8 + 3 * std::sin(frame * 1.7 + i * 2.1)) * k;
        P base = c + P{4.0 * i * k, 5 * k};
        g.Poly({base + P{-3 * k, 0}, base + P{3 * k, 0}, base + P{0.8 * i, -hgt}}, kFire);
        g.Poly({base + P{-1.5 * k, 0}, base + P{1.5 * k, 0}, base + P{0.4 * i, -hgt * 0.6}}, kFireCore);
      }
      break;
    }
    case kBuildingBlast:
      burst(5 + 8 * t);
      break;
    case kExplosion:
      burst(4 + 7 * t);
      break;
    case kExplosionBig:
      burst(6 + 9 * t);
      for (int i = 0; i < 6; i++) g.Disc(c + Rot({0, -(8 + 6 * t)}, 60.0 * i + 15), 1.2, Grey(2));
      break;
    case kFireBurst:
      for (int i = 0; i < 8; i++) {
        P v = Rot({0, -1}, 45.0 * i);
        g.Line(c + v * (2 + 4 * t), c + v * (5 + 8 * t), 2.4 - t, i % 2 ? kFire : kFireCore);
      }
      break;
    case kShardFly:
      g.Poly({c + d * 4, c + Perp(d) * 2, c - d * 3, c - Perp(d) * 1.5}, WaterC(28));
      break;
    case kShardBreak:
      for (int i = 0; i < 5; i++) g.Disc(c + Rot({0, -(2 + 5 * t)}, 72.0 * i), 1.2, i % 2 ? WaterC(28) : pal::kWhite);
      break;
    case kMagicBlast:
      // The outer disc's darkness falls from 22 to 12 and the inner one's from 28 to 18 as the
      // blast spreads. Changed numbers must stay within 1..31, the rows a blended look may hold.
      g.Disc(c, 5 + 9 * t, static_cast<uint8_t>(22 - 10 * t));
      g.Disc(c, (5 + 9 * t) * 0.6, static_cast<uint8_t>(28 - 10 * t));
      break;
    case kSmoke:
    case kSmokeSmall: {
      // The small smoke is the same cloud at 0.6 of the size. The puffs fade from 14 to 6 and the
      // middle from 18 to 8, while the cloud turns by 30 degrees a frame.
      double k = w == kSmoke ? 1.0 : 0.6;
      for (int i = 0; i < 3; i++)
        g.Disc(c + Rot({0, -3 * k}, 120.0 * i + 30 * frame), (3 + 4 * t) * k, static_cast<uint8_t>(14 - 8 * t));
      g.Disc(c, (2.5 + 3 * t) * k, static_cast<uint8_t>(18 - 10 * t));
      break;
    }
    case kTorpedo:
      g.Line(c - d * 8, c - d * 4, 2, kFoam);
      g.Oval(c, d, 5, 1.6, Grey(1));
      break;
    case kBomb:
      g.Ellipse(c, 2.4, 3.6, Grey(1));
      g.Line(c + P{-2, -4}, c + P{2, -4}, 1, Grey(3 + frame * 2));
      break;
    case kMissile:
    case kInterceptor: {
      double k = w == kMissile ? 1.0 : 0.65;
      g.Line(c - d * (6 * k), c - d * ((8 + 2 * frame) * k), 2.5 * k, frame ? kFireCore : kFire);
      g.Line(c - d * (6 * k), c + d * (5 * k), 2.4 * k, kMetal);
      g.Disc(c + d * (5 * k), 1.3 * k, pal::kRed);
      g.Line(c - d * (5 * k) + Perp(d) * (2.5 * k), c - d * (5 * k) - Perp(d) * (2.5 * k), 1.2, kMetalDark);
      break;
    }
    case kTeleportFlash:
      g.Disc(c, 3 + 10 * t, kGlow);
      g.Disc(c, (3 + 10 * t) * 0.7, 0);  // a ring: the middle cleared again
      for (int i = 0; i < 4; i++) g.Disc(c + Rot({0, -(2 + 5 * t)}, 90.0 * i + 45 * frame), 1.2, pal::kWhite);
      break;
    case kLightning: {
      P a = c - d * 14, n = Perp(d);
      for (int i = 1; i <= 5; i++) {
        // Five steps of 5.6 lead from 14 behind the centre to 14 ahead of it. The corners swing 3
        // to either side, and the last one is put back on the axis. Frame 1 mirrors the zigzag,
        // and frame 2 repeats the first in the glow colour.
        P b = c - d * 14 + d * (5.6 * i) + n * ((i % 2 ? 3 : -3) * (i == 5 ? 0 : 1) * (frame == 1 ? -1 : 1));
        g.Line(a, b, 1.6, frame == 2 ? kGlow : pal::kWhite);
        a = b;
      }
      break;
    }
  }
}

void WriteWeapons(const std::string& dir, SpriteSets& ss) {
  Collection col;
  // The types are appended in the order of the weapon numbers, so the place in the collection is
  // the weapon's number.
  for (int w = 0; w < kWeaponCount; w++) {
    const WeaponInfo& info = kWeapons[w];
    // Looks that animate without a direction, and the lightning, get 32 pixels. The rest get 16,
    // which leaves 8 on each side of the centre.
    const int side = info.frames > 1 && !info.directional ? 32 : (w == kLightning ? 32 : 16);
    Anim a;
    for (int d = 0; d < 5; d++) {
      if (d > 0 && !info.directional) {
        // One picture serves every direction, so the other facings reuse the sprite numbers of
        // facing 0 and no copies enter the set.
        a[d] = a[0];
        continue;
      }
      for (int k = 0; k < info.frames; k++)
        a[d].push_back(CellSprite(
            ss, kSetShots, side, side, [&](Pen& g) { DrawLook(g, w, d, k, info.frames); }, !info.blended));
    }
    // A weapon's life field holds its number of pictures over the facings: 4 * 8 = 32 for the axe,
    // 5 for the explosion. The outline is left off blended looks above because its colour, 1,
    // would count as a darkness row.
    Collection::Type t{Block(1, static_cast<uint16_t>(info.frames * (info.directional ? 8 : 1)), info.range), {}};
    t.block.PiercingDamage = info.piercing;
    t.block.BasicDamage = info.basic;
    if (info.directional) t.block.BuildFlags = MonsterType::BF_FACINGS;
    t.list.push_back({kAnimStand, col.AddAnim(std::move(a))});
    col.types.push_back(std::move(t));
  }
  col.Write(dir, kWeaponCollection);
}

// ---- The command panel's pictures ----

// A button picture: the portraits' back and rim round a symbol drawn in a
// 46 x 38 frame centred on (23, 19).
template <class Draw>
Sprite Button(Draw draw) {
  // Composed like a portrait, symbol first and background after the outline, but returned to the
  // caller, which decides its place in the set.
  Sprite fig(kPortraitW, kPortraitH);
  Pen g{fig, 0, 0, 1};
  draw(g);
  Outline(fig);
  Sprite s(kPortraitW, kPortraitH);
  for (int y = 0; y < s.h; y++)
    for (int x = 0; x < s.w; x++) {
      const bool rim = x == 0 || y == 0 || x == s.w - 1 || y == s.h - 1;
      s.at(x, y) = rim ? kPortraitRim : fig.at(x, y) ? fig.at(x, y) : kPortraitBack;
    }
  return s;
}

void Arrow(Pen& g, P from, P to, double w, uint8_t c) {
  // from and to must differ, as the direction is divided by their distance.
  const P d = (to - from) * (1.0 / std::sqrt(Dot(to - from, to - from)));
  // The shaft stops 4 short of the tip, inside the head of length 7, so its round end doesn't
  // blunt the point.
  g.Line(from, to - d * 4, w, c);
  g.Poly({to, to - d * 7 + Perp(d) * 5, to - d * 7 - Perp(d) * 5}, c);
}
void Sword(Pen& g, P hilt, P tip) {
  // Here too the two ends must be different points. The grip extends 5 behind hilt, so the whole
  // sword is longer than the distance given.
  const P d = (tip - hilt) * (1.0 / std::sqrt(Dot(tip - hilt, tip - hilt)));
  g.Line(hilt, tip, 3, kMetal);
  g.Line(hilt + Perp(d) * 5, hilt - Perp(d) * 5, 2.5, kGold);
  g.Line(hilt, hilt - d * 5, 2.5, kWood);
}
void House(Pen& g, P c, double w, double h, uint8_t roof) {
  // c is the middle of the walls only. The roof adds 8 above them and 3 on either side.
  g.Rect(c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2, Rock(18));
  g.Poly({c + P{-w / 2 - 3, -h / 2}, c + P{w / 2 + 3, -h / 2}, c + P{0, -h / 2 - 8}}, roof);
  g.Rect(c.x - 2, c.y + h / 2 - 6, c.x + 2, c.y + h / 2, kWoodDark);
}

// The order and menu icons in the nation files' order: move, stop, attack,
// patrol, hold, harvest, repair, unload, shoot the ground, launch, rally
// point, wall, back; then the three build menus.
Sprite OrderPicture(int i) {
  const P c{23, 19};
  return Button([&](Pen& g) {
    // i is the icon's place after kOrderSpriteFirst, so reordering the cases changes which button
    // shows which picture.
    switch (i) {
      case 0: Arrow(g, {10, 28}, {36, 10}, 4, N1); break;
      case 1: g.Rect(14, 10, 32, 28, kBlood); g.Rect(18, 14, 28, 24, Grey(8)); break;
      case 2: Sword(g, {12, 30}, {34, 8}); Sword(g, {34, 30}, {12, 8}); break;
      case 3: Arrow(g, {8, 14}, {36, 14}, 3, N1); Arrow(g, {38, 25}, {10, 25}, 3, N2); break;
      case 4: g.Poly({{14, 8}, {32, 8}, {32, 20}, {23, 31}, {14, 20}}, N1); g.Line({23, 10}, {23, 27}, 2, kGold); break;
      case 5: g.Disc({16, 25}, 6, kGold); g.Line({24, 8}, {36, 30}, 3, kWood); g.Line({18, 10}, {32, 8}, 3, kMetal); break;
      case 6: g.Line({12, 30}, {28, 14}, 4, kWood); g.Rect(24, 7, 36, 15, kMetal); break;
      case 7: Arrow(g, {23, 6}, {23, 32}, 4, N1); g.Line({10, 33}, {36, 33}, 2, kWood); break;
      case 8: g.Disc(c, 12, kBlood); g.Disc(c, 9, Grey(8)); g.Disc(c, 5, kBlood); g.Disc(c, 2, Grey(8)); break;
      case 9: g.Poly({{23, 4}, {29, 14}, {29, 28}, {17, 28}, {17, 14}}, Grey(7)); g.Disc({23, 32}, 4, kFire); break;
      case 10: g.Line({16, 6}, {16, 33}, 2, kWood); g.Poly({{17, 7}, {34, 12}, {17, 18}}, N1); break;
      case 11:
        // Three courses of bricks, with the middle one shifted by 4 to give a wall bond.
        for (int r = 0; r < 3; r++)
          for (int k = 0; k < 3; k++) g.Rect(9 + k * 10 + (r % 2) * 4, 10 + r * 7, 17 + k * 10 + (r % 2) * 4, 16 + r * 7, Rock(20));
        break;
      case 12: Arrow(g, {36, 19}, {9, 19}, 4, N1); break;
      case 13: House(g, {23, 23}, 20, 14, N1); break;
      case 14: g.Rect(17, 12, 29, 33, Rock(18)); g.Poly({{14, 12}, {32, 12}, {23, 3}}, N1); break;
      default: House(g, {23, 19}, 18, 10, N1); g.Rect(6, 28, 40, 33, WaterC(20)); break;
    }
  });
}

// A spell: its colour as a burst, ring or bolt, by code.
Sprite SpellPicture(int k) {
  const P c{23, 19};
  static const uint8_t kColour[] = {kFire, kFire, WaterC(28), kGlow, Grey(3), kFire, pal::kYellow, WaterC(31), kGlow};
  // The table has nine one-byte entries, so sizeof is also their number. Codes from 9 on start
  // again, and since the shape repeats every three codes, code 9 gives the same picture as code 0.
  const uint8_t col = kColour[k % (sizeof kColour)];
  return Button([&](Pen& g) {
    switch (k % 3) {
      case 0: g.Disc(c, 13, col); g.Disc(c, 9, kPortraitBack); g.Disc(c, 4, col); break;
      case 1:
        for (int i = 0; i < 5; i++) g.Line({10.0 + 6 * i, 6}, {6.0 + 6 * i, 32}, 2, col);
        break;
      default: g.Poly({{26, 4}, {16, 20}, {24, 20}, {18, 34}, {32, 15}, {24, 15}}, col); break;
    }
  });
}

// An upgrade: a blade, an arrow, a shield or a tower, and a plus.
Sprite UpgradePicture(int u) {
  return Button([&](Pen& g) {
    // Four symbols repeat over the sixteen upgrades. The plus goes on afterwards, to the right,
    // and is the same for each.
    switch (u % 4) {
      case 0: Sword(g, {12, 30}, {30, 8}); break;
      case 1: Arrow(g, {10, 30}, {32, 8}, 2.5, kWood); break;
      case 2: g.Poly({{10, 8}, {28, 8}, {28, 20}, {19, 31}, {10, 20}}, N1); break;
      default: g.Rect(12, 12, 26, 33, Rock(18)); g.Poly({{9, 12}, {29, 12}, {19, 3}}, N1); break;
    }
    g.Rect(31, 22, 43, 26, kGold);
    g.Rect(35, 18, 39, 30, kGold);
  });
}

void AddPanelPictures(SpriteSets& ss, People p) {
  // Has to run after WritePeople for the same people: the portraits must already fill the first
  // places of the set.
  std::vector<Sprite>& set = ss.sets[IconSet(p)];
  const auto pad = [&](int to) {
    while (static_cast<int>(set.size()) < to) set.emplace_back(1, 1);
  };
  // Fills gaps with 1 x 1 sprites so that each group starts at its fixed number. The 44 portraits
  // need none here, the orders end at 60 and get four fillers up to 64, and the spells end exactly
  // at 80. A set that is already too long isn't cut, so the groups would shift.
  pad(kOrderSpriteFirst);
  for (int i = 0; i < kOrderSprites; i++) set.push_back(OrderPicture(i));
  pad(kSpellSpriteFirst);
  for (int k = 0; k < kSpellSprites; k++) set.push_back(SpellPicture(k));
  pad(kUpgradeSpriteFirst);
  for (int u = 0; u < kUpgradeSprites; u++) set.push_back(UpgradePicture(u));
}

// An oil spot on the water, 64 pixels square: frame 0 of the first set,
// which the map view draws from the top-left of the cell up and left of
// the spot's cell.
Sprite OilSpot() {
  Sprite s(64, 64);
  Pen g{s, 0, 0, 1};
  // Four ellipses from dark to light, the last two as highlights. The spot isn't outlined, so it
  // has no hard rim on the water.
  g.Ellipse({32, 32}, 24, 16, Grey(0));
  g.Ellipse({28, 29}, 17, 10, Grey(1));
  g.Ellipse({24, 26}, 8, 3, Grey(4));
  g.Ellipse({40, 37}, 5, 2, Grey(6));
  return s;
}

void WriteUnitGraphics(const std::string& dir) {
  SpriteSets ss;
  // Must come before the people are drawn, as the spot has to be sprite 0 of this set.
  ss.Add(kSetHumanUnits, OilSpot(), 0, 0);
  WritePeople(dir, ss, kHumans);
  WritePeople(dir, ss, kOrcs);
  AddPanelPictures(ss, kHumans);
  AddPanelPictures(ss, kOrcs);
  WriteWeapons(dir, ss);
  std::string list;
  // The sets are encoded last, when nothing more is added to them. The loop's order is the order
  // of the list, and a frame's set number counts its lines.
  for (int i = 0; i < kSpriteSetCount; i++) {
    std::vector<Sprite> half;
    // One half-size sprite for each full-size one, in the same order, so a sprite number means the
    // same picture in both files.
    for (const Sprite& s : ss.sets[i]) half.push_back(Half(s));
    WriteBytes(dir, std::string(kSpriteSetName[i]) + ".rlc", EncodeRlc(ss.sets[i]));
    WriteBytes(dir, std::string(kSpriteSetName[i]) + ".rlx", EncodeRlc(half));
    list += kSpriteSetName[i];
    list += "\r\n";
  }
  WriteText(dir, "monsters.lst", list);
}

// Defined at the end so that kPi and kUp, which are computed at start-up, are initialised before
// it.
Register reg("units_gfx", WriteUnitGraphics);

}  // namespace
}  // namespace datakit
