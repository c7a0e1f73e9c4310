/*
 * Hashes the simulation state into one 64-bit number and appends it to a log, a line per call.
 * Small values wait in the writer's buffer and reach the XXH3 stream through Flush; Large and
 * Finish call Flush first, so the hash sees the bytes in the order they were fed. StateDigest uses
 * a fresh writer each time, while LogTickDigest keeps its file open between calls.
 */
#include "engine/digest.h"

#include <xxhash.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#if defined(__x86_64__)
// The library's own choice of the widest vector unit of the machine; every
// choice gives the same hash.
#include <xxh_x86dispatch.h>
#define DIGEST_UPDATE XXH3_64bits_update_dispatch
#else
#define DIGEST_UPDATE XXH3_64bits_update
#endif

#include <cstring>

#include "ai/city.h"
#include "airsea/flyers.h"
#include "airsea/missiles.h"
#include "airsea/spells.h"
#include "airsea/weapons.h"
#include "commands/selection.h"
#include "commands/startpos.h"
#include "platform/platform.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/regions.h"
#include "map/terrain_paint.h"
#include "units/asks.h"
#include "units/building.h"
#include "units/formation.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/seawork.h"
#include "units/unit.h"
#include "units/upgrade.h"
#include "units/walls.h"

DigestWriter::DigestWriter() : state_(XXH3_createState()) { XXH3_64bits_reset(static_cast<XXH3_state_t*>(state_)); }

DigestWriter::~DigestWriter() { XXH3_freeState(static_cast<XXH3_state_t*>(state_)); }

void DigestWriter::Flush() const {
  // Zeroing the length keeps a later Finish from hashing the same bytes again.
  if (len_) DIGEST_UPDATE(static_cast<XXH3_state_t*>(state_), buf_, len_);
  len_ = 0;
}

void DigestWriter::Large(const void* data, size_t size) {
  // Older bytes go first: with 10 waiting and 5000 arriving, the 5000 would otherwise be hashed
  // ahead of the 10.
  Flush();
  DIGEST_UPDATE(static_cast<XXH3_state_t*>(state_), data, size);
}

uint64_t DigestWriter::Finish() const {
  Flush();
  return XXH3_64bits_digest(static_cast<const XXH3_state_t*>(state_));
}

// One call per area, in this order; each subsystem adds its own line.
uint64_t StateDigest() {
  // Swapping two calls changes the hash of an unchanged state, so digests compare only between
  // programs that feed the same fields in this order.
  DigestWriter w;
  DigestTickState(w);
  DigestRandomState(w);
  DigestMapState(w);
  DigestRegionState(w);
  DigestCornerState(w);
  DigestNatureState(w);
  DigestOilSpotState(w);
  DigestNationState(w);
  DigestUpgradeState(w);
  DigestCityState(w);
  DigestCityStepState(w);
  DigestUnitState(w);
  DigestOrderState(w);
  DigestAskState(w);
  DigestFormationState(w);
  DigestBuildingState(w);
  DigestWeaponState(w);
  DigestTrackedShots(w);
  DigestSpellState(w);
  DigestSelectionState(w);
  DigestWallState(w);
  DigestStartPosState(w);
  DigestFlyerState(w);
  return w.Finish();
}

void LogTickDigest() {
  static std::string openPath;
  static plat::FileHandle log = plat::kInvalidFile;
  const std::string path = plat::DigestLogPath();
  if (path != openPath) {
    if (log != plat::kInvalidFile) plat::FileClose(log);
    log = path.empty() ? plat::kInvalidFile : plat::OpenAppend(path);
    if (!path.empty() && log == plat::kInvalidFile) std::fprintf(stderr, "Can't open the digest log %s\n", path.c_str());
    // Kept even when the open failed, so a bad path is reported once and not tried again until the
    // path changes.
    openPath = path;
  }
  // Leaving here spares the walk over the whole state.
  if (log == plat::kInvalidFile) return;
  char line[40];
  int n = std::snprintf(line, sizeof line, "%d %016" PRIx64 "\n", GameTickNo, StateDigest());
  plat::FileWrite(log, line, static_cast<uint32_t>(n));
}
