// Placeholders for work of this subsystem that is not built yet.
#include <cstring>

#include "engine/pending.h"
#include "engine/shell.h"
#include "platform/platform.h"

namespace {
intptr_t PendingProc(uint32_t m, uintptr_t w, intptr_t l) {
  if (m == plat::WM_DESTROY) {
    plat::DisplayClose();
    plat::PostQuit(0);
  }
  return plat::DefWindowProc(m, w, l);
}
}  // namespace

// Until the shell is built: a window showing the palette, closed from outside.
int WinMain(void*, void*, const char*, int) {
  plat::RegisterWindowClass("Kernel", PendingProc);
  int w, h;
  plat::DesktopSize(w, h);
  if (!plat::CreateMainWindow("Kernel", "Game", 0, 0, w, h) || !plat::DisplayOpen(1024, 768)) return 0;
  uint8_t pal[256][4] = {};
  plat::FileHandle f = plat::OpenRead("darkw.pal");
  uint8_t rgb[768] = {};
  plat::FileRead(f, rgb, 768);
  plat::FileClose(f);
  for (int i = 0; i < 256; i++) std::memcpy(pal[i], rgb + i * 3, 3);
  plat::DisplaySetPalette(pal);
  uint8_t* base;
  int pitch;
  if (plat::DisplayLock(base, pitch)) {
    for (int y = 0; y < 768; y++)
      for (int x = 0; x < 1024; x++) base[y * pitch + x] = static_cast<uint8_t>((y / 48) * 16 + x / 64);
    plat::DisplayUnlock();
  }
  for (;;) {
    plat::Msg m;
    while (plat::PeekMsg(m, true)) {
      if (m.message == plat::WM_QUIT) return 1;
      plat::DispatchMsg(m);
    }
    if (plat::QuitRequested() && plat::MainWindowExists()) plat::PostMsg(plat::WM_CLOSE);
  }
}

// ---- Settings, tick globals and sounds ----

int ModeWidth = 1024;
int ModeHeight = 768;
int GameTickNo;
int LocalNation;

namespace pending_engine {
std::vector<Sound> Sounds;
}  // namespace pending_engine

void PlaySoundId(int, int, int) {}
void PlayWarSound(int x, int y, int id) { pending_engine::Sounds.push_back({'W', x, y, id}); }
void PlayOrderSound(int x, int y, int id) { pending_engine::Sounds.push_back({'O', x, y, id}); }

std::vector<std::string> SoundNames;
uint16_t NSoundIds = 0;
