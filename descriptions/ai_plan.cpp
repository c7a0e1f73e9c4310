#include "descriptions/ai_plan.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "descriptions/desc_lang.h"
#include "engine/kept_reads.h"
#include "units/nation.h"

namespace {

using Word = char[WordSize];

enum class Mode { None, Groups, Conditions, Actions };

// The names a plan looked up in one table, each once, with the answers.
struct Looked {
  std::vector<std::string> words;
  std::vector<int> answers;
  NameIndex seen;
  void Clear() {
    words.clear();
    answers.clear();
    seen.Build(words, 0);
  }
  void Note(const char* w, int answer) {
    if (seen.Find(words, w) >= 0) return;
    words.push_back(w);
    seen.Added(words);
    answers.push_back(answer);
  }
};

// The texts of the reports a read showed, in one buffer: a damaged plan
// shows dozens, and a text apiece was an allocation apiece.
class Reports {
 public:
  void Clear() {
    text_.clear();
    ends_.clear();
  }
  void Add(const char* text) {
    text_.append(text);
    text_.push_back('\0');
    ends_.push_back(text_.size());
  }
  // Shows them again, in their order.
  void Show() const {
    size_t from = 0;
    for (size_t end : ends_) {
      NdsError(text_.data() + from);
      from = end;
    }
  }

 private:
  std::string text_;
  std::vector<size_t> ends_;
};

class PlanReader {
 public:
  PlanReader(const char* path, Nation& n, const std::vector<std::string>& types, int typeCount,
             const std::vector<std::string>& upgrades, int upgradeCount)
      : path_(path),
        n_(n),
        types_(types),
        typeCount_(typeCount),
        upgrades_(upgrades),
        upgradeCount_(upgradeCount) {}

  bool Open() { return file_.Open(path_); }
  const DescFile& File() const { return file_; }
  // Reads the plan into the nation; every report is shown and its text
  // added to reports, every look-up of a type or an upgrade to its table's.
  // typeAt and upgradeAt index the tables' entries the plan may name.
  void Read(Reports& reports, Looked& types, Looked& upgrades, const NameIndex& typeAt, const NameIndex& upgradeAt);

 private:
  // False at "#END".
  bool Directive(const char* word);
  void Group(const char* name);
  void Condition(const char* id);
  void Action(const char* first);
  // The record's end: the rest of its line is dropped and it counts as one
  // line, whether it was taken or not.
  void EndRecord() {
    SkipLine(file_);
    line_++;
  }
  // A field of the record; a missing or non-numeric one is reported.
  bool Field(Word& word);
  bool Number(int32_t& value);
  void Report(NdsMsg id, const char* word) const {
    char text[MessageSize];
    FormatNdsMessage(text, sizeof text, id, path_, line_, word);
    reports_->Add(text);
    NdsError(text);
  }
  // The step the records go to; false (reported once) when the plan holds
  // its 256 steps already.
  bool StepRoom(const char* word);

  // Hashed: nearly every record looks up an identifier or two. Each answer
  // is noted: with the bytes they decide the whole read.
  int TypeIndex(const char* w) { return Noted(false, w, typeAt_->Find(types_, w)); }
  int UpgradeIndex(const char* w) { return Noted(true, w, upgradeAt_->Find(upgrades_, w)); }
  int Noted(bool upgrade, const char* w, int answer) {
    (upgrade ? upgradesLooked_ : typesLooked_)->Note(w, answer);
    return answer;
  }
  int GroupIndex(const char* w) const { return groupAt_.Find(groups_, w); }

  const char* path_;
  Nation& n_;
  const std::vector<std::string>& types_;
  int typeCount_;
  const std::vector<std::string>& upgrades_;
  int upgradeCount_;
  std::vector<std::string> groups_;  // the names, for this file only
  const NameIndex* typeAt_ = nullptr;  // of the first typeCount_ types
  const NameIndex* upgradeAt_ = nullptr;
  NameIndex groupAt_;
  DescFile file_;
  Reports* reports_ = nullptr;
  Looked* typesLooked_ = nullptr;
  Looked* upgradesLooked_ = nullptr;
  Mode mode_ = Mode::None;
  int line_ = 1;
  bool groupsFull_ = false, stepsFull_ = false;
};

uint16_t Clamped(int32_t v, int32_t hi) { return static_cast<uint16_t>(std::clamp(v, 0, hi)); }

// Empties the plan's fixed tables, the same way for every file. Out of
// line, so that the fuzz build finds it by its name (untraced.txt).
[[gnu::noinline]] void ClearPlanTables(Nation& n) {
  n.AiGroupCount = 0;
  for (int g = 0; g < MaxAiGroups; g++) {
    n.AiGroupSize[g] = 0;
    n.AiGroupList[g].clear();
    n.AiGroupTotal[g] = 0;
  }
  n.AiStepCount = 0;
  for (int s = 0; s < MaxAiSteps; s++) {
    n.AiReqCount[s] = n.AiTodoCount[s] = 0;
    n.AiReqList[s].clear();
    n.AiTodoList[s].clear();
  }
  // A step of the old plan means nothing in the new one.
  n.AiStep = -1;
}

void PlanReader::Read(Reports& reports, Looked& types, Looked& upgrades, const NameIndex& typeAt,
                      const NameIndex& upgradeAt) {
  reports_ = &reports;
  typesLooked_ = &types;
  upgradesLooked_ = &upgrades;
  typeAt_ = &typeAt;
  upgradeAt_ = &upgradeAt;
  groupAt_.Build(groups_, 0);
  ClearPlanTables(n_);
  Word word;
  while (file_.ReadWord(word)) {
    if (word[0] == '#') {
      if (!Directive(word)) break;
    } else if (IsCommentWord(word)) {
      EndRecord();
    } else if (mode_ == Mode::Groups) {
      Group(word);
    } else if (mode_ == Mode::Conditions) {
      Condition(word);
    } else if (mode_ == Mode::Actions) {
      Action(word);
    }
    // Other words before the first directive or after "#ENDREQ" are
    // passed over one at a time.
  }
  file_.Close();
}

bool PlanReader::Directive(const char* word) {
  if (!std::strcmp(word, "#END")) return false;
  if (!std::strcmp(word, "#DEFGRP")) {
    mode_ = Mode::Groups;
  } else if (!std::strcmp(word, "#REQ")) {
    mode_ = Mode::Conditions;
  } else if (!std::strcmp(word, "#TODO")) {
    mode_ = Mode::Actions;
  } else if (!std::strcmp(word, "#ENDREQ")) {
    mode_ = Mode::None;
    if (n_.AiStepCount < MaxAiSteps) n_.AiStepCount++;
  } else {
    Report(NdsMsg::UndefinedAiDirective, word);
  }
  return true;
}

bool PlanReader::Field(Word& word) {
  if (file_.ReadWord(word)) return true;
  Report(NdsMsg::UnexpectedEnd, nullptr);
  return false;
}

bool PlanReader::Number(int32_t& value) {
  if (file_.ReadNumber(value)) return true;
  Word next;
  if (file_.PeekWord(next)) Report(NdsMsg::NumberExpected, next);
  else Report(NdsMsg::UnexpectedEnd, nullptr);
  return false;
}

bool PlanReader::StepRoom(const char* word) {
  if (n_.AiStepCount < MaxAiSteps) return true;
  if (!stepsFull_) Report(NdsMsg::TooManyEntries, word);
  stepsFull_ = true;
  return false;
}

void PlanReader::Group(const char* name) {
  int32_t count = 0;
  if (!Number(count)) return EndRecord();
  if (count < 0 || count > MaxDeclaredTypes) {
    Report(NdsMsg::ValueOutOfRange, std::to_string(count).c_str());
    return EndRecord();
  }
  if (n_.AiGroupCount >= MaxAiGroups) {
    if (!groupsFull_) Report(NdsMsg::TooManyEntries, name);
    groupsFull_ = true;
    return EndRecord();
  }
  const int g = n_.AiGroupCount;
  std::vector<uint16_t>& list = n_.AiGroupList[g];
  Word member;
  for (int32_t k = 0; k < count; k++) {
    if (!Field(member)) break;
    const int t = TypeIndex(member);
    if (t < 0) Report(NdsMsg::UnknownGroupMonster, member);
    else list.push_back(static_cast<uint16_t>(t));
  }
  n_.AiGroupSize[g] = static_cast<uint16_t>(list.size());
  groups_.push_back(name);
  groupAt_.Added(groups_);
  n_.AiGroupCount++;
  EndRecord();
}

void PlanReader::Condition(const char* id) {
  int32_t amount = 0;
  if (!Number(amount) || !StepRoom(id)) return EndRecord();
  AiReq r;
  r.Amount = Clamped(amount, 0xFFFF);
  if (const int t = TypeIndex(id); t >= 0) {
    r.Kind = AiReq::Type;
    r.Id = static_cast<uint16_t>(t);
  } else if (const int u = UpgradeIndex(id); u >= 0) {
    r.Kind = AiReq::Upgrade;
    r.Id = static_cast<uint16_t>(u);
  } else if (const int g = GroupIndex(id); g >= 0) {
    r.Kind = AiReq::Group;
    r.Id = static_cast<uint16_t>(g);
  } else {
    Report(NdsMsg::UnknownPlanId, id);
    return EndRecord();
  }
  const int s = n_.AiStepCount;
  n_.AiReqList[s].push_back(r);
  n_.AiReqCount[s] = static_cast<uint16_t>(n_.AiReqList[s].size());
  EndRecord();
}

void PlanReader::Action(const char* first) {
  Word id;
  const int group = GroupIndex(first);
  if (group >= 0) {
    if (!Field(id)) return;
  } else {
    std::memcpy(id, first, WordSize);
  }
  int32_t amount = 0, limit = 0, chance = 0;
  if (!Number(amount) || !Number(limit) || !Number(chance) || !StepRoom(id)) return EndRecord();
  AiTodo a;
  if (const int t = TypeIndex(id); t >= 0) {
    a.Kind = AiTodo::Produce;
    a.Id = static_cast<uint16_t>(t);
  } else if (const int u = UpgradeIndex(id); u >= 0) {
    a.Kind = AiTodo::Research;
    a.Id = static_cast<uint16_t>(u);
  } else {
    Report(NdsMsg::UnknownPlanId, id);
    return EndRecord();
  }
  a.ByGroup = group >= 0 ? AiTodo::CountsGroup : 0;
  a.Counted = group >= 0 ? static_cast<uint16_t>(group) : a.Id;
  a.Amount = Clamped(amount, 0xFFFF);
  a.Limit = static_cast<uint16_t>(Clamped(limit, 100) * 256 / 100);
  a.Chance = static_cast<uint16_t>(Clamped(chance, 100) * 32768 / 100);
  const int s = n_.AiStepCount;
  n_.AiTodoList[s].push_back(a);
  n_.AiTodoCount[s] = static_cast<uint16_t>(n_.AiTodoList[s].size());
  EndRecord();
}

// The last few plans read: what each was read from and what it gave. A plan's
// reading depends on its bytes, its path (which the reports name) and the
// answers of its look-ups among the types and upgrades alone, so a nation
// whose tables answer them the same (every nation of a people, a save's
// check and the game it loads, a file that changes other names) takes the
// plan and shows the reports as they came then.
struct KeptPlan {
  std::string path;
  std::vector<uint8_t> bytes;
  Looked typesLooked, upgradesLooked;
  // Only the lists a read can write: groups below its count, steps up to
  // its count (the last one may be open).
  uint16_t groupCount = 0, stepCount = 0;
  std::vector<std::vector<uint16_t>> groups;
  std::vector<std::vector<AiReq>> reqs;
  std::vector<std::vector<AiTodo>> todos;
  Reports reports;
};
// As many as the kit has peoples, and a few more.
using KeptPlans = KeptReads<KeptPlan, 4>;
KeptPlans& Kept() {
  static KeptPlans kept;
  return kept;
}

// The tables a plan is read against and their indexes: the caller's, or
// built at the first look-up.
struct Against {
  const std::vector<std::string>& types;
  int typeCount;
  const std::vector<std::string>& upgrades;
  int upgradeCount;
  const NameIndex* typeAt = nullptr;
  const NameIndex* upgradeAt = nullptr;
  NameIndex ownTypeAt, ownUpgradeAt;
  void Index() {
    if (!typeAt) {
      ownTypeAt.Build(types, typeCount);
      typeAt = &ownTypeAt;
    }
    if (!upgradeAt) {
      ownUpgradeAt.Build(upgrades, upgradeCount);
      upgradeAt = &ownUpgradeAt;
    }
  }
};

bool KeptMatches(const KeptPlan& k, const char* path, const DescFile& file, Against& a) {
  if (k.path != path || k.bytes.size() != file.Size() ||
      !std::equal(k.bytes.begin(), k.bytes.end(), file.Bytes()))
    return false;
  a.Index();
  for (size_t i = 0; i < k.typesLooked.words.size(); i++)
    if (a.typeAt->Find(a.types, k.typesLooked.words[i].c_str()) != k.typesLooked.answers[i]) return false;
  for (size_t i = 0; i < k.upgradesLooked.words.size(); i++)
    if (a.upgradeAt->Find(a.upgrades, k.upgradesLooked.words[i].c_str()) != k.upgradesLooked.answers[i]) return false;
  return true;
}

// What a read gave (the path, the bytes, the reports and the look-ups are
// kept as it goes).
void Keep(KeptPlan& k, const Nation& n) {
  k.groupCount = n.AiGroupCount;
  k.groups.assign(n.AiGroupList, n.AiGroupList + n.AiGroupCount);
  k.stepCount = n.AiStepCount;
  const int steps = std::min<int>(n.AiStepCount + 1, MaxAiSteps);
  k.reqs.assign(n.AiReqList, n.AiReqList + steps);
  k.todos.assign(n.AiTodoList, n.AiTodoList + steps);
}

void PutKept(const KeptPlan& k, Nation& n) {
  ClearPlanTables(n);
  n.AiGroupCount = k.groupCount;
  for (size_t g = 0; g < k.groups.size(); g++) {
    n.AiGroupList[g] = k.groups[g];
    n.AiGroupSize[g] = static_cast<uint16_t>(k.groups[g].size());
  }
  n.AiStepCount = k.stepCount;
  for (size_t s = 0; s < k.reqs.size(); s++) {
    n.AiReqList[s] = k.reqs[s];
    n.AiReqCount[s] = static_cast<uint16_t>(k.reqs[s].size());
    n.AiTodoList[s] = k.todos[s];
    n.AiTodoCount[s] = static_cast<uint16_t>(k.todos[s].size());
  }
  k.reports.Show();
}

}  // namespace

namespace {

void LoadPlan(const char* path, Nation& nation, Against& against) {
  if (!path) path = "";
  PlanReader reader(path, nation, against.types, against.typeCount, against.upgrades, against.upgradeCount);
  if (!reader.Open()) return NdsReport(NdsMsg::CouldNotOpen, path, 0, nullptr);
  KeptPlans& kept = Kept();
  if (KeptPlan* k = kept.Find([&](const KeptPlan& k) { return KeptMatches(k, path, reader.File(), against); })) {
    kept.Take(*k);
    return PutKept(*k, nation);
  }
  KeptPlan& k = kept.Room();
  k.path = path;
  k.bytes.assign(reader.File().Bytes(), reader.File().Bytes() + reader.File().Size());
  k.reports.Clear();
  k.typesLooked.Clear();
  k.upgradesLooked.Clear();
  against.Index();
  reader.Read(k.reports, k.typesLooked, k.upgradesLooked, *against.typeAt, *against.upgradeAt);
  Keep(k, nation);
  kept.Keep(k);
}

}  // namespace

void LoadAiPlan(const char* path, Nation& nation, const std::vector<std::string>& typeIds, int typeCount,
                const std::vector<std::string>& upgradeIds, int upgradeCount) {
  Against against{typeIds, typeCount, upgradeIds, upgradeCount};
  LoadPlan(path, nation, against);
}

void LoadAiPlan(const char* path, Nation& nation, const std::vector<std::string>& typeIds, const NameIndex& typeAt,
                const std::vector<std::string>& upgradeIds, const NameIndex& upgradeAt) {
  Against against{typeIds, static_cast<int>(typeIds.size()), upgradeIds, static_cast<int>(upgradeIds.size()),
                  &typeAt, &upgradeAt};
  LoadPlan(path, nation, against);
}
