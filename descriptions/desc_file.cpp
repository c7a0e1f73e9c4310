// The description language's character stream: words, numbers and lines.
// Every character of every description file passes these loops; the fuzz
// build traces no comparisons here (they test characters for blanks,
// signs and digits only: the words themselves are compared where they are
// looked up).
#include "descriptions/desc_lang.h"

#include <array>
#include <cstring>

#include "engine/files.h"

namespace {

// A table, not six comparisons.
constexpr std::array<bool, 256> kBlanks = [] {
  std::array<bool, 256> t{};
  for (uint8_t c : {' ', '\t', '\n', '\r', '\v', '\f'}) t[c] = true;
  return t;
}();
bool IsBlank(uint8_t c) { return kBlanks[c]; }
bool IsDigit(uint8_t c) { return static_cast<uint8_t>(c - '0') < 10; }

// After the file's bytes: a blank, which ends a word or a number that runs
// to the end, then a byte that is no blank, no sign and no digit, which
// ends a run of blanks. The loops need no test of the end.
constexpr uint8_t kSentinels[] = {'\n', 0};

}  // namespace

namespace {

// The buffers of readers gone, for the next ones to read into: a file's
// bytes then land in memory already in use instead of new pages (a nation
// load reads its file and the plan, a few hundred times a second when
// fuzzed).
constexpr size_t kSpareBuffers = 4;
std::vector<std::vector<uint8_t>>& SpareBuffers() {
  static std::vector<std::vector<uint8_t>> spare;
  return spare;
}

}  // namespace

DescFile::DescFile() {
  std::vector<std::vector<uint8_t>>& spare = SpareBuffers();
  if (!spare.empty()) {
    data_.swap(spare.back());
    spare.pop_back();
  }
  data_.assign(std::begin(kSentinels), std::end(kSentinels));
}

DescFile::~DescFile() {
  std::vector<std::vector<uint8_t>>& spare = SpareBuffers();
  if (spare.capacity() == 0) spare.reserve(kSpareBuffers);
  if (spare.size() < kSpareBuffers) spare.push_back(std::move(data_));
}

bool DescFile::Open(const char* path) {
  Close();
  FileHandle f = FileOpenRead(path);
  if (f == InvalidFile) return false;
  uint32_t size = FileSize(f);
  data_.resize(size_t{size} + sizeof kSentinels);
  uint32_t got = size ? FileRead(f, data_.data(), size) : 0;
  FileClose(f);
  data_.resize(got);
  data_.insert(data_.end(), std::begin(kSentinels), std::end(kSentinels));
  size_ = got;
  open_ = true;
  return true;
}

void DescFile::Close() {
  data_.assign(std::begin(kSentinels), std::end(kSentinels));
  size_ = 0;
  pos_ = 0;
  open_ = false;
}

size_t DescFile::SkipBlanksFrom(size_t p) const {
  const uint8_t* const d = data_.data();
  while (IsBlank(d[p])) p++;
  return p;
}

bool DescFile::ScanWord(char (&word)[WordSize], size_t& end) const {
  size_t p = SkipBlanksFrom(pos_);
  if (p >= size_) {
    word[0] = 0;
    end = size_;
    return false;
  }
  const uint8_t* const d = data_.data();
  int n = 0;
  for (; !IsBlank(d[p]); p++)
    if (n < WordSize - 1) word[n++] = static_cast<char>(d[p]);
  word[n] = 0;
  end = p;
  return true;
}

bool DescFile::PeekWord(char (&word)[WordSize]) const {
  size_t end;
  return ScanWord(word, end);
}

bool DescFile::ReadWord(char (&word)[WordSize]) {
  return ScanWord(word, pos_);
}

bool DescFile::ReadNumber(int32_t& value) {
  value = 0;
  const uint8_t* const d = data_.data();
  size_t p = SkipBlanksFrom(pos_);
  bool negative = false;
  if (d[p] == '+' || d[p] == '-') negative = d[p++] == '-';
  if (!IsDigit(d[p])) return false;
  // Past 2^31 the magnitude stops growing: the value saturates.
  const int64_t limit = int64_t{1} << 31;
  int64_t magnitude = 0;
  for (; IsDigit(d[p]); p++) {
    magnitude = magnitude * 10 + (d[p] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  if (negative) value = static_cast<int32_t>(-magnitude);
  else value = static_cast<int32_t>(magnitude >= limit ? limit - 1 : magnitude);
  pos_ = p;
  return true;
}

int DescFile::ReadChar() { return pos_ < size_ ? data_[pos_++] : -1; }

void DescFile::SkipLine() {
  const uint8_t* const d = data_.data();
  while (pos_ < size_ && d[pos_++] != '\n') {
  }
}

void SkipLine(DescFile& file) { file.SkipLine(); }
