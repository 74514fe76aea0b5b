/* Logs every buffer swap of a program that presents through SDL2 and OpenGL, for engines built
 * before the desktop backend had its own present log (GORV_PRESENT_LOG): preloaded with
 * LD_PRELOAD=libswap_shim.so, it appends one line per SDL_GL_SwapWindow to the file named by
 * GORV_SWAP_LOG, in the present log's form: the steady clock's seconds (CLOCK_MONOTONIC) and
 * the kind, which it cannot tell ("swap"). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

void SDL_GL_SwapWindow(void* window) {
  static void (*real)(void*);
  static FILE* log;
  static int opened;
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (!opened) {
    const char* path = getenv("GORV_SWAP_LOG");
    log = path && *path ? fopen(path, "a") : NULL;
    opened = 1;
  }
  if (log) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    fprintf(log, "%.6f swap 0\n", (double)ts.tv_sec + (double)ts.tv_nsec / 1e9);
    fflush(log);
  }
  if (real) real(window);
}
