#include "engine/digest.h"

#include <xxhash.h>
#if defined(__x86_64__)
// The library's own choice of the widest vector unit of the machine; every
// choice gives the same hash.
#include <xxh_x86dispatch.h>
#define DIGEST_UPDATE XXH3_64bits_update_dispatch
#else
#define DIGEST_UPDATE XXH3_64bits_update
#endif

#include "airsea/weapons.h"
#include "commands/selection.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/terrain_paint.h"
#include "units/asks.h"
#include "units/building.h"
#include "units/formation.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/pending.h"
#include "units/unit.h"
#include "units/walls.h"

DigestWriter::DigestWriter() : state_(XXH3_createState()) { XXH3_64bits_reset(static_cast<XXH3_state_t*>(state_)); }

DigestWriter::~DigestWriter() { XXH3_freeState(static_cast<XXH3_state_t*>(state_)); }

void DigestWriter::Flush() const {
  if (len_) DIGEST_UPDATE(static_cast<XXH3_state_t*>(state_), buf_, len_);
  len_ = 0;
}

void DigestWriter::Bytes(const void* data, size_t size) {
  if (len_ + size <= kBuffer) {
    if (size) std::memcpy(buf_ + len_, data, size);
    len_ += size;
    return;
  }
  Flush();
  DIGEST_UPDATE(static_cast<XXH3_state_t*>(state_), data, size);
}

uint64_t DigestWriter::Finish() const {
  Flush();
  return XXH3_64bits_digest(static_cast<const XXH3_state_t*>(state_));
}

// One call per area, in this order; each subsystem adds its own line.
uint64_t StateDigest() {
  DigestWriter w;
  DigestTickState(w);
  DigestRandomState(w);
  DigestMapState(w);
  DigestCornerState(w);
  DigestStockState(w);
  DigestNationState(w);
  DigestUnitState(w);
  DigestOrderState(w);
  DigestAskState(w);
  DigestFormationState(w);
  DigestBuildingState(w);
  DigestWeaponState(w);
  DigestSelectionState(w);
  DigestWallState(w);
  return w.Finish();
}
