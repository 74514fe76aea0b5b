// The built-in fixed-width bitmap fonts: 8x8 and 8x16 cells, one glyph per byte value.
#pragma once
#include <cstdint>

namespace gorv::gfx::builtin {

// Row bytes of each glyph, bit 7 the leftmost pixel; blank for bytes with no glyph.
extern const uint8_t font8[256][8];
extern const uint8_t font16[256][16];

}  // namespace gorv::gfx::builtin
