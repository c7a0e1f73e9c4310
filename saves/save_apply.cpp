#include "saves/save_apply.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "airsea/flyers.h"
#include "airsea/missiles.h"
#include "airsea/shots.h"
#include "airsea/spells.h"
#include "ai/city.h"
#include "commands/selection.h"
#include "commands/session.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/relief.h"
#include "map/terrain_paint.h"
#include "saves/save_sections.h"
#include "units/antibug.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/rally.h"
#include "units/unit.h"
#include "units/unit_step.h"

namespace savefile {

// ---- Applying a checked image ----

void ApplyMap(const SaveImage& s) {
  const MapImage& m = s.map;
  std::memset(FogMap, 0, sizeof FogMap);
  std::fill(std::begin(UnitMap), std::end(UnitMap), kNoUnit);
  std::fill(std::begin(AirMap), std::end(AirMap), kNoUnit);
  if (Notify.MapCleared) Notify.MapCleared();
  msx = m.w;
  msy = m.h;
  for (int r = 0; r < msx; r++) std::memcpy(&TileMap[r * kMapSide], &m.tiles[static_cast<size_t>(r) * msy], msy);
  m.corpses.Fill(CorpseMap);
  mapx = s.header.viewX;
  mapy = s.header.viewY;
  MiniMapValid = 0;
  // The layers, corners and regions of these tiles, as a map start lays
  // them out.
  const bool asLast = TerrainAsLast();
  if (!asLast) EmptyLockLayers();
  DeriveTerrainTables(asLast);
  CornersFromTiles();
  ResetRelief();
}

namespace {

void ApplyCity(City& city, const CityImage& c) {
  const auto area = CityArea(city);
  for (int k = 0; k < 8; k++) *area[k] = c.area[k];
  city.Const32 = static_cast<int32_t>((static_cast<uint32_t>(city.Const32) & 0xFFFF0000u) | c.const32);
  // No project is under way after a load: what it was building is not
  // stored, and the city's project fields are those of a new city.
  city.FlagsA = static_cast<uint8_t>((city.FlagsA & ~3) | (c.flagsA & 2));
  for (int k = 0; k < kSquadsSaved; k++) {
    Crowd& q = SquadOf(city, k);
    const CrowdImage& e = c.squads[k];
    std::copy(std::begin(e.spare), std::end(e.spare), q.Spare4);
    q.Nation = e.nation;
    q.Members = e.members;
    q.MemberCount = static_cast<uint16_t>(e.members.size());
    const auto middle = CrowdMiddle(q);
    for (int i = 0; i < kCrowdMiddleInts; i++) *middle[i] = e.middle[i];
    std::copy(std::begin(e.enemies), std::end(e.enemies), q.Enemies);
    // Not stored: a squad is active while it holds members; its last score
    // starts again.
    q.Flags = q.MemberCount ? 1 : 0;
    q.LastScore = 0;
  }
  std::copy(std::begin(c.enemies), std::end(c.enemies), city.Enemies);
}

}  // namespace

// Each squad's members link back to it (the links are not stored); a
// member listed twice belongs to the later list.
void LinkSquads() {
  for (int n = 0; n < NumNations; n++)
    for (int k = 0; k < kSquadsSaved; k++)
      for (uint16_t oid : SquadOf(Cities[n], k).Members)
        if (Unit* u = UnitAt(oid)) u->CrowdLink = CrowdLinkOf(n, k);
}

// The nations as the check read them, with the saved values on them.
void ApplyNations(const SaveImage& s, ReadNations& read) {
  for (int i = 0; i < NumNations; i++) {
    const NationImage& e = s.nations[i];
    Nation& n = Nations[i];
    // A file that showed no header was not read into the nation at all.
    if (read.kept[i]) {
      n.CopyFrom(*read.kept[i]->nation);
    } else if (read.fresh[i]->FileName[0]) {
      n.TakeFrom(*read.fresh[i]);
      read.fresh[i].reset();  // it holds nothing now
    }
    Cities[i].InitCity(20, 20, static_cast<uint8_t>(i));
    for (int k = 0; k < e.nmon; k++) {
      MonsterType* t = n.Mon[k];
      if (!t) continue;
      const TypeImage& v = e.types[k];
      t->UnitFlags = static_cast<uint8_t>((t->UnitFlags & 0x0F) | (v.flags << 4));
      t->Armour = v.armour;
      t->PiercingDamage = v.piercing;
      t->BasicDamage = v.basic;
      t->Life = v.life;
      t->Range = v.range;
    }
    ApplyCity(Cities[i], e.city);
    n.NUnits = e.units;
    n.NFarms = e.farms;
    for (int k = 0; k < e.upgradeCount; k++) {
      Upgrade* u = n.UpgradeList[k];
      if (!u) continue;
      u->Flags = static_cast<uint8_t>((u->Flags & ~1) | (e.upgrades[k].done & 1));
      u->Progress = e.upgrades[k].progress;
    }
    n.TaxStock = e.tax;
    n.AiLevel = e.aiLevel;
    std::copy(std::begin(e.magic), std::end(e.magic), n.MagicControl);
  }
  read.coefficients.Set();
  // The registry as the eight reads left it, each entry naming the table
  // the game's nation now holds.
  ClearGuards();
  for (int i = 0; i < NumNations; i++) {
    if (read.kept[i]) {
      for (GuardedTable t : read.kept[i]->guarded) {
        const std::vector<uint8_t>& table = TableOf(Nations[i], t);
        GuardMemory(table.data(), static_cast<int>(table.size()));
      }
    } else {
      for (const GuardArea& g : read.freshGuards[i])
        if (GuardCount < kGuardAreas) GuardAreas[GuardCount++] = g;
    }
  }
}

namespace {

void PlaceUnit(Unit& u, Stand stand) {
  const int i = u.y * kMapSide + u.x;
  switch (stand) {
    case Stand::Nowhere:
      break;
    case Stand::Air: {
      AirMap[i] = u.OID;
      FlyCell& c = FlyGrid[FlyBlock(u.FineY) * kFlyGridSide + FlyBlock(u.FineX)];
      for (uint16_t& e : c.Units)
        if (e == kNoUnit) {
          e = u.OID;
          c.Count++;
          break;
        }
      break;
    }
    case Stand::Footprint:
    case Stand::OpenPad:
      for (int y = u.y; y < u.y + u.SizeX; y++)
        for (int x = u.x; x < u.x + u.SizeX; x++) {
          const int c = y * kMapSide + x;
          if (stand == Stand::OpenPad && OnOwnPad(u, x, y)) {
            // Open as the teleport left it, unless a unit stands there: a
            // unit that walked on keeps the cell, a building laid there
            // holds it whole.
            WMap[c] = WLock[c] = 1;
            const Unit* there = UnitAt(UnitMap[c]);
            if (!there) {
              UnitMap[c] = u.OID;
              if (LLock[c] != 0) DecCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
              LLock[c] = LMap[c] = 0;
            } else if (!there->capBuilding) {
              LMap[c] = 0;
            }
            continue;
          }
          if (LLock[c] == 0) IncCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
          LLock[c] = LMap[c] = WMap[c] = WLock[c] = 1;
          UnitMap[c] = u.OID;
        }
      break;
    case Stand::Water:
      UnitMap[i] = u.OID;
      WLock[i] = 1;
      break;
    case Stand::Ground:
      if (LLock[i] == 0) IncCellLocks(u.x, u.y);
      LLock[i] = 1;
      UnitMap[i] = u.OID;
      break;
  }
}

}  // namespace

void ApplyObjects(const SaveImage& s, const NationFacts (&facts)[NumNations]) {
  // The pools start empty before any order is restored.
  ResetOrderPools();
  MaxObj = s.maxObj;
  NewUnitID = kNoUnit;
  for (const UnitImage& e : s.units) {
    Unit& u = UnitStore[e.u.OID];
    u = e.u;
    UnitTable[u.OID] = &u;
    u.Owner = u.NNum;
    u.TypeRec = u.NIndex;
    const TypeFacts& t = facts[u.NNum].types[u.NIndex];
    // Not stored: the waypoints, the formation, the motion program, the
    // deferred ring.
    u.WayX.clear();
    u.WayY.clear();
    u.NWay = u.CurWay = 0;
    u.PathDestX = u.PathDestY = 0;
    u.PathValid = 0;
    u.FormLink = kNoLink;
    u.CrowdLink = kNoLink;
    u.Motion = kNoBlock;
    u.MotionPos = 0;
    u.Reserved118 = 0;
    u.Deferred = false;
    for (AnimSlotEntry& a : u.AnimSlot) a = AnimSlotEntry{};
    u.WeaponRec = t.mainWeapon;
    // The stand slot holds the idle animation the unit keeps (a platform
    // while its tanker loads, a worker carrying), as its next cycle starts it.
    SetAnimSlot(u, 0, u.IdleAnim, 0);
    if (u.Layer == 2) {
      SetAnimSlot(u, 1, 2, 0);
      SetAnimSlot(u, 2, 3, 0);
    }
    PlaceUnit(u, StandOf(e, t));
    u.LocalOrder = kNoOrder;
    uint16_t* link = &u.LocalOrder;
    for (const Order& o : e.orders) {
      const uint16_t slot = NewOrder();
      Order& to = OrderAt(slot);
      to = o;
      to.next = kNoOrder;
      to.defer = 0;
      *link = slot;
      link = &to.next;
    }
  }
}

void ApplySelections(const SaveImage& s) {
  for (int i = 0; i < kSelSetCount; i++) {
    SelectionSet& set = SelSets[i];
    set.Units = s.sets[i].units;
    set.Serials = s.sets[i].serials;
    set.Count = static_cast<uint16_t>(set.Units.size());
    set.Flags = s.sets[i].flags;
  }
  for (int i = 0; i < kSelNations; i++) {
    SelUnits[i] = s.selections[i].units;
    SelSerials[i] = s.selections[i].serials;
    SelCount[i] = static_cast<uint16_t>(SelUnits[i].size());
  }
}

void ApplyRest(const SaveImage& s) {
  std::memcpy(ResStock, s.stock, sizeof ResStock);
  std::memcpy(ResBonus, s.bonus, sizeof ResBonus);
  RestoreKindCount(s.kindCount);

  ClearShotPool();
  size_t k = 0;
  ForEachUsedSlot(s.shotUsed.data(), kShotSlots, [&](int i) {
    Shot sh = s.shots[k++];
    const Unit* shooter = UnitAt(sh.Shooter);
    sh.ShooterSerial = shooter ? shooter->Serial : 0;
    // The frame list is rebuilt; the frame count stays as it was saved.
    Shot frames = sh;
    SetShotFrames(frames);
    sh.FrameList = frames.FrameList;
    Shots[i] = sh;
    SetShotCell(i, sh.CellX, sh.CellY);
    ShotUsed[i] = 1;
  });
  for (int i = 0; i < kSpellSlots; i++) {
    if (s.spellActive[i]) {
      SpellEffects[i] = s.spells[i];
      SpellEffects[i].Active = 1;
    } else {
      // A free slot's bytes pass on to the next spell cast there: after a
      // load they are the same everywhere.
      SpellEffects[i] = SpellEffect{};
    }
  }
  // In network play every machine keeps its own nation.
  if (NPlayers <= 1) LocalNation = s.localNation;
  RandIndex = s.randIndex;
  std::copy(std::begin(s.tracked), std::end(s.tracked), TrackedShots);
  NTrackedShots = s.nTracked;
}

}  // namespace savefile
