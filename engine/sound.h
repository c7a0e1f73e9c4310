// Sound effects: the device with its buffers, WAV files, the sound list's
// files loaded for playing, and playing a sound id, placed on the map by the
// view and the fog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound_list.h"

// ---- The device ----
constexpr int kSoundSlots = 400;
struct SoundDevice {
  bool device = false;  // a device exists
  int window = 0;       // the owner window
  int count = 0;        // buffers made so far, 0..400
  int buffers[kSoundSlots + 1] = {};  // the platform's buffer of slot 1..count
  int sizes[kSoundSlots + 1] = {};
};
extern SoundDevice GameSound;
extern SoundDevice* SoundDev;

// A WAV file read whole into memory.
class WaveFile {
 public:
  explicit WaveFile(const char* file);
  int WaveSize() const { return static_cast<int>(data_.size()); }
  const uint8_t* WaveFormat() const { return format_; }  // the 18-byte format record
  const uint8_t* WaveData() const { return data_.data(); }
  bool WaveLoaded() const { return loaded_ != 0; }
  int FormatTag() const { return format_[0] | format_[1] << 8; }
  int Channels() const { return format_[2] | format_[3] << 8; }
  int Rate() const { return static_cast<int>(format_[4] | format_[5] << 8 | format_[6] << 16 | uint32_t(format_[7]) << 24); }
  int Bits() const { return format_[14] | format_[15] << 8; }

 private:
  friend int ReadWave(WaveFile& wave, const char* file);
  int loaded_ = 0;
  uint8_t format_[18] = {};
  std::vector<uint8_t> data_;
};
// Reads a RIFF WAVE file with its "fmt " and "data" chunks; 1 on success,
// 0 (and an empty wave) for a missing, short or malformed file.
int ReadWave(WaveFile& wave, const char* file);

// 0 on success; otherwise the device is absent and nothing plays.
int InitSoundDevice(SoundDevice& device);
// Releases buffers 1..count and the device; the slots are empty after.
void ReleaseSoundDevice(SoundDevice& device);
int NewSoundBuffer(SoundDevice& device, const WaveFile& wave);
bool FillSoundBuffer(SoundDevice& device, const WaveFile& wave, int slot);
bool SoundDeviceReady(const SoundDevice& device);
bool PlaySoundBuffer(SoundDevice& device, int slot);
void SetSoundVolume(SoundDevice& device, int slot, int attenuation);
void SetSoundPan(SoundDevice& device, int slot, int pan);
uint32_t SoundBufferPos(SoundDevice& device, int slot);

// ---- The sound list's files ----
extern uint16_t SoundBuffers[kMaxSoundIds][kMaxSoundVariants];
extern uint8_t SoundOn;
extern int SoundRandIndex;

// Reads the list (engine/sound_list.h) and loads each of its files into a
// buffer of the device when there is one.
void LoadSoundList(const char* file);
// The next number of the shared table through the sound's own index: sounds
// never move RandIndex.
int SoundRandom();

// ---- Playing ----
void PlaySoundId(int id, int pan, int attenuation);
// A sound id for map cell (x, y) of a kind of Notices::Sound: heard where
// the player sees, by the cell's place against the view.
void PlaySoundAtCell(char kind, int x, int y, int id);
