// Placeholders for work of this subsystem that is not built yet.
#include "engine/pending.h"

#include "engine/cursor.h"

namespace pending {

bool Recording = false;
std::vector<std::string> Trace;
std::function<void(const std::string&)> Hook;
std::map<std::string, int> Answers;

int Call(const char* name, const std::string& args, int neutral) {
  if (Recording || Hook) {
    std::string entry = args.empty() ? std::string(name) : std::string(name) + "(" + args + ")";
    if (Recording) Trace.push_back(entry);
    if (Hook) Hook(entry);
  }
  // Outside tests nothing is answered: skip the lookup (the pumps call this
  // thousands of times a frame).
  if (Answers.empty()) return neutral;
  auto it = Answers.find(name);
  return it == Answers.end() ? neutral : it->second;
}

std::string Args(std::initializer_list<int> values) {
  std::string s;
  for (int x : values) s += (s.empty() ? "" : ",") + std::to_string(x);
  return s;
}

void StartRecording() {
  Trace.clear();
  Recording = true;
}

}  // namespace pending

// ---- Text menus ----

// ---- Key commands ----
uint8_t NationSwitchMode = 0, FreePlacement = 0;
uint8_t FleeMode = 0;
void ProcessGameKeys() { pending::Call("ProcessGameKeys"); }

// ---- Cursor and hot zones ----
RlcSet* CursorSet = nullptr;
void LoadMouseCursor(const char* file) { pending::Call("LoadMouseCursor", file); }
void DrawMouseCursor() { pending::Call("DrawMouseCursor"); }
void ClearHotZones() { pending::Call("ClearHotZones"); }
int CursorFrame = 0, CursorHotX = 0, CursorHotY = 0;
void ProcessHotZones() { pending::Call("ProcessHotZones"); }
void DrawCursorImage() { pending::Call("DrawCursorImage"); }
void RedrawMouseCursor() { pending::Call("RedrawMouseCursor"); }
