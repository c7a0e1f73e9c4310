// What each backend supplies; the common part (queue, window procedure,
// timers, surface, files, logs) lives in platform.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/platform.h"

namespace plat::detail {

class BackendImpl {
 public:
  virtual ~BackendImpl() = default;
  // Whether the backend can work on this machine; else why not.
  virtual bool Usable(std::string& why) { return (void)why, true; }
  virtual bool CreateWindow(const char* title, int x, int y, int w, int h) = 0;
  virtual void DestroyWindow() = 0;
  virtual void DesktopSize(int& w, int& h) = 0;
  // Called at the start of every PeekMsg: moves pending input into the queue.
  virtual void Pump(std::deque<Msg>& queue) = 0;
  virtual uint32_t Ticks() = 0;
  virtual bool KeyHeld(int vk) = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual void ClipCursor(int l, int t, int r, int b) = 0;
  // Shows the box to the player; the common part has already logged it.
  virtual int ShowBox(const char* utf8Text, const char* utf8Caption, unsigned flags) = 0;
  // Sets the display mode; returns 0 or a failure code.
  virtual uint32_t OpenDisplay(int w, int h, int& pitch) = 0;
  virtual void CloseDisplay() = 0;
  // Shows the surface through the palette.
  virtual void Present(const uint8_t* pixels, int pitch, int w, int h, const uint8_t palette[256][3]) = 0;
  // Whether the window was uncovered since the last call, so that its
  // picture must be shown again.
  virtual bool TakeExposed() { return false; }
  virtual void InputPassEnded() {}
  virtual bool LockFails() { return false; }
  virtual std::string HostName() = 0;
  // The sound device: opens it at a mixing rate (stereo, 16-bit) whose
  // callback calls MixSound; the headless one plays nothing and its buffers
  // run on the virtual clock instead.
  virtual bool OpenAudio(int& rate) = 0;
  virtual void CloseAudio() = 0;
  virtual void LockAudio() {}
  virtual void UnlockAudio() {}
  // Whether play positions follow the clock (headless) or the mixer.
  virtual bool ClockedSound() { return false; }
  // Whether every play is logged for tests to read (headless only: the
  // real game would grow the log for as long as it runs).
  virtual bool LogsSound() { return false; }
};

// Mixes every playing buffer into `frames` stereo frames; called by the
// real backend's audio callback with the audio locked.
void MixSound(int16_t* out, int frames);
// The backend in use (made on first use).
BackendImpl& CurrentImpl();

// The real backend's maker: set by the window's library when the program
// links it (platform/sdl.cpp); a program without it, such as the
// simulation alone, has the headless backend only.
using BackendMaker = std::unique_ptr<BackendImpl> (*)();
extern BackendMaker MakeSdlBackend;
std::unique_ptr<BackendImpl> MakeHeadlessBackend();

}  // namespace plat::detail
