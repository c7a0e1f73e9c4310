// Spells: effects that work at a point of the map over many frames (rings of
// fire, lifting, destruction and smoke, rains of fire and glass, the boost
// and weakening rings, the fire shield, far sight). Every running spell
// holds one of 64 slots; RunSpells steps them at the end of every frame.
//
// Positions are in 1/128 cell; angles 0..255 index SinTab and CosTab. The
// number and order of the random draws of every step are part of the game:
// every machine of a network game makes the same ones.
#pragma once

#include <cstdint>
#include <span>

class DigestWriter;

constexpr int kSpellSlots = 64;
constexpr uint8_t kNoSpellHandler = 0xFF;

// The spell types of CastSpell and of a spell weapon's SpellType.
enum SpellKind : int {
  kSpellFireRing = 1,
  kSpellBigFireRing = 2,
  kSpellFireRain = 3,
  kSpellGlassRain = 4,
  kSpellBoostRing = 5,
  kSpellWeakenRing = 6,
  kSpellFireShield = 7,
  kSpellFarSight = 8,
  kSpellLiftRing = 9,
  kSpellNuclearBlast = 10,
  kSpellFlashRing = 11,
};

// The step handlers by their index, the order save files store (and their
// place after the order handlers in HandlerTable).
enum SpellHandlerIndex : uint8_t {
  kFireRingStep,
  kFireRainStep,
  kGlassRainStep,
  kBoostRingStep,
  kWeakenRingStep,
  kFireShieldStep,
  kFarSightStep,
  kLiftRingStep,
  kNuclearBlastStep,
  kFlashRingStep,
};

// One slot. A starter writes only the fields its spell uses; the others keep
// the previous spell's values.
struct SpellEffect {
  uint8_t Active = 0;
  int32_t CenterX = 0, CenterY = 0;  // the cast cell times 128
  uint16_t CasterOID = 0, CasterSerial = 0;
  uint8_t Reserved13 = 0;  // 10 for the caster-bound spells; read by nothing
  uint8_t StepCost = 0;    // magic the caster must hold at every step
  uint8_t Spent = 0;       // StepCost summed over the steps; wraps at 256
  uint16_t Budget = 0;     // the value of Spent that ends the spell
  uint8_t Reserved18 = 0;
  uint8_t CasterNation = 0;
  uint8_t Handler = kNoSpellHandler;  // SpellHandlerIndex
  int32_t Radius = 0, Limit = 0, Timer = 0, Front = 0;
  int32_t Reserved40[3] = {};  // the ring's cast values, read by nothing
  uint32_t Reserved52 = 0;
  uint16_t TargetOID = 0, TargetSerial = 0;  // the fire shield's unit

  // Starters: each refuses (leaving the slot free) when its caster or
  // target is missing or the caster cannot pay.
  void StartFireRing(int x, int y, int32_t r0, int32_t r1, int32_t e, uint16_t caster);
  void StartLiftRing(int x, int y, int32_t r0, int32_t r1, int32_t e, uint16_t caster);
  void StartNuclearBlast(int x, int y, int32_t r0, int32_t r1, int32_t e);
  void StartFlashRing(int x, int y, int32_t r0, int32_t r1, int32_t e);
  void StartFireRain(int x, int y, uint16_t caster);
  void StartGlassRain(int x, int y, uint16_t caster);
  void StartBoostRing(int x, int y, uint16_t caster);
  void StartWeakenRing(int x, int y, uint16_t caster);
  void StartFireShield(int x, int y, uint16_t caster);
  void StartFarSight(int x, int y, uint16_t caster);
};

extern SpellEffect SpellEffects[kSpellSlots];

// Starts the spell of `type` at cell (x, y) for the caster (an OID, 0xFFFF
// none). The nation argument is not used: a spell's nation is its caster's.
void CastSpell(int type, int nation, int x, int y, uint16_t caster);
// Every slot free (the other bytes stay).
void ClearSpellEffects();
// One step of every running spell, slots in order; once per frame.
void RunSpells();
// The unit of `nation` at the centre of cell (x, y), or 0xFFFF.
uint16_t SpellTargetAt(int nation, int x, int y);

// The cast operations: the first free slot's starter; nothing when all 64
// run.
void CastFireRing(int x, int y, int32_t r0, int32_t r1, int32_t e, uint16_t caster);
void CastLiftRing(int x, int y, int32_t r0, int32_t r1, int32_t e, uint16_t caster);
void CastNuclearBlast(int x, int y, int32_t r0, int32_t r1, int32_t e);
void CastFlashRing(int x, int y, int32_t r0, int32_t r1, int32_t e);
void CastFireRain(int x, int y, uint16_t caster);
void CastGlassRain(int x, int y, uint16_t caster);
void CastBoostRing(int x, int y, uint16_t caster);
void CastWeakenRing(int x, int y, uint16_t caster);
void CastFireShield(int x, int y, uint16_t caster);
void CastFarSight(int x, int y, uint16_t caster);

// The step handlers, called with the slot.
void ProcessFireRing(int slot);
void ProcessFireRain(int slot);
void ProcessGlassRain(int slot);
void ProcessBoostRing(int slot);
void ProcessWeakenRing(int slot);
void ProcessFireShield(int slot);
void ProcessFarSight(int slot);
void ProcessLiftRing(int slot);
void ProcessNuclearBlast(int slot);
void ProcessFlashRing(int slot);

// ---- Saved record: 60 bytes, little-endian; the handler as its index ----
constexpr int kSpellBytes = 60;
struct SpellField {
  uint8_t offset;
  uint8_t size;  // 1, 2 or 4 bytes
  const char* name;
  uint32_t (*get)(const SpellEffect&);
  void (*set)(SpellEffect&, uint32_t);
};
std::span<const SpellField> SpellLayout();
void WriteSpellBytes(const SpellEffect& s, uint8_t (&out)[kSpellBytes]);
// False, leaving the slot as it was, when the record names no handler.
bool ReadSpellBytes(SpellEffect& s, const uint8_t (&in)[kSpellBytes]);

// The running slots, each with what its step reads.
void DigestSpellState(DigestWriter& w);
