/* The Ogg Vorbis decoder's implementation, compiled alone: it defines short macros (L, C, R,
   ...) that must not reach any other source file. decode.cpp sees only its declarations. */
#define STB_VORBIS_NO_STDIO

/* On damaged data the decoder converts out-of-range floats to int in its setup (and then
   refuses the values), and builds a 31-bit code mask as (1 << 31) - 1: both give the intended
   result on every target, but clang's undefined-behaviour checker would stop on them. Memory
   errors and the other checks stay on. */
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("float-cast-overflow", "shift-base", "signed-integer-overflow"))), apply_to = function)
#endif

#include <stb_vorbis.h>

#if defined(__clang__)
#pragma clang attribute pop
#endif
