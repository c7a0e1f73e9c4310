// The kit's fixed numbering of unit types, animation kinds, sprite sets and
// weapon looks. The graphics collections are written in it, and the nation
// and weapon description files must follow it: a type's index is its place
// among the "[MEMBERS]" lines, a weapon's its place in "weapon.nds".
#pragma once

#include <cstdint>

namespace datakit::types {

// ---- Peoples ----
enum People : int { kHumans, kOrcs, kPeopleCount };
// Base names of each people's ".gac"/".gmc" pair (the nation file's first word).
inline constexpr const char* kCollection[kPeopleCount] = {"humans", "orcs"};
// The nation files that start-up and the set-up menus load for each people.
inline constexpr const char* kNationFile[kPeopleCount] = {"PEOPLES.nds", "Orcs.nds"};

// ---- Unit and building types: the same index for both peoples ----
// Worker 1 and farm 20 are fixed for the computer opponent; 0..43 are the
// map editor's object list, with the town centre at 28.
enum Type : int {
  kFootman = 0,   // melee fighter
  kWorker = 1,    // builds, repairs, harvests
  kCatapult = 2,  // siege engine, ranged
  kBrute = 3,     // heavy melee fighter
  kArcher = 4,    // ranged fighter
  kMage = 5,      // caster
  kKnight = 6,    // mounted melee fighter
  kSapper = 7,    // blows up walls
  kHealer = 8,    // second caster
  kTanker = 9,    // sea worker: builds oil platforms, carries oil
  kTransport = 10,
  kDestroyer = 11,   // light warship
  kBattleship = 12,  // heavy warship
  kSubmarine = 13,
  kScout = 14,     // light aircraft
  kFlyer = 15,     // combat aircraft
  kBomber = 16,    // aircraft
  kRanger = 17,    // elite ranged fighter
  kSkeleton = 18,  // summoned
  kDemon = 19,     // summoned
  kFarm = 20,
  kBarracks = 21,
  kDetector = 22,  // finds saucers
  kWatchTower = 23,
  kHall = 24,  // trains brutes
  kLab = 25,
  kRoost = 26,     // aircraft
  kShipyard = 27,  // the port
  kTownCentre = 28,
  kLumberMill = 29,
  kFoundry = 30,
  kMageTower = 31,
  kSmithy = 32,
  kRefinery = 33,
  kOilPlatform = 34,
  kKeep = 35,    // the town centre improved
  kCastle = 36,  // improved again
  kGuardTower = 37,
  kCannonTower = 38,
  kTeleport = 39,
  kSaucer = 40,          // a flying unit that lifts others
  kMissileDefence = 41,  // shoots down missiles
  kLongGun = 42,         // fixed long-range gun
  kMissileSilo = 43,     // launches the special missile
  kTypeCount = 44
};

// Where a type stands: ground units, ships (on water, even cells),
// aircraft, buildings on land, on the coast or on an oil spot.
enum class Place : uint8_t { Land, Water, Air, Building, Coast, Sea };

struct TypeInfo {
  const char* id;  // identifier in the nation files ("TOWN" and "FARM" mark those roles)
  Place place;
  uint8_t size;  // footprint in cells (square)
  uint8_t kind;  // unit kind: 0 workers, 1 towers, 2 fighters (aircraft too), 3 farms,
                 // 4 other buildings, 5 raiders, 6 sea workers, 7 ships; never 8 or 9,
                 // whose block counters hold the computer opponent's marks
};

inline constexpr TypeInfo kTypes[kTypeCount] = {
    {"FOOTMAN", Place::Land, 1, 2},             // 0
    {"WORKER", Place::Land, 1, 0},              // 1
    {"CATAPULT", Place::Land, 1, 2},            // 2
    {"BRUTE", Place::Land, 1, 2},               // 3
    {"ARCHER", Place::Land, 1, 2},              // 4
    {"MAGE", Place::Land, 1, 2},                // 5
    {"KNIGHT", Place::Land, 1, 5},              // 6
    {"SAPPER", Place::Land, 1, 2},              // 7
    {"HEALER", Place::Land, 1, 2},              // 8
    {"TANKER", Place::Water, 1, 6},             // 9
    {"TRANSPORT", Place::Water, 1, 7},          // 10
    {"DESTROYER", Place::Water, 1, 7},          // 11
    {"BATTLESHIP", Place::Water, 1, 7},         // 12
    {"SUBMARINE", Place::Water, 1, 7},          // 13
    {"SCOUT", Place::Air, 1, 2},                // 14
    {"FLYER", Place::Air, 1, 2},                // 15
    {"BOMBER", Place::Air, 1, 2},               // 16
    {"RANGER", Place::Land, 1, 2},              // 17
    {"SKELETON", Place::Land, 1, 2},            // 18
    {"DEMON", Place::Land, 1, 2},               // 19
    {"FARM", Place::Building, 2, 3},            // 20
    {"BARRACKS", Place::Building, 3, 4},        // 21
    {"DETECTOR", Place::Building, 2, 4},        // 22
    {"WATCHTOWER", Place::Building, 2, 1},      // 23
    {"HALL", Place::Building, 3, 4},            // 24
    {"LAB", Place::Building, 3, 4},             // 25
    {"ROOST", Place::Building, 3, 4},           // 26
    {"SHIPYARD", Place::Coast, 3, 4},           // 27
    {"TOWN", Place::Building, 4, 4},            // 28
    {"LUMBERMILL", Place::Building, 3, 4},      // 29
    {"FOUNDRY", Place::Coast, 3, 4},            // 30
    {"MAGETOWER", Place::Building, 3, 4},       // 31
    {"SMITHY", Place::Building, 3, 4},          // 32
    {"REFINERY", Place::Coast, 3, 4},           // 33
    {"OILPLATFORM", Place::Sea, 3, 4},          // 34
    {"KEEP", Place::Building, 4, 4},            // 35
    {"CASTLE", Place::Building, 4, 4},          // 36
    {"GUARDTOWER", Place::Building, 2, 1},      // 37
    {"CANNONTOWER", Place::Building, 2, 1},     // 38
    {"TELEPORT", Place::Building, 2, 4},        // 39
    {"SAUCER", Place::Air, 1, 2},               // 40
    {"MISSILEDEFENCE", Place::Building, 2, 1},  // 41
    {"LONGGUN", Place::Building, 2, 1},         // 42
    {"MISSILESILO", Place::Building, 3, 4},     // 43
};

// ---- Animation kinds of the collections ----
// Every type has kinds 0 and 8; units 1, 2 and 3 as well; buildings 6.
// Aircraft fly with kind 2 and attack with kind 3. A worker's carrying
// animations are the kinds "nres.dat" names for gold and wood.
enum AnimKind : uint16_t {
  kAnimStand = 0,
  kAnimWalk = 1,
  kAnimAct = 2,      // strike, shoot or work
  kAnimDie = 3,      // dying (an aircraft's attack)
  kAnimSpecial = 4,  // an oil platform with a tanker inside; the missile silo's launch
  kAnimSite = 6,     // construction stages, the last one the finished building
  kAnimPortrait = 8,
  kAnimCarryGoldStand = 9,
  kAnimCarryGoldWalk = 10,
  kAnimCarryWoodStand = 11,
  kAnimCarryWoodWalk = 12,
};

// ---- Sprite sets: the lines of "monsters.lst" ----
enum SpriteSet : int {
  kSetHumanUnits,
  kSetHumanBuildings,
  kSetHumanIcons,  // sprite t is type t's portrait, 46 by 38
  kSetOrcUnits,
  kSetOrcBuildings,
  kSetOrcIcons,
  kSetShots,
  kSpriteSetCount
};
inline constexpr const char* kSpriteSetName[kSpriteSetCount] = {"hum_unit", "hum_bldg", "hum_icon", "orc_unit",
                                                                "orc_bldg", "orc_icon", "shots"};
inline constexpr int kPortraitW = 46, kPortraitH = 38;
constexpr int IconSet(People p) { return p == kHumans ? kSetHumanIcons : kSetOrcIcons; }
// The command panel's pictures in each icon set after the portraits: the
// order and menu icons, the spells by code, the upgrades by number.
inline constexpr int kOrderSpriteFirst = kTypeCount, kOrderSprites = 16;
inline constexpr int kSpellSpriteFirst = 64, kSpellSprites = 16;
inline constexpr int kUpgradeSpriteFirst = 80, kUpgradeSprites = 16;
static_assert(kOrderSpriteFirst + kOrderSprites <= kSpellSpriteFirst &&
              kSpellSpriteFirst + kSpellSprites <= kUpgradeSpriteFirst);

// ---- Weapon looks: type n of the weapons' collection is weapon n ----
inline constexpr const char* kWeaponCollection = "weapons";

enum Weapon : int {
  kArrow = 0,
  kAxe = 1,            // thrown
  kBoulder = 2,        // the catapult's
  kBuildingBlast = 3,  // fixed: a building's death
  kCannonBall = 4,
  kFireball = 5,
  kMagicBolt = 6,      // ID_MAGW
  kFlame = 7,          // ID_FIRE
  kFlameSmall = 8,     // ID_FIRE1
  kExplosion = 9,      // ID_EXPL1
  kExplosionBig = 10,  // ID_EXPL2
  kShardFly = 11,      // ID_GLASSFLY
  kShardBreak = 12,    // ID_GLASSBROKEN
  kMagicBlast = 13,    // ID_MAGEXP
  kSmoke = 14,         // ID_FOG
  kSmokeSmall = 15,    // ID_FOG1
  kFireBurst = 16,     // ID_FIREX
  kTorpedo = 17,
  kShipShell = 18,
  kBomb = 19,
  kMissile = 20,
  kTeleportFlash = 21,  // fixed: where a teleported unit vanishes
  kInterceptor = 22,
  kLightning = 23,
  kWeaponCount = 24
};

struct WeaponInfo {
  const char* name;         // name in "weapon.nds"
  bool directional;         // drawn by facing ("dirs" 8), else one picture for all
  bool blended;             // pixels are darkness rows 1..31: to be drawn blended (flag 2)
  uint8_t frames;           // frames of the animation (per facing)
  uint8_t range;            // range in cells of a shot without a shooter (times 3)
  uint8_t piercing, basic;  // damage of a shot without a shooter
};

inline constexpr WeaponInfo kWeapons[kWeaponCount] = {
    {"ARROW", true, false, 1, 6, 4, 2},           {"AXE", true, false, 4, 4, 5, 3},
    {"BOULDER", false, false, 2, 8, 25, 10},      {"BUILDINGBLAST", false, false, 6, 1, 10, 10},
    {"CANNONBALL", false, false, 1, 8, 20, 10},   {"FIREBALL", true, false, 2, 6, 20, 5},
    {"MAGICBOLT", true, false, 2, 6, 12, 4},      {"FLAME", false, false, 4, 1, 6, 2},
    {"FLAMESMALL", false, false, 3, 1, 3, 1},     {"EXPLOSION", false, false, 5, 1, 15, 10},
    {"EXPLOSIONBIG", false, false, 6, 1, 30, 20}, {"SHARDFLY", true, false, 1, 3, 4, 2},
    {"SHARDBREAK", false, false, 3, 1, 2, 1},     {"MAGICBLAST", false, true, 5, 1, 20, 10},
    {"SMOKE", false, true, 6, 1, 0, 0},           {"SMOKESMALL", false, true, 4, 1, 0, 0},
    {"FIREBURST", false, false, 5, 1, 10, 5},     {"TORPEDO", true, false, 1, 6, 40, 10},
    {"SHIPSHELL", false, false, 1, 8, 30, 10},    {"BOMB", false, false, 2, 2, 40, 20},
    {"MISSILE", true, false, 2, 40, 100, 100},    {"TELEPORTFLASH", false, false, 6, 1, 0, 0},
    {"INTERCEPTOR", true, false, 1, 20, 10, 10},  {"LIGHTNING", true, false, 3, 6, 25, 5},
};

}  // namespace datakit::types
