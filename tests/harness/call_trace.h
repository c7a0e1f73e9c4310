// The calls a test watches: the harness's stand-ins for the pumps, the tick
// and the spell step record themselves here, and so do the positional
// sounds the simulation asks for. Nothing of the product reads it.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace calls {

// While Recording, every watched call is appended to Trace as "Name" or
// "Name(args)". Off by default, so a long run keeps nothing.
extern bool Recording;
extern std::vector<std::string> Trace;
// Run on every watched call with its trace entry (recording or not).
extern std::function<void(const std::string& entry)> Hook;
// What a value-returning stand-in answers, by bare name; the neutral value
// otherwise. A hook may change it between calls.
extern std::map<std::string, int> Answers;

// Records the call, runs the hook, and returns the chosen answer.
int Call(const char* name, const std::string& args = {}, int neutral = 0);
// Starts a fresh recording.
void StartRecording();
// "1,2,3": the arguments of a trace entry.
std::string Args(std::initializer_list<int> values);

// The positional sounds asked for while recording, then played as the
// program plays them.
struct SoundRequest {
  char rule;  // a kind of Notices::Sound: 'W' war, 'K' work, 'O' order, 'S' order on screen
  int x, y, id;
};
extern std::vector<SoundRequest> SoundRequests;

// Connects the presentation as the program's start does, with the sounds
// passing through SoundRequests.
void ConnectPresentation();

}  // namespace calls
