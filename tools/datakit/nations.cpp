// The nation description files of the two peoples, "PEOPLES.nds" and
// "Orcs.nds", and the computer opponent's plan "Default.ai". Both files
// declare the types of types.h in its numbering, with the same identifiers;
// they differ in names, values and a few weapons. The weapons are the looks
// of types.h and the spell weapons of weapon_names.h; the sounds are those
// of sound_names.h.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datakit/kit.h"
#include "tools/datakit/sound_names.h"
#include "tools/datakit/types.h"
#include "tools/datakit/weapon_names.h"

namespace datakit {
namespace {

using namespace types;

// [MEMBERS] values but the kind (types.h gives it): light, life, magic,
// build time, gold, wood, oil, range (also the sight), armour, basic damage,
// piercing damage.
struct Values {
  int light, life, magic, build, gold, wood, oil, range, armour, basic, pierce;
};

constexpr Values kValues[kTypeCount] = {
    /* FOOTMAN */ {2, 60, 0, 30, 600, 0, 0, 1, 2, 6, 3},
    /* WORKER */ {1, 30, 0, 25, 400, 0, 0, 1, 0, 3, 2},
    /* CATAPULT */ {2, 110, 0, 100, 900, 300, 0, 8, 0, 80, 0},
    /* BRUTE */ {2, 90, 0, 60, 800, 100, 0, 1, 4, 10, 4},
    /* ARCHER */ {3, 40, 0, 35, 500, 50, 0, 4, 0, 3, 6},
    /* MAGE */ {3, 60, 255, 60, 1200, 0, 0, 2, 0, 0, 9},
    /* KNIGHT */ {2, 90, 0, 45, 850, 100, 0, 1, 4, 8, 4},
    /* SAPPER */ {2, 40, 0, 50, 700, 250, 0, 1, 0, 0, 200},
    /* HEALER */ {3, 60, 200, 60, 1000, 0, 0, 3, 0, 0, 6},
    /* TANKER */ {2, 90, 0, 25, 400, 200, 0, 1, 10, 0, 0},
    /* TRANSPORT */ {2, 150, 0, 35, 600, 200, 500, 1, 0, 0, 0},
    /* DESTROYER */ {3, 100, 0, 45, 700, 350, 700, 4, 10, 0, 35},
    /* BATTLESHIP */ {4, 300, 0, 70, 1000, 500, 1000, 6, 15, 0, 130},
    /* SUBMARINE */ {3, 60, 0, 60, 800, 150, 800, 4, 0, 0, 50},
    /* SCOUT */ {5, 100, 0, 40, 500, 100, 0, 1, 0, 0, 0},
    /* FLYER */ {4, 100, 0, 125, 2500, 0, 0, 4, 5, 0, 16},
    /* BOMBER */ {3, 120, 0, 90, 1500, 300, 0, 1, 2, 0, 40},
    /* RANGER */ {3, 50, 0, 40, 600, 50, 0, 5, 1, 3, 7},
    /* SKELETON */ {2, 40, 0, 1, 0, 0, 0, 1, 0, 6, 3},
    /* DEMON */ {3, 80, 0, 1, 0, 0, 0, 1, 0, 10, 5},
    /* FARM */ {1, 400, 0, 100, 500, 250, 0, 1, 20, 0, 0},
    /* BARRACKS */ {2, 800, 0, 200, 700, 450, 0, 1, 20, 0, 0},
    /* DETECTOR */ {5, 300, 0, 100, 800, 300, 0, 1, 20, 0, 0},
    /* WATCHTOWER */ {6, 100, 0, 60, 550, 200, 0, 1, 20, 0, 0},
    /* HALL */ {2, 500, 0, 150, 1000, 400, 0, 1, 20, 0, 0},
    /* LAB */ {2, 500, 0, 150, 1000, 400, 0, 1, 20, 0, 0},
    /* ROOST */ {2, 500, 0, 150, 1000, 400, 0, 1, 20, 0, 0},
    /* SHIPYARD */ {2, 1100, 0, 200, 800, 450, 0, 1, 20, 0, 0},
    /* TOWN */ {3, 1200, 0, 255, 1200, 800, 0, 1, 20, 0, 0},
    /* LUMBERMILL */ {2, 600, 0, 150, 600, 450, 0, 1, 20, 0, 0},
    /* FOUNDRY */ {2, 750, 0, 175, 700, 400, 400, 1, 20, 0, 0},
    /* MAGETOWER */ {2, 500, 0, 125, 1000, 200, 0, 1, 20, 0, 0},
    // No oil: the plan goes through a smithy on maps that have none.
    /* SMITHY */ {2, 775, 0, 200, 800, 450, 0, 1, 20, 0, 0},
    /* REFINERY */ {2, 600, 0, 225, 800, 350, 200, 1, 20, 0, 0},
    /* OILPLATFORM */ {2, 650, 0, 200, 700, 450, 0, 1, 20, 0, 0},
    /* KEEP */ {3, 1400, 0, 200, 2000, 1000, 200, 1, 20, 0, 0},
    /* CASTLE */ {3, 1600, 0, 200, 2500, 1200, 500, 1, 20, 0, 0},
    /* GUARDTOWER */ {6, 130, 0, 140, 500, 150, 0, 6, 20, 4, 12},
    /* CANNONTOWER */ {6, 160, 0, 190, 1000, 300, 0, 7, 20, 50, 0},
    /* TELEPORT */ {2, 500, 0, 150, 1500, 500, 500, 1, 20, 0, 0},
    /* SAUCER */ {5, 120, 0, 100, 1500, 0, 500, 5, 5, 0, 20},
    /* MISSILEDEFENCE */ {3, 600, 0, 200, 2000, 500, 500, 10, 20, 0, 10},
    /* LONGGUN */ {3, 500, 0, 200, 2000, 500, 500, 20, 20, 60, 20},
    /* MISSILESILO */ {2, 800, 0, 255, 3000, 1000, 1000, 1, 20, 0, 0},
};

// Display names, one word each ("_" for a blank).
constexpr const char* kPeoplesNames[kTypeCount] = {
    "Ополченец",      "Работник",     "Катапульта",     "Богатырь",        "Лучник",
    "Чародей",        "Всадник",      "Подрывник",      "Целитель",        "Танкер",
    "Транспорт",      "Сторожевик",   "Линкор",         "Подлодка",        "Воздушный_шар",
    "Крылатый_страж", "Бомбардир",    "Стрелок",        "Скелет",          "Демон",
    "Ферма",          "Казарма",      "Локатор",        "Дозорная_башня",  "Палата_силачей",
    "Лаборатория",    "Насест",       "Верфь",          "Ратуша",          "Лесопилка",
    "Литейная",       "Башня_магов",  "Кузница",        "Нефтезавод",      "Нефтяная_вышка",
    "Замок",          "Крепость",     "Сторожевая_башня", "Пушечная_башня", "Портал",
    "Тарелка",        "Противоракетная_база", "Дальнобойное_орудие", "Ракетная_шахта",
};
constexpr const char* kOrcsNames[kTypeCount] = {
    "Рубака",         "Батрак",       "Камнемёт",       "Громила",         "Метатель",
    "Шаман",          "Наездник",     "Минёр",          "Знахарь",         "Танкер",
    "Баржа",          "Галера",       "Броненосец",     "Черепаха",        "Дозорный",
    "Дракон",         "Поджигатель",  "Копейщик",       "Скелет",          "Демон",
    "Свинарник",      "Барак",        "Локатор",        "Вышка",           "Харчевня",
    "Зельеварня",     "Логово",       "Пристань",       "Становище",       "Пилорама",
    "Плавильня",      "Капище",       "Оружейная",      "Нефтекачка",      "Нефтяная_вышка",
    "Твердыня",       "Цитадель",     "Башня_стражи",   "Башня_с_пушкой",  "Портал",
    "Тарелка",        "Противоракетная_база", "Дальнобойное_орудие", "Ракетная_шахта",
};

// The weapon of each shooting type: speed, reload, letters (A air, S ships,
// U submarines, W water only, P direct, T splash, F burning), weapon of
// each people (the looks of types.h). A shot hurts only by P or T: every
// aimed weapon but the healer's has P.
struct Shooter {
  int type, speed, reload;
  const char* letters;
  int peoplesWeapon, orcsWeapon;
};
constexpr Shooter kShooters[] = {
    {kArcher, 64, 16, "ASP", kArrow, kAxe},
    {kRanger, 64, 14, "ASP", kArrow, kAxe},
    {kCatapult, 32, 40, "ST", kBoulder, kBoulder},
    {kMage, 48, 20, "ASP", kMagicBolt, kMagicBolt},
    {kHealer, 48, 20, "A", kMagicBolt, kMagicBolt},
    {kDestroyer, 48, 24, "ASP", kCannonBall, kCannonBall},
    {kBattleship, 40, 32, "ST", kShipShell, kShipShell},
    {kSubmarine, 32, 30, "SUWP", kTorpedo, kTorpedo},
    {kFlyer, 40, 20, "ASFP", kFireball, kFireball},
    {kBomber, 24, 40, "TF", kBomb, kBomb},
    {kSaucer, 80, 12, "ASP", kLightning, kLightning},
    {kGuardTower, 64, 16, "ASP", kArrow, kAxe},
    {kCannonTower, 40, 32, "ST", kCannonBall, kCannonBall},
    {kMissileDefence, 96, 20, "A", kInterceptor, kInterceptor},
    {kLongGun, 32, 60, "PT", kShipShell, kShipShell},
    {kMissileSilo, 16, 255, "T", kMissile, kMissile},
};

// The mage's additional weapons: slot k is spell code k, priced by
// MagicCost entry k and controlled by MagicControl entry k, as the spells
// check their entries (slot 6 is a plain bolt: entry 6 prices no spell).
constexpr const char* kMageWeapons[] = {"FIRERING",   "FIRERAIN",  "GLASSRAIN", "BOOSTRING", "WEAKENRING",
                                        "FIRESHIELD", "LIGHTNING", "FARSIGHT",  "LIFTRING"};
constexpr int kSpellCount = sizeof kMageWeapons / sizeof kMageWeapons[0];
constexpr const char* kSpellHints[kSpellCount] = {
    "Огненное_кольцо", "Огненный_дождь", "Стеклянный_дождь", "Кольцо_силы", "Кольцо_слабости",
    "Огненный_щит",    "Молния",          "Дальнее_зрение",   "Подъём"};
// Cost, range, and whether the spell may be cast from the start (the
// others are enabled by upgrades).
struct SpellSetting {
  int cost, range;
  bool enabled;
};
constexpr SpellSetting kSpellSettings[kSpellCount] = {
    {40, 8, true}, {60, 10, false}, {60, 10, true}, {30, 6, true}, {30, 6, true},
    {50, 4, false}, {10, 8, true},  {70, 12, true}, {80, 6, false}};

// The pictures of the command panel: each people's icon set holds the
// types' portraits at their type index, then the order, spell and upgrade
// pictures (kOrderSpriteFirst and on, types.h).

// Upgrades: identifier, owner, time, cost, kind, names and the type data.
struct UpgradeDef {
  const char* id;
  int owner, time, cost, kind;
  const char* peoplesName;
  const char* orcsName;
  const char* data;  // the words after the name
  bool start;        // enabled from the start
};
const UpgradeDef kUpgrades[] = {
    {"UPG_ATTACK1", kSmithy, 100, 800, 2, "Острые_клинки", "Зазубренные_топоры", "FOOTMAN 0 2", true},
    {"UPG_ATTACK2", kSmithy, 120, 1200, 2, "Закалённые_клинки", "Тяжёлые_топоры", "FOOTMAN 0 2", false},
    {"UPG_ARMOUR1", kSmithy, 100, 900, 2, "Прочные_щиты", "Толстые_шкуры", "FOOTMAN 3 2", true},
    {"UPG_LIFE", kSmithy, 100, 1000, 2, "Выносливость", "Живучесть", "BRUTE 1 20", false},
    {"UPG_VETERAN", kSmithy, 100, 1000, 2, "Выучка", "Закалка", "KNIGHT 1 10", false},
    {"UPG_ARROWS1", kLumberMill, 100, 700, 2, "Меткие_стрелы", "Острые_топорики", "ARCHER 0 1", true},
    {"UPG_RANGE", kLumberMill, 120, 1000, 2, "Дальнобойность", "Сильный_бросок", "ARCHER 2 1", false},
    {"UPG_LIGHT", kMageTower, 80, 600, 2, "Ясный_взор", "Глаз_ночи", "MAGE 4 2", true},
    {"UPG_OIL", kRefinery, 150, 1000, 1, "Перегонка", "Перегонка", "3 5", true},
    {"UPG_KEEP", kTownCentre, 200, 2000, 3, "Замок", "Твердыня", "KEEP", true},
    {"UPG_CASTLE", kKeep, 250, 2500, 3, "Крепость", "Цитадель", "CASTLE", false},
    {"UPG_FIRERAIN", kMageTower, 150, 1500, 4, "Огненный_дождь", "Огненный_дождь", "1", true},
    {"UPG_SHIELD", kMageTower, 150, 1500, 4, "Огненный_щит", "Огненный_щит", "5", true},
    {"UPG_LIFT", kMageTower, 150, 1800, 4, "Подъём", "Подъём", "8", true},
};
constexpr int kUpgradeCount = sizeof kUpgrades / sizeof kUpgrades[0];
static_assert(kUpgradeCount <= kUpgradeSprites);

const char* kLinks[][2] = {
    {"UPG_ATTACK1", "UPG_ATTACK2"},
    {"UPG_ARMOUR1", "UPG_LIFE"},
    {"UPG_ARROWS1", "UPG_RANGE"},
    {"UPG_KEEP", "UPG_CASTLE"},
};

// What each type produces (buildings train units, workers raise buildings).
struct ProduceDef {
  int type;
  std::vector<int> products;
};
const ProduceDef kProduce[] = {
    {kWorker,
     {kFarm, kBarracks, kLumberMill, kSmithy, kShipyard, kTownCentre, kWatchTower, kGuardTower, kCannonTower,
      kMageTower, kLab, kHall, kRoost, kFoundry, kRefinery, kDetector, kTeleport, kMissileDefence, kLongGun,
      kMissileSilo}},
    {kTanker, {kOilPlatform}},
    {kTownCentre, {kWorker}},
    {kKeep, {kWorker}},
    {kCastle, {kWorker}},
    {kBarracks, {kFootman, kArcher, kCatapult, kKnight, kRanger}},
    {kHall, {kBrute}},
    {kMageTower, {kMage, kHealer}},
    {kLab, {kSapper}},
    {kRoost, {kFlyer, kBomber}},
    {kDetector, {kScout}},
    {kTeleport, {kSaucer}},
    {kShipyard, {kTanker, kTransport, kDestroyer, kBattleship, kSubmarine}},
};

// The access rules: a type or upgrade and the types it needs.
struct AccessDef {
  const char* target;
  std::vector<const char*> needs;
};
const AccessDef kAccess[] = {
    {"BARRACKS", {"FARM"}},
    {"ARCHER", {"LUMBERMILL"}},
    {"RANGER", {"LUMBERMILL", "SMITHY"}},
    {"CATAPULT", {"LUMBERMILL", "SMITHY"}},
    {"KNIGHT", {"SMITHY"}},
    {"GUARDTOWER", {"LUMBERMILL"}},
    {"CANNONTOWER", {"SMITHY"}},
    {"SHIPYARD", {"LUMBERMILL"}},
    {"FOUNDRY", {"SHIPYARD"}},
    {"REFINERY", {"SHIPYARD"}},
    {"BATTLESHIP", {"FOUNDRY"}},
    {"SUBMARINE", {"FOUNDRY"}},
    {"MAGETOWER", {"KEEP"}},
    {"HEALER", {"KEEP"}},
    {"LAB", {"KEEP"}},
    {"HALL", {"KEEP"}},
    {"ROOST", {"CASTLE"}},
    {"DETECTOR", {"KEEP"}},
    {"TELEPORT", {"CASTLE", "MAGETOWER"}},
    {"MISSILEDEFENCE", {"KEEP"}},
    {"LONGGUN", {"CASTLE"}},
    {"MISSILESILO", {"CASTLE", "LAB"}},
    {"UPG_CASTLE", {"SMITHY", "LUMBERMILL"}},
    {"UPG_LIFT", {"CASTLE"}},
};

// ---- The text builder ----

class Text {
 public:
  void Line(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    s_ += buf;
    s_ += "\r\n";
  }
  void Section(const char* keyword, const char* comment = nullptr) {
    if (comment) Line("%s // %s", keyword, comment);
    else Line("%s", keyword);
  }
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

const char* Id(int t) { return kTypes[t].id; }
bool IsBuilding(int t) {
  const Place p = kTypes[t].place;
  return p == Place::Building || p == Place::Coast || p == Place::Sea;
}
bool IsShip(int t) { return kTypes[t].place == Place::Water; }
bool IsAircraft(int t) { return kTypes[t].place == Place::Air; }
bool IsGround(int t) { return kTypes[t].place == Place::Land; }
bool IsMelee(int t) { return IsGround(t) && kValues[t].range <= 1 && t != kWorker; }
bool Trains(int t) {
  for (const ProduceDef& p : kProduce)
    if (p.type == t && IsBuilding(t)) return true;
  return false;
}

// One line per type that the predicate takes, with an optional tail.
template <class Pred>
void TypeLines(Text& out, const char* keyword, Pred pred) {
  out.Section(keyword);
  for (int t = 0; t < kTypeCount; t++)
    if (pred(t)) out.Line("%s", Id(t));
}

std::string Joined(const std::vector<std::string>& words) {
  std::string line = std::to_string(words.size());
  for (const std::string& w : words) line += " " + w;
  return line;
}

// ---- Icons ----

struct OrderIcon {
  const char* id;
  const char* action;
  const char* hint;
};
constexpr OrderIcon kOrderIcons[] = {
    {"I_MOVE", "/p1", "Идти"},
    {"I_STOP", "/n3", "Стоп"},
    {"I_ATTACK", "/p2", "Атаковать"},
    {"I_PATROL", "/p5", "Патрулировать"},
    {"I_HOLD", "/n4", "Стоять_на_месте"},
    {"I_HARVEST", "/p7", "Добывать"},
    {"I_REPAIR", "/p6", "Чинить"},
    {"I_UNLOAD", "/p8", "Высадить"},
    {"I_GROUND", "/p9", "Обстрелять_место"},
    {"I_LAUNCH", "/p10", "Пуск"},
    {"I_RALLY", "/p11", "Место_сбора"},
    {"I_WALL", "/n7", "Строить_стену"},
    {"I_BACK", "/e", "Назад"},
};
constexpr int kOrderIconCount = sizeof kOrderIcons / sizeof kOrderIcons[0];
static_assert(kOrderIconCount + 3 <= kOrderSprites && kSpellCount <= kSpellSprites);

// The worker's two build pages and the sea worker's page.
const std::vector<int> kBuildPage1 = {kFarm,       kBarracks,  kLumberMill, kSmithy, kShipyard, kTownCentre,
                                      kWatchTower, kGuardTower, kCannonTower, kMageTower, kLab,  kHall,
                                      kRoost,      kFoundry,   kRefinery,   kDetector, kTeleport};
const std::vector<int> kBuildPage2 = {kMissileDefence, kLongGun, kMissileSilo};
const std::vector<int> kSeaPage = {kOilPlatform};

std::string ProduceIcon(int t) { return std::string("P_") + Id(t); }
std::string SpellIcon(int k) { return "I_SPELL" + std::to_string(k); }

void WriteIcons(Text& out, const char* const* names, int iconSet) {
  // The icons in their order, so that a submenu's list (icon indexes) can
  // be written before the icons it names.
  std::vector<std::string> ids;
  for (const OrderIcon& o : kOrderIcons) ids.push_back(o.id);
  for (const char* id : {"I_BUILD", "I_BUILD2", "I_BUILDSEA"}) ids.push_back(id);
  for (int t = 0; t < kTypeCount; t++)
    if (IsBuilding(t)) ids.push_back(ProduceIcon(t));
  for (int k = 0; k < kSpellCount; k++) ids.push_back(SpellIcon(k));
  auto index = [&](const std::string& id) {
    for (size_t i = 0; i < ids.size(); i++)
      if (ids[i] == id) return std::to_string(i);
    return std::string("?");
  };
  auto page = [&](const std::vector<int>& types) {
    std::vector<std::string> list;
    for (int t : types) list.push_back(index(ProduceIcon(t)));
    list.push_back(index("I_BACK"));
    return Joined(list);
  };

  out.Section("[ICONS]", "label id set sprite n [list] action [entry] hint");
  for (int i = 0; i < kOrderIconCount; i++) {
    const OrderIcon& o = kOrderIcons[i];
    out.Line("ICON %s %d %d 0 %s %s", o.id, iconSet, kOrderSpriteFirst + i, o.action, o.hint);
  }
  const int more = kOrderSpriteFirst + kOrderIconCount;
  out.Line("ICON I_BUILD %d %d %s /d1 Строить", iconSet, more, page(kBuildPage1).c_str());
  out.Line("ICON I_BUILD2 %d %d %s /d2 Строить_особое", iconSet, more + 1, page(kBuildPage2).c_str());
  out.Line("ICON I_BUILDSEA %d %d %s /d3 Строить_на_воде", iconSet, more + 2, page(kSeaPage).c_str());
  for (int t = 0; t < kTypeCount; t++)
    if (IsBuilding(t)) out.Line("ICON %s %d %d 0 %s %s", ProduceIcon(t).c_str(), iconSet, t, Id(t), names[t]);
  for (int k = 0; k < kSpellCount; k++)
    out.Line("ICON %s %d %d 0 /w%d %d %s", SpellIcon(k).c_str(), iconSet, kSpellSpriteFirst + k, k, k,
             kSpellHints[k]);

  out.Section("[UNITS_INTERFACE]", "type n icons");
  auto buttons = [&](int t, const std::vector<std::string>& list) { out.Line("%s %s", Id(t), Joined(list).c_str()); };
  for (int t = 0; t < kTypeCount; t++) {
    if (t == kWorker) {
      buttons(t, {"I_MOVE", "I_STOP", "I_ATTACK", "I_HARVEST", "I_REPAIR", "I_BUILD", "I_BUILD2", "I_WALL"});
    } else if (t == kTanker) {
      buttons(t, {"I_MOVE", "I_STOP", "I_BUILDSEA"});
    } else if (t == kTransport) {
      buttons(t, {"I_MOVE", "I_STOP", "I_UNLOAD"});
    } else if (t == kMage) {
      std::vector<std::string> list = {"I_MOVE", "I_STOP", "I_ATTACK"};
      for (int k = 0; k < kSpellCount; k++) list.push_back(SpellIcon(k));
      buttons(t, list);
    } else if (t == kCatapult || t == kBattleship) {
      buttons(t, {"I_MOVE", "I_STOP", "I_ATTACK", "I_PATROL", "I_HOLD", "I_GROUND"});
    } else if (IsShip(t) || IsAircraft(t)) {
      buttons(t, {"I_MOVE", "I_STOP", "I_ATTACK", "I_PATROL"});
    } else if (IsGround(t)) {
      buttons(t, {"I_MOVE", "I_STOP", "I_ATTACK", "I_PATROL", "I_HOLD"});
    } else if (t == kLongGun) {
      buttons(t, {"I_STOP", "I_GROUND"});
    } else if (t == kMissileSilo) {
      buttons(t, {"I_LAUNCH"});
    } else if (Trains(t)) {
      buttons(t, {"I_RALLY"});
    }
  }

  out.Section("[COMMONMENU]", "group n icons");
  out.Line("LAND 5 I_MOVE I_STOP I_ATTACK I_PATROL I_HOLD");
  out.Line("AIR 4 I_MOVE I_STOP I_ATTACK I_PATROL");
  out.Line("WATER 4 I_MOVE I_STOP I_ATTACK I_UNLOAD");
  out.Line("COMMON 3 I_MOVE I_STOP I_ATTACK");

  out.Section("[MAGICREQUEST]", "icon cost range status flight");
  for (int k = 0; k < kSpellCount; k++) {
    const SpellSetting& s = kSpellSettings[k];
    out.Line("%s %d %d %s DIRECT", SpellIcon(k).c_str(), s.cost, s.range, s.enabled ? "ENABLED" : "DISABLED");
  }
  // The special weapons' entries: the long gun's shells and the missile.
  out.Section("[MAGICCONTROL]", "label entry cost range status flight");
  out.Line("LONGGUN 20 0 30 ENABLED FLY");
  out.Line("MISSILE 21 0 60 ENABLED FLY");
}

// ---- One nation file ----

std::string NationFile(People people) {
  const bool orcs = people == kOrcs;
  const char* const* names = orcs ? kOrcsNames : kPeoplesNames;
  const auto weaponName = [](int w) { return kWeapons[w].name; };
  Text out;
  out.Line("// %s: the unit and building types of the %s", kNationFile[people], orcs ? "orcs" : "people");
  out.Line("// generated by the data kit");
  out.Line("%s", kCollection[people]);

  out.Section("[MEMBERS]", "id name kind light life magic build gold wood oil range armour basic piercing");
  for (int t = 0; t < kTypeCount; t++) {
    Values v = kValues[t];
    if (orcs && !IsBuilding(t)) {
      v.life += v.life / 10;
      if (v.armour > 0) v.armour -= 1;
      if (v.basic > 0) v.basic += 1;
    }
    out.Line("%s %s %d %d %d %d %d %d %d %d %d %d %d %d", Id(t), names[t], kTypes[t].kind, v.light, v.life, v.magic, v.build,
             v.gold, v.wood, v.oil, v.range, v.armour, v.basic, v.pierce);
  }

  TypeLines(out, "[BUILDINGS]", IsBuilding);
  TypeLines(out, "[ENABLED]", [](int t) { return t != kSkeleton && t != kDemon; });
  // Ships, and the oil platform: a building on the water that sea workers
  // build and tankers enter.
  TypeLines(out, "[ONWATER]", [](int t) { return IsShip(t) || kTypes[t].place == Place::Sea; });
  TypeLines(out, "[AIR]", IsAircraft);
  TypeLines(out, "[TRANSPORT]", [](int t) { return t == kTransport; });
  TypeLines(out, "[ONCOST]", [](int t) { return kTypes[t].place == Place::Coast; });
  TypeLines(out, "[ONOIL]", [](int t) { return kTypes[t].place == Place::Sea; });
  TypeLines(out, "[CANBUILD]", [](int t) { return t == kWorker || t == kTanker; });
  TypeLines(out, "[CANREPAIR]", [](int t) { return t == kWorker; });
  TypeLines(out, "[NOSEARCHVICTIM]", [](int t) { return t == kWorker || t == kTanker || t == kTransport; });
  TypeLines(out, "[NOANSWER]", [](int t) { return t == kTanker || t == kTransport; });
  TypeLines(out, "[NEEDNOHELP]", [](int t) { return t == kSkeleton || t == kDemon; });
  TypeLines(out, "[CANFLYUP]", IsGround);
  TypeLines(out, "[WALLKILLER]", [](int t) { return t == kSapper || t == kCatapult; });
  TypeLines(out, "[FEAR]", [](int t) { return t == kFlyer; });
  TypeLines(out, "[USEMAGIC]", [](int t) { return t == kMage || t == kHealer; });
  TypeLines(out, "[UFO]", [](int t) { return t == kSaucer; });
  TypeLines(out, "[NUCLEAR]", [](int t) { return t == kMissileSilo; });
  TypeLines(out, "[ANTINUCLEAR]", [](int t) { return t == kMissileDefence; });
  TypeLines(out, "[TELEPORT]", [](int t) { return t == kTeleport; });
  TypeLines(out, "[EXTMENU]", Trains);
  TypeLines(out, "[CANSETDEST]", Trains);

  out.Section("[UFOTRANSFORM]", "type the type it becomes");
  out.Line("SAUCER DEMON");

  if (datakit::weapons::kWeaponFileWritten) {
    out.Section("[WEAPON]", "type speed reload letters weapon");
    for (const Shooter& s : kShooters)
      out.Line("%s %d %d %s %s", Id(s.type), s.speed, s.reload, s.letters,
               weaponName(orcs ? s.orcsWeapon : s.peoplesWeapon));
    out.Section("[MOREWEAPON]", "type n weapons");
    std::vector<std::string> list(std::begin(kMageWeapons), std::end(kMageWeapons));
    out.Line("MAGE %s", Joined(list).c_str());
  }
  out.Section("[MAGACTOR]");
  out.Line("MAGE 3 0");

  out.Section("[DELAYTIME]");
  for (int t = 0; t < kTypeCount; t++)
    if (IsMelee(t)) out.Line("%s %d", Id(t), t == kBrute ? 12 : 8);
  out.Section("[VISIBILITY]", "type sight probes");
  for (int t = 0; t < kTypeCount; t++)
    if (IsBuilding(t)) out.Line("%s %d 2", Id(t), kTypes[t].kind == 1 ? 9 : 4);
  out.Line("SCOUT 12 5");
  out.Section("[LIGHTPOINTS]", "type mode range");
  out.Line("TOWN 2 6");
  out.Line("KEEP 2 7");
  out.Line("CASTLE 2 8");
  out.Section("[DANGERZONE]", "type the shortest shot");
  out.Line("CATAPULT 2");
  out.Line("LONGGUN 4");
  out.Section("[LIFESHOTLOST]");
  out.Line("FLYER 1");
  out.Line("SCOUT 2");
  out.Section("[WEAPONCENTER]", "type dx dy");
  for (int t : {kWatchTower, kGuardTower, kCannonTower, kLongGun}) out.Line("%s 16 -24", Id(t));
  out.Section("[WEAPONCENTER8]", "type x y for facings 0..7");
  out.Line("BATTLESHIP 0 -20 14 -14 20 0 14 14");
  out.Line("  0 20 -14 14 -20 0 -14 -14");
  out.Section("[MAXAUTOAMOUNT]");
  for (int t : {kTownCentre, kKeep, kCastle, kMissileSilo, kMissileDefence, kLongGun}) out.Line("%s 1", Id(t));
  out.Line("WORKER 25");
  out.Line("TANKER 4");
  out.Section("[USEFUL_FOR_DEFENSE]");
  out.Line("FOOTMAN 3 1");
  out.Line("ARCHER 4 1");
  out.Line("GUARDTOWER 5 0");
  out.Section("[USEFUL_FOR_ATTACK]");
  out.Line("FOOTMAN 3 1");
  out.Line("BRUTE 5 1");
  out.Line("CATAPULT 4 2");
  out.Section("[USEFUL_FOR_SCIENCE]");
  out.Line("SMITHY 5 0");
  out.Section("[USEFUL_FOR_NARXOZ]");
  out.Line("WORKER 5 0");
  out.Line("FARM 3 0");
  out.Section("[UNITLOCK]", "type counted-type limit");
  out.Line("TOWN TOWN 3");

  out.Section("[MORERES]", "type kind amount");
  out.Line("FLYER 3 200");

  out.Section("[PRODUCE]", "type n, then the products one per line");
  for (const ProduceDef& p : kProduce) {
    out.Line("%s %zu", Id(p.type), p.products.size());
    for (int t : p.products) out.Line("  %s", Id(t));
  }

  out.Section("[RESOURCEABSORBERS]");
  for (int t : {kTownCentre, kKeep, kCastle}) {
    out.Line("%s GOLD", Id(t));
    out.Line("%s WOOD", Id(t));
  }
  out.Line("LUMBERMILL WOOD");

  // Sounds.
  if (datakit::sounds::kSoundListWritten) {
    out.Section("[ON_CLICK_SOUND]");
    for (int t = 0; t < kTypeCount; t++)
      out.Line("%s %s", Id(t),
               IsBuilding(t) ? "BuildingClick" : IsShip(t) ? "ShipClick" : IsAircraft(t) ? "FlyerClick" : "UnitClick");
    out.Section("[ON_ORDER_SOUND]");
    for (int t = 0; t < kTypeCount; t++)
      if (!IsBuilding(t)) out.Line("%s %s", Id(t), IsShip(t) ? "ShipOrder" : "UnitOrder");
    out.Section("[ON_BORN_SOUND]");
    for (int t = 0; t < kTypeCount; t++)
      if (!IsBuilding(t)) out.Line("%s UnitReady", Id(t));
    out.Section("[ON_DEATH_SOUND]");
    for (int t = 0; t < kTypeCount; t++) out.Line("%s %s", Id(t), IsBuilding(t) ? "BuildingDeath" : "UnitDeath");
    out.Section("[ON_HIT_SOUND]");
    for (int t = 0; t < kTypeCount; t++)
      if (IsMelee(t)) out.Line("%s %s", Id(t), orcs ? "AxeHit" : "SwordHit");
    out.Section("[ON_ATTACK_SOUND]");
    for (const Shooter& s : kShooters) out.Line("%s Shot", Id(s.type));
    out.Section("[ON_TREE_SOUND]");
    out.Line("WORKER WoodChop");
    out.Section("[ON_GOLD_SOUND]");
    out.Line("WORKER GoldDig");
  }

  // Upgrades.
  out.Section("[UPGRADE]", "id owner set sprite time cost - - kind name data");
  for (int i = 0; i < kUpgradeCount; i++) {
    const UpgradeDef& u = kUpgrades[i];
    out.Line("%s %s %d %d %d %d 0 0 %d %s %s", u.id, Id(u.owner), IconSet(people), kUpgradeSpriteFirst + i, u.time,
             u.cost, u.kind, orcs ? u.orcsName : u.peoplesName, u.data);
  }
  out.Section("[UPGRADESTART]");
  for (const UpgradeDef& u : kUpgrades)
    if (u.start) out.Line("%s", u.id);
  out.Section("[UPGRADELINKS]", "upgrade n upgrades");
  for (const auto& l : kLinks) out.Line("%s 1 %s", l[0], l[1]);
  out.Section("[AUTO_PERFORM_UPGRADE]");
  out.Line("UPG_ATTACK2 1 UPG_VETERAN");

  WriteIcons(out, names, IconSet(people));

  out.Section("[FUNCTIONALITY]", "role type");
  out.Line("TOWN0 TOWN");
  out.Line("TOWN1 KEEP");
  out.Line("TOWN2 CASTLE");
  out.Line("SUBMARINE SUBMARINE");
  out.Line("PORT SHIPYARD");
  out.Line("REFINERY REFINERY");
  out.Line("FOUNDARY FOUNDRY");
  out.Line("TANKER TANKER");
  out.Line("OILBASE OILPLATFORM");
  out.Section("[RESOURCEUPGRADE]");
  out.Line("TOWNHALL1 KEEP");
  out.Line("TOWNHALL2 CASTLE");
  out.Line("LUMBERMILL LUMBERMILL");

  out.Section("[ACCESSCONTROL]", "target n required types");
  for (const AccessDef& a : kAccess) {
    std::vector<std::string> needs(a.needs.begin(), a.needs.end());
    out.Line("%s %s", a.target, Joined(needs).c_str());
  }

  out.Section("[ABSOLUTELYNEED]", "id a b c d");
  out.Line("FARM 1 2 50 100");
  out.Line("WORKER 1 5 100 50");
  out.Line("UPG_ATTACK1 0 1 30 100");

  out.Section("[BRANCHPERCENT]");
  out.Line("BRANCH %d %d %d %d", orcs ? 30 : 40, orcs ? 40 : 30, 20, 10);

  out.Section("[AICOEFFICIENTS]");
  out.Line("CASH_PUSH_PROBABILITY %d", orcs ? 9000 : 8000);
  out.Line("TAX_PERCENT 3277");
  out.Line("AI_LEVEL_MIN %d", orcs ? 55 : 50);
  out.Line("AI_LEVEL_MAX 90");
  out.Line("AI_FORWARD_MULTIPLY %d", orcs ? 160 : 150);
  // The shared ten are the same in both files, so the order in which the
  // nations are loaded does not change them.
  out.Line("DEFENCE_HANDLE_ATTACK_PROBABILITY 16000");
  out.Line("DEFENCE_RECALL_PROBABILITY 4000");
  out.Line("DEFENCE_DIVISION_PROBABILITY 8000");
  out.Line("HELP_REQUEST_ANSWER_PROBABILITY 20000");
  // A raid is a call with no priority: its raiders go only as far as this.
  out.Line("HELP_REQUEST_RADIUS 48");
  out.Line("CROWD_MIN_MEMBERS 5");
  out.Line("HANDLE_CROWD_PROBABILITY 12000");
  out.Line("CROWD_MOVEMENT_C1 2");
  out.Line("CROWD_MOVEMENT_C2 3");
  out.Line("CROWD_MOVEMENT_C3 4");

  if (datakit::sounds::kSoundListWritten) {
    out.Section("[SOUNDEFFECTS]");
    out.Line("ATTACK Alarm");
    out.Line("VICTORY Victory");
    out.Line("CONSTRUCT Construction");
    out.Line("BUILDDIE BuildingDeath");
    out.Line("UNITDIE UnitDeath");
  }

  out.Section("[END]");
  return out.str();
}

// The plan. The computer takes the last step whose conditions hold, so each
// step repeats what the town still needs from the ones before it: a town
// centre when there is none, workers and farms first, then a barracks with fighters and raiders (knights),
// research, a bigger town and a fleet. The army step alone grows the army
// past the standing army's mark, so a town that can site no shipyard (no oil
// near it, or none on the map) goes straight on to the standing army; the
// fleet's step holds only where a shipyard stands, and the standing army,
// which builds no ships, follows it: a fleet that kept growing would outlive
// its town at sea, and the game would never end.
std::string PlanFile() {
  Text out;
  out.Line("// Default.ai: the computer opponent's plan, for both peoples");
  out.Line("#DEFGRP");
  out.Line("ARMY 4 FOOTMAN ARCHER BRUTE KNIGHT");
  out.Line("TOWNS 3 TOWN KEEP CASTLE");
  out.Line("FLEET 2 DESTROYER BATTLESHIP");
  out.Line("/ no town yet (a lone worker at the start): a town centre");
  out.Line("#REQ");
  out.Line("#TODO");
  out.Line("TOWN 1 100 100");
  out.Line("#ENDREQ");
  out.Line("/ a town: workers and a second farm");
  out.Line("#REQ");
  out.Line("TOWNS 1");
  out.Line("#TODO");
  out.Line("WORKER 5 100 90");
  out.Line("FARM 2 100 50");
  out.Line("#ENDREQ");
  out.Line("/ five workers: a barracks");
  out.Line("#REQ");
  out.Line("TOWNS 1");
  out.Line("WORKER 5");
  out.Line("#TODO");
  out.Line("BARRACKS 1 100 60");
  out.Line("FARM 2 100 50");
  out.Line("WORKER 8 100 60");
  out.Line("#ENDREQ");
  out.Line("/ a barracks: fighters, a lumber mill and a smithy, research");
  out.Line("#REQ");
  out.Line("TOWNS 1");
  out.Line("WORKER 5");
  out.Line("BARRACKS 1");
  out.Line("#TODO");
  out.Line("ARMY FOOTMAN 6 100 50");
  out.Line("WORKER 10 100 40");
  out.Line("LUMBERMILL 1 100 30");
  out.Line("SMITHY 1 100 20");
  out.Line("ARMY ARCHER 10 100 40");
  out.Line("KNIGHT 3 100 40");
  out.Line("UPG_ATTACK1 1 100 20");
  out.Line("#ENDREQ");
  out.Line("/ an army: raiders, research, a keep and a shipyard");
  out.Line("#REQ");
  out.Line("BARRACKS 1");
  out.Line("SMITHY 1");
  out.Line("ARMY 8");
  out.Line("#TODO");
  out.Line("KNIGHT 4 100 50");
  out.Line("UPG_ATTACK1 1 100 30");
  out.Line("UPG_ARMOUR1 1 100 30");
  out.Line("ARMY FOOTMAN 16 100 40");
  out.Line("ARMY ARCHER 16 100 40");
  out.Line("WORKER 14 100 30");
  out.Line("UPG_KEEP 1 100 10");
  out.Line("SHIPYARD 1 100 20");
  out.Line("#ENDREQ");
  out.Line("/ a shipyard: a fleet");
  out.Line("#REQ");
  out.Line("SHIPYARD 1");
  out.Line("ARMY 10");
  out.Line("#TODO");
  out.Line("TANKER 2 100 30");
  out.Line("FLEET DESTROYER 4 100 20");
  out.Line("ARMY BRUTE 4 100 30");
  out.Line("ARMY FOOTMAN 16 100 30");
  out.Line("#ENDREQ");
  out.Line("/ a standing army: enough for the guard to send squads out");
  out.Line("#REQ");
  out.Line("BARRACKS 1");
  out.Line("SMITHY 1");
  out.Line("ARMY 14");
  out.Line("#TODO");
  out.Line("ARMY FOOTMAN 40 100 60");
  out.Line("ARMY ARCHER 60 100 60");
  out.Line("WORKER 16 100 30");
  out.Line("#ENDREQ");
  out.Line("#END");
  return out.str();
}

void WriteNations(const std::string& dir) {
  for (int p = 0; p < kPeopleCount; p++) WriteText(dir, kNationFile[p], NationFile(static_cast<People>(p)));
  WriteText(dir, "Default.ai", PlanFile());
}
Register reg("nations", WriteNations);

}  // namespace
}  // namespace datakit
