// Sound: the WAV reader, the sound list, the choice of a free variant, and
// the volume and pan of sounds placed on the map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/notices.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

// Builds small WAVE files byte by byte, writes them with sound lists into the test's directory,
// and checks what the sound code makes of them, from the reader through the list to the play
// events the headless platform logs. The fixture opens the output before a test and releases it
// after. The tests share the global sound tables, the two logs and a virtual clock. A log is
// therefore cleared just before the call it judges, and the clock is moved on by hand when a
// playing wave has to end.
std::vector<uint8_t> Le(uint32_t v, int n) {
  std::vector<uint8_t> b;
  for (int i = 0; i < n; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}
// The two vectors must be different objects, since inserting a vector's own range into itself is
// undefined.
void Add(std::vector<uint8_t>& b, const std::vector<uint8_t>& more) { b.insert(b.end(), more.begin(), more.end()); }
// Copies exactly four characters and no terminator, so a tag must have at least four.
void Add(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// A RIFF WAVE file: fmt of 16 or 18 bytes, an optional chunk between, data.
std::vector<uint8_t> Wav(int fmtSize, int bits, std::vector<uint8_t> data, bool extra = false, int tag = 1) {
  // The body is built first because the RIFF size counts what follows it. A 16-byte fmt with 5
  // data bytes gives 4 + 8 + 16 + 8 + 5 = 41, in a file of 49 bytes.
  std::vector<uint8_t> body;
  Add(body, "WAVE");
  Add(body, "fmt ");
  Add(body, Le(static_cast<uint32_t>(fmtSize), 4));
  Add(body, Le(static_cast<uint32_t>(tag), 2));
  Add(body, Le(1, 2));
  Add(body, Le(11025, 4));
  // Multiplied before dividing, so 4 bits give 44100 / 8 = 5512. Dividing the bits first would
  // give 0, as it does for the block size below.
  Add(body, Le(11025 * bits / 8, 4));
  Add(body, Le(static_cast<uint32_t>(bits / 8), 2));
  Add(body, Le(static_cast<uint32_t>(bits), 2));
  // The 18-byte form ends with the length of its extension, here none.
  if (fmtSize == 18) Add(body, Le(0, 2));
  if (extra) {
    Add(body, "LIST");
    // The length leaves out the padding byte. A reader that skips only 3 bytes lands one byte
    // before the data tag and misses it.
    Add(body, Le(3, 4));
    Add(body, {'a', 'b', 'c', 0});  // odd size, padded
  }
  Add(body, "data");
  // An odd data chunk gets no padding here, so the file with five samples ends right after the
  // last one.
  Add(body, Le(static_cast<uint32_t>(data.size()), 4));
  Add(body, data);
  std::vector<uint8_t> b;
  Add(b, "RIFF");
  Add(b, Le(static_cast<uint32_t>(body.size()), 4));
  Add(b, body);
  return b;
}

class SoundTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    // A fixed table makes the draws the same in every run. The mask keeps the values in 0 to
    // 32767: entry 1 is 7932, and entry 5 wraps from 39608 to 6840.
    for (int i = 0; i < kRandTableSize; i++) RandTable[i] = static_cast<int16_t>((i * 7919 + 13) & 0x7FFF);
    SoundRandIndex = 0;
    ASSERT_EQ(InitSoundDevice(GameSound), 0);
    SoundDev = &GameSound;
  }
  // Some tests have already released the device themselves, so releasing it twice must do no harm.
  void TearDown() override {
    ReleaseSoundDevice(GameSound);
    harness::GameTest::TearDown();
  }
  // A list with ids of the given variant counts, each variant a long wave.
  void List(const std::vector<int>& variants) {
    // For {2, 1} the text is "S0 2", s0v0.wav, s0v1.wav, "S1 1", s1v0.wav, each on its own line.
    std::string text;
    for (size_t k = 0; k < variants.size(); k++) {
      text += "S" + std::to_string(k) + " " + std::to_string(variants[k]) + "\n";
      for (int v = 0; v < variants[k]; v++) {
        const std::string f = "s" + std::to_string(k) + "v" + std::to_string(v) + ".wav";
        // 11025 one-byte samples at 11025 a second last one second, and 128 is the silent level of
        // unsigned 8-bit PCM.
        harness::WriteFile(f, Wav(16, 8, std::vector<uint8_t>(11025, 128)));  // 1 s
        text += f + "\n";
      }
    }
    harness::WriteFile("l.txt", text);
    plat::ClearMessageBoxLog();
    LoadSoundList("l.txt");
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(plat::MessageBoxLog().empty());
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : plat::MessageBoxLog()) out.push_back(b.text);
    return out;
  }
};

TEST_F(SoundTest, WaveReaderTable) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int loaded, size;
  };
  const std::vector<uint8_t> pcm = {1, 2, 3, 4, 5};
  std::vector<uint8_t> notRiff = Wav(16, 8, pcm);
  notRiff[0] = 'X';
  std::vector<uint8_t> cut = Wav(16, 16, {1, 2, 3, 4, 5, 6});
  // The data chunk still claims 6 bytes but only 4 are left. The reader must refuse the file, not
  // hand out a shorter wave.
  cut.resize(cut.size() - 2);
  std::vector<uint8_t> noData = Wav(16, 8, {});
  // With no samples the last 8 bytes are the data tag and its length, so this removes the whole
  // chunk.
  noData.resize(noData.size() - 8);
  std::vector<uint8_t> shortFmt = Wav(16, 8, pcm);
  // Byte 16 is the low byte of the fmt length, after the 12-byte RIFF header and the 4-byte tag.
  shortFmt[16] = 12;  // fmt claims 12 bytes
  const Case cases[] = {
      {"16-byte fmt", Wav(16, 8, pcm), 1, 5},
      {"18-byte fmt", Wav(18, 16, {1, 0, 2, 0}), 1, 4},
      {"a chunk between", Wav(16, 8, pcm, true), 1, 5},
      {"not RIFF", notRiff, 0, 0},
      {"data cut short", cut, 0, 0},
      {"no data chunk", noData, 0, 0},
      {"fmt too short", shortFmt, 0, 0},
      {"empty file", {}, 0, 0},
  };
  for (const Case& c : cases) {
    harness::WriteFile("w.wav", c.bytes);
    WaveFile w("w.wav");
    EXPECT_EQ(w.WaveLoaded(), c.loaded == 1) << c.what;
    // A refused file must report size 0, even the cut one, which does hold some samples.
    EXPECT_EQ(w.WaveSize(), c.size) << c.what;
    if (c.loaded) {
      EXPECT_EQ(w.Rate(), 11025) << c.what;
    }
  }
  WaveFile missing("missing.wav");
  EXPECT_FALSE(missing.WaveLoaded());
}

TEST_F(SoundTest, ListParserTable) {
  const std::vector<uint8_t> wave = Wav(16, 8, {128, 128});
  // One name on disk holds a blank, which the list can only write as an underscore, because blanks
  // separate its names.
  for (const char* f : {"a.wav", "b.wav", "c d.wav"}) harness::WriteFile(f, wave);
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> names;
    std::vector<int> variants;
    std::vector<std::string> boxes;
  } cases[] = {
      {"two ids", "One 1\na.wav\nTwo 2 rest of line\na.wav b.wav\n", {"One", "Two"}, {1, 2}, {}},
      {"comments", "/ head\nOne 2\na.wav / note\n/x b.wav\nb.wav\n/ last line", {"One"}, {2}, {}},
      {"a lone / inside an entry", "One 2\na.wav\n/\nb.wav\n", {"One"}, {2}, {}},
      {"underscores are blanks", "One 1\nc_d.wav\n", {"One"}, {1}, {}},
      {"a missing file", "One 2\na.wav\nnone.wav\n", {"One"}, {2}, {"Could not load sound : none.wav"}},
      {"too many variants: 15 kept, all read",
       "One 17\na.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav b.wav b.wav\n"
       "Two 1\na.wav\n",
       {"One", "Two"},
       {15, 1},
       {}},
      {"a negative count", "One -3\nTwo 1\na.wav\n", {"One", "Two"}, {0, 1}, {}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh device, so buffers of the case before cannot pass for its own.
    ReleaseSoundDevice(GameSound);
    InitSoundDevice(GameSound);
    harness::WriteFile("l.txt", std::string(c.text));
    plat::ClearMessageBoxLog();
    LoadSoundList("l.txt");
    EXPECT_EQ(SoundNames, c.names) << c.what;
    std::vector<int> v;
    for (int i = 0; i < NSoundIds; i++) v.push_back(SoundVariants[i]);
    // These are the counts kept, not those written: 17 becomes 15 and -3 becomes 0. A file that
    // cannot be loaded still counts as a variant.
    EXPECT_EQ(v, c.variants) << c.what;
    EXPECT_EQ(Boxes(), c.boxes) << c.what;
  }
  // The tables still hold the last case, where id 1 follows the negative count. Its buffer shows
  // that reading went on correctly from there.
  EXPECT_NE(SoundBuffers[1][0], 0);
  // No list: one report, no ids.
  plat::ClearMessageBoxLog();
  LoadSoundList("nothing.txt");
  // The last case left two ids, so a list that cannot be opened must also clear the old ones.
  EXPECT_EQ(NSoundIds, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Could not open sounds list : nothing.txt"});
  EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Sound loading failed...");
}

// The list read alone, as the simulation reads it without the sound output,
// names the same ids with the same variant counts, and hands on exactly the
// files the output would load.
TEST_F(SoundTest, TheListAloneNamesWhatTheOutputLoads) {
  const std::vector<uint8_t> wave = Wav(16, 8, {128, 128});
  for (const char* f : {"a.wav", "b.wav", "c d.wav"}) harness::WriteFile(f, wave);
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> files;  // "id.variant name", in order
  } cases[] = {
      {"comments and blanks", "/ head\nOne 2\na.wav / note\n/x b.wav\nc_d.wav\nTwo 1\nb.wav\n",
       {"0.0 a.wav", "0.1 c d.wav", "1.0 b.wav"}},
      {"more variants than kept", "One 16\na.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav a.wav b.wav c_d.wav\nTwo 1\na.wav\n",
       {"0.0 a.wav", "0.1 a.wav", "0.2 a.wav", "0.3 a.wav", "0.4 a.wav", "0.5 a.wav", "0.6 a.wav", "0.7 a.wav",
        "0.8 a.wav", "0.9 a.wav", "0.10 a.wav", "0.11 a.wav", "0.12 a.wav", "0.13 a.wav", "0.14 b.wav", "1.0 a.wav"}},
      {"a negative count", "One -3\nTwo 1\na.wav\n", {"1.0 a.wav"}},
  };
  // Static, because the callback below captures nothing and can still reach it. It is emptied for
  // each case.
  static std::vector<std::string> handed;
  for (const Case& c : cases) {
    harness::WriteFile("l.txt", std::string(c.text));
    ReleaseSoundDevice(GameSound);
    ASSERT_EQ(InitSoundDevice(GameSound), 0);
    LoadSoundList("l.txt");
    // Copied now, because reading the list again overwrites the global names and counts.
    const std::vector<std::string> names = SoundNames;
    const std::vector<uint16_t> variants(SoundVariants, SoundVariants + NSoundIds);
    // Counts the variants that really got a buffer; 0 marks one without. The case with 16 variants
    // gives 15 + 1 = 16.
    int buffers = 0;
    for (int id = 0; id < NSoundIds; id++)
      for (int v = 0; v < SoundVariants[id]; v++) buffers += SoundBuffers[id][v] != 0;

    // From here on there is no output, so the names and counts can come only from the list.
    ReleaseSoundDevice(GameSound);
    plat::ClearMessageBoxLog();
    handed.clear();
    ReadSoundList("l.txt", [](int id, int variant, char* name) {
      handed.push_back(std::to_string(id) + "." + std::to_string(variant) + " " + name);
    });
    EXPECT_EQ(SoundNames, names) << c.what;
    EXPECT_EQ(std::vector<uint16_t>(SoundVariants, SoundVariants + NSoundIds), variants) << c.what;
    EXPECT_EQ(handed, c.files) << c.what;
    // Every file named in these lists exists, so the two numbers must agree.
    EXPECT_EQ(static_cast<int>(handed.size()), buffers) << c.what << ": the output loaded each file handed on";
    EXPECT_TRUE(Boxes().empty()) << c.what;
    // Nothing needs the files: the names alone.
    ReadSoundList("l.txt", nullptr);
    EXPECT_EQ(SoundNames, names) << c.what;
  }
}

// The device takes PCM only: a file of any other format (read whole all
// the same) gets no buffer, is reported as one, and its variant is silent.
TEST_F(SoundTest, OnlyPcmGetsABuffer) {
  struct Case {
    const char* what;
    int tag, bits;
    bool buffer;
  };
  const Case cases[] = {
      {"8-bit PCM", 1, 8, true},       {"16-bit PCM", 1, 16, true},   {"8-bit mu-law", 7, 8, false},
      {"8-bit A-law", 6, 8, false},    {"4-bit ADPCM", 2, 4, false},  {"16-bit of tag 0", 0, 16, false},
      {"extensible", 0xFFFE, 16, false},
  };
  for (const Case& c : cases) {
    ReleaseSoundDevice(GameSound);
    ASSERT_EQ(InitSoundDevice(GameSound), 0);
    // The samples stay the same in every case; only the format tag and the bits change.
    harness::WriteFile("w.wav", Wav(18, c.bits, std::vector<uint8_t>(400, 0x55), false, c.tag));
    WaveFile wave("w.wav");
    // Reading and making a buffer are separate steps: the reader accepts the format and the device
    // refuses it.
    EXPECT_TRUE(wave.WaveLoaded()) << c.what;
    EXPECT_EQ(NewSoundBuffer(GameSound, wave) != 0, c.buffer) << c.what;

    harness::WriteFile("l.txt", std::string("One 1\nw.wav\n"));
    plat::ClearMessageBoxLog();
    LoadSoundList("l.txt");
    EXPECT_EQ(SoundBuffers[0][0] != 0, c.buffer) << c.what;
    EXPECT_EQ(Boxes(), c.buffer ? std::vector<std::string>{}
                                : std::vector<std::string>{"Could not create sound buffer : w.wav"})
        << c.what;
    plat::headless::ClearSoundLog();
    PlaySoundId(0, 0, 0);
    EXPECT_EQ(plat::headless::SoundLog().size(), c.buffer ? 1u : 0u) << c.what;
  }
}

TEST_F(SoundTest, WithoutADeviceNamesAreReadAndNothingPlays) {
  ReleaseSoundDevice(GameSound);
  // The failure is switched on for one open only and off again at once, so later opens work.
  plat::headless::FailSoundOpen(true);
  EXPECT_NE(InitSoundDevice(GameSound), 0);
  plat::headless::FailSoundOpen(false);
  // The helper also asserts that no message box appears, so loading without a device must be
  // silent.
  List({2, 1});
  EXPECT_EQ(NSoundIds, 2);
  EXPECT_EQ(SoundOn, 0);
  EXPECT_EQ(SoundBuffers[0][0], 0);
  plat::headless::ClearSoundLog();
  PlaySoundId(0, 0, 0);
  EXPECT_TRUE(plat::headless::SoundLog().empty());
}

TEST_F(SoundTest, AFreeVariantIsChosenAndAllBusyRestartsOneInSixteen) {
  List({3});
  // Variants 0 and 1 already play: the free one is played.
  PlaySoundBuffer(GameSound, SoundBuffers[0][0]);
  // Only variant 2 is left free, so the choice below does not depend on the random draw.
  PlaySoundBuffer(GameSound, SoundBuffers[0][1]);
  plat::headless::ClearSoundLog();
  PlaySoundId(0, 1234, -300);
  ASSERT_EQ(plat::headless::SoundLog().size(), 1u);
  const plat::headless::SoundEvent e = plat::headless::SoundLog()[0];
  // SoundBuffers holds an index into GameSound.buffers, and that entry is the id the platform
  // logs.
  EXPECT_EQ(e.id, GameSound.buffers[SoundBuffers[0][2]]);
  // PlaySoundId takes the pan before the volume: 1234 is the pan and -300 the attenuation.
  EXPECT_EQ(e.attenuation, -300);
  EXPECT_EQ(e.pan, 1234);
  // All three busy: of many calls about one in sixteen plays again.
  plat::headless::ClearSoundLog();
  // About 100 plays are expected and 51 to 199 accepted. The clock stands still during the loop,
  // so no variant becomes free.
  const int calls = 1600;
  for (int i = 0; i < calls; i++) PlaySoundId(0, 0, 0);
  const int played = static_cast<int>(plat::headless::SoundLog().size());
  EXPECT_GT(played, calls / 16 / 2);
  EXPECT_LT(played, calls / 16 * 2);
  // The simulation's own index never moves.
  EXPECT_EQ(RandIndex, 0);
  // Ids out of range play nothing.
  plat::headless::ClearSoundLog();
  PlaySoundId(-1, 0, 0);
  PlaySoundId(1, 0, 0);
  EXPECT_TRUE(plat::headless::SoundLog().empty());
}

TEST_F(SoundTest, OneShotsEndAndFreeTheirVariant) {
  List({1});
  const int slot = SoundBuffers[0][0];
  PlaySoundBuffer(GameSound, slot);
  // Position 0 means not playing, so a buffer that has just started must already report something
  // else.
  EXPECT_NE(SoundBufferPos(GameSound, slot), 0u);
  // One millisecond more than the wave lasts.
  plat::headless::SetClock(plat::headless::Clock() + 1001);
  EXPECT_EQ(SoundBufferPos(GameSound, slot), 0u);
  // Released: the slots are empty and nothing plays.
  ReleaseSoundDevice(GameSound);
  EXPECT_EQ(GameSound.count, 0);
  // The slot number is from before the release; using it afterwards must be harmless.
  EXPECT_EQ(SoundBufferPos(GameSound, slot), 0u);
  EXPECT_FALSE(PlaySoundBuffer(GameSound, slot));
}

TEST_F(SoundTest, SoundsOnTheMapByViewAndFog) {
  List({1});
  // The view is 20 cells wide and 15 high from (20, 10), so its middle column is 30. The pan is
  // 400 for each column from there, held to 4000 either way: column 19 would give -4400 and gives
  // -4000.
  mapx = 20;
  mapy = 10;
  smaplx = 20;
  smaply = 15;
  // Three different volumes show which one a call used. Outside the view 400 more is taken off,
  // and work sounds lose a further 200: -50 becomes -250 on screen and -650 near it.
  WarVolume = -100;
  WorkVolume = -50;
  OrderVolume = -200;
  std::fill(FogMap, FogMap + kMapCells, 16383);
  struct Case {
    const char* what;
    void (*play)(int, int, int);
    int x, y, fog;
    bool heard;
    int attenuation, pan;
  } cases[] = {
      {"war, on screen", PlayWarSound, 25, 12, 16383, true, -100, (25 - 10 - 20) * 400},
      {"war, one cell left of the view", PlayWarSound, 19, 12, 16383, true, -500, -4000},
      {"war, far away", PlayWarSound, 100, 12, 16383, false, 0, 0},
      {"war, fog 1999", PlayWarSound, 25, 12, 1999, false, 0, 0},
      {"war, fog 2000", PlayWarSound, 25, 12, 2000, true, -100, -2000},
      {"work, on screen, pan negated", PlayWorkSound, 35, 12, 16383, true, -250, -2000},
      {"work, near", PlayWorkSound, 45, 12, 16383, true, -650, -4000},
      {"order, near below", PlayOrderSound, 25, 30, 16383, true, -600, 2000},
  };
  for (const Case& c : cases) {
    FogMap[c.y * kMapSide + c.x] = static_cast<uint16_t>(c.fog);
    // With its only variant still busy, a sound would be dropped about fifteen times in sixteen.
    plat::headless::SetClock(plat::headless::Clock() + 5000);  // every variant has ended
    plat::headless::ClearSoundLog();
    c.play(c.x, c.y, 0);
    const auto& log = plat::headless::SoundLog();
    ASSERT_EQ(log.size(), c.heard ? 1u : 0u) << c.what;
    if (c.heard) {
      EXPECT_EQ(log[0].attenuation, c.attenuation) << c.what;
      EXPECT_EQ(log[0].pan, c.pan) << c.what;
    }
    // Several cases use the same cell, so its fog is put back for the next one.
    FogMap[c.y * kMapSide + c.x] = 16383;
  }
  // Before a view is laid out nothing divides by its width.
  smaplx = 0;
  plat::headless::SetClock(plat::headless::Clock() + 5000);
  PlayWarSound(25, 12, 0);
  // An order answer is moved into the view's second row.
  smaplx = 20;
  plat::headless::SetClock(plat::headless::Clock() + 5000);
  plat::headless::ClearSoundLog();
  FogMap[11 * kMapSide + 21] = 16383;
  PlayOrderSoundOnScreen(3, 200, 0);
  ASSERT_EQ(plat::headless::SoundLog().size(), 1u);
  // The plain OrderVolume: the given cell (3, 200) is far outside the view, but the answer is
  // heard as if on screen.
  EXPECT_EQ(plat::headless::SoundLog()[0].attenuation, -200);
}

}  // namespace
