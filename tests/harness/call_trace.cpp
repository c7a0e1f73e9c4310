/*
 * Call builds one entry for both the log and the hook before it picks an answer; sounds skip Call
 * and are caught by a wrapper in Notify.
 */
#include "tests/harness/call_trace.h"

#include "engine/notices.h"
#include "engine/sound.h"
#include "ui/present.h"

namespace calls {

bool Recording = false;
std::vector<std::string> Trace;
std::function<void(const std::string&)> Hook;
std::map<std::string, int> Answers;
std::vector<SoundRequest> SoundRequests;

int Call(const char* name, const std::string& args, int neutral) {
  if (Recording || Hook) {
    std::string entry = args.empty() ? std::string(name) : std::string(name) + "(" + args + ")";
    if (Recording) Trace.push_back(entry);
    if (Hook) Hook(entry);
  }
  // Most tests answer nothing: skip the lookup (the pumps call this
  // thousands of times a frame).
  if (Answers.empty()) return neutral;
  // Looked up after the hook has run, so an answer the hook sets already counts for this call.
  auto it = Answers.find(name);
  return it == Answers.end() ? neutral : it->second;
}

std::string Args(std::initializer_list<int> values) {
  std::string s;
  for (int x : values) s += (s.empty() ? "" : ",") + std::to_string(x);
  return s;
}

// Empties Trace alone; SoundRequests keeps what earlier recordings gathered.
void StartRecording() {
  Trace.clear();
  Recording = true;
}

void ConnectPresentation() {
  ::ConnectPresentation();
  // Set after the program's own connection, so this handler is the one left in place.
  Notify.Sound = [](char kind, int x, int y, int id) {
    if (Recording) SoundRequests.push_back({kind, x, y, id});
    PlaySoundAtCell(kind, x, y, id);
  };
}

}  // namespace calls
