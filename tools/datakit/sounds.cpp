// "SoundList.txt" and its WAV files: every sound id the description files
// name, each with one to three variants, synthesized (tones and noise
// bursts), 8- and 16-bit mono at 11025 Hz.
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/datakit/kit.h"
#include "tools/datakit/sound_names.h"

namespace datakit {
namespace {

constexpr int kRate = 11025;

std::vector<uint8_t> Wave(int bits, const std::vector<double>& samples) {
  std::vector<uint8_t> data;
  for (double s : samples) {
    const double c = s < -1 ? -1 : s > 1 ? 1 : s;
    if (bits == 8)
      Put8(data, static_cast<unsigned>(std::lround(128 + 100 * c)));
    else
      Put16(data, static_cast<unsigned>(static_cast<int16_t>(std::lround(20000 * c))) & 0xFFFF);
  }
  std::vector<uint8_t> b;
  for (char c : std::string("RIFF")) Put8(b, static_cast<uint8_t>(c));
  Put32(b, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()));
  for (char c : std::string("WAVEfmt ")) Put8(b, static_cast<uint8_t>(c));
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, kRate);
  Put32(b, kRate * bits / 8);
  Put16(b, bits / 8);
  Put16(b, bits);
  for (char c : std::string("data")) Put8(b, static_cast<uint8_t>(c));
  Put32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() & 1) Put8(b, 0);
  return b;
}

// Sound id k, variant v: a falling tone for some, a noise burst for others,
// each variant a little higher and shorter than the one before.
std::vector<double> Synth(int k, int v) {
  Lcg gen(0x50D0u + 97u * static_cast<uint32_t>(k) + 13u * static_cast<uint32_t>(v));
  const int n = kRate * (12 + (k * 7) % 20 - 2 * v) / 100;
  const bool noisy = k % 3 == 2;
  const double f0 = 220.0 * (1 + k % 5) * (1 + 0.12 * v);
  std::vector<double> s(static_cast<size_t>(n));
  double phase = 0;
  for (int i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / n;
    const double env = (1 - t) * (i < 40 ? i / 40.0 : 1);
    phase += 2 * 3.14159265358979 * f0 * (1 - 0.4 * t) / kRate;
    const double tone = std::sin(phase);
    const double noise = (static_cast<int>(gen.Next()) - 16384) / 16384.0;
    s[static_cast<size_t>(i)] = env * (noisy ? 0.3 * tone + 0.7 * noise : tone);
  }
  return s;
}

void WriteSounds(const std::string& dir) {
  std::string list = "/ Sound ids: a name, the number of its variants, then one WAV file each.\r\n";
  for (int k = 0; k < sounds::kSoundCount; k++) {
    const int variants = 1 + k % 3;
    char line[160];
    std::snprintf(line, sizeof line, "%s %d\r\n", sounds::kSoundNames[k], variants);
    list += line;
    for (int v = 0; v < variants; v++) {
      // The first sound's files have blanks in their names, written with
      // "_" in the list as its format asks.
      std::string file = std::string(sounds::kSoundNames[k]) + (k == 0 ? " " : "") + std::to_string(v + 1) + ".wav";
      std::string listed = file;
      for (char& c : listed)
        if (c == ' ') c = '_';
      list += "  " + listed + "\r\n";
      WriteBytes(dir, file, Wave(v % 2 ? 16 : 8, Synth(k, v)));
    }
  }
  WriteText(dir, "SoundList.txt", list);
}

Register reg("sounds", WriteSounds);

}  // namespace
}  // namespace datakit
