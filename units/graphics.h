// Unit graphics collections: the sprite sets of "monsters.lst" and, per
// nation, the ".gac" animations and frames with the ".gmc" types and their
// animation lists.
//
// ".gac": "GAC" 27, int32 NAnim, int32 NFrames, NAnim records of 8
// direction entries {byte frame count, 3 unread, uint32 first frame in
// 16-bit units}, then NFrames frames {uint16 set, int8 dx, int8 dy, uint16
// sprite, 2 unread}.
// ".gmc": "GMC" 27, int32 NMon, int32 S, int32 NGmcEntries, NMon type
// records of S bytes (the collection block of a type), then NGmcEntries
// list entries {uint32 animation record's byte offset, uint16 kind, uint16
// sub-kind}.
//
// The tables stay as the files hold them: an animation is the byte offset
// of its record in GacTable, a direction entry (a unit's CurAnim) the byte
// offset of that entry, and a type's Anims the byte offset of its first
// list entry in GmcTable. Every offset is checked when the pair is loaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/rlc.h"
#include "units/nation.h"

struct MonsterType;

constexpr int MaxSpriteSets = 1024;
constexpr int MaxSpriteSetName = 59;  // characters of one "monsters.lst" name

// Sprite sets by their line in "monsters.lst": full size (32-pixel cells)
// and half size (16-pixel cells). A set that did not load stays null.
extern RlcSet* MonSprites[MaxSpriteSets];
extern RlcSet* MonSpritesHalf[MaxSpriteSets];
// Row r, column j holds j mod (r + 1).
extern uint8_t ModTable[64][256];

// Reads "monsters.lst" and loads its sets; builds ModTable.
void LoadMonsterSprites();

// ---- Collection layout ----
constexpr int GacHeaderSize = 12;
constexpr int GmcHeaderSize = 16;
constexpr int AnimRecordSize = 64;  // 8 direction entries
constexpr int DirEntrySize = 8;
constexpr int FrameEntrySize = 8;
constexpr int AnimListEntrySize = 8;
constexpr int MaxTypeRecordSize = 82;  // a shorter record leaves the rest of the block 0
constexpr int UsedFacings = 5;  // entries 0..4; facings 5..7 mirror 3..1
constexpr int MirrorSprite = 4096;

struct FrameEntry {
  uint16_t Set = 0;
  int8_t DX = 0, DY = 0;
  uint16_t Sprite = 0;  // 4096 or more: nothing is drawn
};

struct AnimListEntry {
  uint32_t Anim = 0;  // byte offset of the animation record in GacTable
  uint16_t Kind = 0;
  uint16_t SubKind = 0;
};

// The direction entry that shows a facing 0..7 of an animation: facings 5
// to 7 use the entries of 3 to 1, mirrored.
inline uint32_t FacingEntry(uint32_t anim, int facing, bool& mirrored) {
  facing &= 7;
  mirrored = facing >= UsedFacings;
  return anim + static_cast<uint32_t>(mirrored ? 8 - facing : facing) * DirEntrySize;
}
// A nation's collection as a frame lookup reads it, taken once for the many
// lookups of a drawing pass: every pixel stored could change the nation, as
// far as the compiler knows, and it would read it again for each.
struct FrameTables {
  const uint8_t* gac;
  size_t gacSize;
  const uint8_t* frames;
  size_t framesSize;
  int32_t anims;
};
inline FrameTables TablesOf(const Nation& n) {
  return {n.GacTable.data(), n.GacTable.size(), n.FrameTable.data(), n.FrameTable.size(), n.NAnim};
}
// True when the offset names a used direction entry (0..4) of a record of
// the collection; a stored CurAnim is checked so.
inline bool ValidDirEntry(const FrameTables& t, uint32_t dirEntry) {
  return dirEntry % DirEntrySize == 0 && dirEntry / AnimRecordSize < static_cast<uint32_t>(t.anims) &&
         (dirEntry % AnimRecordSize) / DirEntrySize < static_cast<uint32_t>(UsedFacings) &&
         uint64_t(dirEntry) + DirEntrySize <= t.gacSize;
}
inline bool ValidDirEntry(const Nation& n, uint32_t dirEntry) { return ValidDirEntry(TablesOf(n), dirEntry); }
// Frames of a direction entry (0 for an invalid entry).
int DirFrameCount(const Nation& n, uint32_t dirEntry);
// Where frame number `frame` of a direction entry lies in the frame table;
// null when the entry or the frame is out of range. Inline, as DirFrame: a
// redraw asks for thousands of frames.
inline const uint8_t* FrameEntryAt(const FrameTables& t, uint32_t dirEntry, int frame) {
  if (!ValidDirEntry(t, dirEntry) || frame < 0 || frame >= (t.gac[dirEntry] > 0 ? t.gac[dirEntry] : 1)) return nullptr;
  const uint8_t* d = &t.gac[dirEntry + 4];
  const uint64_t k = (d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24) / 4 + uint64_t(frame);
  if ((k + 1) * FrameEntrySize > t.framesSize) return nullptr;
  return &t.frames[size_t(k) * FrameEntrySize];
}
// Frame number `frame` of a direction entry; false (and an empty entry)
// when FrameEntryAt finds none.
inline bool DirFrame(const FrameTables& t, uint32_t dirEntry, int frame, FrameEntry& out) {
  out = FrameEntry{};
  const uint8_t* p = FrameEntryAt(t, dirEntry, frame);
  if (!p) return false;
  out.Set = static_cast<uint16_t>(p[0] | p[1] << 8);
  out.DX = static_cast<int8_t>(p[2]);
  out.DY = static_cast<int8_t>(p[3]);
  out.Sprite = static_cast<uint16_t>(p[4] | p[5] << 8);
  return true;
}
inline bool DirFrame(const Nation& n, uint32_t dirEntry, int frame, FrameEntry& out) {
  return DirFrame(TablesOf(n), dirEntry, frame, out);
}
// Entry i of a type's animation list; false when i is not below NAnims.
bool TypeAnim(const Nation& n, const MonsterType& t, int i, AnimListEntry& out);
