// The sound buffers and their mixer, shared by both backends: the real one
// mixes them in its audio callback; the headless one plays nothing and
// lets each buffer run for its length on the virtual clock.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace plat {
namespace {

// Keeps a fixed table of PCM buffers addressed by id, and advances the playing ones either by
// mixing them into 16-bit stereo or by elapsed ticks. SoundOpen must succeed before a buffer can
// be created, and Find refuses ids while sound is closed. The mixer reads the same table, so
// creating, filling, playing and adjusting a buffer happen under AudioLock; MixSound takes no lock
// itself.
struct Buffer {
  bool used = false;
  SoundFormat format;
  std::vector<uint8_t> data;
  int attenuation = 0, pan = 0;
  bool playing = false;
  uint64_t pos16 = 0;       // mixer position in frames, 16.16
  uint32_t startTick = 0;   // headless: when play began
};

struct SoundState {
  bool open = false;
  int rate = 22050;
  Buffer buffers[kMaxSoundBuffers + 1];  // id 0 is none
  // Outlasts SoundClose; only ClearSoundLog empties it.
  std::vector<headless::SoundEvent> log;
};

SoundState& Snd() {
  static SoundState s;
  return s;
}

Buffer* Find(int id) {
  SoundState& s = Snd();
  if (!s.open || id < 1 || id > kMaxSoundBuffers || !s.buffers[id].used) return nullptr;
  return &s.buffers[id];
}

int FrameBytes(const SoundFormat& f) { return f.channels * f.bitsPerSample / 8; }

// Attenuation is in hundredths of a decibel: 0 gives 1.0, -2000 gives 0.1.
double Gain(int attenuation) { return std::pow(10.0, attenuation / 2000.0); }

// Lets a headless buffer run on the clock: it ends after its length.
void RunOnClock(Buffer& b) {
  // Where the clock does not drive sound, pos16 belongs to the mixer and must stay untouched.
  if (!b.playing || !detail::CurrentImpl().ClockedSound()) return;
  const uint64_t frames = b.data.size() / FrameBytes(b.format);
  const uint64_t elapsed = static_cast<uint64_t>(detail::CurrentImpl().Ticks() - b.startTick);
  // Ticks count as milliseconds: 500 of them at 22050 Hz reach frame 11025.
  const uint64_t at = elapsed * static_cast<uint64_t>(b.format.rate) / 1000;
  if (at >= frames) {
    b.playing = false;
    b.pos16 = 0;
  } else {
    b.pos16 = at << 16;
  }
}

struct AudioLock {
  AudioLock() { detail::CurrentImpl().LockAudio(); }
  ~AudioLock() { detail::CurrentImpl().UnlockAudio(); }
};

}  // namespace

bool SoundOpen() {
  SoundState& s = Snd();
  if (s.open) return true;
  int rate = 22050;
  if (!detail::CurrentImpl().OpenAudio(rate)) return false;
  // MixSound divides by this rate, so it must never be zero.
  s.rate = rate > 0 ? rate : 22050;
  s.open = true;
  return true;
}

void SoundClose() {
  SoundState& s = Snd();
  if (!s.open) return;
  // The audio closes before the buffers are reset, since the reset takes no lock.
  detail::CurrentImpl().CloseAudio();
  for (Buffer& b : s.buffers) b = Buffer{};
  s.open = false;
}

bool SoundIsOpen() { return Snd().open; }

int SoundCreate(const SoundFormat& f, uint32_t bytes) {
  SoundState& s = Snd();
  if (!s.open) return 0;
  // These limits keep FrameBytes at 1, 2 or 4, so the divisions by it are sound, and leave
  // MixSound only the two sample widths it decodes.
  if (f.formatTag != kWaveFormatPcm || (f.channels != 1 && f.channels != 2) || (f.bitsPerSample != 8 && f.bitsPerSample != 16) || f.rate < 1 ||
      f.rate > 192000 || bytes > (64u << 20))
    return 0;
  AudioLock lock;
  for (int id = 1; id <= kMaxSoundBuffers; id++) {
    Buffer& b = s.buffers[id];
    if (b.used) continue;
    b = Buffer{};
    b.used = true;
    b.format = f;
    // Starts as silence, which is 128 for unsigned 8-bit samples and 0 for 16-bit ones.
    b.data.assign(bytes, f.bitsPerSample == 8 ? 128 : 0);
    return id;
  }
  return 0;
}

bool SoundFill(int id, const void* data, uint32_t bytes) {
  Buffer* b = Find(id);
  if (!b || !data) return false;
  AudioLock lock;
  // Surplus input is dropped; short input leaves the rest of the buffer as it was.
  std::memcpy(b->data.data(), data, std::min<size_t>(bytes, b->data.size()));
  return true;
}

bool SoundPlay(int id) {
  Buffer* b = Find(id);
  if (!b) return false;
  AudioLock lock;
  // An empty buffer never starts, yet the call still succeeds and can be logged. Playing a buffer
  // again rewinds it.
  b->playing = !b->data.empty();
  b->pos16 = 0;
  b->startTick = detail::CurrentImpl().Ticks();
  if (detail::CurrentImpl().LogsSound()) Snd().log.push_back({id, b->attenuation, b->pan});
  return true;
}

// The mixer reads volume and pan in the audio thread: set under its lock.
void SoundSetVolume(int id, int attenuation) {
  Buffer* b = Find(id);
  if (!b) return;
  AudioLock lock;
  // Positive values become 0, so a buffer is never amplified.
  b->attenuation = std::clamp(attenuation, -10000, 0);
}

void SoundSetPan(int id, int pan) {
  Buffer* b = Find(id);
  if (!b) return;
  AudioLock lock;
  b->pan = std::clamp(pan, -10000, 10000);
}

uint32_t SoundPosition(int id) {
  Buffer* b = Find(id);
  if (!b) return 0;
  AudioLock lock;
  RunOnClock(*b);
  if (!b->playing) return 0;
  // A buffer that has just started reads as playing too.
  return std::max<uint32_t>(1, static_cast<uint32_t>((b->pos16 >> 16) * FrameBytes(b->format)));
}

void detail::MixSound(int16_t* out, int frames) {
  SoundState& s = Snd();
  std::vector<int32_t> acc(static_cast<size_t>(frames) * 2, 0);
  for (Buffer& b : s.buffers) {
    if (!b.used || !b.playing) continue;
    const int fb = FrameBytes(b.format);
    const uint64_t total = b.data.size() / fb;
    // Source frames per output frame in 16.16: 11025 Hz into 22050 gives 0x8000, so each source
    // frame is heard twice. Nothing is interpolated.
    const uint64_t step = (static_cast<uint64_t>(b.format.rate) << 16) / static_cast<uint64_t>(s.rate);
    const double g = Gain(b.attenuation);
    // Pan only weakens the far side: 2000 cuts the left to a tenth and leaves the right at g.
    const double gl = g * (b.pan > 0 ? Gain(-b.pan) : 1.0), gr = g * (b.pan < 0 ? Gain(b.pan) : 1.0);
    for (int i = 0; i < frames; i++) {
      const uint64_t f = b.pos16 >> 16;
      if (f >= total) {
        b.playing = false;
        b.pos16 = 0;
        break;
      }
      const uint8_t* p = b.data.data() + f * fb;
      auto sample = [&](int ch) -> int {
        // Centres unsigned samples and widens them: 0 becomes -32768, 128 becomes 0, 255 becomes
        // 32512.
        if (b.format.bitsPerSample == 8) return (p[ch] - 128) << 8;
        return static_cast<int16_t>(p[2 * ch] | p[2 * ch + 1] << 8);
      };
      const int l = sample(0), r = b.format.channels == 2 ? sample(1) : l;
      acc[2 * i] += static_cast<int32_t>(l * gl);
      acc[2 * i + 1] += static_cast<int32_t>(r * gr);
      b.pos16 += step;
    }
  }
  // Clamped only after all buffers are summed: 30000 + 10000 gives 32767 instead of wrapping to a
  // negative sample.
  for (size_t i = 0; i < acc.size(); i++) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
}

namespace headless {
// This is the live list, so later plays and ClearSoundLog change what the caller holds.
const std::vector<SoundEvent>& SoundLog() { return Snd().log; }
void ClearSoundLog() { Snd().log.clear(); }
}  // namespace headless

}  // namespace plat
