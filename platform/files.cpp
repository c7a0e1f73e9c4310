// Files: case-insensitive name lookup, handles with a last-error code,
// sorted wildcard listings; and the code page 1251 text conversion.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat {
namespace {

uint32_t g_lastError = 0;

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

bool IsRegular(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The first entry of dir, in byte order, equal to name but for case; empty
// when none is. One pass without a sorted list: every name that is not
// found as written (an input's own names among them) comes here. The
// directory's records are read as the kernel gives them into a buffer on
// the stack, which a listing opened by name would allocate afresh.
std::string FirstNoCase(const std::string& dir, std::string_view name) {
  std::string found;
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return found;
  alignas(8) char records[16384];
  for (;;) {
    const ssize_t got = ::getdents64(fd, records, sizeof records);
    if (got <= 0) break;
    // A record: its inode (8 bytes), offset (8), length (2) and type (1),
    // then its name, terminated.
    constexpr size_t kName = 19;
    for (size_t at = 0; at + kName < static_cast<size_t>(got);) {
      uint64_t inode;
      uint16_t length;
      std::memcpy(&inode, records + at, sizeof inode);
      std::memcpy(&length, records + at + 16, sizeof length);
      if (length <= kName || at + length > static_cast<size_t>(got)) break;
      const std::string_view entry(records + at + kName, ::strnlen(records + at + kName, length - kName));
      at += length;
      // A record of a removed entry has no inode (as a listing skips it).
      if (inode == 0 || entry == "." || entry == ".." || !EqualNoCase(entry, name)) continue;
      if (found.empty() || entry < found) found.assign(entry);
    }
  }
  ::close(fd);
  return found;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool WildMatch(std::string_view pat, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || FoldAscii(static_cast<unsigned char>(pat[p])) ==
                                                FoldAscii(static_cast<unsigned char>(name[n])))) {
      p++;
      n++;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') p++;
  return p == pat.size();
}

// Splits a resolved path into its directory and last component.
void SplitLast(const std::string& path, std::string& dir, std::string& last) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir.clear();
    last = path;
  } else {
    dir = path.substr(0, slash == 0 ? 1 : slash);
    last = path.substr(slash + 1);
  }
}

}  // namespace

std::string ResolvePath(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string out;
  size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    out.assign(1, '/');
    pos = 1;
  }
  bool missing = false;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string comp = path.substr(pos, next - pos);
    pos = next + 1;
    if (comp.empty()) {
      if (next == path.size()) break;
      continue;
    }
    std::string exact = Join(out, comp);
    if (missing || comp == "." || comp == ".." || Exists(exact)) {
      out = exact;
    } else {
      std::string found = FirstNoCase(out, comp);
      if (found.empty()) {
        missing = true;
        out = exact;
      } else {
        out = Join(out, found);
      }
    }
    if (next == path.size()) break;
  }
  return out;
}

namespace {

// The name with '\\' as '/' and its empty components dropped: what
// ResolvePath gives when every component exists as written.
std::string AsWritten(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

FileHandle OpenRead(std::string_view name) {
  g_lastError = 0;
  // A name found as written is opened at once and then checked for being a
  // plain file, with no walk of its components (each exists when the whole
  // does). Nonblocking, so that a pipe is refused rather than waited on;
  // a plain file reads the same either way.
  const std::string written = AsWritten(name);
  bool bareMissing = false;
  if (!written.empty()) {
    int fd = ::open(written.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st;
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
      ::close(fd);
      g_lastError = ERROR_FILE_NOT_FOUND;
      return kInvalidFile;
    }
    // A bare name that is not there as written: only another case of it
    // can be, which is what the walk finds, without looking for the name
    // as written twice more.
    bareMissing = errno == ENOENT && written.find('/') == std::string::npos;
  }
  std::string p;
  if (bareMissing) {
    p = FirstNoCase("", written);
    if (p.empty()) {
      g_lastError = ERROR_FILE_NOT_FOUND;
      return kInvalidFile;
    }
  } else {
    p = ResolvePath(name);
  }
  int fd = IsRegular(p) ? ::open(p.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) {
    g_lastError = (errno == EACCES) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    return kInvalidFile;
  }
  return fd;
}

FileHandle OpenWrite(std::string_view name) {
  g_lastError = 0;
  std::string p = ResolvePath(name);
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    g_lastError = ERROR_ACCESS_DENIED;
    return kInvalidFile;
  }
  return fd;
}

FileHandle OpenAppend(std::string_view name) {
  g_lastError = 0;
  std::string p = ResolvePath(name);
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    g_lastError = ERROR_ACCESS_DENIED;
    return kInvalidFile;
  }
  return fd;
}

uint32_t FileRead(FileHandle f, void* buf, uint32_t count) {
  if (f < 0) {
    g_lastError = ERROR_INVALID_HANDLE;
    return 0;
  }
  uint32_t done = 0;
  while (done < count) {
    ssize_t r = ::read(f, static_cast<char*>(buf) + done, count - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      g_lastError = ERROR_READ_FAULT;
      break;
    }
    if (r == 0) break;
    done += static_cast<uint32_t>(r);
  }
  return done;
}

uint32_t FileWrite(FileHandle f, const void* buf, uint32_t count) {
  if (f < 0) {
    g_lastError = ERROR_INVALID_HANDLE;
    return 0;
  }
  uint32_t done = 0;
  while (done < count) {
    ssize_t r = ::write(f, static_cast<const char*>(buf) + done, count - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      g_lastError = ERROR_WRITE_FAULT;
      break;
    }
    done += static_cast<uint32_t>(r);
  }
  return done;
}

uint32_t FileSeek(FileHandle f, uint32_t offset) {
  if (f < 0) return 0xFFFFFFFFu;
  off_t r = ::lseek(f, static_cast<off_t>(offset), SEEK_SET);
  return r < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(r);
}

uint32_t FileSize(FileHandle f) {
  struct stat st;
  if (f < 0 || ::fstat(f, &st) != 0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(st.st_size);
}

void FileClose(FileHandle f) {
  if (f >= 0) ::close(f);
}

uint32_t LastError() { return g_lastError; }
void SetLastError(uint32_t code) { g_lastError = code; }

bool FileExists(std::string_view name) { return IsRegular(ResolvePath(name)); }

bool RemoveFile(std::string_view name) { return ::unlink(ResolvePath(name).c_str()) == 0; }

bool RenameFile(std::string_view from, std::string_view to) {
  return ::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

namespace {

// The file that takes the bytes before it replaces the target, made anew
// beside it: never a file, link or folder that stands at the name opened,
// so that nothing is written through a link planted there. NAME.tmp is
// the name; a plain file there is one an earlier write left when it was
// cut short (a crash, a power cut) and is cleared first. Anything else
// there (a link, a folder) is not the game's: it stays as it is, and the
// bytes go to a name of their own beside it. The descriptor, or -1.
int CreateTemporary(const std::string& target, std::string& temp) {
  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  temp = target + ".tmp";
  int fd = ::open(temp.c_str(), kCreate, 0644);
  if (fd >= 0 || errno != EEXIST) return fd;
  struct stat st;
  if (::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(temp.c_str()) == 0) {
    fd = ::open(temp.c_str(), kCreate, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  const std::string stem = target + ".tmp." + std::to_string(::getpid()) + ".";
  for (int k = 0; k < 16; k++) {
    temp = stem + std::to_string(k);
    fd = ::open(temp.c_str(), kCreate, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool WriteFileReplacing(std::string_view name, const void* data, size_t size) {
  g_lastError = 0;
  const std::string target = ResolvePath(name);
  struct stat old;
  const bool hadOld = ::stat(target.c_str(), &old) == 0;
  if (target.empty() || (hadOld && !S_ISREG(old.st_mode))) {
    g_lastError = ERROR_ACCESS_DENIED;
    return false;
  }
  // A file its owner made read-only is not replaced, as it could not be
  // written over in place.
  if (hadOld && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    g_lastError = ERROR_ACCESS_DENIED;
    return false;
  }
  std::string temp;
  const int fd = CreateTemporary(target, temp);
  if (fd < 0) {
    g_lastError = ERROR_ACCESS_DENIED;
    return false;
  }
  // The new file keeps the old one's permissions.
  if (hadOld) (void)::fchmod(fd, old.st_mode & 07777);
  bool ok = size <= UINT32_MAX && FileWrite(fd, data, static_cast<uint32_t>(size)) == size;
  // A disk that fills may say so only when the data reaches it.
  ok = ::fsync(fd) == 0 && ok;
  // The name must still be this file when it is put in the target's
  // place: the rename moves whatever stands at the name, a link too.
  struct stat mine, there;
  const bool ours = ::fstat(fd, &mine) == 0 && ::lstat(temp.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
                    mine.st_ino == there.st_ino;
  ok = ::close(fd) == 0 && ok && ours;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    if (ours) ::unlink(temp.c_str());
    g_lastError = ERROR_WRITE_FAULT;
  }
  return ok;
}

std::vector<std::string> ListFiles(std::string_view pattern) {
  std::string p(pattern);
  std::replace(p.begin(), p.end(), '\\', '/');
  std::string dir, last;
  SplitLast(p, dir, last);
  std::string rdir = dir.empty() ? std::string() : ResolvePath(dir);
  std::vector<std::string> out;
  for (const std::string& e : DirEntries(rdir))
    if (WildMatch(last, e) && IsRegular(Join(rdir, e))) out.push_back(e);
  return out;  // already in byte order
}

bool ChangeDir(std::string_view dir) { return ::chdir(ResolvePath(dir).c_str()) == 0; }

// ---- Code page 1251 ----

namespace {
// Code points of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr uint16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

uint32_t CodePoint(unsigned char c) {
  if (c < 0x80) return c;
  if (c < 0xC0) return kHigh[c - 0x80];
  return 0x0410 + (c - 0xC0);
}

// No byte above 0x7F: eight at a time.
bool IsAscii(std::string_view text) {
  uint64_t bits = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    bits |= w;
  }
  for (; i < text.size(); i++) bits |= static_cast<unsigned char>(text[i]);
  return (bits & 0x8080808080808080ull) == 0;
}

// Every code point of the code page lies below U+10000.
size_t Utf8Length(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3; }

// Writes the code point at p; returns the position after it.
char* PutUtf8(char* p, uint32_t cp) {
  if (cp < 0x80) {
    *p++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *p++ = static_cast<char>(0xC0 | (cp >> 6));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *p++ = static_cast<char>(0xE0 | (cp >> 12));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return p;
}
}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
  // Every message box passes here: the length first, then one pass that
  // writes each character in place (most texts are plain ASCII, copied whole).
  if (IsAscii(text)) return std::string(text);
  size_t length = 0;
  for (char ch : text) length += Utf8Length(CodePoint(static_cast<unsigned char>(ch)));
  std::string out(length, '\0');
  char* p = out.data();
  for (char ch : text) p = PutUtf8(p, CodePoint(static_cast<unsigned char>(ch)));
  return out;
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t cp;
    int len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else {
      cp = c & 0x07;
      len = 4;
    }
    if (i + len > text.size()) break;
    for (int k = 1; k < len; k++) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += len;
    char b = '?';
    if (cp < 0x80) {
      b = static_cast<char>(cp);
    } else if (cp >= 0x0410 && cp <= 0x044F) {
      b = static_cast<char>(0xC0 + (cp - 0x0410));
    } else {
      for (int k = 0; k < 64; k++)
        if (kHigh[k] == cp) {
          b = static_cast<char>(0x80 + k);
          break;
        }
    }
    out += b;
  }
  return out;
}

}  // namespace plat
