// A fault injector for tests of the player's files: a small shared library that stands in front
// of the C library's file calls and makes those on paths under one folder fail the way a full
// disk, a read-only file system, a read-only folder or a read-only file does -- or kills the
// process just before its Nth write or sync there. It works the same as root (root ignores
// file permissions, so chmod cannot make these cases).
//
// Linked into a test program it is controlled in the process (FaultShim.h); preloaded into
// another program (LD_PRELOAD) it is set from the environment at load:
//   WS_FAULT_MODE  full | rofs | readonly-dir | readonly-file
//   WS_FAULT_PATH  the folder (every path under it) or, for readonly-file, the one file
//   WS_FAULT_KILL_AT  N: SIGKILL just before the Nth write, truncate or sync under the path
// Outside the path, and with no mode set, every call goes straight through.
#include "storefaults/FaultShim.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Mode : int { kNone = 0, kFull, kReadOnlyFs, kReadOnlyDir, kReadOnlyFile };

std::atomic<int> gMode{kNone};
std::atomic<long> gKillAt{0};   // 0: never
std::atomic<long> gWrites{0};   // writes, truncates and syncs seen under the path
char gPath[4096] = {};           // set before a mode is switched on

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool Active() { return gMode.load() != kNone || gKillAt.load() != 0; }

// Whether `p` is the configured path or lies under it.
bool Matches(const char* p) {
  if (!p || !gPath[0]) return false;
  const size_t n = std::strlen(gPath);
  if (gMode.load() == kReadOnlyFile) return std::strcmp(p, gPath) == 0;
  return std::strncmp(p, gPath, n) == 0 && (p[n] == '\0' || p[n] == '/' || gPath[n - 1] == '/');
}

bool FdMatches(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return Matches(target);
}

// Counts a write-like call on a matching file and kills the process at the chosen one.
void CountWrite() {
  const long at = gKillAt.load();
  if (at > 0 && gWrites.fetch_add(1) + 1 == at) raise(SIGKILL);
}

// The error a write-like call on a matching open file gets, or 0.
int WriteError(int fd) {
  if (!Active() || !FdMatches(fd)) return 0;
  CountWrite();
  switch (gMode.load()) {
    case kFull: return ENOSPC;
    case kReadOnlyFs: return EROFS;
    default: return 0;
  }
}

// The error opening `path` with `flags` gets, or 0.
int OpenError(const char* path, int flags) {
  if (!Active() || !Matches(path)) return 0;
  const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC));
  if (!writes) return 0;
  struct stat st;
  const bool exists = ::lstat(path, &st) == 0;
  switch (gMode.load()) {
    case kReadOnlyFs: return EROFS;
    case kReadOnlyDir: return !exists && (flags & O_CREAT) ? EACCES : 0;
    case kReadOnlyFile: return exists && (flags & O_ACCMODE) != O_RDONLY ? EACCES : 0;
    default: return 0;
  }
}

// The error changing the folder's entries (unlink, rename, mkdir, rmdir) gets, or 0.
int EntryError(const char* path) {
  if (!Active() || !Matches(path)) return 0;
  switch (gMode.load()) {
    case kReadOnlyFs: return EROFS;
    case kReadOnlyDir: return EACCES;
    default: return 0;
  }
}

int ModeFrom(const char* text) {
  if (!text) return kNone;
  if (!std::strcmp(text, "full")) return kFull;
  if (!std::strcmp(text, "rofs")) return kReadOnlyFs;
  if (!std::strcmp(text, "readonly-dir")) return kReadOnlyDir;
  if (!std::strcmp(text, "readonly-file")) return kReadOnlyFile;
  return kNone;
}

__attribute__((constructor)) void FromEnvironment() {
  const char* path = std::getenv("WS_FAULT_PATH");
  if (!path) return;
  std::snprintf(gPath, sizeof gPath, "%s", path);
  if (const char* kill = std::getenv("WS_FAULT_KILL_AT")) gKillAt = std::atol(kill);
  gMode = ModeFrom(std::getenv("WS_FAULT_MODE"));
}

}  // namespace

extern "C" {

void wsfault_set(const char* mode, const char* path) {
  gMode = kNone;
  std::snprintf(gPath, sizeof gPath, "%s", path ? path : "");
  gMode = ModeFrom(mode);
}

void wsfault_kill_at(long n) {
  gWrites = 0;
  gKillAt = n;
}

long wsfault_writes() { return gWrites.load(); }

void wsfault_clear() {
  gMode = kNone;
  gKillAt = 0;
  gWrites = 0;
}

// ---- the C library calls ----

#define WS_FAIL_WITH(err) \
  do {                    \
    errno = (err);        \
    return -1;            \
  } while (0)

static int OpenWith(const char* name, const char* path, int flags, mode_t mode) {
  if (int err = OpenError(path, flags)) WS_FAIL_WITH(err);
  return Next<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  return OpenWith("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  return OpenWith("open64", path, flags, mode);
}

ssize_t write(int fd, const void* buf, size_t n) {
  if (int err = WriteError(fd)) WS_FAIL_WITH(err);
  return Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  if (int err = WriteError(fd)) WS_FAIL_WITH(err);
  return Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
  if (int err = WriteError(fd)) WS_FAIL_WITH(err);
  return Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64")(fd, buf, n, at);
}

int ftruncate(int fd, off_t size) {
  if (int err = WriteError(fd)) WS_FAIL_WITH(err);
  return Next<int (*)(int, off_t)>("ftruncate")(fd, size);
}

int ftruncate64(int fd, off64_t size) {
  if (int err = WriteError(fd)) WS_FAIL_WITH(err);
  return Next<int (*)(int, off64_t)>("ftruncate64")(fd, size);
}

// A sync fails on a full disk only when there is something to write; the writes before it
// failed already, so syncs go through (and count towards the kill).
int fsync(int fd) {
  if (Active() && FdMatches(fd)) CountWrite();
  return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  if (Active() && FdMatches(fd)) CountWrite();
  return Next<int (*)(int)>("fdatasync")(fd);
}

int unlink(const char* path) {
  if (int err = EntryError(path)) WS_FAIL_WITH(err);
  return Next<int (*)(const char*)>("unlink")(path);
}

int rename(const char* from, const char* to) {
  if (int err = EntryError(from) ? EntryError(from) : EntryError(to)) WS_FAIL_WITH(err);
  return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int mkdir(const char* path, mode_t mode) {
  if (int err = EntryError(path)) WS_FAIL_WITH(err);
  return Next<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}

int rmdir(const char* path) {
  if (int err = EntryError(path)) WS_FAIL_WITH(err);
  return Next<int (*)(const char*)>("rmdir")(path);
}

}  // extern "C"
