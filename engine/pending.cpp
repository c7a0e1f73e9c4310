// Placeholders for work of this subsystem that is not built yet.
#include "engine/pending.h"

#include <cstdio>

#include "engine/cursor.h"
#include "engine/settings.h"
#include "platform/platform.h"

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
  auto it = Answers.find(name);
  return it == Answers.end() ? neutral : it->second;
}

void StartRecording() {
  Trace.clear();
  Recording = true;
}

}  // namespace pending

// ---- Screen ----
int BufPitch = 0, BufRows = 0;
uint8_t* OffscreenBuf = nullptr;
uint8_t* DrawBase = nullptr;
int ImagePitch = 0, ImageRows = 0;
int ScreenWidth = 0, ScreenHeight = 0;
int RSCRSizeX = 0;
int16_t ScreenModeMenu = 0;
uint8_t PaletteMade = 0;
int DDError = 0;

// Opens the platform display in the settings' mode, so that the start-up's
// failure path works; no image, no palette.
bool InitDirectDraw() {
  pending::Call("InitDirectDraw");
  DDError = 0;
  if (!plat::DisplayOpen(ModeWidth, ModeHeight)) {
    char text[64];
    std::snprintf(text, sizeof text, "Direct Draw Init Failed (%08lx)\n",
                  static_cast<unsigned long>(plat::DisplayErrorCode()));
    plat::MessageBox(text, "ERROR", plat::MB_OK);
    DDError = 1;
    return false;
  }
  ScreenWidth = ModeWidth;
  ScreenHeight = ModeHeight;
  RSCRSizeX = ModeWidth;
  return true;
}
void LoadPalette(const char* file) { pending::Call("LoadPalette", file); }
void LockScreen() { pending::Call("LockScreen"); }
void UnlockScreen() { pending::Call("UnlockScreen"); }
void CloseDirectDraw() {
  pending::Call("CloseDirectDraw");
  plat::DisplayClose();
}

// ---- Sprite sets ----
bool LoadRlc(const char* file, RlcSet*&) { return pending::Call("LoadRlc", file, 0) != 0; }
void LoadRemapTables() { pending::Call("LoadRemapTables"); }

// ---- Glyph fonts ----
GlyphFont Font64dc9, Font64dc4, Font16dr1, Font16dr1b, Font32r, Font32g, Font32w, Font16r, Font16y, Font16w,
    Font16g;

void InitGlyphFont(GlyphFont* font, RlcSet*, int first) {
  static const struct {
    GlyphFont* font;
    const char* name;
  } kNames[] = {{&Font64dc9, "Font64dc9"}, {&Font64dc4, "Font64dc4"}, {&Font16dr1, "Font16dr1"},
                {&Font16dr1b, "Font16dr1b"}, {&Font32r, "Font32r"}, {&Font32g, "Font32g"},
                {&Font32w, "Font32w"}, {&Font16r, "Font16r"}, {&Font16y, "Font16y"},
                {&Font16w, "Font16w"}, {&Font16g, "Font16g"}};
  std::string name = "?";
  for (const auto& n : kNames)
    if (n.font == font) name = n.name;
  pending::Call("InitGlyphFont", name + "," + std::to_string(first));
}

// ---- Text menus ----
FrameCallback FrameCallbacks[32];
PipeMenu GameTextMenu, OptionsTextMenu, MainTextMenu, CreditsTextMenu;
void SetupPipeMenu(PipeMenu*, const char* text, GlyphFont*, GlyphFont*, void (*)(PipeMenu*), int flags) {
  pending::Call("SetupPipeMenu", std::string(text) + "," + std::to_string(flags));
}

// ---- Sound ----
SoundDevice GameSound;
SoundDevice* SoundDev = nullptr;
int InitSoundDevice(SoundDevice&) { return pending::Call("InitSoundDevice", {}, 1); }
void LoadSoundList(const char* file) { pending::Call("LoadSoundList", file); }

// ---- Random table ----
uint16_t RandIndex = 0;
int16_t GetRandom() { return static_cast<int16_t>(pending::Call("GetRandom")); }

// ---- Key commands ----
uint8_t NationSwitchMode = 0, FreePlacement = 0;
void ProcessGameKeys() { pending::Call("ProcessGameKeys"); }

// ---- Cursor and hot zones ----
RlcSet* CursorSet = nullptr;
void LoadMouseCursor(const char* file) { pending::Call("LoadMouseCursor", file); }
void DrawMouseCursor() { pending::Call("DrawMouseCursor"); }
void ClearHotZones() { pending::Call("ClearHotZones"); }
