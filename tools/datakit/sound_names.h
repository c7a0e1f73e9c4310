// The sound ids the kit's description files name. "SoundList.txt" defines
// each of them (its writer lists them in this order); the nation and weapon
// files refer to them by these names.
#pragma once

namespace datakit::sounds {

// The kit writes "SoundList.txt" (tools/datakit/sounds.cpp), so the
// description files name their sounds.
constexpr bool kSoundListWritten = true;

constexpr const char* kSoundNames[] = {
    "UnitClick",      // a unit is selected
    "UnitOrder",      // a unit answers an order
    "UnitReady",      // a unit is trained
    "UnitDeath",
    "ShipClick",
    "ShipOrder",
    "FlyerClick",
    "BuildingClick",
    "BuildingDeath",
    "WoodChop",       // a worker at the trees, and building
    "GoldDig",        // a worker in the mine
    "SwordHit",       // melee strikes
    "AxeHit",
    "Alarm",          // the nation is attacked
    "Victory",
    "Construction",   // a building is finished
    "Explosion",
    "SpellCast",
    "Shot",           // arrows, stones and shells leaving
};
constexpr int kSoundCount = sizeof kSoundNames / sizeof kSoundNames[0];

}  // namespace datakit::sounds
