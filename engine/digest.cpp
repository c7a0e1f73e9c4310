#include "engine/digest.h"

#include <xxhash.h>

#include <cstring>

#include "airsea/weapons.h"
#include "units/building.h"
#include "units/formation.h"
#include "units/target_search.h"

DigestWriter::DigestWriter() : state_(XXH3_createState()) { XXH3_64bits_reset(static_cast<XXH3_state_t*>(state_)); }

DigestWriter::~DigestWriter() { XXH3_freeState(static_cast<XXH3_state_t*>(state_)); }

void DigestWriter::Bytes(const void* data, size_t size) {
  if (size) XXH3_64bits_update(static_cast<XXH3_state_t*>(state_), data, size);
}

void DigestWriter::U16(uint16_t v) {
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  Bytes(b, 2);
}

void DigestWriter::U32(uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  Bytes(b, 4);
}

void DigestWriter::U64(uint64_t v) {
  U32(uint32_t(v));
  U32(uint32_t(v >> 32));
}

uint64_t DigestWriter::Finish() const { return XXH3_64bits_digest(static_cast<const XXH3_state_t*>(state_)); }

// Filled in by the digest's own work; each subsystem adds its call here.
uint64_t StateDigest() {
  DigestWriter w;
  DigestWeaponState(w);
  DigestFormationState(w);
  DigestBuildingState(w);
  DigestCombatState(w);
  return w.Finish();
}
