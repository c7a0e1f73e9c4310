#include "airsea/spells.h"

#include "airsea/flyers.h"
#include "airsea/weapons.h"
#include "commands/pick.h"
#include "descriptions/weapon_file.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "map/relief.h"
#include "map/terrain_paint.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/target_search.h"
#include "units/unit.h"

SpellEffect SpellEffects[kSpellSlots];

namespace {

// The MagicCost entries the spells check and pay.
enum : int {
  kCostFireRing = 0,
  kCostFireRain = 1,
  kCostGlassRain = 2,
  kCostBoostRing = 3,
  kCostWeakenRing = 4,
  kCostFireShield = 5,
  kCostFarSight = 7,
  kCostLiftCheck = 8,
  kCostLiftPay = 9,
};

constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The caster unit of a cast, by OID alone (the starters' K); null for none.
Unit* CasterUnit(uint16_t caster) { return UnitAt(caster); }

// A MagicCost entry of the unit's nation; a unit of no nation pays nothing
// it cannot read, so it is priced out.
uint32_t CostOf(const Unit& k, int entry) {
  return k.Owner < NumNations ? Nations[k.Owner].MagicCost[entry] : 0x10000u;
}

bool CanPay(const Unit& k, int entry) { return k.Magic >= CostOf(k, entry); }

// The caster while it is the unit that cast the spell.
Unit* Caster(const SpellEffect& s) { return LiveUnit(s.CasterOID, s.CasterSerial); }

// The caster test of a caster-bound step: present and holding the step's cost.
Unit* PassingCaster(const SpellEffect& s) {
  Unit* k = Caster(s);
  return k && k->Magic >= s.StepCost ? k : nullptr;
}

// The step count; true when the budget is reached.
bool CountStep(SpellEffect& s) {
  s.Spent = static_cast<uint8_t>(s.Spent + s.StepCost);
  return s.Spent >= s.Budget;
}

// A drain of 0 or 1 magic point; never below 0.
void Drain(Unit& k, int amount) {
  if (k.Magic >= amount) k.Magic = static_cast<uint16_t>(k.Magic - amount);
}

// The point at radius r and angle a around (x, y).
void PointAt(int32_t x, int32_t y, int32_t r, int a, int32_t& px, int32_t& py) {
  px = x + static_cast<int32_t>((static_cast<int64_t>(r) * SinTab[a & 255]) >> 8);
  py = y + static_cast<int32_t>((static_cast<int64_t>(r) * CosTab[a & 255]) >> 8);
}

// Whether a point's cell lies on the map: points beyond its edges touch
// nothing (they would otherwise wrap to the far side of the layers).
bool PointOnMap(int32_t px, int32_t py) {
  const int32_t cx = px >> 7, cy = py >> 7;
  return cx >= 1 && cx <= msx && cy >= 1 && cy <= msy;
}

// The ground unit, building or ship on the cell of a point, dying or not.
Unit* UnitAtPoint(int32_t px, int32_t py) {
  if (!PointOnMap(px, py)) return nullptr;
  return UnitAt(UnitMap[(py >> 7) * kMapSide + (px >> 7)]);
}

Attacker AttackerOf(const Unit* k) { return k ? Attacker{k->OID, k->Serial} : Attacker{}; }

// The first free slot, or null when all run.
SpellEffect* FreeSlot() {
  for (SpellEffect& s : SpellEffects)
    if (!s.Active) return &s;
  return nullptr;
}

// ---- Starters ----

// Steps 4 to 8 of a caster-bound start, after the checks.
void StartBound(SpellEffect& s, int x, int y, const Unit& k, uint16_t budget, uint8_t handler) {
  s.Active = 1;
  s.CenterX = x * 128;
  s.CenterY = y * 128;
  s.CasterOID = k.OID;
  s.CasterSerial = k.Serial;
  s.Reserved13 = 10;
  s.StepCost = 1;
  s.Budget = budget;
  s.Spent = 0;
  s.CasterNation = k.NNum;
  s.Handler = handler;
}

void SetRing(SpellEffect& s, int32_t radius, int32_t limit) {
  s.Radius = radius;
  s.Limit = limit;
}

void StartRing(SpellEffect& s, int x, int y, int32_t r0, int32_t r1, int32_t e, uint8_t handler) {
  s.CenterX = x * 128;
  s.CenterY = y * 128;
  s.Radius = r0;
  s.Limit = r1;
  s.Timer = 32;
  s.Front = 64;
  s.Reserved40[0] = e ? (r0 - 32) / e : 0;
  s.Reserved40[1] = e ? (r1 - 64) / e : 0;
  s.Reserved40[2] = 5;
  s.Active = 1;
  s.Handler = handler;
}

// A rain takes its price from Magic and runs for as long as it paid; true
// when it started.
bool StartRain(SpellEffect& s, int x, int y, uint16_t caster, int entry, uint8_t handler) {
  Unit* k = CasterUnit(caster);
  if (!k || !CanPay(*k, entry)) return false;
  const uint16_t price = static_cast<uint16_t>(CostOf(*k, entry));
  k->Magic = static_cast<uint16_t>(k->Magic - price);
  StartBound(s, x, y, *k, price, handler);
  return true;
}

// ---- Steps ----

// The 50 strikes of an expanding ring's step; the front moves one per strike.
template <class Strike>
void StepRing(int slot, int32_t offset, Strike strike) {
  SpellEffect& s = SpellEffects[slot];
  if (!s.Active) return;
  for (int i = 0; i < 50; i++) {
    const int a = GetRandom() & 255;
    const int32_t r = s.Front + (GetRandom() & 127);
    int32_t px, py;
    PointAt(s.CenterX, s.CenterY, r, a, px, py);
    px += offset;
    py += offset;
    strike(s, px, py, UnitAtPoint(px, py));
    s.Front++;
  }
  if (s.Front > s.Limit) s.Active = 0;
}

// A point of a rain: within 256 of the centre on each axis.
void RainPoint(const SpellEffect& s, int32_t& px, int32_t& py) {
  px = s.CenterX + (GetRandom() >> 6) - 256;
  py = s.CenterY + (GetRandom() >> 6) - 256;
}

// How far a sliding unit's sprite has moved towards its next cell, in
// pixels, for a cell of s pixels and a step d.
int Slide(const Unit& u, int s, int d) {
  if (!u.Sliding) return 0;
  const int frames = CurAnimFrames(u);
  if (frames <= 3) return 0;
  return u.AnimFrame * s * d / frames;
}

}  // namespace

void SpellEffect::StartFireRing(int x, int y, int32_t r0, int32_t r1, int32_t e, uint16_t caster) {
  Unit* k = CasterUnit(caster);
  if (!k || !CanPay(*k, kCostFireRing)) return;
  k->Magic = static_cast<uint16_t>(k->Magic - CostOf(*k, kCostFireRing));
  CasterOID = caster;
  CasterSerial = k->Serial;
  StartRing(*this, x, y, r0, r1, e, kFireRingStep);
}

void SpellEffect::StartLiftRing(int x, int y, int32_t r0, int32_t r1, int32_t e, uint16_t caster) {
  // Allowed by one entry, paid by another: both must be covered.
  Unit* k = CasterUnit(caster);
  if (!k || !CanPay(*k, kCostLiftCheck) || !CanPay(*k, kCostLiftPay)) return;
  k->Magic = static_cast<uint16_t>(k->Magic - CostOf(*k, kCostLiftPay));
  CasterOID = caster;
  CasterSerial = k->Serial;
  StartRing(*this, x, y, r0, r1, e, kLiftRingStep);
}

void SpellEffect::StartNuclearBlast(int x, int y, int32_t r0, int32_t r1, int32_t e) {
  StartRing(*this, x, y, r0, r1, e, kNuclearBlastStep);
}

void SpellEffect::StartFlashRing(int x, int y, int32_t r0, int32_t r1, int32_t e) {
  StartRing(*this, x, y, r0, r1, e, kFlashRingStep);
}

void SpellEffect::StartFireRain(int x, int y, uint16_t caster) {
  if (StartRain(*this, x, y, caster, kCostFireRain, kFireRainStep)) Timer = 100;
}

void SpellEffect::StartGlassRain(int x, int y, uint16_t caster) {
  StartRain(*this, x, y, caster, kCostGlassRain, kGlassRainStep);
}

void SpellEffect::StartBoostRing(int x, int y, uint16_t caster) {
  Unit* k = CasterUnit(caster);
  if (!k || !CanPay(*k, kCostBoostRing)) return;
  StartBound(*this, x, y, *k, 100, kBoostRingStep);
  SetRing(*this, 1, 300);
}

void SpellEffect::StartWeakenRing(int x, int y, uint16_t caster) {
  Unit* k = CasterUnit(caster);
  if (!k || !CanPay(*k, kCostWeakenRing)) return;
  StartBound(*this, x, y, *k, 100, kWeakenRingStep);
  SetRing(*this, 20, 0);
}

void SpellEffect::StartFireShield(int x, int y, uint16_t caster) {
  Unit* k = CasterUnit(caster);
  if (!k || !CanPay(*k, kCostFireShield)) return;
  Unit* t = UnitAt(SpellTargetAt(k->NNum, x, y));
  if (!t) return;
  TargetOID = t->OID;
  TargetSerial = t->Serial;
  StartBound(*this, x, y, *k, 300, kFireShieldStep);
  SetRing(*this, 1, 300);
}

void SpellEffect::StartFarSight(int x, int y, uint16_t caster) {
  Unit* k = CasterUnit(caster);
  if (!k || !CanPay(*k, kCostFarSight)) return;
  StartBound(*this, x, y, *k, 10000, kFarSightStep);
  SetRing(*this, 1, 300);
}

// ---- Cast operations ----

void CastFireRing(int x, int y, int32_t r0, int32_t r1, int32_t e, uint16_t caster) {
  if (SpellEffect* s = FreeSlot()) s->StartFireRing(x, y, r0, r1, e, caster);
}
void CastLiftRing(int x, int y, int32_t r0, int32_t r1, int32_t e, uint16_t caster) {
  if (SpellEffect* s = FreeSlot()) s->StartLiftRing(x, y, r0, r1, e, caster);
}
void CastNuclearBlast(int x, int y, int32_t r0, int32_t r1, int32_t e) {
  if (SpellEffect* s = FreeSlot()) s->StartNuclearBlast(x, y, r0, r1, e);
}
void CastFlashRing(int x, int y, int32_t r0, int32_t r1, int32_t e) {
  if (SpellEffect* s = FreeSlot()) s->StartFlashRing(x, y, r0, r1, e);
}
void CastFireRain(int x, int y, uint16_t caster) {
  if (SpellEffect* s = FreeSlot()) s->StartFireRain(x, y, caster);
}
void CastGlassRain(int x, int y, uint16_t caster) {
  if (SpellEffect* s = FreeSlot()) s->StartGlassRain(x, y, caster);
}
void CastBoostRing(int x, int y, uint16_t caster) {
  if (SpellEffect* s = FreeSlot()) s->StartBoostRing(x, y, caster);
}
void CastWeakenRing(int x, int y, uint16_t caster) {
  if (SpellEffect* s = FreeSlot()) s->StartWeakenRing(x, y, caster);
}
void CastFireShield(int x, int y, uint16_t caster) {
  if (SpellEffect* s = FreeSlot()) s->StartFireShield(x, y, caster);
}
void CastFarSight(int x, int y, uint16_t caster) {
  if (SpellEffect* s = FreeSlot()) s->StartFarSight(x, y, caster);
}

void CastSpell(int type, int, int x, int y, uint16_t caster) {
  switch (type) {
    case kSpellFireRing: CastFireRing(x, y, 50, 300, 50, caster); break;
    case kSpellBigFireRing: CastFireRing(x, y, 150, 600, 50, caster); break;
    case kSpellFireRain: CastFireRain(x, y, caster); break;
    case kSpellGlassRain: CastGlassRain(x, y, caster); break;
    case kSpellBoostRing: CastBoostRing(x, y, caster); break;
    case kSpellWeakenRing: CastWeakenRing(x, y, caster); break;
    case kSpellFireShield: CastFireShield(x, y, caster); break;
    case kSpellFarSight: CastFarSight(x, y, caster); break;
    case kSpellLiftRing: CastLiftRing(x, y, 50, 300, 50, caster); break;
    case kSpellNuclearBlast: CastNuclearBlast(x, y, 300, 1000, 50); break;
    case kSpellFlashRing: CastFlashRing(x, y, 50, 300, 50); break;
    default: break;
  }
}

void ClearSpellEffects() {
  for (SpellEffect& s : SpellEffects) s.Active = 0;
}

void RunSpells() {
  for (int i = 0; i < kSpellSlots; i++) {
    const SpellEffect& s = SpellEffects[i];
    if (!s.Active || s.Handler >= SWPCOUNT) continue;
    if (SpellHandler h = HandlerTable[kOrderHandlerCount + s.Handler].spell) h(i);
  }
}

uint16_t SpellTargetAt(int nation, int x, int y) {
  if (x < 1 || x >= msx || y < 1 || y >= msy) return kNoUnit;
  const uint16_t oid = PickUnitAt(x * 32 + 16, y * 32 + 16);
  const Unit* u = UnitAt(oid);
  return u && u->NNum == nation ? oid : kNoUnit;
}

// ---- Expanding rings ----

void ProcessFireRing(int slot) {
  StepRing(slot, 90, [](SpellEffect& s, int32_t px, int32_t py, Unit* u) {
    if (u) MakeDamage(*u, 0, 3, AttackerOf(UnitAt(s.CasterOID)));
    if (GetRandom() < 8192) SpawnSmoke(px, py);
  });
}

void ProcessLiftRing(int slot) {
  StepRing(slot, 0, [](SpellEffect& s, int32_t px, int32_t py, Unit* u) {
    if (u) LiftObject(*u, s.CasterOID);
    SpawnSmoke(px, py);
  });
}

void ProcessNuclearBlast(int slot) {
  StepRing(slot, 0, [](SpellEffect&, int32_t px, int32_t py, Unit* u) {
    if (u) Die(*u);
    SpawnExplosion(px, py);
    const bool onMap = PointOnMap(px, py);
    const int cx = px >> 7, cy = py >> 7;
    if (GetRandom() < 1900 && onMap) PaintTerrain(cx, cy, 1, 5);
    if (GetRandom() < 1024) {
      const int h = -45 - (GetRandom() & 7);
      if (onMap) RaiseHill(cx, cy, h, 2);
    }
  });
}

void ProcessFlashRing(int slot) {
  StepRing(slot, 0, [](SpellEffect&, int32_t px, int32_t py, Unit*) { SpawnSmoke(px, py); });
}

// ---- Rains ----

void ProcessFireRain(int slot) {
  SpellEffect& s = SpellEffects[slot];
  if (!s.Active) return;
  Unit* k = Caster(s);
  if (!k) {
    // With its caster gone nothing would ever end it.
    s.Active = 0;
    return;
  }
  if (k->Magic < s.StepCost) {
    s.StepCost = 0;
    return;
  }
  if (CountStep(s)) s.StepCost = 0;
  if (s.Timer != 0) s.Timer--;
  else s.Active = 0;
  for (int i = 0; i < 8; i++) {
    int32_t px, py;
    RainPoint(s, px, py);
    if (s.StepCost != 0) {
      const int16_t w = GetRandom();
      const int dir = GetRandom() & 255;
      LaunchShotDir(IdWeapon[w < 6000 ? ID_FIRE1 : ID_FIRE], px, py, dir, 16, 0, kNoUnit);
    }
    if (Unit* u = UnitAtPoint(px, py))
      if (GetRandom() > 8000) MakeDamage(*u, 0, 2, AttackerOf(k));
    SpawnSmoke(px, py);
  }
}

void ProcessGlassRain(int slot) {
  SpellEffect& s = SpellEffects[slot];
  if (!s.Active) return;
  if (!PassingCaster(s)) {
    s.Active = 0;
    return;
  }
  if (CountStep(s)) s.Active = 0;
  for (int i = 0; i < 8; i++) {
    int32_t px, py;
    RainPoint(s, px, py);
    LaunchShotDir(IdWeapon[ID_GLASSFLY], px - 200, py - 600, 50, 64, 255, kNoUnit);
  }
}

// ---- Rings bound to their caster ----

namespace {

// A ring's caster paying this step: null (the ring ended) when the slot is
// free or the caster gone; the ring's last step still runs.
Unit* PayingCaster(SpellEffect& s) {
  if (!s.Active) return nullptr;
  Unit* k = PassingCaster(s);
  if (!k) {
    s.Active = 0;
    return nullptr;
  }
  const bool done = CountStep(s);
  Drain(*k, GetRandom() & 1);
  if (done) s.Active = 0;
  return k;
}

}  // namespace

void ProcessBoostRing(int slot) {
  SpellEffect& s = SpellEffects[slot];
  Unit* k = PayingCaster(s);
  if (!k) return;
  const int32_t r = s.Radius;
  s.Radius += 8;
  const int n = (r >> 3) + 4;
  for (int i = 0; i < n; i++) {
    const int a = GetRandom() & 255;
    int32_t px, py;
    PointAt(s.CenterX, s.CenterY, r, a, px, py);
    Unit* u = UnitAtPoint(px, py);
    if (u && u->NNum == k->NNum) {
      // One stage up for a unit whose last boost is more than 20 ticks old.
      if (u->DamageFactor >= 48 && u->FactorTimer < 980) u->DamageFactor = 64;
      else if (u->DamageFactor >= 32 && u->FactorTimer < 980) u->DamageFactor = 48;
      else if (u->DamageFactor <= 16) u->DamageFactor = 32;
      u->FactorTimer = 1000;
    }
    LaunchShotDir(IdWeapon[ID_MAGEXP], px, py, a, 16, 255, kNoUnit);
  }
}

void ProcessWeakenRing(int slot) {
  SpellEffect& s = SpellEffects[slot];
  Unit* k = PayingCaster(s);
  if (!k) return;
  int32_t r = s.Radius;
  s.Radius += 8;
  s.Limit += 2;
  for (int i = 0; i < 20; i++) {
    const int a = (((GetRandom() & 7) << 5) + s.Limit) & 255;
    r -= 8;
    int32_t px, py;
    PointAt(s.CenterX, s.CenterY, r, a, px, py);
    Unit* u = UnitAtPoint(px, py);
    if (u && u->NNum != k->NNum) {
      u->DamageFactor = 8;
      u->FactorTimer = 300;
    }
    LaunchShotDir(IdWeapon[ID_MAGEXP], px, py, a, 0, 255, kNoUnit);
  }
}

void ProcessFireShield(int slot) {
  SpellEffect& s = SpellEffects[slot];
  if (!s.Active) return;
  Unit* k = PassingCaster(s);
  Unit* t = k ? LiveUnit(s.TargetOID, s.TargetSerial) : nullptr;
  if (!t) {
    s.Active = 0;
    return;
  }
  const bool done = CountStep(s);
  if (GetRandom() < 8000) Drain(*k, GetRandom() & 1);
  if (done) s.Active = 0;
  // The centre follows the sprite, not the cell.
  const int f = t->Facing & 7;
  const int32_t cx = 4 * (32 * t->x + t->SubX + Slide(*t, 34, kStepX[f]));
  const int32_t cy = 4 * (32 * t->y + t->SubY + Slide(*t, 32, kStepY[f]));
  for (int i = 0; i < 2; i++) {
    const int a = GetRandom() & 255;
    int32_t px, py;
    PointAt(cx, cy, 400, a, px, py);
    Unit* u = UnitAtPoint(px, py);
    if (u && (u->NMask & t->NMask) == 0) MakeDamage(*u, 0, 8, AttackerOf(k));
    SpawnSmoke(px, py);
  }
}

void ProcessFarSight(int slot) {
  SpellEffect& s = SpellEffects[slot];
  if (!s.Active) return;
  Unit* k = PassingCaster(s);
  if (!k) {
    s.Active = 0;
    return;
  }
  const bool done = CountStep(s);
  if ((GetRandom() & 7) == 0) Drain(*k, GetRandom() & 1);
  if (done) s.Active = 0;
  for (int n = 0; n < 16; n++) {
    // Both draws on every machine; only the local player's fog changes.
    const int dx = (GetRandom() & 31) - 16;
    const int dy = (GetRandom() & 31) - 16;
    if (s.CasterNation != LocalNation || dx * dx + dy * dy >= 256) continue;
    for (int i = -2; i <= 1; i++)
      for (int j = -2; j <= 1; j++) {
        const int x = (s.CenterX >> 7) + dx + i, y = (s.CenterY >> 7) + dy + j;
        if (x < 2 || x > msx - 1 || y < 2 || y > msy - 1) continue;
        uint16_t& fog = FogMap[y * kMapSide + x];
        if (fog < 3800) fog = static_cast<uint16_t>(fog + 600);
      }
  }
}

// ---- Saved record ----

namespace {

using E = SpellEffect;

#define SPELL_FIELD(off, size, field)                                                    \
  SpellField {                                                                           \
    off, size, #field, [](const E& s) { return static_cast<uint32_t>(s.field); },        \
        [](E& s, uint32_t v) { s.field = static_cast<decltype(E::field)>(v); }          \
  }
#define SPELL_SIGNED(off, size, field)                                                                    \
  SpellField {                                                                                            \
    off, size, #field, [](const E& s) { return static_cast<uint32_t>(static_cast<int32_t>(s.field)); }, \
        [](E& s, uint32_t v) { s.field = static_cast<decltype(E::field)>(static_cast<int32_t>(v)); }    \
  }
#define SPELL_WORD(off, i)                                                                                \
  SpellField {                                                                                            \
    off, 4, "Reserved40", [](const E& s) { return static_cast<uint32_t>(s.Reserved40[i]); },            \
        [](E& s, uint32_t v) { s.Reserved40[i] = static_cast<int32_t>(v); }                             \
  }

constexpr SpellField kSpellLayout[] = {
    SPELL_FIELD(0, 1, Active),
    SPELL_SIGNED(1, 4, CenterX),
    SPELL_SIGNED(5, 4, CenterY),
    SPELL_FIELD(9, 2, CasterOID),
    SPELL_FIELD(11, 2, CasterSerial),
    SPELL_FIELD(13, 1, Reserved13),
    SPELL_FIELD(14, 1, StepCost),
    SPELL_FIELD(15, 1, Spent),
    SPELL_FIELD(16, 2, Budget),
    SPELL_FIELD(18, 1, Reserved18),
    SPELL_FIELD(19, 1, CasterNation),
    // The handler's index; a slot with none is written as -1.
    SpellField{20, 4, "Handler",
               [](const E& s) { return s.Handler < SWPCOUNT ? uint32_t{s.Handler} : 0xFFFFFFFFu; },
               [](E& s, uint32_t v) { s.Handler = v < SWPCOUNT ? static_cast<uint8_t>(v) : kNoSpellHandler; }},
    SPELL_SIGNED(24, 4, Radius),
    SPELL_SIGNED(28, 4, Limit),
    SPELL_SIGNED(32, 4, Timer),
    SPELL_SIGNED(36, 4, Front),
    SPELL_WORD(40, 0),
    SPELL_WORD(44, 1),
    SPELL_WORD(48, 2),
    SPELL_FIELD(52, 4, Reserved52),
    SPELL_FIELD(56, 2, TargetOID),
    SPELL_FIELD(58, 2, TargetSerial),
};

#undef SPELL_FIELD
#undef SPELL_SIGNED
#undef SPELL_WORD

constexpr bool LayoutCoversRecord() {
  int next = 0;
  for (const SpellField& f : kSpellLayout) {
    if (f.offset != next || (f.size != 1 && f.size != 2 && f.size != 4)) return false;
    next += f.size;
  }
  return next == kSpellBytes;
}
static_assert(LayoutCoversRecord(), "the spell layout covers its 60 bytes once, in order");

}  // namespace

std::span<const SpellField> SpellLayout() { return kSpellLayout; }

void WriteSpellBytes(const SpellEffect& s, uint8_t (&out)[kSpellBytes]) {
  for (const SpellField& f : kSpellLayout) {
    const uint32_t v = f.get(s);
    for (int i = 0; i < f.size; i++) out[f.offset + i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

bool ReadSpellBytes(SpellEffect& s, const uint8_t (&in)[kSpellBytes]) {
  SpellEffect read = s;
  for (const SpellField& f : kSpellLayout) {
    uint32_t v = 0;
    for (int i = 0; i < f.size; i++) v |= uint32_t{in[f.offset + i]} << (8 * i);
    f.set(read, v);
  }
  if (read.Handler >= SWPCOUNT) return false;
  s = read;
  return true;
}

namespace {

// What each step reads of its slot besides Active and Handler. A starter
// writes only what its spell uses and a free slot keeps the last spell's
// bytes: the rest of a slot is what earlier spells, of this game or of an
// earlier one, left there.
enum : uint16_t {
  kReadsCentre = 1 << 0,
  kReadsCaster = 1 << 1,        // CasterOID
  kReadsCasterSerial = 1 << 2,
  kReadsCost = 1 << 3,          // StepCost, Spent, Budget
  kReadsNation = 1 << 4,
  kReadsRadius = 1 << 5,
  kReadsLimit = 1 << 6,
  kReadsTimer = 1 << 7,
  kReadsFront = 1 << 8,
  kReadsTarget = 1 << 9,        // TargetOID, TargetSerial
};
constexpr uint16_t kRing = kReadsCentre | kReadsFront | kReadsLimit;
constexpr uint16_t kBound = kReadsCaster | kReadsCasterSerial | kReadsCost;
constexpr uint16_t kStepReads[SWPCOUNT] = {
    kRing | kReadsCaster,                            // fire ring
    kBound | kReadsCentre | kReadsTimer,             // fire rain
    kBound | kReadsCentre,                           // glass rain
    kBound | kReadsCentre | kReadsRadius,            // boost ring
    kBound | kReadsCentre | kReadsRadius | kReadsLimit,  // weakening ring
    kBound | kReadsTarget,                           // fire shield
    kBound | kReadsCentre | kReadsNation,            // far sight
    kRing | kReadsCaster,                            // lifting ring
    kRing,                                           // nuclear blast
    kRing,                                           // flash ring
};

}  // namespace

void DigestSpellState(DigestWriter& w) {
  for (int i = 0; i < kSpellSlots; i++) {
    const SpellEffect& s = SpellEffects[i];
    if (!s.Active) continue;
    w.U8(static_cast<uint8_t>(i));
    w.U8(s.Handler);
    const uint16_t reads = s.Handler < SWPCOUNT ? kStepReads[s.Handler] : 0;
    if (reads & kReadsCentre) {
      w.I32(s.CenterX);
      w.I32(s.CenterY);
    }
    if (reads & kReadsCaster) w.U16(s.CasterOID);
    if (reads & kReadsCasterSerial) w.U16(s.CasterSerial);
    if (reads & kReadsCost) {
      w.U8(s.StepCost);
      w.U8(s.Spent);
      w.U16(s.Budget);
    }
    if (reads & kReadsNation) w.U8(s.CasterNation);
    if (reads & kReadsRadius) w.I32(s.Radius);
    if (reads & kReadsLimit) w.I32(s.Limit);
    if (reads & kReadsTimer) w.I32(s.Timer);
    if (reads & kReadsFront) w.I32(s.Front);
    if (reads & kReadsTarget) {
      w.U16(s.TargetOID);
      w.U16(s.TargetSerial);
    }
  }
}
