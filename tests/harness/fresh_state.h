// Every test ends with the game's state as a fresh program has it, so that
// the tests run in one process behave as they do alone: the player plays
// game after game in one process too. Tests lend the nations types and
// upgrades of their own (members, locals, statics): those slots are taken
// back here, then the game's own clearing between games releases the rest,
// which also tests that it leaves nothing behind.
#pragma once

#include <cstring>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "ai/city.h"
#include "airsea/spells.h"
#include "commands/session.h"
#include "descriptions/nation_file.h"
#include "engine/font.h"
#include "engine/hotzones.h"
#include "engine/rlc.h"
#include "engine/shell.h"
#include "engine/sound.h"
#include "map/relief_draw.h"
#include "platform/net_fake.h"
#include "saves/catalogue.h"
#include "saves/clear.h"
#include "tests/harness/call_trace.h"
#include "ui/interface.h"
#include "ui/savedialogs.h"
#include "units/graphics.h"
#include "units/nation.h"
#include "units/rally.h"

namespace fresh {

inline std::unordered_set<const void*>& Lent() {
  static std::unordered_set<const void*> lent;
  return lent;
}

// A nation's slot set to a record the test owns; never the game's to free.
template <class T>
inline T* Lend(T*& slot, T* record) {
  slot = record;
  Lent().insert(record);
  return record;
}

// Plain globals that the game sets at start-up or when a map or game
// starts, and that tests set directly: their values at the start of the
// program, put back after every test.
struct KeptGlobal {
  void* at;
  std::vector<unsigned char> fresh;
};
inline std::vector<KeptGlobal>& Kept() {
  static std::vector<KeptGlobal> kept;
  return kept;
}
template <class T>
inline void Keep(T& global) {
  static_assert(std::is_trivially_copyable_v<T>, "only plain data is put back byte for byte");
  const auto* bytes = reinterpret_cast<const unsigned char*>(&global);
  Kept().push_back({&global, std::vector<unsigned char>(bytes, bytes + sizeof global)});
}

// The lent records taken back from every nation, then the game's own
// emptying between games and its release of the display and the sound
// device at the end, then the kept globals as they started.
inline void EndTest() {
  auto takeBack = [](auto& slots) {
    for (auto*& p : slots)
      if (p && Lent().count(p)) p = nullptr;
  };
  for (Nation& n : Nations) {
    takeBack(n.Mon);
    takeBack(n.UpgradeList);
    takeBack(n.Icons);
  }
  Lent().clear();
  // A session a test hosted or joined is left as leaving a game leaves it,
  // and the network is the real one again.
  CloseNetwork();
  plat::net::fake::Uninstall();
  ClearGameState();
  ResetSharedCoefficients();
  ClearSpellEffects();
  ClearLitTileCache();
  ClearRallyMarkers();
  ClearHotZones();
  ClearSaveList();
  FreeCatalogue();
  // The cities as the program starts them: each game's start seats its own.
  for (City& c : Cities) c = City{};
  ReleaseDisplay();
  ReleaseSoundDevice(GameSound);
  calls::ConnectPresentation();
  // The sprite sets and fonts the program loads at start-up, which tests
  // load as they need them: a fresh program's are not there yet.
  for (RlcSet** set : {&XrCross, &XrCrossX, &Rlc64dc9, &Rlc64dc4, &Rlc16dr1, &Rlc16dr1b, &Rlc32r, &Rlc32g, &Rlc32w,
                       &Rlc16r, &Rlc16y, &Rlc16w, &Rlc16g, &ImgRlc, &ImgRlx, &FontSetPassive, &FontSetActive,
                       &FontSetDisabled})
    FreeRlc(*set);
  for (GlyphFont* font : {&Font64dc9, &Font64dc4, &Font16dr1, &Font16dr1b, &Font32r, &Font32g, &Font32w, &Font16r,
                          &Font16y, &Font16w, &Font16g, &PassiveFont, &ActiveFont, &DisabledFont})
    *font = GlyphFont{};
  for (RlcSet*& set : MonSprites) FreeRlc(set);
  for (RlcSet*& set : MonSpritesHalf) FreeRlc(set);
  for (const KeptGlobal& k : Kept()) std::memcpy(k.at, k.fresh.data(), k.fresh.size());
}

}  // namespace fresh
