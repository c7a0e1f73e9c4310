/*
 * Starts the headless platform for each test, then enters a scratch directory holding a copy of
 * the data. At the end it saves the screen of a failed test, puts back a borrowed spell handler
 * and lets the directory go. The marking functions hook the message pump, the handler table and
 * the unit pass, so that their events land in the one call trace in the order they happen. The PNG
 * writers share one row writer, and child processes run side by side while the parent drains their
 * pipes.
 */
#include "tests/harness/harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "airsea/spells.h"
#include "descriptions/nation_reads.h"
#include "engine/tick.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "units/antibug.h"
#include "units/orders.h"
#include "tests/harness/call_trace.h"

namespace harness {

std::string DataPath() {
#ifdef GAME_DATA_DIR
  return GAME_DATA_DIR;
#else
  return "data";
#endif
}

namespace {

// Writes w x h rows of RGB, each filled by row(y, out).
template <class Row>
bool WriteRgbRows(const std::string& path, int w, int h, const Row& row) {
  if (w <= 0 || h <= 0) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so a failure in the calls below also
  // ends in this cleanup and returns false.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> out(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; y++) {
    row(y, out.data());
    png_write_row(png, out.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const uint8_t* px, int w, int h, int pitch, const uint8_t pal[256][3]) {
  return WriteRgbRows(path, w, h, [&](int y, uint8_t* out) {
    // The pitch is the distance between row starts and may exceed w: with a pitch of 400, pixel
    // (5, 2) is px[805].
    for (int x = 0; x < w; x++) std::memcpy(&out[x * 3], pal[px[static_cast<size_t>(y) * pitch + x]], 3);
  });
}

bool WriteRgbPng(const std::string& path, const uint32_t* px, int w, int h) {
  return WriteRgbRows(path, w, h, [&](int y, uint8_t* out) {
    for (int x = 0; x < w; x++) {
      // The top byte is ignored: 0xFF112233 is written as 0x11, 0x22, 0x33.
      const uint32_t c = px[static_cast<size_t>(y) * w + x];
      out[x * 3] = static_cast<uint8_t>(c >> 16);
      out[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      out[x * 3 + 2] = static_cast<uint8_t>(c);
    }
  });
}

bool WriteScreenPng(const std::string& path) {
  if (!plat::DisplayIsOpen()) return false;
  std::vector<uint8_t> px = plat::DisplaySnapshot();
  uint8_t pal[256][3];
  plat::DisplayGetPalette(pal);
  return WritePng(path, px.data(), plat::DisplayWidth(), plat::DisplayHeight(), plat::DisplayWidth(), pal);
}

TempDir::TempDir(bool copyData) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/gametest-XXXXXX";
  char* p = ::mkdtemp(tmpl);
  if (!p) throw std::runtime_error("mkdtemp failed");
  path_ = p;
  // The copy comes before the change of directory because DataPath may be relative. Without a data
  // directory the test starts in an empty one.
  if (copyData && std::filesystem::exists(DataPath()))
    std::filesystem::copy(DataPath(), path_, std::filesystem::copy_options::recursive);
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // The error_code overloads keep this destructor from throwing. The directory is left before it
  // is removed.
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  // A file that cannot be opened reads as empty, just like a file of no bytes.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// With GAME_FUZZ_SEEDS set, every file a test writes is also kept there as
// a fuzzing seed, named by its contents (so a rerun adds nothing) and ending
// in its own name (so the seed list can sort it to its reader).
void KeepAsSeed(const std::string& path, const std::vector<uint8_t>& bytes) {
  const char* dir = std::getenv("GAME_FUZZ_SEEDS");
  // An unset or empty variable turns this off, and files above 256 KiB are not kept.
  if (!dir || !*dir || bytes.size() > 262144) return;
  uint64_t hash = 1469598103934665603ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  char name[24];
  std::snprintf(name, sizeof name, "%016llx-", static_cast<unsigned long long>(hash));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // WriteBytes is called here because WriteFile would come back to KeepAsSeed without end.
  WriteBytes(std::string(dir) + "/" + name + std::filesystem::path(path).filename().string(), bytes);
}

}  // namespace

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteBytes(path, bytes);
  KeepAsSeed(path, bytes);
}

void WriteFile(const std::string& path, const std::string& text) {
  WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void TracePumps() {
  plat::headless::SetPumpHook([] {
    // Pump, pump, X, pump is traced as PumpMessages, X, PumpMessages. The hook below is outside
    // this test, so it gets all three pumps.
    if (calls::Recording && (calls::Trace.empty() || calls::Trace.back() != "PumpMessages"))
      calls::Trace.push_back("PumpMessages");
    if (calls::Hook) calls::Hook("PumpMessages");
  });
}

namespace {
// The table index is shifted by kOrderHandlerCount, while the effect's own Handler field holds
// kFlashRingStep without the shift.
constexpr int kProbeHandler = kOrderHandlerCount + kFlashRingStep;
SpellHandler SavedProbeHandler = nullptr;
}  // namespace

void MarkFrameEnds() {
  // Saved only once: a second call would otherwise save the recording handler as the original, and
  // TearDown would put that back.
  if (!SavedProbeHandler) SavedProbeHandler = HandlerTable[kProbeHandler].spell;
  HandlerTable[kProbeHandler].spell = [](int) { calls::Call("SpellStep"); };
  SpellEffect& probe = SpellEffects[kSpellSlots - 1];
  probe = SpellEffect{};
  probe.Active = 1;
  probe.Handler = kFlashRingStep;
}

void MarkTicks() {
  AfterUnitPass = [] {
    // This replaces the hook that SetUp installed, so the check has to be called from here to go
    // on running.
    CheckAsks();
    calls::Call("GameTick");
  };
}

void GameTest::SetUp() {
  plat::Init(plat::Backend::Headless);
  // Every tick a test runs checks the move asks after the unit pass.
  AfterUnitPass = CheckAsks;
  dir = std::make_unique<TempDir>(true);
  // The nation reads the last test's loads kept.
  ForgetNationReads();
}

void GameTest::TearDown() {
  if (HasFailure()) {
#ifdef GAME_FAIL_PNG_DIR
    std::string outDir = GAME_FAIL_PNG_DIR;
#else
    std::string outDir = "test-failures";
#endif
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would point into directories that do
    // not exist: "A/B.C/0" becomes "A_B.C_0".
    for (char& c : name)
      if (c == '/') c = '_';
    if (WriteScreenPng(outDir + "/" + name + ".png"))
      std::fprintf(stderr, "screen written to %s/%s.png\n", outDir.c_str(), name.c_str());
  }
  // Non-null only after MarkFrameEnds. The table outlives the fixture, so the next test would
  // inherit the recording handler without this.
  if (SavedProbeHandler) {
    HandlerTable[kProbeHandler].spell = SavedProbeHandler;
    SpellEffects[kSpellSlots - 1].Active = 0;
    SavedProbeHandler = nullptr;
  }
  dir.reset();
}

int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
               std::string* output, int timeoutSeconds) {
  std::vector<Process> one(1);
  one[0].argv = argv;
  one[0].env = env;
  one[0].cwd = cwd;
  RunProcesses(one, timeoutSeconds);
  if (output) *output = one[0].output;
  return one[0].status;
}

void RunProcesses(std::vector<Process>& processes, int timeoutSeconds) {
  struct Child {
    pid_t pid = -1;
    int fd = -1;
  };
  std::vector<Child> children(processes.size());
  for (size_t i = 0; i < processes.size(); i++) {
    Process& p = processes[i];
    // This stays -1 if there is no argv or if the pipe or the fork fails; the other programs still
    // run.
    p.status = -1;
    p.output.clear();
    if (p.argv.empty()) continue;
    // Everything the child needs is made before the fork.
    std::vector<char*> args;
    for (const std::string& a : p.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int pipefd[2];
    if (::pipe(pipefd) != 0) continue;
    pid_t pid = ::fork();
    if (pid < 0) {
      ::close(pipefd[0]);
      ::close(pipefd[1]);
      continue;
    }
    if (pid == 0) {
      ::dup2(pipefd[1], 1);
      ::dup2(pipefd[1], 2);
      ::close(pipefd[0]);
      ::close(pipefd[1]);
      int devnull = ::open("/dev/null", O_RDONLY);
      if (devnull >= 0) ::dup2(devnull, 0);
      // A failed chdir ends the child with 126 and a failed execv with 127. _exit skips the exit
      // handlers and stdio buffers inherited from the test process.
      if (!p.cwd.empty() && ::chdir(p.cwd.c_str()) != 0) ::_exit(126);
      // putenv keeps the pointer itself, so the strings must last until execv; they belong to the
      // child's copy of p.env.
      for (const std::string& e : p.env) ::putenv(const_cast<char*>(e.c_str()));
      ::alarm(static_cast<unsigned>(timeoutSeconds));
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(pipefd[1]);
    // The parent closes its write end before the next fork, so no later child inherits it and the
    // read reaches end of file once this program's side is closed.
    children[i] = {pid, pipefd[0]};
  }
  // Every output is read as it comes, so no child blocks on a full pipe.
  for (;;) {
    std::vector<pollfd> fds;
    // Closed pipes drop out of fds, so positions shift: once child 0 is done, fds[0] may be child
    // 1, and owner[0] is then 1.
    std::vector<size_t> owner;
    for (size_t i = 0; i < children.size(); i++)
      if (children[i].fd >= 0) {
        fds.push_back({children[i].fd, POLLIN, 0});
        owner.push_back(i);
      }
    if (fds.empty()) break;
    ::poll(fds.data(), fds.size(), 1000);
    for (size_t k = 0; k < fds.size(); k++) {
      // A hang-up counts as ready too, since only a read returning 0 gets the descriptor closed
      // and the loop ended.
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Child& c = children[owner[k]];
      char buf[4096];
      ssize_t n = ::read(c.fd, buf, sizeof buf);
      if (n > 0) {
        processes[owner[k]].output.append(buf, static_cast<size_t>(n));
      } else {
        ::close(c.fd);
        c.fd = -1;
      }
    }
  }
  for (size_t i = 0; i < children.size(); i++) {
    if (children[i].pid < 0) continue;
    int status = 0;
    ::waitpid(children[i].pid, &status, 0);
    // The alarm set before execv survives it, so a program that overruns is normally killed by
    // SIGALRM and gives -1.
    processes[i].status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
}

int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed sin_port asks the kernel to pick a free port at bind; getsockname then reads back
  // which one.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

}  // namespace harness
