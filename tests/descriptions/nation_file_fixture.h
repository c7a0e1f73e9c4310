// What the nation file tests share: a small graphics collection written on
// the spot, weapon and sound names to look up, and the loader's boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "descriptions/weapon_file.h"
#include "engine/sound.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "units/nation.h"

namespace nationfx {

inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// "<base>.gac" and "<base>.gmc" with `types` type records of 82 bytes; one
// animation of one frame serves them all. edit(t, record) may change a
// record before it is written.
inline void WriteCollection(const std::string& base, int types,
                            const std::function<void(int, uint8_t*)>& edit = nullptr) {
  std::vector<uint8_t> gac = {'G', 'A', 'C', 27};
  Put32(gac, 1);  // animations
  Put32(gac, 1);  // frames
  gac.resize(gac.size() + 64 + 8, 0);
  harness::WriteFile(base + ".gac", gac);

  std::vector<uint8_t> gmc = {'G', 'M', 'C', 27};
  Put32(gmc, static_cast<uint32_t>(types));
  Put32(gmc, 82);
  Put32(gmc, 1);  // list entries
  for (int t = 0; t < types; t++) {
    uint8_t record[82] = {};
    if (edit) edit(t, record);
    gmc.insert(gmc.end(), record, record + 82);
  }
  gmc.resize(gmc.size() + 8, 0);
  harness::WriteFile(base + ".gmc", gmc);
}

// The texts of the boxes since the log was last cleared; every one is a
// loader box.
inline std::vector<std::string> Boxes() {
  std::vector<std::string> out;
  for (const auto& b : plat::MessageBoxLog()) {
    EXPECT_EQ(b.caption, "Nation loading failed...");
    out.push_back(b.text);
  }
  return out;
}

inline void UseWeapons(const std::vector<std::string>& names) {
  WeaponNames = names;
  NWeapons = static_cast<int>(names.size());
}

inline void UseSounds(const std::vector<std::string>& names) {
  SoundNames = names;
  NSoundIds = static_cast<uint16_t>(names.size());
}

inline MonsterType& Type(int nation, int t) { return *Nations[nation].Mon[t]; }

// A test directory with a collection "fx" of `types` types, the weapons
// W0..W3, the sounds S0..S2 and a plan that asks for nothing.
class NationFileTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    WriteCollection("fx", 8);
    UseWeapons({"W0", "W1", "W2", "W3"});
    UseSounds({"S0", "S1", "S2"});
    harness::WriteFile("Default.ai", std::string("#END\n"));
    plat::ClearMessageBoxLog();
  }
  // Writes t.nds (header "fx") and loads it as nation 0.
  void Load(const std::string& body, int nation = 0, const char* name = "t.nds") {
    harness::WriteFile(name, "fx\n" + body);
    plat::ClearMessageBoxLog();
    LoadNation(name, static_cast<uint8_t>(1 << nation), static_cast<uint8_t>(nation));
  }
  Nation& N(int nation = 0) { return Nations[nation]; }
  MonsterType& T(int t, int nation = 0) { return Type(nation, t); }
};

}  // namespace nationfx
