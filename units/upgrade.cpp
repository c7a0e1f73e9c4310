#include "units/upgrade.h"

#include <algorithm>

#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "map/layers.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/unit.h"
#include "units/unit_step.h"

namespace {

constexpr int kArmourCap = 99;


Nation* OwnerOf(const Unit& u) { return u.Owner < NumNations ? &Nations[u.Owner] : nullptr; }

MonsterType* TypeOf(const Nation& n, int typeIndex) {
  if (typeIndex < 0 || typeIndex >= n.NMon || typeIndex >= MaxTypes) return nullptr;
  return n.Mon[typeIndex];
}

Upgrade* UpgradeOf(const Nation& n, int64_t index) {
  if (index < 0 || index >= n.UpgradeCount || index >= MaxUpgrades) return nullptr;
  return n.UpgradeList[index];
}

// Whether the building's own type lists the upgrade.
bool Researches(const Unit& b, int upgrade) {
  const MonsterType* t = b.Type();
  if (!t) return false;
  const size_t count = std::min<size_t>(t->NUpgrades, t->Upgrades.size());
  return std::find(t->Upgrades.begin(), t->Upgrades.begin() + static_cast<long>(count), upgrade) !=
         t->Upgrades.begin() + static_cast<long>(count);
}

uint16_t AddCapped(uint32_t value, uint32_t amount, uint32_t cap) {
  return static_cast<uint16_t>(std::min(value + amount, cap));
}

// Sub-kind 5 of an improvement; the other sub-kinds change a value.
constexpr uint8_t kRegeneration = 5;

void Improve(MonsterType& t, uint8_t subKind, uint8_t amount) {
  switch (subKind) {
    case 0: t.PiercingDamage = AddCapped(t.PiercingDamage, amount, 0xFFFF); break;
    case 1: t.Life = AddCapped(t.Life, amount, 0xFFFF); break;
    case 2:
      if (t.Range > 1) t.Range = AddCapped(t.Range, amount, 0xFFFF);
      break;
    case 3: t.Armour = static_cast<uint16_t>(std::min<uint32_t>(t.Armour + amount, kArmourCap)); break;
    case 4: t.LightRange = static_cast<uint8_t>(std::min<uint32_t>(t.LightRange + amount, 0xFF)); break;
    case kRegeneration: t.Regenerates = true; break;
    default: break;
  }
}

// Every unit of the nation's type gets the type's life and light. A site
// keeps building towards the new maximum and a dying unit stays dead:
// only finished, living units are healed.
void RefreshUnits(uint8_t nation, int typeIndex, const MonsterType& t) {
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++) {
    Unit* u = UnitTable[i];
    if (!u || u->Dead || u->Owner != nation || u->TypeRec != typeIndex) continue;
    u->MaxLife = t.Life;
    u->LightRange = t.LightRange;
    if (!(u->capBuilding && u->BuildDone < u->BuildTotal)) u->Life = t.Life;
  }
}

bool IsFarmType(const MonsterType* t) { return t && (t->UnitFlags & MonsterType::UF_FARM); }

// The building becomes a unit of type t where it stands, as if it were made
// anew, but it keeps its cells, its KindCount entry and its kind.
void Convert(Unit& u, Nation& n, int typeIndex) {
  MonsterType* t = TypeOf(n, typeIndex);
  if (!t || !ConversionFits(u, typeIndex)) return;
  const bool wasFarm = u.Ready && IsFarmType(u.Type());
  const int oldSide = GroundSide(u);
  ClearOrders(u);
  InitUnit(u, *t);
  u.TypeRec = u.NIndex = static_cast<uint16_t>(typeIndex);
  // The unit stays counted under its kind where it stands.
  const uint8_t kind = u.UnitKind;
  CopyTypeFields(u, *t);
  u.UnitKind = kind;
  u.Ready = true;
  u.WorkTarget = kNoUnit;
  u.WorkState = u.Carried = u.Charges = 0;
  u.MoveAnim = 1;
  u.GroupLink = kNoGroup;
  if (GroundSide(u) != oldSide) {
    // The old square goes back to the terrain, the new one is held.
    RelockArea(u.x, u.y, oldSide, oldSide);
    LockGround(u);
  }
  StartStanding(u);
  u.LocalOrder = kNoOrder;
  u.AttackMode = false;
  // Death counts a ready farm off: the count follows what the building is.
  const bool isFarm = IsFarmType(t);
  if (wasFarm && !isFarm) n.NFarms--;
  if (!wasFarm && isFarm) n.NFarms++;
}

// Ends the research on the building: it is free again.
void EndResearch(Unit& u, uint16_t slot) {
  u.Ready = true;
  if (u.LocalOrder == slot) DropRunningOrder(u);
  u.Engaged = false;
}

}  // namespace

bool ConversionFits(const Unit& u, int typeIndex) {
  const Nation* n = OwnerOf(u);
  MonsterType* t = n ? TypeOf(*n, typeIndex) : nullptr;
  if (!t) return false;
  const int side = std::max<int>(t->SizeX, 1);
  if (side == GroundSide(u)) return true;
  for (int y = u.y; y < u.y + side; y++)
    for (int x = u.x; x < u.x + side; x++) {
      if (!OnMap(x, y)) return false;
      const int c = y * kMapSide + x;
      if (UnitMap[c] == u.OID) continue;
      if (UnitMap[c] != kNoUnit) return false;
      if ((u.IsShip ? WLock[c] : LLock[c]) != 0) return false;
    }
  return true;
}

void StartUpgrade(Unit& u, int upgrade) {
  Nation* n = OwnerOf(u);
  if (!n || u.NNum >= NumNations || !u.capBuilding || !u.Ready || u.Dead) return;
  Upgrade* up = UpgradeOf(*n, upgrade);
  if (!up || !Researches(u, upgrade) || !(up->Flags & Upgrade::Enabled)) return;
  if (!HaveResource(u.NNum, kGold, up->Cost)) return;
  if (up->Kind == Upgrade::KindConvert && !ConversionFits(u, up->TargetType)) return;
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  Order& o = OrderAt(slot);
  o.priority = 0;
  o.OrderType = OT_Upgrade;
  o.defer = 0;
  o.DoLink = H_UpgradeLink;
  o.SetWord(kUpgradeAt, static_cast<uint16_t>(upgrade));
  o.SetWord(kUpgradeProgressAt, 1);
  o.SetWord(kUpgradeTotalAt, up->Time);
  o.next = u.LocalOrder;
  u.LocalOrder = slot;
  FreeMotion(u);
  if (up->Flags & Upgrade::OnceOnly) {
    up->Flags |= Upgrade::Taken;
    up->Flags &= static_cast<uint8_t>(~Upgrade::Enabled);
  }
  u.Progress = 0;
  u.ProgressMax = up->Time;
  u.Ready = false;
}

void UpgradeLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  const uint16_t slot = u.LocalOrder;
  Order& o = OrderAt(slot);
  if (o.OrderType != OT_Upgrade) return;
  Nation* n = OwnerOf(u);
  Upgrade* up = n ? UpgradeOf(*n, o.Word(kUpgradeAt)) : nullptr;
  // An order read back for an upgrade the nation does not have researches
  // nothing.
  if (!up || u.NNum >= NumNations) {
    EndResearch(u, slot);
    return;
  }
  if (!HaveResource(u.NNum, kGold, up->Cost)) return;
  const uint16_t progress = static_cast<uint16_t>(std::min(o.Word(kUpgradeProgressAt) + 1, 0xFFFF));
  o.SetWord(kUpgradeProgressAt, progress);
  u.Progress = progress;
  if (progress < o.Word(kUpgradeTotalAt)) return;
  // A conversion whose cells have been taken since the start waits for them.
  if (up->Kind == Upgrade::KindConvert && !ConversionFits(u, up->TargetType)) return;

  u.Ready = true;
  const size_t links = std::min<size_t>(up->NLinks, up->Links.size());
  for (size_t i = 0; i < links; i++)
    if (Upgrade* next = UpgradeOf(*n, up->Links[i]); next && !(next->Flags & Upgrade::Taken))
      next->Flags |= Upgrade::Enabled;
  if (links) up->Flags &= static_cast<uint8_t>(~Upgrade::Enabled);
  const size_t autos = std::min<size_t>(up->NAuto, up->AutoList.size());
  for (size_t i = 0; i < autos; i++)
    if (Upgrade* a = UpgradeOf(*n, up->AutoList[i])) ApplyUpgrade(*a, u.NNum, u);
  ResStock[u.NNum][kGold] = StockSum(ResStock[u.NNum][kGold], -int64_t{up->Cost});
  ApplyUpgrade(*up, u.NNum, u);
  up->Flags |= Upgrade::Completed;
  // A conversion has already freed every order of the building.
  EndResearch(u, slot);
}

void ApplyUpgrade(Upgrade& up, uint8_t nation, Unit& unit) {
  if (nation >= NumNations) return;
  Nation& n = Nations[nation];
  switch (up.Kind) {
    case Upgrade::KindResource:
      if (up.ResKind < kResKinds) ResBonus[nation][up.ResKind] = StockSum(ResBonus[nation][up.ResKind], up.Amount);
      break;
    case Upgrade::KindImprove:
      if (MonsterType* t = TypeOf(n, up.TargetType)) {
        Improve(*t, up.SubKind, up.Amount);
        RefreshUnits(nation, up.TargetType, *t);
      }
      break;
    case Upgrade::KindConvert:
      Convert(unit, n, up.TargetType);
      break;
    case Upgrade::KindSpell:
      if (up.MagicEntry < MaxMagicControl) n.MagicControl[up.MagicEntry].Flags |= MagicEntry::Enabled;
      up.Flags &= static_cast<uint8_t>(~Upgrade::Enabled);
      break;
    default:
      break;
  }
}

void DigestUpgradeState(DigestWriter& w) {
  for (const Nation& n : Nations) {
    w.I32(n.UpgradeCount);
    for (int i = 0; i < n.UpgradeCount && i < MaxUpgrades; i++) w.U8(n.UpgradeList[i] ? n.UpgradeList[i]->Flags : 0);
    for (int k = 0; k < n.NMon && k < MaxTypes; k++) {
      const MonsterType* t = n.Mon[k];
      w.U8(t ? t->LightRange : 0);
      w.U8(t && t->Regenerates);
    }
    for (const MagicEntry& m : n.MagicControl) w.U8(m.Flags);
  }
}
