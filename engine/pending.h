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
// The per-subsystem logs of the placeholders also fill only while
// Recording, so a long game keeps nothing.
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
