/* The Ogg Vorbis decoder's implementation, compiled alone: it defines short macros (L, C, R,
   ...) that must not reach any other source file. decode.cpp sees only its declarations. */
#define STB_VORBIS_NO_STDIO

/* Damaged codebook headers make the decoder's setup convert out-of-range floats to int (it
   then refuses the values); clang's undefined-behaviour checker would stop on that. */
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("float-cast-overflow"))), apply_to = function)
#endif

#include <stb_vorbis.h>

#if defined(__clang__)
#pragma clang attribute pop
#endif
