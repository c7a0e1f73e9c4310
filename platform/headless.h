// Control of the headless backend, for tests: the virtual clock, scripted
// input, the screen read back, failures on demand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat::headless {

// The virtual clock: it advances by 1 ms on every pump (every PeekMsg).
void SetClock(uint32_t ms);
uint32_t Clock();
uint64_t PumpCount();

// Input messages, built as the real backend would send them.
Msg MouseMove(int x, int y, uint32_t buttons = 0);
Msg LeftDown(int x, int y);
Msg LeftUp(int x, int y);
Msg RightDown(int x, int y);
Msg RightUp(int x, int y);
Msg KeyDown(int vk);
Msg Activate(bool active);

// Straight into the queue; a key-down also marks the key held until KeyUp.
void Post(const Msg& msg);
void SetKeyHeld(int vk, bool held);

// Scripted input: each step is put into the queue when an input pass ends
// (plat::NotifyInputPass), the first one at the first pass.
void ScriptStep(std::vector<Msg> step);
size_t StepsLeft();

// Run on every pump, after the clock advances (not re-entered).
void SetPumpHook(std::function<void()> hook);

// The answer every message box gives.
void SetBoxAnswer(int answer);

// Failures on demand: the next DisplayOpen fails with this code (0: none);
// the next n locks fail.
void FailDisplayOpen(uint32_t code);
void FailLocks(int n);
void FailWindowCreation(bool fail);

void SetDesktopSize(int w, int h);
void SetHostName(const std::string& name);

// The surface's row stride (wider than the width, so stride faults show).
int SurfacePitch();
int PresentCount();
// The window is uncovered: the next pump shows the surface again.
void Expose();
bool SystemCursorVisible();

// Sound: the next SoundOpen fails (no device); every SoundPlay in order with
// the buffer's volume and pan at that moment.
void FailSoundOpen(bool fail);
struct SoundEvent {
  int id, attenuation, pan;
};
const std::vector<SoundEvent>& SoundLog();
void ClearSoundLog();

}  // namespace plat::headless
