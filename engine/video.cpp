#include "engine/sound.h"
#include "engine/video.h"

#include "engine/screen.h"
#include "engine/shell.h"
#include "platform/platform.h"
#include "engine/this_machine.h"

namespace {
constexpr const char* kPlayer = "Video\\clipShow.exe";
}

std::string FindCDDrive(const char* relativePath) {
  std::string found = "none";
  for (const std::string& root : plat::MediaRoots())
    if (plat::FileExists(root + relativePath)) found = root;
  return found;
}

void RunVideoPlayer() {
  CloseDirectDraw();
  HalfView = 0;
  ReleaseSoundDevice(GameSound);
  SoundDev = nullptr;

  const std::string root = FindCDDrive(kPlayer);
  if (root != "none") {
    // The whole directory, however long, so the data are found again after.
    const std::string saved = plat::CurrentDir();
    plat::ChangeDir(root + "Video");
    // Run directly with a fixed argument list: nothing from the medium's
    // contents reaches a shell.
    plat::RunProgramAndWait(plat::ResolvePath(root + kPlayer), {"clipShow.exe"});
    if (!saved.empty()) plat::ChangeDir(saved);
  }
  // Clicks and keys made while the player ran are dropped.
  lp = 0;
  KeyWaiting = 0;

  ReinitDisplay();
  InitSoundDevice(GameSound);
  SoundDev = &GameSound;
  LoadSoundList("SoundList.txt");
}
