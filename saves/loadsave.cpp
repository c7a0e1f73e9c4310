#include "saves/loadsave.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/executor.h"
#include "engine/files.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/drawn_steps.h"
#include "platform/platform.h"
#include "saves/clear.h"
#include "saves/save_apply.h"
#include "saves/save_checks.h"
#include "saves/save_image.h"
#include "saves/save_sections.h"
#include "units/walls.h"

using namespace savefile;

char SaveName[kSaveNameSize];

namespace {

// No save of the largest game comes near this; a larger file is not read.
constexpr uint32_t kMaxSaveFileBytes = 64u << 20;

const char* RefusalText(SaveSection at) {
  switch (at) {
    case SaveSection::File:
      return "Can't load save file.";
    case SaveSection::Header:
      return "Not a saved game of this version.";
    case SaveSection::Map:
      return "Incorrect map file format.";
    case SaveSection::Nations:
      return "Save file is corrupted.Я не доктор по save- файлам.";
    case SaveSection::NationFiles:
      return "The nation files do not match the saved game.";
    case SaveSection::Objects:
      return "SAVE file is corrupted. Игры не будет.";
    default:
      return "Save file is corrupted.";
  }
}

SaveSection ParseAndCheck(const std::vector<uint8_t>& bytes, SaveImage& s, NationFacts (&facts)[NumNations],
                          ReadNations& read) {
  Reader r(bytes);
  TransferSave(r, s);
  if (!r.ok) return r.section;
  if (!r.AtEnd()) return SaveSection::Tail;
  SlotIndex bySlot;
  SaveSection at = CheckImage(s, bySlot);
  if (at != SaveSection::None) return at;
  return CheckNationFiles(s, facts, read);
}

}  // namespace

// ---- Loading ----

void LoadFailMsg(const char* text) {
  plat::MessageBox(text, "Loading failed...", plat::MB_OK | plat::MB_ICONWARNING);
}

namespace {

// The room of the staged wall grids' listed cells, kept from load to load.
struct WallGridRoom {
  WallGrid setMap, cellMap;
};
WallGridRoom KeptWallRoom;

struct LentWallRoom {
  WallTable& walls;
  explicit LentWallRoom(WallTable& w) : walls(w) {
    walls.setMap = std::move(KeptWallRoom.setMap);
    walls.cellMap = std::move(KeptWallRoom.cellMap);
  }
  ~LentWallRoom() {
    KeptWallRoom.setMap = std::move(walls.setMap);
    KeptWallRoom.cellMap = std::move(walls.cellMap);
  }
};

}  // namespace

SaveSection LoadSaveBytes(const std::vector<uint8_t>& bytes) {
  auto s = std::make_unique<SaveImage>();
  const LentWallRoom room(s->walls);
  NationFacts facts[NumNations];
  ReadNations read;
  SaveSection at = ParseAndCheck(bytes, *s, facts, read);
  if (at != SaveSection::None) {
    LoadFailMsg(RefusalText(at));
    return at;
  }
  // Rebuilding the resource corners and the cities draws from the shared
  // table: from the saved position, so that the game loaded is the file's
  // alone; the position is set back to it at the end.
  RandIndex = s->randIndex;
  ClearGameState();
  ApplyMap(*s);
  ApplyNations(*s, read);
  ApplyObjects(*s, facts);
  LinkSquads();
  ApplySelections(*s);
  ApplyWallTable(std::move(s->walls));
  ApplyRest(*s);
  // Derived from the units, not saved: built now, so the first tick after
  // the load searches for targets as the saved game's next tick would.
  BuildPresenceMap();
  // The tick count is not saved: a loaded game counts from 0, as a load by
  // command does, whatever game ran before, and no drawing before its first
  // tick moves its shots, as in a fresh program.
  GameTickNo = 0;
  DrawnStepsDoneForThisTick();
  std::snprintf(SaveName, sizeof SaveName, "%s", s->header.name.c_str());
  return SaveSection::None;
}

bool ReadSaveHeader(const char* file, int32_t& key, std::string& name) {
  // The longest header: tag, version, key, players, length, name, view.
  constexpr uint32_t kHeaderMaxBytes = 4 + 4 + 4 + 2 + 1 + kSaveNameSize + 4 + 4;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file, bytes, kHeaderMaxBytes)) return false;
  Reader r(bytes);
  HeaderImage h;
  HeaderSection(r, h);
  if (!r.ok) return false;
  key = h.key;
  name = h.name;
  return true;
}

bool LoadGame(const char* file) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file, bytes, kMaxSaveFileBytes)) {
    LoadFailMsg(RefusalText(SaveSection::File));
    return false;
  }
  return LoadSaveBytes(bytes) == SaveSection::None;
}
