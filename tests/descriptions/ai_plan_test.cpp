// The computer opponent's plan file: groups, steps, conditions and actions,
// the lookups, the bounds and the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "descriptions/ai_plan.h"
#include "descriptions/desc_lang.h"
#include "descriptions/nation_file.h"
#include "descriptions/weapon_file.h"
#include "engine/sound.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "units/graphics.h"
#include "units/nation.h"

namespace {

class AiPlan : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    plat::ClearMessageBoxLog();
  }
  // Reads text as the plan of nation 2 with the tables below.
  Nation& Load(const std::string& text) {
    harness::WriteFile("p.ai", text);
    plat::ClearMessageBoxLog();
    LoadAiPlan("p.ai", n(), types, static_cast<int>(types.size()), upgrades, static_cast<int>(upgrades.size()));
    return n();
  }
  Nation& n() { return Nations[2]; }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : plat::MessageBoxLog()) {
      EXPECT_EQ(b.caption, "Nation loading failed...");
      out.push_back(b.text);
    }
    return out;
  }

  // Type 3 and upgrade 1 share the name "TWIN"; upgrade 0 and a group of
  // the plans below share "ODD".
  std::vector<std::string> types = {"FOOTMAN", "WORKER", "ARCHER", "TWIN", "FARM"};
  std::vector<std::string> upgrades = {"ODD", "TWIN", "UPG"};
};

struct Req {
  uint8_t kind;
  uint16_t id, amount;
  bool operator==(const Req&) const = default;
};
std::vector<Req> Reqs(const Nation& n, int step) {
  std::vector<Req> out;
  EXPECT_EQ(n.AiReqCount[step], n.AiReqList[step].size());
  for (const AiReq& r : n.AiReqList[step]) out.push_back({r.Kind, r.Id, r.Amount});
  return out;
}

TEST_F(AiPlan, AnActionByGroupCountsTheGroupAndProducesTheType) {
  Nation& p = Load(
      "#DEFGRP\n"
      "ARMY 2 FOOTMAN ARCHER / the rest of the line is dropped\n"
      "#TODO\n"
      "ARMY ARCHER 10 50 25\n"
      "FARM 3 100 100\n"
      "UPG 1 0 1\n"
      "#ENDREQ\n"
      "#END\n");
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(p.AiGroupCount, 1);
  EXPECT_EQ(p.AiGroupSize[0], 2);
  EXPECT_EQ(p.AiGroupList[0], (std::vector<uint16_t>{0, 2}));
  ASSERT_EQ(p.AiStepCount, 1);
  ASSERT_EQ(p.AiTodoCount[0], 3);
  const AiTodo& a = p.AiTodoList[0][0];
  EXPECT_EQ(a.Kind, AiTodo::Produce);
  EXPECT_EQ(a.ByGroup, 2);
  EXPECT_EQ(a.Id, 2);
  EXPECT_EQ(a.Counted, 0);
  EXPECT_EQ(a.Amount, 10);
  EXPECT_EQ(a.Limit, 128);
  EXPECT_EQ(a.Chance, 8192);
  const AiTodo& farm = p.AiTodoList[0][1];
  EXPECT_EQ(farm.ByGroup, 0);
  EXPECT_EQ(farm.Counted, 4) << "without a group the type counts itself";
  EXPECT_EQ(farm.Limit, 256);
  EXPECT_EQ(farm.Chance, 32768) << "a sure action stays sure";
  const AiTodo& upg = p.AiTodoList[0][2];
  EXPECT_EQ(upg.Kind, AiTodo::Research);
  EXPECT_EQ(upg.Id, 2);
  EXPECT_EQ(upg.Chance, 327);
}

TEST_F(AiPlan, ConditionsLookUpTypesThenUpgradesThenGroups) {
  Nation& p = Load(
      "#DEFGRP\n"
      "ODD 1 WORKER\n"
      "TWIN 1 WORKER\n"
      "FOOTMEN 1 FOOTMAN\n"
      "#REQ\n"
      "TWIN 4\n"     // a type and an upgrade and a group: the type
      "ODD 5\n"      // an upgrade and a group: the upgrade
      "FOOTMEN 6\n"  // a group only
      "#TODO\n"
      "ODD TWIN 1 10 10\n"  // the first word is a group; TWIN then the type
      "TWIN 2 10 10 10\n"   // TWIN is a group too: "2" is taken as the id
      "#ENDREQ\n");
  EXPECT_EQ(Reqs(p, 0), (std::vector<Req>{{AiReq::Type, 3, 4}, {AiReq::Upgrade, 0, 5}, {AiReq::Group, 2, 6}}));
  ASSERT_EQ(p.AiTodoCount[0], 1);
  EXPECT_EQ(p.AiTodoList[0][0].ByGroup, 2);
  EXPECT_EQ(p.AiTodoList[0][0].Counted, 0);
  EXPECT_EQ(p.AiTodoList[0][0].Id, 3);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"p.ai, line 8 :Unknown ID: 2"}));
}

TEST_F(AiPlan, StepsCloseAtEndreqOnly) {
  Nation& p = Load(
      "/ a plan\n"
      "words before the first directive are passed over\n"
      "#REQ FARM 1\n"  // a directive's line goes on with records
      "#TODO WORKER 4 100 100\n"
      "#REQ ARCHER 2\n"  // a second block of the same step
      "#ENDREQ ignored words #REQ WORKER 3\n"
      "#TODO FOOTMAN 5 100 50\n");  // no #ENDREQ, no #END
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(p.AiStepCount, 1);
  EXPECT_EQ(Reqs(p, 0), (std::vector<Req>{{AiReq::Type, 4, 1}, {AiReq::Type, 2, 2}}));
  ASSERT_EQ(p.AiTodoCount[0], 1);
  EXPECT_EQ(p.AiTodoList[0][0].Id, 1);
  // The open step holds its entries, but the plan does not count it.
  EXPECT_EQ(Reqs(p, 1), (std::vector<Req>{{AiReq::Type, 1, 3}}));
  ASSERT_EQ(p.AiTodoCount[1], 1);
  EXPECT_EQ(p.AiTodoList[1][0].Id, 0);
}

TEST_F(AiPlan, MessagesNameThePathAndTheRecordsCounted) {
  // Records and comment lines count; directives, the words passed over and
  // blank lines do not, so the number can fall behind the file's lines.
  Load(
      "#DEFGRP\n"                     // -
      "ARMY 2 FOOTMAN KNIGHT\n"       // 1: KNIGHT unknown, the group keeps FOOTMAN
      "/ comment\n"                   // 2
      "\n"                            // -
      "#REQ\n"                        // -
      "GHOST 1\n"                     // 3
      "#WHAT\n"                       // - (at 4)
      "#TODO\n"                       // -
      "ARMY GHOST 1 2 3\n"            // 4
      "FARM many 2 3\n"               // 5
      "#ENDREQ\n"
      "#END\n"
      "GHOST 7\n");  // never read
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "p.ai, line 1 :Unknown monster ID in #DEFGRP: KNIGHT",
                         "p.ai, line 3 :Unknown ID: GHOST",
                         "p.ai, line 4 :Undefined AI directive : #WHAT",
                         "p.ai, line 4 :Unknown ID: GHOST",
                         "( p.ai ) 5 :Number expected : many",
                     }));
  EXPECT_EQ(n().AiGroupList[0], (std::vector<uint16_t>{0}));
  EXPECT_EQ(n().AiGroupSize[0], 1);
  EXPECT_EQ(n().AiReqCount[0], 0) << "unknown entries are dropped";
  EXPECT_EQ(n().AiTodoCount[0], 0);
}

TEST_F(AiPlan, NumbersAreHeldToTheirFields) {
  struct Case {
    const char* line;
    uint16_t amount, limit, chance;
  };
  const Case cases[] = {
      {"FARM 3 100 100", 3, 256, 32768},
      {"FARM 3 150 250", 3, 256, 32768},
      {"FARM -2 -5 -1", 0, 0, 0},
      {"FARM 70000 1 1", 65535, 2, 327},
      {"FARM 99999999999 99 99", 65535, 253, 32440},
  };
  for (const Case& c : cases) {
    Nation& p = Load(std::string("#TODO\n") + c.line + "\n#ENDREQ\n");
    ASSERT_EQ(p.AiTodoCount[0], 1) << c.line;
    const AiTodo& a = p.AiTodoList[0][0];
    EXPECT_EQ(a.Amount, c.amount) << c.line;
    EXPECT_EQ(a.Limit, c.limit) << c.line;
    EXPECT_EQ(a.Chance, c.chance) << c.line;
  }
  Nation& p = Load("#REQ\nFARM -4\nWORKER 80000\n#ENDREQ\n");
  EXPECT_EQ(Reqs(p, 0), (std::vector<Req>{{AiReq::Type, 4, 0}, {AiReq::Type, 1, 65535}}));
}

TEST_F(AiPlan, GroupsAndStepsAreBounded) {
  std::string text = "#DEFGRP\n";
  for (int g = 0; g < 34; g++) text += "G" + std::to_string(g) + " 1 WORKER\n";
  text += "NEG -1 WORKER\nHUGE 5000 WORKER\n";
  for (int s = 0; s < 258; s++) text += "#REQ\nWORKER " + std::to_string(s) + "\n#ENDREQ\n";
  text += "#TODO\nWORKER 1 1 1\n";
  Nation& p = Load(text);
  EXPECT_EQ(p.AiGroupCount, 32);
  EXPECT_EQ(p.AiStepCount, 256);
  EXPECT_EQ(p.AiReqList[255][0].Amount, 255);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "( p.ai ) 33 :Too many entries : G32",
                         "( p.ai ) 35 :Value out of range : -1",
                         "( p.ai ) 36 :Value out of range : 5000",
                         "( p.ai ) 293 :Too many entries : WORKER",
                     }))
      << "each table's refusal is reported once";
}

TEST_F(AiPlan, AReadReplacesTheOldPlanAndAMissingFileKeepsIt) {
  Load("#DEFGRP\nA 1 WORKER\nB 1 FARM\n#REQ\nFARM 1\n#TODO\nWORKER 2 100 100\n#ENDREQ\n#REQ\nB 2\n#ENDREQ\n");
  ASSERT_EQ(n().AiStepCount, 2);
  n().AiGroupTotal[1] = 9;
  n().AiStep = 1;
  Nation& p = Load("#DEFGRP\nC 1 ARCHER\n#REQ\nC 1\n#ENDREQ\n");
  EXPECT_EQ(p.AiStep, -1) << "no step of the new plan is chosen yet";
  EXPECT_EQ(p.AiGroupCount, 1);
  EXPECT_TRUE(p.AiGroupList[1].empty());
  EXPECT_EQ(p.AiGroupSize[1], 0);
  EXPECT_EQ(p.AiGroupTotal[1], 0);
  EXPECT_EQ(p.AiStepCount, 1);
  EXPECT_EQ(Reqs(p, 0), (std::vector<Req>{{AiReq::Group, 0, 1}})) << "nothing of the old lists is kept";
  EXPECT_TRUE(p.AiTodoList[0].empty());
  EXPECT_TRUE(p.AiReqList[1].empty());

  plat::ClearMessageBoxLog();
  LoadAiPlan("none.ai", p, types, 5, upgrades, 3);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Could not open none.ai"}));
  EXPECT_EQ(p.AiStepCount, 1);
  EXPECT_EQ(p.AiGroupCount, 1);
}

// Every field of a nation's plan, as numbers.
std::vector<int> PlanOf(const Nation& n) {
  std::vector<int> v = {n.AiGroupCount, n.AiStepCount, n.AiStep};
  for (int g = 0; g < MaxAiGroups; g++) {
    v.insert(v.end(), {-1, n.AiGroupSize[g], n.AiGroupTotal[g]});
    v.insert(v.end(), n.AiGroupList[g].begin(), n.AiGroupList[g].end());
  }
  for (int s = 0; s < MaxAiSteps; s++) {
    v.insert(v.end(), {-2, n.AiReqCount[s], n.AiTodoCount[s]});
    for (const AiReq& r : n.AiReqList[s]) v.insert(v.end(), {r.Kind, r.Id, r.Amount});
    for (const AiTodo& a : n.AiTodoList[s])
      v.insert(v.end(), {a.Kind, a.ByGroup, a.Id, a.Counted, a.Amount, a.Limit, a.Chance});
  }
  return v;
}

// The same plan read again against the same identifiers gives what reading
// it afresh gave, its reports included, whatever the nation did to its plan
// in between; other bytes, another path or other identifiers are read anew.
TEST_F(AiPlan, APlanReadAgainGivesWhatAFreshReadGave) {
  const std::string text =
      "#DEFGRP\nARMY 3 FOOTMAN KNIGHT ARCHER\nODD 1 FARM\n"
      "#REQ\nFARM 2\nGHOST 1\nTWIN 1\n#TODO\nARMY ARCHER 10 50 25\nUPG 1 0 1\n#ENDREQ\n"
      "#REQ\nODD 4\n#TODO\nWORKER 2 300 -5\n#ENDREQ\n"
      "#REQ\nARMY 1\n#TODO\nFARM x\n";  // the last step stays open
  Load("#REQ\nFARM 1\n#ENDREQ\n");
  Load(text);
  const std::vector<int> fresh = PlanOf(n());
  const std::vector<std::string> freshBoxes = Boxes();
  ASSERT_EQ(n().AiStepCount, 2);
  ASSERT_EQ(n().AiReqCount[2], 1) << "the open step has its condition";
  ASSERT_EQ(freshBoxes.size(), 3u);

  n().AiGroupList[0].push_back(4);
  n().AiGroupTotal[1] = 7;
  n().AiReqList[0].clear();
  n().AiTodoList[9].push_back(AiTodo{});
  n().AiTodoCount[9] = 1;
  n().AiStep = 1;
  Load(text);
  EXPECT_EQ(PlanOf(n()), fresh);
  EXPECT_EQ(Boxes(), freshBoxes);
  plat::ClearMessageBoxLog();
  LoadAiPlan("p.ai", Nations[3], types, static_cast<int>(types.size()), upgrades, static_cast<int>(upgrades.size()));
  EXPECT_EQ(PlanOf(Nations[3]), fresh);
  EXPECT_EQ(Boxes(), freshBoxes);

  // The same bytes under another name: the reports name it.
  harness::WriteFile("q.ai", text);
  plat::ClearMessageBoxLog();
  LoadAiPlan("q.ai", n(), types, static_cast<int>(types.size()), upgrades, static_cast<int>(upgrades.size()));
  EXPECT_EQ(PlanOf(n()), fresh);
  ASSERT_EQ(Boxes().size(), freshBoxes.size());
  EXPECT_EQ(Boxes()[0], "q.ai, line 1 :Unknown monster ID in #DEFGRP: KNIGHT");

  // Names the plan does not look up change nothing; the same names at
  // other places do.
  types.push_back("EXTRA");
  Load(text);
  EXPECT_EQ(PlanOf(n()), fresh);
  EXPECT_EQ(Boxes(), freshBoxes);
  upgrades.insert(upgrades.begin() + 2, "OTHER");
  Load(text);
  EXPECT_EQ(Boxes(), freshBoxes);
  EXPECT_EQ(n().AiTodoList[0][1].Id, 3) << "UPG moved";
  types.pop_back();
  upgrades.erase(upgrades.begin() + 2);
  std::swap(types[0], types[1]);
  Load(text);
  EXPECT_EQ(n().AiGroupList[0], (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(n().AiTodoList[1][0].Id, 0) << "WORKER";
  std::swap(types[0], types[1]);
  Load(text);
  EXPECT_EQ(PlanOf(n()), fresh);

  // Tables that answer differently, more of them than are kept, read in
  // turns: each gets its own.
  for (int round = 0; round < 3; round++)
    for (int r = 0; r < 5; r++) {
      std::vector<std::string> turned = types;
      std::rotate(turned.begin(), turned.begin() + r, turned.end());
      harness::WriteFile("p.ai", text);
      plat::ClearMessageBoxLog();
      LoadAiPlan("p.ai", n(), turned, 5, upgrades, 3);
      auto at = [&](const char* name) {
        return static_cast<uint16_t>(std::find(turned.begin(), turned.end(), name) - turned.begin());
      };
      ASSERT_EQ(n().AiGroupList[0], (std::vector<uint16_t>{at("FOOTMAN"), at("ARCHER")})) << round << " " << r;
      ASSERT_EQ(n().AiTodoList[1][0].Id, at("WORKER")) << round << " " << r;
      ASSERT_EQ(Boxes(), freshBoxes);
    }

  // Other identifiers: a renamed type, or fewer of the table's entries.
  types[2] = "BOWMAN";
  Load(text);
  EXPECT_NE(PlanOf(n()), fresh);
  EXPECT_EQ(n().AiGroupList[0], (std::vector<uint16_t>{0}));
  types[2] = "ARCHER";
  harness::WriteFile("p.ai", text);
  plat::ClearMessageBoxLog();
  LoadAiPlan("p.ai", n(), types, 2, upgrades, static_cast<int>(upgrades.size()));
  EXPECT_EQ(n().AiGroupList[0], (std::vector<uint16_t>{0}));
  EXPECT_EQ(n().AiGroupCount, 2);
  EXPECT_EQ(n().AiGroupSize[1], 0) << "FARM is past the two types given";
  plat::ClearMessageBoxLog();
  LoadAiPlan("p.ai", n(), types, static_cast<int>(types.size()), upgrades, 2);
  EXPECT_EQ(n().AiTodoCount[0], 1) << "UPG is past the two upgrades given";

  // Other bytes.
  std::string changed = text;
  changed[changed.find("FARM 2")] = 'X';
  Load(changed);
  EXPECT_NE(PlanOf(n()), fresh);
  Load(text);
  EXPECT_EQ(PlanOf(n()), fresh);
  EXPECT_EQ(Boxes(), freshBoxes);
}

// A plan read against indexes the caller keeps of its whole tables gives
// what a read against the tables themselves gives, a name given twice
// answering by its first entry.
TEST_F(AiPlan, ThePlanReadWithTheCallersIndexesIsTheOneReadWithTheTables) {
  const std::string text =
      "#DEFGRP\nARMY 3 FOOTMAN KNIGHT ARCHER\nODD 1 FARM\n"
      "#REQ\nFARM 2\nGHOST 1\nTWIN 1\n#TODO\nARMY ARCHER 10 50 25\nUPG 1 0 1\n#ENDREQ\n"
      "#REQ\nODD 4\n#TODO\nWORKER 2 300 -5\n#ENDREQ\n";
  auto renamed = [](std::vector<std::string> boxes) {
    for (std::string& b : boxes) b.replace(0, 4, "r.ai");
    return boxes;
  };
  struct Tables {
    std::vector<std::string> types, upgrades;
  };
  const Tables cases[] = {
      {types, upgrades},
      {{"ARCHER", "FARM", "ARCHER", "FOOTMAN", "WORKER", "FARM"}, {"UPG", "UPG", "TWIN"}},
      {{"WORKER"}, {}},
  };
  for (const Tables& c : cases) {
    SCOPED_TRACE(c.types.size());
    types = c.types;
    upgrades = c.upgrades;
    Load(text);
    const std::vector<int> fromTables = PlanOf(n());
    const std::vector<std::string> boxes = Boxes();
    NameIndex typeAt, upgradeAt;
    typeAt.Build(types, static_cast<int>(types.size()));
    upgradeAt.Build(upgrades, static_cast<int>(upgrades.size()));
    // Read afresh (another path), then taken from that read.
    harness::WriteFile("r.ai", text);
    for (int again = 0; again < 2; again++) {
      plat::ClearMessageBoxLog();
      LoadAiPlan("r.ai", Nations[3], types, typeAt, upgrades, upgradeAt);
      EXPECT_EQ(PlanOf(Nations[3]), fromTables) << again;
      EXPECT_EQ(Boxes(), renamed(boxes)) << again;
    }
  }
}

TEST_F(AiPlan, TheKitsPlanLoadsWithEveryNationFile) {
  LoadMonsterSprites();
  LoadSoundList("SoundList.txt");
  LoadWeapons("weapon.nds");
  for (const char* file : {"PEOPLES.nds", "Orcs.nds"}) {
    plat::ClearMessageBoxLog();
    LoadNation(file, 1 << 5, 5);
    EXPECT_TRUE(Boxes().empty()) << file;
    const Nation& p = Nations[5];
    EXPECT_GE(p.AiGroupCount, 1) << file;
    EXPECT_GE(p.AiStepCount, 3) << file;
    for (int s = 0; s < p.AiStepCount; s++) {
      EXPECT_FALSE(p.AiTodoList[s].empty()) << file << " step " << s;
      for (const AiTodo& a : p.AiTodoList[s])
        EXPECT_LT(a.Id, a.Kind == AiTodo::Produce ? p.NMon : p.UpgradeCount) << file << " step " << s;
    }
  }
}

}  // namespace
