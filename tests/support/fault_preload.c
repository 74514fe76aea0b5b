// Fault injection for the end-to-end tests. Preloaded into the engine (LD_PRELOAD), it makes the
// system calls on one file fail as a failing disk or a changed permission makes them fail, and
// can hold a rename onto that file, so that a test sees what the engine does then with the real
// binary and the real file system. Every setting is an environment variable:
//
//   GORV_FAULT_FILE   the file: a path the engine uses ends with it ("save/savedata.ddf")
//   GORV_FAULT_READ   "ERRNO:COUNT": read() of an open descriptor of the file fails COUNT
//                     times with ERRNO (EIO, EACCES, ENOENT), or every time for COUNT -1;
//                     "ERRNO:MSms": every such call fails for MS milliseconds from the first
//                     (a disk that drops out for a moment)
//   GORV_FAULT_OPEN   the same for open()
//   GORV_FAULT_STAT   the same for stat(), which follows links
//   GORV_FAULT_LSTAT  the same for lstat()
//   GORV_FAULT_HOLD   a path P: a rename onto the file first creates P.held and then waits
//                     until P exists, so that a test can act while a save is between its
//                     temporary file and its rename
//   GORV_FAULT_FSYNC_HOLD  a path P: an fsync of a descriptor opened on a path that holds
//                     GORV_FAULT_FSYNC_FILE anywhere in it first creates P.held and then waits
//                     until P exists (a slow disk flushing a temporary file)
//   GORV_FAULT_FLOCK  "held": every flock of a descriptor of the file finds the lock held by
//                     another process that never lets go (a run stopped while it held it): a
//                     try fails with EWOULDBLOCK, a wait never ends
//   GORV_FAULT_NO_LINKS  "1": a file system with neither a no-replace rename nor hard links
//                     (some shared and FUSE folders, exFAT): renameat2 with a flag fails with
//                     EINVAL, link and linkat with EPERM, on every path
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// One kind of call that fails: with what, and how many more times (-1: every time), or for how
// long from the first call (milliseconds, when above 0).
struct Fault {
  const char* setting;
  int parsed;
  int err;
  int left;
  long windowMs;
  struct timespec first;
};

static struct Fault readFault = {"GORV_FAULT_READ", 0, 0, 0, 0, {0, 0}};
static struct Fault openFault = {"GORV_FAULT_OPEN", 0, 0, 0, 0, {0, 0}};
static struct Fault statFault = {"GORV_FAULT_STAT", 0, 0, 0, 0, {0, 0}};
static struct Fault lstatFault = {"GORV_FAULT_LSTAT", 0, 0, 0, 0, {0, 0}};

// The descriptors open on the file; a descriptor number is marked again at every open.
enum { kMaxFd = 4096 };
static unsigned char onTheFile[kMaxFd];
// The descriptors open on a path that GORV_FAULT_FSYNC_FILE is part of.
static unsigned char toHoldAtFsync[kMaxFd];

static int isTheFile(const char* path) {
  const char* file = getenv("GORV_FAULT_FILE");
  if (!file || !*file || !path) return 0;
  const size_t n = strlen(path), m = strlen(file);
  return n >= m && strcmp(path + n - m, file) == 0;
}

static int errnoNamed(const char* name) {
  if (strcmp(name, "EIO") == 0) return EIO;
  if (strcmp(name, "EACCES") == 0) return EACCES;
  if (strcmp(name, "ENOENT") == 0) return ENOENT;
  return EIO;
}

// Whether this call fails now: errno is set when it does.
static int failsNow(struct Fault* f) {
  if (!f->parsed) {
    f->parsed = 1;
    const char* s = getenv(f->setting);
    char name[16] = "", unit[3] = "";
    if (s && sscanf(s, "%15[A-Z]:%d%2s", name, &f->left, unit) >= 2) f->err = errnoNamed(name);
    else f->left = 0;
    if (strcmp(unit, "ms") == 0) {
      f->windowMs = f->left;
      f->left = -1;
      clock_gettime(CLOCK_MONOTONIC, &f->first);
    }
  }
  if (f->windowMs > 0) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if ((now.tv_sec - f->first.tv_sec) * 1000 + (now.tv_nsec - f->first.tv_nsec) / 1000000 >= f->windowMs) return 0;
  }
  if (f->left == 0) return 0;
  if (f->left > 0) --f->left;
  errno = f->err;
  return 1;
}

// The system's own function of a name, found once.
#define NEXT(name, type)   \
  static type next_##name; \
  if (!next_##name) next_##name = (type)dlsym(RTLD_NEXT, #name)

typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenAtFn)(int, const char*, int, ...);
typedef int (*CloseFn)(int);
typedef ssize_t (*ReadFn)(int, void*, size_t);
typedef int (*StatFn)(const char*, struct stat*);
typedef int (*Stat64Fn)(const char*, struct stat64*);
typedef int (*RenameFn)(const char*, const char*);

static int holdsAtFsync(const char* path) {
  const char* part = getenv("GORV_FAULT_FSYNC_FILE");
  return part && *part && path && strstr(path, part) != NULL;
}

static int openedAt(int fd, const char* path) {
  if (fd >= 0 && fd < kMaxFd) {
    onTheFile[fd] = (unsigned char)isTheFile(path);
    toHoldAtFsync[fd] = (unsigned char)holdsAtFsync(path);
  }
  return fd;
}

// Creates `setting`'s path + ".held", then waits until the path exists (two minutes at most).
static void holdUntilReleased(const char* setting) {
  const char* hold = getenv(setting);
  if (!hold || !*hold) return;
  char held[4096];
  snprintf(held, sizeof held, "%s.held", hold);
  const int fd = open(held, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
  const struct timespec poll = {0, 10 * 1000 * 1000};
  for (int waited = 0; waited < 12000 && access(hold, F_OK) != 0; ++waited) nanosleep(&poll, NULL);
}

// The mode argument of an open that creates, read after `flags`.
#define MODE_AFTER(flags)                    \
  mode_t mode = 0;                           \
  if ((flags) & (O_CREAT | O_TMPFILE)) {     \
    va_list ap;                              \
    va_start(ap, flags);                     \
    mode = va_arg(ap, mode_t);               \
    va_end(ap);                              \
  }

int open(const char* path, int flags, ...) {
  NEXT(open, OpenFn);
  MODE_AFTER(flags);
  if (isTheFile(path) && failsNow(&openFault)) return -1;
  return openedAt(next_open(path, flags, mode), path);
}

int open64(const char* path, int flags, ...) {
  NEXT(open64, OpenFn);
  MODE_AFTER(flags);
  if (isTheFile(path) && failsNow(&openFault)) return -1;
  return openedAt(next_open64(path, flags, mode), path);
}

int openat(int dirfd, const char* path, int flags, ...) {
  NEXT(openat, OpenAtFn);
  MODE_AFTER(flags);
  if (isTheFile(path) && failsNow(&openFault)) return -1;
  return openedAt(next_openat(dirfd, path, flags, mode), path);
}

int close(int fd) {
  NEXT(close, CloseFn);
  if (fd >= 0 && fd < kMaxFd) onTheFile[fd] = toHoldAtFsync[fd] = 0;
  return next_close(fd);
}

ssize_t read(int fd, void* buf, size_t n) {
  NEXT(read, ReadFn);
  if (fd >= 0 && fd < kMaxFd && onTheFile[fd] && failsNow(&readFault)) return -1;
  return next_read(fd, buf, n);
}

// stat() and lstat(), each also under its 64-bit name.
#define FAILING_STAT(name, type, fn, fault)                 \
  int name(const char* path, type* st) {                    \
    NEXT(name, fn);                                         \
    if (isTheFile(path) && failsNow(&(fault))) return -1;   \
    return next_##name(path, st);                           \
  }

FAILING_STAT(stat, struct stat, StatFn, statFault)
FAILING_STAT(stat64, struct stat64, Stat64Fn, statFault)
FAILING_STAT(lstat, struct stat, StatFn, lstatFault)
FAILING_STAT(lstat64, struct stat64, Stat64Fn, lstatFault)

int rename(const char* from, const char* to) {
  NEXT(rename, RenameFn);
  if (isTheFile(to)) holdUntilReleased("GORV_FAULT_HOLD");
  return next_rename(from, to);
}

typedef int (*FsyncFn)(int);
int fsync(int fd) {
  NEXT(fsync, FsyncFn);
  if (fd >= 0 && fd < kMaxFd && toHoldAtFsync[fd]) holdUntilReleased("GORV_FAULT_FSYNC_HOLD");
  return next_fsync(fd);
}

typedef int (*FlockFn)(int, int);
int flock(int fd, int operation) {
  NEXT(flock, FlockFn);
  const char* held = getenv("GORV_FAULT_FLOCK");
  if (held && strcmp(held, "held") == 0 && fd >= 0 && fd < kMaxFd && onTheFile[fd] && (operation & LOCK_EX)) {
    if (operation & LOCK_NB) {
      errno = EWOULDBLOCK;
      return -1;
    }
    for (;;) pause();
  }
  return next_flock(fd, operation);
}

static int noLinks(void) {
  const char* s = getenv("GORV_FAULT_NO_LINKS");
  return s && strcmp(s, "1") == 0;
}

typedef int (*Renameat2Fn)(int, const char*, int, const char*, unsigned int);
int renameat2(int olddirfd, const char* from, int newdirfd, const char* to, unsigned int flags) {
  NEXT(renameat2, Renameat2Fn);
  if (flags != 0 && noLinks()) {
    errno = EINVAL;
    return -1;
  }
  return next_renameat2(olddirfd, from, newdirfd, to, flags);
}

typedef int (*LinkFn)(const char*, const char*);
int link(const char* from, const char* to) {
  NEXT(link, LinkFn);
  if (noLinks()) {
    errno = EPERM;
    return -1;
  }
  return next_link(from, to);
}

typedef int (*LinkAtFn)(int, const char*, int, const char*, int);
int linkat(int olddirfd, const char* from, int newdirfd, const char* to, int flags) {
  NEXT(linkat, LinkAtFn);
  if (noLinks()) {
    errno = EPERM;
    return -1;
  }
  return next_linkat(olddirfd, from, newdirfd, to, flags);
}
