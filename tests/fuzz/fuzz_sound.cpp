// Fuzzes the Ogg Vorbis decoding, the resampling of what it gives, and the streaming of it.
//
// Any bytes either fail cleanly or give mono or stereo sound at a usable rate, which resamples
// to stereo of the length the rates imply. The load check of a streamed sound takes exactly
// what those two take, and the stream then gives the same samples, block by block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "platform/sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gorv::sound;
  using gorv::fuzz::check;
  Pcm pcm;
  const bool decodes = decodeOggMemory(data, size, pcm);
  check(checkOggMemory(data, size, 0) == decodes);
  if (!decodes) {
    check(pcm.samples.empty());
    check(!checkOggMemory(data, size, 48000));
    return 0;
  }
  check(pcm.channels == 1 || pcm.channels == 2);
  check(pcm.sampleRate > 0);
  check(!pcm.samples.empty() && pcm.samples.size() % pcm.channels == 0);
  const Pcm out = resample(pcm, 48000);
  check(checkOggMemory(data, size, 48000) == !out.samples.empty());
  if (out.samples.empty()) return 0;
  check(out.channels == 2 && out.sampleRate == 48000);
  const double expected = static_cast<double>(pcm.frames()) * 48000 / pcm.sampleRate;
  check(static_cast<double>(out.frames()) > expected - 1 && static_cast<double>(out.frames()) < expected + 1);

  OggStream stream;
  check(stream.openMemory(std::vector<uint8_t>(data, data + size), 48000));
  std::vector<int16_t> block(4096 * 2);
  std::size_t at = 0;
  for (std::size_t n; (n = stream.read(block.data(), 4096)) > 0; at += n * 2) {
    check(at + n * 2 <= out.samples.size());
    for (std::size_t i = 0; i < n * 2; ++i) check(block[i] == out.samples[at + i]);
  }
  check(at == out.samples.size());
  return 0;
}
