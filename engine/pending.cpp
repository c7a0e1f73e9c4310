// Placeholders for work of this subsystem that is not built yet.
#include "engine/pending.h"

#include "engine/cursor.h"

namespace pending {

bool Recording = false;
std::vector<std::string> Trace;
std::function<void(const std::string&)> Hook;
std::map<std::string, int> Answers;

// Traces first and looks up the answer last, so a hook that sets Answers[name] decides this very
// call; the key is the bare name, whatever the arguments.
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
  // The comma goes in only once s holds something: {4, 7} gives "4,7", and an empty list gives "",
  // which Call logs as the bare name.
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
HotZone HotZones[kHotZones];
void ClearHotZones() {
  pending::Call("ClearHotZones");
  // An id of -1 marks a free slot; the fields AddHotZone fills may stay stale until it reuses the
  // slot.
  for (HotZone& z : HotZones) z.id = -1;
}
// Takes the lowest free slot and returns its index, or -1 when none is free; passing -1 as id
// would leave the slot counted as free.
int AddHotZone(int x, int y, int w, int h, void (*left)(int), void (*right)(int), int id, const char* hint) {
  for (int i = 0; i < kHotZones; i++) {
    HotZone& z = HotZones[i];
    if (z.id != -1) continue;
    z.x1 = x;
    z.y1 = y;
    // Both corners are inclusive: x = 10 with w = 5 covers columns 10 to 14.
    z.x2 = x + w - 1;
    z.y2 = y + h - 1;
    z.id = id;
    z.pressed = 0;
    z.left = left;
    z.right = right;
    z.hint = hint ? hint : "";
    return i;
  }
  return -1;
}
int AddHotZoneL(int x, int y, int w, int h, void (*left)(int), int id, const char* hint) {
  return AddHotZone(x, y, w, h, left, nullptr, id, hint);
}
int CursorFrame = 0, CursorHotX = 0, CursorHotY = 0;
void ProcessHotZones() { pending::Call("ProcessHotZones"); }
void DrawCursorImage() { pending::Call("DrawCursorImage"); }
void RedrawMouseCursor() { pending::Call("RedrawMouseCursor"); }
