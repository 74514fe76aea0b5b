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

/* The most frames that the packets from the decoder's position on can give, found without
   decoding them: a packet's first bits name its window, and a packet gives at most the span
   from its left window's start to its right window's start (less where the stream's end or a
   decoding failure cuts it short). The packets are walked the way the decoder reads them, each
   skipped a segment at a time, so the walk stops where decoding would stop on broken framing.
   Stops early once the sum passes `limit`. Leaves the decoder at the walk's end. */
long long gorv_vorbis_frames_at_most(stb_vorbis *f, long long limit)
{
   long long total = 0;
   while (total <= limit) {
      int left_start, left_end, right_start, right_end, mode;
      if (!vorbis_decode_initial(f, &left_start, &left_end, &right_start, &right_end, &mode)) break;
      total += right_start - left_start;
      /* The rest of the packet, as flush_packet() reads it but without a call per byte. */
      for (;;) {
         if (f->bytes_in_seg) {
            skip(f, f->bytes_in_seg);
            f->bytes_in_seg = 0;
         }
         if (f->last_seg || !next_segment(f)) break;
      }
   }
   return total;
}
