// The save catalogue and the save and load commands: which file a save
// goes into, which file a load by key and name opens, what is left out of
// the catalogue, and what a failed load does in network play.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/session.h"
#include "map/layers.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "saves/catalogue.h"
#include "saves/loadsave.h"
#include "tests/harness/play_fixture.h"
#include "ui/msglines.h"
#include "units/nature.h"

namespace {

// The head of a save file: tag, version, key, players, the name's length
// with its terminator (unless given), the name, the view.
std::vector<uint8_t> Header(int32_t key, const std::string& name, int32_t version = SaveVersion,
                            const char* tag = "8QJH", int length = -1) {
  std::vector<uint8_t> b(tag, tag + 4);
  for (int32_t v : {version, key})
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  b.push_back(1);
  b.push_back(0);
  b.push_back(static_cast<uint8_t>(length < 0 ? name.size() + 1 : length));
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  b.insert(b.end(), 8, 1);  // the view origin
  return b;
}

std::string SaveFile(int n) {
  char file[32];
  std::snprintf(file, sizeof file, "save%d.sav", n);
  return file;
}

class Catalogue : public play::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    StartGame("plains96.kv");
    FreeCatalogue();
  }
  void TearDown() override {
    FreeCatalogue();
    PlayTest::TearDown();
  }
  // The save name in a file; "-" when it holds no save of this version.
  static std::string NameIn(const std::string& file) {
    int32_t key = 0;
    std::string name;
    return ReadSaveHeader(file.c_str(), key, name) ? name : "-";
  }
  static int32_t KeyIn(const std::string& file) {
    int32_t key = -1;
    std::string name;
    ReadSaveHeader(file.c_str(), key, name);
    return key;
  }
};

TEST_F(Catalogue, SavesGoToTheFirstFreeFileOrReplaceTheirName) {
  SaveByCommand(0, 1, "A");
  EXPECT_EQ(NameIn("save0.sav"), "A");
  SaveByCommand(0, 2, "B");
  EXPECT_EQ(NameIn("save1.sav"), "B");
  SaveByCommand(0, 3, "A");
  EXPECT_EQ(NameIn("save0.sav"), "A");
  EXPECT_EQ(KeyIn("save0.sav"), 3) << "the second A replaced the first";
  EXPECT_FALSE(plat::FileExists("save2.sav"));
  ScanCatalogue();
  EXPECT_EQ(NCatalogue, 2);
}

TEST_F(Catalogue, OnlySavesOfThisVersionAreListedAndOnlyTheyAreKept) {
  harness::WriteFile("save0.sav", Header(5, "OLD", SaveVersion - 1));
  harness::WriteFile("tag.sav", Header(5, "X", SaveVersion, "ABCD"));
  harness::WriteFile("cut.sav", std::vector<uint8_t>{'8', 'Q', 'J', 'H', 15, 0});
  harness::WriteFile("short.sav", Header(6, "Y", SaveVersion, "8QJH", 200));  // the name runs past the file
  harness::WriteFile("empty.sav", std::vector<uint8_t>{});
  std::filesystem::create_directory("dir.sav");
  harness::WriteFile("SAVE1.SAV", Header(4, "UP"));
  ScanCatalogue();
  ASSERT_EQ(NCatalogue, 1);
  EXPECT_EQ(CatalogueFiles[0], "SAVE1.SAV");
  // Another version's save0.sav is overwritten; SAVE1.SAV is save1.sav to
  // the file lookups, so it is kept.
  SaveByCommand(0, 7, "C");
  EXPECT_EQ(NameIn("save0.sav"), "C");
  SaveByCommand(0, 8, "D");
  EXPECT_EQ(NameIn("save2.sav"), "D");
  EXPECT_EQ(NameIn("SAVE1.SAV"), "UP");
  ScanCatalogue();
  EXPECT_EQ(NCatalogue, 3);
  // Byte order: capitals first.
  EXPECT_EQ(CatalogueFiles, (std::vector<std::string>{"SAVE1.SAV", "save0.sav", "save2.sav"}));
}

TEST_F(Catalogue, OneNameWithTwoKeys) {
  ResStock[0][1] = 111;
  ASSERT_TRUE(SaveGame("a.sav", "N", 10));
  ResStock[0][1] = 222;
  ASSERT_TRUE(SaveGame("b.sav", "N", 20));
  ResStock[0][1] = 333;
  ScanCatalogue();
  ASSERT_EQ(NCatalogue, 2);
  EXPECT_EQ(FindSaveKey(20, "N"), 1);
  EXPECT_EQ(FindSaveKey(10, "N"), 0);
  EXPECT_EQ(FindSaveKey(30, "N"), -1);
  EXPECT_EQ(FindSaveKey(10, "M"), -1);
  FreeCatalogue();
  // A load by key and name opens that file.
  LoadByCommand(0, 20, "N");
  EXPECT_EQ(ResStock[0][1], 222);
  LoadByCommand(0, 10, "N");
  EXPECT_EQ(ResStock[0][1], 111);
  EXPECT_EQ(NCatalogue, 0) << "the catalogue lives for one command";
  // A save under that name replaces the first in search order.
  SaveByCommand(0, 30, "N");
  EXPECT_EQ(KeyIn("a.sav"), 30);
  EXPECT_EQ(KeyIn("b.sav"), 20);
  EXPECT_FALSE(plat::FileExists("save0.sav"));
}

TEST_F(Catalogue, AtMost128AndNoUnlistedSaveIsOverwritten) {
  for (int n = 0; n < 129; n++) harness::WriteFile(SaveFile(n), Header(n, "S" + std::to_string(n)));
  ScanCatalogue();
  EXPECT_EQ(NCatalogue, 128);
  // In byte order save99.sav comes last: it is the one left out, and a save
  // all the same.
  EXPECT_EQ(FindSaveFile("save99.sav"), -1);
  EXPECT_EQ(FindSaveName("S99"), -1);
  EXPECT_EQ(ChooseSaveFile("S99"), "save129.sav");
  EXPECT_EQ(ChooseSaveFile("S98"), "save98.sav");
  std::remove("save5.sav");
  ScanCatalogue();
  EXPECT_EQ(NCatalogue, 128);
  EXPECT_EQ(FindSaveName("S99"), 127);
  EXPECT_EQ(ChooseSaveFile("new"), "save5.sav");
}

TEST_F(Catalogue, NamesOf127CharactersAndLonger) {
  const std::string n127(127, 'q'), n128(128, 'p'), n140(140, 'r');
  harness::WriteFile("a.sav", Header(1, n127));
  harness::WriteFile("b.sav", Header(2, n128));  // no save of ours holds it
  ScanCatalogue();
  ASSERT_EQ(NCatalogue, 1);
  EXPECT_EQ(CatalogueNames[0], n127);
  EXPECT_EQ(FindSaveName(n127.c_str()), 0);
  FreeCatalogue();
  // A longer name is kept as its first 127 characters, and found so again.
  SaveByCommand(0, 3, n140.c_str());
  EXPECT_EQ(NameIn("save0.sav"), n140.substr(0, 127));
  SaveByCommand(0, 4, n140.c_str());
  EXPECT_EQ(KeyIn("save0.sav"), 4);
  EXPECT_FALSE(plat::FileExists("save1.sav"));
}

TEST_F(Catalogue, AFailedLoadTellsThePlayerAndInNetworkPlayGoesOnAlone) {
  // A save of that name and key whose body is damaged.
  std::vector<uint8_t> damaged = Header(1, "BAD");
  damaged.insert(damaged.end(), 64, 0xEE);
  harness::WriteFile("bad.sav", damaged);
  struct Case {
    const char* what;
    const char* name;
    int players;
    bool box;  // the loader said why
  };
  const Case cases[] = {
      {"no such save, alone", "NONE", 1, false},
      {"no such save, in a network game", "NONE", 2, false},
      {"a damaged save, in a network game", "BAD", 2, true},
  };
  for (const Case& c : cases) {
    plat::ClearMessageBoxLog();
    MsgLine2.text[0] = 0;
    ResStock[0][1] = 4321;
    NPlayers = static_cast<int16_t>(c.players);
    LoadByCommand(0, 1, c.name);
    EXPECT_EQ(NPlayers, 1) << c.what;
    EXPECT_STRNE(MsgLine2.text, "") << c.what;
    EXPECT_EQ(plat::MessageBoxLog().size(), c.box ? 1u : 0u) << c.what;
    // The game goes on as it was.
    EXPECT_EQ(ResStock[0][1], 4321) << c.what;
    EXPECT_EQ(msx, 96) << c.what;
  }
}

}  // namespace
