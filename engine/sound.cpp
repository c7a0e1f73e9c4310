/*
 * Loads RIFF WAVE files into numbered slots of a sound device and plays them by sound id or by map
 * cell. LoadSoundList fills SoundBuffers, the table from id and variant to slot, and PlaySoundId
 * picks a variant there and passes its slot to the device calls. PlaySoundAtCell comes before
 * that, turning a cell into pan and volume, or into silence, by fog and view. Slot 0 means no
 * buffer, and the device calls ignore it. SoundDev must point to an opened device before the list
 * is loaded, because SoundOn is decided there.
 */
#include "engine/sound.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/files.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "platform/platform.h"

SoundDevice GameSound;
SoundDevice* SoundDev = nullptr;

uint16_t SoundBuffers[kMaxSoundIds][kMaxSoundVariants];
uint8_t SoundOn = 0;
int SoundRandIndex = 0;

// ---- WAV files ----

namespace {

// Little-endian. The top byte is widened to unsigned before its shift, since a value of 0x80 or
// more would not fit a signed int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

constexpr size_t kMaxWaveFile = 64u << 20;

}  // namespace

WaveFile::WaveFile(const char* file) { ReadWave(*this, file); }

// Walks the chunks after the 12-byte header and stops at the first "data" chunk, which must follow
// a "fmt " chunk. loaded_ is set only there, so a failure on the way leaves WaveLoaded false.
int ReadWave(WaveFile& w, const char* file) {
  w.loaded_ = 0;
  w.data_.clear();
  std::memset(w.format_, 0, sizeof w.format_);
  std::vector<uint8_t> b;
  if (!file || !ReadWholeFile(file, b, kMaxWaveFile)) return 0;
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return 0;
  // The RIFF size may claim more than the file holds; only the bytes there count.
  const size_t end = std::min<size_t>(b.size(), 8 + static_cast<size_t>(Le32(b.data() + 4)));
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= end;) {
    const uint32_t size = Le32(b.data() + at + 4);
    const size_t body = at + 8;
    // Compared with the bytes left, not as body + size, which could wrap for a huge size. The loop
    // test guarantees body <= end.
    if (size > end - body) return 0;  // a chunk cut short
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (size < 16) return 0;
      // A 16-byte record leaves the last two bytes zero from the clearing above; a longer one is
      // cut to 18.
      std::memcpy(w.format_, b.data() + body, std::min<size_t>(size, sizeof w.format_));
      haveFormat = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      if (!haveFormat) return 0;
      w.data_.assign(b.begin() + static_cast<ptrdiff_t>(body), b.begin() + static_cast<ptrdiff_t>(body + size));
      w.loaded_ = 1;
      return 1;
    }
    // For example, a 5-byte chunk with its body at 20 puts the next header at 26.
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  std::memset(w.format_, 0, sizeof w.format_);
  return 0;
}

// ---- The device ----

int InitSoundDevice(SoundDevice& d) {
  // Starts from an empty record, so slots are numbered from 1 again. MainWnd is copied here and
  // must already be set.
  d = SoundDevice{};
  d.window = MainWnd;
  d.device = plat::SoundOpen();
  return d.device ? 0 : 1;
}

void ReleaseSoundDevice(SoundDevice& d) {
  if (!d.device) return;
  // Closing the platform's device releases every buffer with it.
  plat::SoundClose();
  // Nothing may name the released buffers any more.
  const int window = d.window;
  // With count back at 0, PlatformBuffer rejects old slot numbers too.
  d = SoundDevice{};
  d.window = window;
  SoundOn = 0;
  std::memset(SoundBuffers, 0, sizeof SoundBuffers);
}

// Returns the new slot, 1 to 400, or 0 on failure. The count goes up only after the platform has
// made the buffer, so a refused format uses up no slot. The samples are not copied yet:
// FillSoundBuffer does that.
int NewSoundBuffer(SoundDevice& d, const WaveFile& w) {
  if (!d.device || d.count >= kSoundSlots || !w.WaveLoaded()) return 0;
  plat::SoundFormat f;
  // Mu-law, A-law, ADPCM and the rest would play their bytes as noise.
  f.formatTag = w.FormatTag();
  f.channels = w.Channels();
  f.bitsPerSample = w.Bits();
  f.rate = w.Rate();
  const int id = plat::SoundCreate(f, static_cast<uint32_t>(w.WaveSize()));
  if (id == 0) return 0;
  const int slot = ++d.count;
  d.buffers[slot] = id;
  d.sizes[slot] = w.WaveSize();
  return slot;
}

namespace {
// The range check shared by the slot calls below: 0 and slots not yet made give 0, which they
// treat as nothing to do.
int PlatformBuffer(const SoundDevice& d, int slot) { return slot >= 1 && slot <= d.count ? d.buffers[slot] : 0; }
}  // namespace

bool FillSoundBuffer(SoundDevice& d, const WaveFile& w, int slot) {
  const int id = PlatformBuffer(d, slot);
  return id && plat::SoundFill(id, w.WaveData(), static_cast<uint32_t>(w.WaveSize()));
}

bool SoundDeviceReady(const SoundDevice& d) { return d.device; }

bool PlaySoundBuffer(SoundDevice& d, int slot) {
  const int id = PlatformBuffer(d, slot);
  return id && plat::SoundPlay(id);
}

void SetSoundVolume(SoundDevice& d, int slot, int attenuation) {
  if (const int id = PlatformBuffer(d, slot)) plat::SoundSetVolume(id, attenuation);
}

void SetSoundPan(SoundDevice& d, int slot, int pan) {
  if (const int id = PlatformBuffer(d, slot)) plat::SoundSetPan(id, pan);
}

uint32_t SoundBufferPos(SoundDevice& d, int slot) {
  const int id = PlatformBuffer(d, slot);
  return id ? plat::SoundPosition(id) : 0;
}

// ---- The sound list ----

namespace {

// ReadSoundList calls this for each variant it keeps, so id and variant are within the table. A
// failed file leaves its entry at 0, and the other variants keep their places.
void LoadVariant(int id, int variant, char* name) {
  if (!SoundOn || !SoundDev) return;
  WaveFile w(name);
  if (!w.WaveLoaded()) {
    ReportSound("Could not load sound : %s", name);
    return;
  }
  const int slot = NewSoundBuffer(*SoundDev, w);
  if (slot == 0) {
    ReportSound("Could not create sound buffer : %s", name);
    return;
  }
  FillSoundBuffer(*SoundDev, w, slot);
  SoundBuffers[id][variant] = static_cast<uint16_t>(slot);
}

}  // namespace

void LoadSoundList(const char* file) {
  std::memset(SoundBuffers, 0, sizeof SoundBuffers);
  // Set before the list is read, because LoadVariant tests it. Without a device the names and
  // variant counts are still read, and just the files are skipped.
  SoundOn = SoundDev && SoundDeviceReady(*SoundDev);
  ReadSoundList(file, LoadVariant);
}

int SoundRandom() {
  // The mask wraps the index, which needs a table size that is a power of two. The result is 0 to
  // 32767.
  SoundRandIndex = (SoundRandIndex + 1) & (kRandTableSize - 1);
  return RandTable[SoundRandIndex] & 0x7FFF;
}

// ---- Playing ----

void PlaySoundId(int id, int pan, int attenuation) {
  if (!SoundOn || !SoundDev || id < 0 || id >= NSoundIds) return;
  const int n = SoundVariants[id];
  if (n == 0) return;
  auto play = [&](int v) {
    const int slot = SoundBuffers[id][v];
    SetSoundVolume(*SoundDev, slot, attenuation);
    SetSoundPan(*SoundDev, slot, pan);
    PlaySoundBuffer(*SoundDev, slot);
  };
  // Scales the random number to 0..n-1: with n = 3, 20000 gives 60000 >> 15 = 1, and the largest,
  // 32767, gives 2.
  int i = (n * SoundRandom()) >> 15;
  for (int k = 0; k < n; k++) {
    // Position 0 is taken as not playing. The search starts at the random variant and goes round
    // once, so repeated sounds overlap as different variants.
    if (SoundBufferPos(*SoundDev, SoundBuffers[id][i]) == 0) {
      play(i);
      return;
    }
    i = i + 1 < n ? i + 1 : 0;
  }
  // All variants are busy: one call in 16 (2048 of 32768) plays a random one anyway, and the rest
  // are dropped.
  if (SoundRandom() < 2048) {
    const int r = SoundRandom();
    play((n * r) >> 15);
  }
}

namespace {

// Where the player sees the cell: on screen full volume, near the view the
// near volume; `volume` of 1 means silent.
void PlayAt(int x, int y, int id, int full, int near, bool negatePan) {
  if (!SoundOn || id < 0) return;
  // The bounds are tested before FogMap is indexed. A fog value below 2000 keeps the cell silent.
  if (x < 0 || x >= kMapSide || y < 0 || y >= kMapSide || FogMap[y * kMapSide + x] < 2000) return;
  // No view laid out yet: no place to pan by.
  const int step = smaplx > 0 ? 8000 / smaplx : 0;
  // Zero at the middle of the view, about 4000 at its edges. With mapx = 100 and smaplx = 20 a
  // step is 400, so x = 115 gives 2000. The clamp holds cells outside the view to the same range.
  const int pan = std::clamp((x - smaplx / 2 - mapx) * step, -4000, 4000);
  int volume;
  if (x >= mapx && x < mapx + smaplx && y >= mapy && y < mapy + smaply)
    volume = full;
  else if (x > mapx - 8 && x < mapx + smaplx + 16 && y > mapy - 8 && y < mapy + smaply + 16)
    volume = near;
  else
    return;
  PlaySoundId(id, negatePan ? -pan : pan, volume);
}

}  // namespace

void PlaySoundAtCell(char kind, int x, int y, int id) {
  switch (kind) {
    case 'W':
      PlayAt(x, y, id, WarVolume, WarVolume - 400, false);
      break;
    case 'K':
      PlayAt(x, y, id, WorkVolume - 200, WorkVolume - 600, true);
      break;
    case 'S':
      if (!SoundOn) return;
      // Moves the cell into the view, so distance never silences this kind, while its side still
      // sets the pan. With mapx = 100 and smaplx = 20, x = 50 becomes 101 and x = 300 becomes 119.
      // The fog is then tested at the moved cell.
      if (x < mapx) x = mapx + 1;
      if (x >= mapx + smaplx) x = mapx + smaplx - 1;
      y = mapy + 1;
      [[fallthrough]];
    case 'O':
      PlayAt(x, y, id, OrderVolume, OrderVolume - 400, true);
      break;
  }
}
