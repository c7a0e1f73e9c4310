// The fuzz targets' shared frame (see frame.h).
#include "tests/fuzz/frame.h"

#include "tests/harness/shell_start.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>

#include "ai/city.h"
#include "airsea/weapons.h"
#include "commands/cmdbuf.h"
#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "map/regions.h"
#include "map/relief.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "tools/datakit/types.h"
#include "map/layers.h"
#include "ui/mapmouse.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/seawork.h"

namespace fs = std::filesystem;

namespace fuzz {
[[noreturn]] void Die(const char* what);
}
using fuzz::Die;

namespace {

std::string WorkDir;
// The names of the data copy as the kit gave it, in byte order.
std::vector<std::string> KitNames;

std::vector<std::string> DirNames() {
  std::vector<std::string> names;
  DIR* d = ::opendir(".");
  if (!d) Die("cannot list the data copy");
  while (const dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveWorkDir() {
  if (WorkDir.empty()) return;
  std::error_code ec;
  fs::current_path("/", ec);
  fs::remove_all(WorkDir, ec);
}

}  // namespace

namespace fuzz {

void Die(const char* what) {
  std::fprintf(stderr, "fuzz frame: %s\n", what);
  std::exit(1);
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!plat::Init(plat::Backend::Headless)) Die("no headless platform");
  // The data copy is private to the process: parallel jobs write their own
  // inputs. /dev/shm keeps the writes off the disk.
  std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
  std::string tmpl = base + "/game-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) Die("no temporary directory");
  WorkDir = tmpl;
  std::atexit(RemoveWorkDir);
  std::error_code ec;
  fs::copy(FUZZ_DATA_DIR, WorkDir, fs::copy_options::recursive, ec);
  if (ec) Die("cannot copy the kit's data");
  fs::current_path(WorkDir, ec);
  if (ec) Die("cannot enter the data copy");
  KitNames = DirNames();
  FuzzSetUp();
  // An input shows hundreds of boxes; the log keeps them for the target,
  // printed they were most of a reader's time.
  plat::SetBoxEcho(false);
  return 0;
}

namespace fuzz {

void WriteInput(const char* name, const uint8_t* data, size_t size) {
  // Straight to the file, once per input: no stream, no buffer to allocate.
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Die("cannot write the input");
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Die("cannot write the input");
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) Die("cannot write the input");
}

void WriteOver(const char* name, const uint8_t* data, size_t size) {
  // Room for the largest file a reader takes whole (a map file).
  constexpr size_t kView = 64u << 20;
  static std::string opened;
  static int fd = -1;
  static uint8_t* view = nullptr;
  static size_t length = 0;
  if (opened != name) {
    if (fd >= 0) {
      ::munmap(view, kView);
      ::close(fd);
    }
    fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) Die("cannot write the input");
    void* at = ::mmap(nullptr, kView, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) Die("cannot map the input");
    view = static_cast<uint8_t*>(at);
    length = static_cast<size_t>(st.st_size);
    opened = name;
  }
  // The pages up to the new length are the file's before they are written.
  if (size != length) {
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) Die("cannot write the input");
    length = size;
  }
  const size_t mapped = std::min(size, kView);
  if (mapped != 0) std::memcpy(view, data, mapped);
  // Past the view, as any other file is written.
  for (size_t done = mapped; done < size;) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Die("cannot write the input");
    done += static_cast<size_t>(n);
  }
}

std::vector<uint8_t> KitFile(const char* name) {
  std::ifstream in(std::string(FUZZ_DATA_DIR) + "/" + name, std::ios::binary);
  if (!in) Die("a kit file is missing");
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Seed(const char* name, const std::vector<uint8_t>& bytes) {
  const char* dir = std::getenv("FUZZ_SEED_DIR");
  if (!dir || !*dir) return;
  std::ofstream out(std::string(dir) + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Die("cannot write a seed");
}

void StartProgram() {
  if (!shellstart::StartShell()) Die("the game window did not open");
  plat::ClearMessageBoxLog();
}

namespace {

// What the terrain pass of a map start writes, as it left it.
struct Terrain {
  std::string map;
  int w = 0, h = 0;
  uint16_t randIndex = 0;
  uint8_t miniMapValid = 0;
  std::vector<std::vector<uint8_t>> tables;
};
Terrain Kept;

struct Table {
  void* at;
  size_t bytes;
};
std::vector<Table> TerrainTables() {
  return {{TileMap, sizeof TileMap},       {HeightMap, sizeof HeightMap},   {UnitMap, sizeof UnitMap},
          {AirMap, sizeof AirMap},         {CorpseMap, sizeof CorpseMap},   {FogMap, sizeof FogMap},
          {LLock, sizeof LLock},           {LMap, sizeof LMap},             {WLock, sizeof WLock},
          {WMap, sizeof WMap},             {CellLocks, sizeof CellLocks},   {ResMap, sizeof ResMap},
          {ResStock, sizeof ResStock},     {ResBonus, sizeof ResBonus},     {CornerKind, sizeof CornerKind},
          {CornerAmount, sizeof CornerAmount}, {RegionMap, sizeof RegionMap}, {BlockRegionMap, sizeof BlockRegionMap},
          {CornerMap, sizeof CornerMap},   {MiniMap, sizeof MiniMap},       {StartPos, sizeof StartPos},
          {StartRes, sizeof StartRes},     {MapaSpare, sizeof MapaSpare}};
}

// The frame's comparisons of the game's tables and records with its kept
// copies say nothing about the input and reach no game code: neither
// traced nor checked by the sanitizers (whose checks of every byte
// compared cost more than the comparison), and what they call taken in.
#define FUZZ_FRAME_PASS __attribute__((no_sanitize("coverage", "address", "undefined"), flatten))

// Whether n bytes (a multiple of 8) are alike.
FUZZ_FRAME_PASS bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
  uint64_t differ = 0;
  for (size_t i = 0; i < n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    differ |= x ^ y;
  }
  return differ == 0;
}

// A kept table copied back where it differs, 4 KB at a time: a game
// changes a few places of the layers, and copying them whole was much of a
// start again.
FUZZ_FRAME_PASS void PutBack(uint8_t* to, const std::vector<uint8_t>& from) {
  constexpr size_t kRun = 4096;
  size_t i = 0;
  for (; i + kRun <= from.size(); i += kRun)
    if (!SameBytes(to + i, from.data() + i, kRun)) std::memcpy(to + i, from.data() + i, kRun);
  if (i < from.size()) std::memcpy(to + i, from.data() + i, from.size() - i);
}

void KeepTerrain(const char* map) {
  Kept.map = map;
  Kept.w = msx;
  Kept.h = msy;
  Kept.randIndex = RandIndex;
  Kept.miniMapValid = MiniMapValid;
  Kept.tables.clear();
  for (const Table& t : TerrainTables()) {
    const auto* bytes = static_cast<const uint8_t*>(t.at);
    Kept.tables.emplace_back(bytes, bytes + t.bytes);
  }
}

// What a game changes in the nations the program loaded: their types
// (upgrades raise them), their upgrades and spells, and their counters;
// only the records that differ are copied back (a game changes few, and
// copying them all was much of a start again).
// A game started from the menus loads the nations again; these are put
// back as they were loaded instead.
auto Counters(Nation& n) { return std::tie(n.TaxStock, n.AiLevel, n.AlarmTimer, n.WeaponCooldown, n.AiStep); }
struct NationCopy {
  std::vector<MonsterType> types;
  std::vector<Upgrade> upgrades;
  MagicEntry magic[MaxMagicControl];
  std::tuple<int32_t, int32_t, uint16_t, uint8_t, int16_t> counters;  // as Counters gives them
};
std::vector<NationCopy> KeptNations;

void KeepNations() {
  KeptNations.clear();
  for (Nation& n : Nations) {
    NationCopy c;
    for (int k = 0; k < n.NMon && k < MaxTypes; k++) c.types.push_back(n.Mon[k] ? *n.Mon[k] : MonsterType{});
    for (int i = 0; i < n.UpgradeCount && i < MaxUpgrades; i++)
      c.upgrades.push_back(n.UpgradeList[i] ? *n.UpgradeList[i] : Upgrade{});
    std::copy(std::begin(n.MagicControl), std::end(n.MagicControl), c.magic);
    c.counters = Counters(n);
    KeptNations.push_back(std::move(c));
  }
}

FUZZ_FRAME_PASS bool Same(const MonsterType& a, const MonsterType& b) { return a == b; }
FUZZ_FRAME_PASS bool Same(const Upgrade& a, const Upgrade& b) { return a == b; }

FUZZ_FRAME_PASS void PutNationsBack() {
  for (int m = 0; m < NumNations; m++) {
    Nation& n = Nations[m];
    const NationCopy& c = KeptNations[m];
    for (size_t k = 0; k < c.types.size(); k++)
      if (n.Mon[k] && !Same(*n.Mon[k], c.types[k])) *n.Mon[k] = c.types[k];
    for (size_t i = 0; i < c.upgrades.size(); i++)
      if (n.UpgradeList[i] && !Same(*n.UpgradeList[i], c.upgrades[i])) *n.UpgradeList[i] = c.upgrades[i];
    std::copy(std::begin(c.magic), std::end(c.magic), n.MagicControl);
    Counters(n) = c.counters;
  }
}

// What a map start does after its terrain pass: each nation's first unit
// (after its city), the map's objects, the weapons and the game's start.
void StartOnTerrain(const char* map, bool cities) {
  LocalNation = 0;
  for (int n = 0; n < NumNations; n++) {
    if (cities) Cities[n].InitCity(StartPos[n].x + 4, StartPos[n].y + 4, static_cast<uint8_t>(n));
    CreateUnit(Nations[n], StartPos[n].x, StartPos[n].y, 1);
  }
  LoadMapaObjects(map);
  InitWeapons();
  ResetForGame();
  GameTickNo = 0;
}

}  // namespace

bool StartGame(const char* map, bool kitMap, bool cities) {
  if (cities) RandIndex = 0;
  if (!LoadMapaTerrain(map)) {
    if (kitMap) Die("a kit map did not load");
    return false;
  }
  if (cities) {
    KeepTerrain(map);
    KeepNations();
  }
  StartOnTerrain(map, cities);
  return true;
}

void RemoveWrittenFiles() {
  // An input adds files and removes none: as many names as the kit's, and
  // the copy holds the kit's alone.
  DIR* d = ::opendir(".");
  if (!d) Die("cannot list the data copy");
  size_t names = 0;
  while (::readdir(d)) names++;
  if (names != KitNames.size() + 2) {  // with "." and ".."
    ::rewinddir(d);
    while (const dirent* e = ::readdir(d)) {
      const char* n = e->d_name;
      if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
      if (!std::binary_search(KitNames.begin(), KitNames.end(), std::string_view(n))) ::unlink(n);
    }
  }
  ::closedir(d);
}

bool OnlyKitFiles() { return DirNames() == KitNames; }

bool NationsAsKept() {
  for (int m = 0; m < NumNations; m++) {
    const Nation& n = Nations[m];
    const NationCopy& c = KeptNations[m];
    for (size_t k = 0; k < c.types.size(); k++)
      if (n.Mon[k] && !Same(*n.Mon[k], c.types[k])) return false;
    for (size_t i = 0; i < c.upgrades.size(); i++)
      if (n.UpgradeList[i] && !Same(*n.UpgradeList[i], c.upgrades[i])) return false;
  }
  return true;
}

void RestartGame() {
  if (Kept.map.empty()) Die("no start to start again from");
  // What the last input wrote (a save command writes a save): a load
  // command of this one would find it.
  RemoveWrittenFiles();
  // The terrain pass's clearing (its notices tell the view), then its
  // results as it left them.
  if (Notify.ReliefReset) Notify.ReliefReset();
  ClearUnitTable();
  ClearSelections();
  if (Notify.MapCleared) Notify.MapCleared();
  const std::vector<Table> tables = TerrainTables();
  for (size_t i = 0; i < tables.size(); i++) PutBack(static_cast<uint8_t*>(tables[i].at), Kept.tables[i]);
  msx = Kept.w;
  msy = Kept.h;
  RandIndex = Kept.randIndex;
  MiniMapValid = Kept.miniMapValid;
  PutNationsBack();
  StartOnTerrain(Kept.map.c_str(), true);
}

void PopulateGame() {
  using namespace datakit::types;
  const int kinds[] = {kWorker, kWorker, kFootman, kArcher, kKnight, kCatapult, kMage, kFarm, kBarracks};
  for (int n = 0; n < 2; n++) {
    for (int k = 0; k < kResKinds; k++) ResStock[n][k] = 20000;
    const StartCell s = StartPos[n];
    int placed = 0;
    for (int d = 2; d < 12 && placed < static_cast<int>(std::size(kinds)); d += 2)
      for (int dx = -d; dx <= d && placed < static_cast<int>(std::size(kinds)); dx += 2)
        if (CreateUnit(Nations[n], s.x + dx, s.y + d, kinds[placed]) == 1) placed++;
  }
}

void EndInput() { plat::ClearMessageBoxLog(); }

void CheckSameStart(int (*run)(const uint8_t*, size_t), const std::vector<uint8_t>& input,
                    const std::vector<uint8_t>& other) {
  run(input.data(), input.size());
  const uint64_t first = StateDigest();
  run(other.data(), other.size());
  run(input.data(), input.size());
  if (StateDigest() != first) Die("the same input ended in another state: the inputs do not start alike");
}

}  // namespace fuzz
