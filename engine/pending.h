// Placeholders for engine work that is not built yet, and the call trace
// that every subsystem's placeholders share.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// ---- The placeholders' call trace (test support) ----
// The per-subsystem logs of the placeholders (pending_airsea::Creations and
// the like) also fill only while Recording, so a long game keeps nothing.
namespace pending {

// While Recording, every placeholder call is appended to Trace as
// "Name" or "Name(args)". Off by default, so a long run keeps nothing.
extern bool Recording;
extern std::vector<std::string> Trace;
// Run on every placeholder call with its trace entry (recording or not).
extern std::function<void(const std::string& entry)> Hook;
// What a value-returning placeholder answers, by bare name; the neutral
// value otherwise. A hook may change it between calls.
extern std::map<std::string, int> Answers;

// Records the call, runs the hook, and returns the chosen answer.
int Call(const char* name, const std::string& args = {}, int neutral = 0);
// Starts a fresh recording.
void StartRecording();
// "1,2,3": the arguments of a trace entry.
std::string Args(std::initializer_list<int> values);

}  // namespace pending

struct RlcSet;

struct GlyphFont;

// ---- Key commands ----
extern uint8_t NationSwitchMode, FreePlacement;
// The flee-or-fight switch (Caps Lock).
extern uint8_t FleeMode;
void ProcessGameKeys();

// ---- Mouse cursor and hot zones (DrawMouseCursor is in engine/cursor.h) ----
extern RlcSet* CursorSet;
void LoadMouseCursor(const char* file);
// The panels' clickable rectangles: a bare table until the cursor work
// brings the real one; ClearHotZones still marks its call in the trace.
constexpr int kHotZones = 64;
struct HotZone {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive bounds
  int32_t id = -1;                         // -1: a free slot
  uint8_t pressed = 0;
  void (*left)(int id) = nullptr;
  void (*right)(int id) = nullptr;
  std::string hint;
};
extern HotZone HotZones[kHotZones];
void ClearHotZones();
// The first free slot, or -1 when all 64 are taken.
int AddHotZone(int x, int y, int w, int h, void (*left)(int), void (*right)(int), int id, const char* hint);
int AddHotZoneL(int x, int y, int w, int h, void (*left)(int), int id, const char* hint);
// The cursor's sprite and hot spot; 0 is the arrow.
extern int CursorFrame, CursorHotX, CursorHotY;
// The panel buttons under the mouse take the click latches.
void ProcessHotZones();
// The cursor drawn into the image (so copied rectangles carry it), and
// refreshed on the screen after a flush.
void DrawCursorImage();
void RedrawMouseCursor();
