// The operating-system services the game uses, in our own terms.
// Nothing outside platform/ includes a system header for windows, display,
// input, clock or files: it calls these. Two backends sit behind them: a
// real one over SDL2 and a headless one for tests (platform/headless.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace plat {

// ---- Messages (the numeric values the window procedure expects) ----
enum : uint32_t {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_ACTIVATEAPP = 0x001C,
  WM_SETCURSOR = 0x0020,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_TIMER = 0x0113,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
};

// Button bits of a mouse message's wParam.
enum : uint32_t { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008 };

struct Msg {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

using WndProc = intptr_t (*)(uint32_t message, uintptr_t wParam, intptr_t lParam);

// Mouse positions travel as x in the low and y in the high 16 bits, unsigned.
inline intptr_t MakeLParam(int lo, int hi) {
  return static_cast<intptr_t>((static_cast<uint32_t>(lo) & 0xFFFFu) | ((static_cast<uint32_t>(hi) & 0xFFFFu) << 16));
}
inline int LoWord(intptr_t v) { return static_cast<int>(static_cast<uint32_t>(v) & 0xFFFFu); }
inline int HiWord(intptr_t v) { return static_cast<int>((static_cast<uint32_t>(v) >> 16) & 0xFFFFu); }

// ---- Settings of the layer ----
// A setting from the environment ("GAME_..."); empty when it is not set.
std::string Setting(const char* name);
// GAME_DIGEST_LOG: the file that every game tick appends its number and
// the state digest to; empty for none.
inline std::string DigestLogPath() { return Setting("GAME_DIGEST_LOG"); }

// ---- Backend ----
enum class Backend { Sdl, Headless };

// Picks and starts a backend; the program entry and the test main call it.
// Calling it again resets all platform state (tests rely on that). False
// when the backend cannot work here (the real one without a display);
// InitError() then says why.
bool Init(Backend backend);
const std::string& InitError();
Backend CurrentBackend();
void Shutdown();

// ---- The window ----
bool RegisterWindowClass(const char* className, WndProc proc);
// One window only: a borderless pop-up of the given size. Queues one
// activation (WM_ACTIVATEAPP, 1) as its first message.
bool CreateMainWindow(const char* className, const char* title, int x, int y, int w, int h);
bool MainWindowExists();
// Calls the procedure with WM_DESTROY and removes the window.
void DestroyMainWindow();
void DesktopSize(int& w, int& h);

// Non-blocking and re-entrant: the procedure may pump again from inside.
bool PeekMsg(Msg& msg, bool remove);
intptr_t DispatchMsg(const Msg& msg);
void PostMsg(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
void PostQuit(int code);
// The default handling: WM_CLOSE destroys the window, the rest does nothing.
intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
// A periodic WM_TIMER; the game sets one and ignores it.
bool SetTimer(unsigned id, unsigned periodMs);
void KillTimer(unsigned id);

// Closing the window from outside (window manager, Alt+F4) does not destroy
// it under a running loop: it sets this sticky request, which every modal
// loop treats as cancel and the game loops as leave.
bool QuitRequested();
void RequestQuit();

// Called at the end of every input pass; the headless backend delivers the
// next scripted input step then.
void NotifyInputPass();

// ---- Keyboard and the system cursor ----
bool KeyHeld(int vk);
void SetSystemCursorPos(int x, int y);
void ShowSystemCursor(bool show);
void ClipSystemCursor(int left, int top, int right, int bottom);

// ---- Clock ----
// Milliseconds since an arbitrary start; wraps at 2^32.
uint32_t TickCount();
// The time of day in whole seconds.
int64_t TimeOfDay();

// ---- Message boxes ----
enum : unsigned { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_ICONERROR = 0x10, MB_ICONWARNING = 0x30 };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
struct BoxRecord {
  std::string caption;  // code page 1251, as the game passed it
  std::string text;
  unsigned flags = 0;
};
// Shows a box (texts in code page 1251) and returns the pressed button.
// Every box is recorded in the log and, while the echo is on (as it is at
// start), printed to standard error.
int MessageBox(const char* text, const char* caption, unsigned flags);
// Every box since the last clear, oldest first; the records are made when
// asked for, so a box shown later is in the next call's answer.
const std::vector<BoxRecord>& MessageBoxLog();
void ClearMessageBoxLog();
// The echo of every box to standard error; off for a run that shows
// thousands of boxes a second and reads them from the log (the fuzz targets).
void SetBoxEcho(bool on);
bool BoxEcho();

// ---- Consistency reports: printed and counted, never fatal ----
void AssertReport(const char* expr, const char* module, int line);
int AssertCount();

// ---- Text ----
std::string Cp1251ToUtf8(std::string_view text);
std::string Utf8ToCp1251(std::string_view text);

// ---- Files ----
// Names are looked up case-insensitively, one path component at a time
// (an exact match first), with "\" read as "/". For a name that does not
// exist, the directories that do exist are resolved and the rest is kept.
std::string ResolvePath(std::string_view name);

using FileHandle = int;
constexpr FileHandle kInvalidFile = -1;
enum : uint32_t { ERROR_SUCCESS = 0, ERROR_FILE_NOT_FOUND = 2, ERROR_ACCESS_DENIED = 5, ERROR_INVALID_HANDLE = 6,
                  ERROR_READ_FAULT = 30, ERROR_WRITE_FAULT = 29 };

FileHandle OpenRead(std::string_view name);   // sets the last error
FileHandle OpenWrite(std::string_view name);  // creates or replaces
FileHandle OpenAppend(std::string_view name); // creates, or writes on at the end
uint32_t FileRead(FileHandle f, void* buf, uint32_t count);
uint32_t FileWrite(FileHandle f, const void* buf, uint32_t count);
uint32_t FileSeek(FileHandle f, uint32_t offset);  // from the start
uint32_t FileSize(FileHandle f);
void FileClose(FileHandle f);
uint32_t LastError();
void SetLastError(uint32_t code);
bool FileExists(std::string_view name);
bool RemoveFile(std::string_view name);
// Puts the file under the new name, replacing a file there in one step;
// false (and nothing changed) when it cannot.
bool RenameFile(std::string_view from, std::string_view to);
// Writes a whole file so that it is never seen half-written: the bytes go
// to a file made anew beside it (its name with ".tmp" added), which then
// replaces it in one step. A plain file left at that name by a write cut
// short is cleared first; a link or a folder there is left alone and
// never written through (the bytes go to a name of their own beside it).
// On any failure (a full disk included) the old file stays as it was,
// nothing new is left, the last error is set and false returned. A name
// that is there but is no regular file (a directory, a device), or a file
// this user may not write (made read-only), is not replaced.
bool WriteFileReplacing(std::string_view name, const void* data, size_t size);
// Names (without directory) in the pattern's directory matching its last
// component, with * and ? compared case-insensitively, in byte order.
std::vector<std::string> ListFiles(std::string_view pattern);
bool ChangeDir(std::string_view dir);
// The whole current directory ("" when it cannot be read).
std::string CurrentDir();

// ---- Media and outside programs ----
// The directories that stand for the game's media (the disc drives of the
// original platform), from the setting GAME_MEDIA: a ':'-separated list;
// none when unset. Each ends with "/".
std::vector<std::string> MediaRoots();
// Starts the program with this argument list (argv[0] first) directly, no
// shell, and waits until it ends; its exit status, or -1 when it could not
// be started.
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& args);

// The host name, cut to 20 characters.
std::string ComputerName();

// ---- Sound: up to 400 buffers of PCM, mixed by the platform ----
constexpr int kWaveFormatPcm = 1;
struct SoundFormat {
  int formatTag = kWaveFormatPcm;  // only PCM is taken
  int channels = 1;       // 1 or 2
  int bitsPerSample = 8;  // 8 (unsigned) or 16 (signed)
  int rate = 22050;       // frames a second
};
constexpr int kMaxSoundBuffers = 400;
// Opens the sound device; false when there is none (nothing then plays).
bool SoundOpen();
// Releases every buffer and the device.
void SoundClose();
bool SoundIsOpen();
// A buffer of `bytes` bytes of PCM; its id 1..400, or 0 when the device is
// closed, the format is not one above, or 400 buffers exist.
int SoundCreate(const SoundFormat& format, uint32_t bytes);
// Copies the data into the buffer (at most its size); false for no buffer.
bool SoundFill(int id, const void* data, uint32_t bytes);
// Rewinds the buffer and plays it once (also while it plays).
bool SoundPlay(int id);
// Attenuation in hundredths of a decibel, -10000..0; pan -10000 (left)
// ..10000 (right): the other side is attenuated by that much.
void SoundSetVolume(int id, int attenuation);
void SoundSetPan(int id, int pan);
// The play position in bytes: not 0 while the buffer plays, 0 once a
// one-shot has ended or before it started.
uint32_t SoundPosition(int id);

// ---- Display: an 8-bit palette screen ----
// The four modes of the game.
constexpr int kModes[4][2] = {{800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}};
bool IsDisplayMode(int w, int h);

// Opens the display in a mode. On failure returns false and DisplayErrorCode()
// gives the result code to report.
bool DisplayOpen(int w, int h);
uint32_t DisplayErrorCode();
bool DisplayIsOpen();
void DisplayClose();
int DisplayWidth();
int DisplayHeight();
// The primary surface: persistent, written only while locked. What was
// written shows at the next message pump (once per pump however many locks
// came before it), and again whenever the window is uncovered.
bool DisplayLock(uint8_t*& base, int& pitch);
bool DisplayUnlock();
// 256 entries of red, green, blue, flags; the change shows at the next pump.
void DisplaySetPalette(const uint8_t entries[256][4]);
void DisplayGetPalette(uint8_t rgb[256][3]);
// Copies the surface (palette indices) without locking; for tests.
std::vector<uint8_t> DisplaySnapshot();

}  // namespace plat

// A consistency check of the game: reports the expression, the source file
// and the line, and goes on.
#define GAME_ASSERT(e) ((e) ? (void)0 : ::plat::AssertReport(#e, __FILE__, __LINE__))
