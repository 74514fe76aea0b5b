/* The Ogg Vorbis decoder's implementation, compiled alone: it defines short macros (L, C, R,
   ...) that must not reach any other source file. decode.cpp sees only its declarations. */
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>
