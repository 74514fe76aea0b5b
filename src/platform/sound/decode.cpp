// Ogg Vorbis decoding and resampling to the output rate.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "platform/sound/sound.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

#include <speex/speex_resampler.h>

namespace gorv::sound {
namespace {

// One OpenAL buffer takes at most INT_MAX bytes: longer sounds could never play, so decoding
// and resampling give up beyond that instead of growing without bound on hostile data.
constexpr std::size_t MAX_BUFFER_BYTES = INT_MAX;
constexpr std::size_t MAX_STEREO_FRAMES = MAX_BUFFER_BYTES / (2 * sizeof(int16_t));
// Rates that no audio uses come from damaged headers; far from the output rate they would
// also make the resampled sound enormous (a 1 Hz stream resampled to 48 kHz).
constexpr unsigned MIN_RATE = 1000;
constexpr unsigned MAX_RATE = 768000;
// Every sound is kept whole in memory. Damaged or hostile streams can expand a few bytes into
// seconds of sound; an hour (some 700 MB at 48 kHz) is far beyond any game's track and bounds
// what a small file can make the loader take.
constexpr std::size_t MAX_SECONDS = 3600;
// Decoder working memory: ordinary files need a few hundred kilobytes.
constexpr int MIN_ARENA = 256 * 1024;
constexpr int MAX_ARENA = 64 * 1024 * 1024;

// Fast enough for a list of long music tracks at start-up, clean enough for game audio.
constexpr int RESAMPLE_QUALITY = 3;
constexpr spx_uint32_t RESAMPLE_BLOCK = 1 << 16;  // frames per resampler call

struct VorbisCloser {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
struct ResamplerCloser {
  void operator()(SpeexResamplerState* s) const { speex_resampler_destroy(s); }
};

int16_t toSample(float x) {
  const float v = x * 32768.0f;
  if (!(v > -32768.0f)) return v != v ? 0 : -32768;  // NaN gives silence
  if (v >= 32767.0f) return 32767;
  return static_cast<int16_t>(std::lrint(v));
}

// More than two channels, in the Vorbis channel order, mixed to stereo: left and right
// speakers to their side, centre to both, the low-frequency channel dropped.
void downmix(float** in, int channels, int n, int16_t* out) {
  static const char* const layouts[] = {"LCR", "LRLR", "LCRLR", "LCRLR-", "LCRLRC-", "LCRLRLR-"};
  const char* layout = channels <= 8 ? layouts[channels - 3] : nullptr;
  for (int i = 0; i < n; ++i) {
    float left = 0, right = 0;
    for (int c = 0; c < channels; ++c) {
      const char where = layout ? layout[c] : (c == 0 ? 'L' : c == 1 ? 'R' : '-');
      const float x = in[c][i];
      if (where == 'L') left += x;
      else if (where == 'R') right += x;
      else if (where == 'C') {
        left += 0.7071f * x;
        right += 0.7071f * x;
      }
    }
    out[2 * i] = toSample(left);
    out[2 * i + 1] = toSample(right);
  }
}

// The decoder trusts the lengths in the comment header: negative or oversized ones make it
// write out of bounds, and a comment list it cannot allocate makes its clean-up read through a
// null pointer. So the comment packet is read here first, the way the decoder will read it,
// and a stream is only handed over when every length fits the packet. Returns the working
// memory its comments will take (0: refuse the stream).
class CommentCheck {
 public:
  CommentCheck(const uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

  std::size_t commentMemory() {
    // The identification header is a page of one 30-byte packet, read to its last byte.
    if (!startPage() || segCount_ != 1 || segs_[0] != 30 || end_ - p_ < 30) return 0;
    p_ += 30;
    if (!startPage() || !nextSegment()) return 0;
    static const uint8_t tag[7] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    for (uint8_t t : tag)
      if (byte() != t) return 0;
    std::size_t memory = 0;
    int64_t vendor = length();
    if (vendor < 0 || !skip(vendor)) return 0;
    memory += align(vendor + 1);
    const int64_t count = length();
    if (count < 0 || count > INT_MAX / 8) return 0;
    memory += align(count * 8);
    for (int64_t i = 0; i < count; ++i) {
      const int64_t len = length();
      if (len < 0 || !skip(len)) return 0;  // every comment takes bytes: the loop is bounded
      memory += align(len + 1);
    }
    return memory;
  }

 private:
  static std::size_t align(int64_t n) { return static_cast<std::size_t>((n + 7) & ~int64_t{7}); }

  bool startPage() {
    if (end_ - p_ < 27 || std::memcmp(p_, "OggS", 4) != 0 || p_[4] != 0) return false;
    flags_ = p_[5];
    segCount_ = p_[26];
    p_ += 27;
    if (segCount_ == 0 || end_ - p_ < segCount_) return false;
    std::memcpy(segs_, p_, segCount_);
    p_ += segCount_;
    nextSeg_ = 0;
    return true;
  }
  bool nextSegment() {
    if (lastSeg_) return false;
    if (nextSeg_ < 0 && (!startPage() || !(flags_ & 1))) return false;
    const int len = segs_[nextSeg_++];
    if (len < 255) lastSeg_ = true;
    if (nextSeg_ >= segCount_) nextSeg_ = -1;
    inSeg_ = len;
    return len > 0;
  }
  int byte() {
    if (inSeg_ == 0 && !nextSegment()) return -1;
    if (p_ >= end_) return -1;
    --inSeg_;
    return *p_++;
  }
  int64_t length() {  // little-endian signed 32 bits, as the decoder reads it
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const int b = byte();
      if (b < 0) return -1;
      v |= static_cast<uint32_t>(b) << (8 * i);
    }
    return static_cast<int32_t>(v);
  }
  bool skip(int64_t n) {
    for (; n > 0; --n)
      if (byte() < 0) return false;
    return true;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  uint8_t segs_[255] = {};
  int segCount_ = 0;
  int nextSeg_ = 0;
  int flags_ = 0;
  int inSeg_ = 0;
  bool lastSeg_ = false;
};

}  // namespace

bool decodeOggMemory(const uint8_t* data, std::size_t size, Pcm& out) {
  out = Pcm{};
  if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return false;
  // The decoder works in memory we give it: on damaged headers it would otherwise leak what it
  // allocated, and the arena also bounds what hostile headers can make it take.
  const std::size_t comments = CommentCheck(data, size).commentMemory();
  if (comments == 0 || comments > MAX_ARENA / 2) return false;
  std::unique_ptr<char[]> arena;
  std::unique_ptr<stb_vorbis, VorbisCloser> v;
  for (int arenaSize = MIN_ARENA + static_cast<int>(comments); !v && arenaSize <= MAX_ARENA;
       arenaSize *= 2) {
    arena = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(arenaSize));
    const stb_vorbis_alloc alloc{arena.get(), arenaSize};
    int error = 0;
    v.reset(stb_vorbis_open_memory(data, static_cast<int>(size), &error, &alloc));
    if (!v && error != VORBIS_outofmem) return false;
  }
  if (!v) return false;
  const stb_vorbis_info info = stb_vorbis_get_info(v.get());
  if (info.channels < 1 || info.sample_rate < MIN_RATE || info.sample_rate > MAX_RATE) return false;
  const int channels = info.channels == 1 ? 1 : 2;

  // The length in the stream's last page is only a hint: the data may lie, so it reserves no
  // more than the file could plausibly hold.
  const std::size_t maxFrames = std::min<std::size_t>(info.sample_rate * MAX_SECONDS, MAX_STEREO_FRAMES);
  std::size_t frames = 0;
  std::size_t capacity = std::min<std::size_t>(
      {stb_vorbis_stream_length_in_samples(v.get()), size * 64, maxFrames});
  std::vector<int16_t> samples(capacity * channels);
  // Frames come as floats and are converted here: the decoder's own 16-bit conversion
  // overflows integers on the wild values of damaged data.
  for (;;) {
    int frameChannels = 0;
    float** frame = nullptr;
    const int n = stb_vorbis_get_frame_float(v.get(), &frameChannels, &frame);
    if (n <= 0 || !frame || frameChannels != info.channels) break;
    if (frames + n > capacity) {
      if (frames + n > maxFrames) return false;
      capacity = std::min(std::max(capacity * 2, frames + n), maxFrames);
      samples.resize(capacity * channels);
    }
    int16_t* dst = samples.data() + frames * channels;
    if (frameChannels == 1) {
      for (int i = 0; i < n; ++i) dst[i] = toSample(frame[0][i]);
    } else if (frameChannels == 2) {
      for (int i = 0; i < n; ++i) {
        dst[2 * i] = toSample(frame[0][i]);
        dst[2 * i + 1] = toSample(frame[1][i]);
      }
    } else {
      downmix(frame, frameChannels, n, dst);
    }
    frames += static_cast<std::size_t>(n);
  }
  if (frames == 0) return false;
  samples.resize(frames * channels);
  samples.shrink_to_fit();
  out.sampleRate = static_cast<int>(info.sample_rate);
  out.channels = channels;
  out.samples = std::move(samples);
  return true;
}

bool decodeOgg(const std::string& path, Pcm& out) {
  out = Pcm{};
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return false;
  const std::streamoff size = file.tellg();
  if (size <= 0 || size > INT_MAX) return false;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
  return decodeOggMemory(bytes.data(), bytes.size(), out);
}

namespace {

// One channel of an interleaved input into one channel of the stereo output. False when the
// resampler refuses the rates.
bool resampleChannel(const Pcm& in, int channel, int outRate, int16_t* out, std::size_t outFrames) {
  int err = 0;
  std::unique_ptr<SpeexResamplerState, ResamplerCloser> st(speex_resampler_init(
      1, static_cast<spx_uint32_t>(in.sampleRate), static_cast<spx_uint32_t>(outRate),
      RESAMPLE_QUALITY, &err));
  if (!st || err != RESAMPLER_ERR_SUCCESS) return false;
  const int inStride = in.channels;
  speex_resampler_set_input_stride(st.get(), static_cast<spx_uint32_t>(inStride));
  speex_resampler_set_output_stride(st.get(), 2);
  // Start with the first input sample rather than the filter's run-in of silence.
  speex_resampler_skip_zeros(st.get());

  const int16_t* src = in.samples.data() + channel;
  int16_t* dst = out + channel;
  std::size_t inLeft = in.samples.size() / inStride;
  std::size_t outLeft = outFrames;
  while (inLeft > 0 && outLeft > 0) {
    spx_uint32_t inLen = static_cast<spx_uint32_t>(std::min<std::size_t>(inLeft, RESAMPLE_BLOCK));
    spx_uint32_t outLen = static_cast<spx_uint32_t>(std::min<std::size_t>(outLeft, RESAMPLE_BLOCK * 8));
    if (speex_resampler_process_int(st.get(), 0, src, &inLen, dst, &outLen) != RESAMPLER_ERR_SUCCESS)
      return false;
    if (inLen == 0 && outLen == 0) break;
    src += static_cast<std::size_t>(inLen) * inStride;
    dst += static_cast<std::size_t>(outLen) * 2;
    inLeft -= inLen;
    outLeft -= outLen;
  }
  // Flush the filter's tail with silence until the output is complete.
  const std::size_t latency = std::max<std::size_t>(speex_resampler_get_input_latency(st.get()), 1);
  const std::vector<int16_t> zeros(latency * inStride, 0);
  for (int round = 0; round < 4 && outLeft > 0; ++round) {
    spx_uint32_t inLen = static_cast<spx_uint32_t>(latency);
    spx_uint32_t outLen = static_cast<spx_uint32_t>(std::min<std::size_t>(outLeft, UINT32_MAX));
    if (speex_resampler_process_int(st.get(), 0, zeros.data(), &inLen, dst, &outLen) !=
        RESAMPLER_ERR_SUCCESS)
      break;
    dst += static_cast<std::size_t>(outLen) * 2;
    outLeft -= outLen;
  }
  return true;
}

// For a thread, where an escaping exception would end the process.
bool resampleChannelNoThrow(const Pcm& in, int channel, int outRate, int16_t* out,
                            std::size_t outFrames) noexcept {
  try {
    return resampleChannel(in, channel, outRate, out, outFrames);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

Pcm resample(const Pcm& in, int outRate) {
  Pcm out;
  const int ch = in.channels;
  if (outRate <= 0 || in.sampleRate <= 0 || (ch != 1 && ch != 2)) return out;
  const std::size_t inFrames = in.samples.size() / ch;
  if (inFrames == 0) return out;
  const uint64_t outFrames64 =
      (static_cast<uint64_t>(inFrames) * static_cast<uint64_t>(outRate) + in.sampleRate / 2) /
      static_cast<uint64_t>(in.sampleRate);
  if (outFrames64 == 0 || outFrames64 > MAX_STEREO_FRAMES ||
      outFrames64 > static_cast<uint64_t>(outRate) * MAX_SECONDS + 1)
    return out;
  const std::size_t outFrames = static_cast<std::size_t>(outFrames64);

  std::vector<int16_t> samples(outFrames * 2);
  if (in.sampleRate == outRate) {
    for (std::size_t i = 0; i < outFrames; ++i) {
      samples[2 * i] = in.samples[i * ch];
      samples[2 * i + 1] = in.samples[i * ch + ch - 1];
    }
  } else if (ch == 1) {
    // Filtered once and copied to the right channel: half the work of a doubled signal.
    if (!resampleChannel(in, 0, outRate, samples.data(), outFrames)) return out;
    for (std::size_t i = 0; i < outFrames; ++i) samples[2 * i + 1] = samples[2 * i];
  } else {
    // The two channels are independent: the right one is filtered on a second thread, which
    // nearly halves the start-up time of a long music list. Each writes only its own samples.
    bool rightOk = false;
    std::thread right;
    try {
      right = std::thread(
          [&] { rightOk = resampleChannelNoThrow(in, 1, outRate, samples.data(), outFrames); });
    } catch (const std::system_error&) {
      rightOk = resampleChannelNoThrow(in, 1, outRate, samples.data(), outFrames);
    }
    const bool leftOk = resampleChannelNoThrow(in, 0, outRate, samples.data(), outFrames);
    if (right.joinable()) right.join();
    if (!leftOk || !rightOk) return out;
  }
  out.sampleRate = outRate;
  out.channels = 2;
  out.samples = std::move(samples);
  return out;
}

}  // namespace gorv::sound
