// Fuzzes the Ogg Vorbis decoding and the resampling of what it gives.
//
// Any bytes either fail cleanly or give mono or stereo sound at a usable rate, which resamples
// to stereo of the length the rates imply.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gorv::sound;
  using gorv::fuzz::check;
  Pcm pcm;
  if (!decodeOggMemory(data, size, pcm)) {
    check(pcm.samples.empty());
    return 0;
  }
  check(pcm.channels == 1 || pcm.channels == 2);
  check(pcm.sampleRate > 0);
  check(!pcm.samples.empty() && pcm.samples.size() % pcm.channels == 0);
  const Pcm out = resample(pcm, 48000);
  if (out.samples.empty()) return 0;
  check(out.channels == 2 && out.sampleRate == 48000);
  const double expected = static_cast<double>(pcm.frames()) * 48000 / pcm.sampleRate;
  check(static_cast<double>(out.frames()) > expected - 1 && static_cast<double>(out.frames()) < expected + 1);
  return 0;
}
