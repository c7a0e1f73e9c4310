// Media roots and the start of an outside program.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat {

// Asks the system anew at each call for the working directory and the media list, and runs a child
// process to its end. The functions share no state and can be called in any order.
std::string CurrentDir() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return buf.data();
    // Only a buffer that is too small is worth another try; it doubles from 4096 bytes to 2 MiB at
    // most.
    if (errno != ERANGE || buf.size() > (1u << 20)) return {};
    buf.resize(buf.size() * 2);
  }
}

std::vector<std::string> MediaRoots() {
  std::vector<std::string> roots;
  const char* v = std::getenv("GAME_MEDIA");
  if (!v) return roots;
  std::string all = v;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string root = all.substr(start, end - start);
    // Empty pieces are dropped: "a::b/" gives "a/" and "b/".
    if (!root.empty()) {
      if (root.back() != '/') root += '/';
      roots.push_back(root);
    }
    start = end + 1;
  }
  return roots;
}

int RunProgramAndWait(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // The child leaves with 127 when execv fails, so a program that itself ends with 127 also reads
  // as -1.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace plat
