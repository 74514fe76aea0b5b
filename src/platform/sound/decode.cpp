// Ogg Vorbis decoding and resampling to the output rate: whole sounds, and tracks a block at a
// time as they play.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "platform/files/infile.h"
#include "platform/sound/sound.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

#include <speex/speex_resampler.h>

// In stb_vorbis_impl.c, beside the decoder whose packet reading it uses.
extern "C" long long gorv_vorbis_frames_at_most(stb_vorbis* f, long long limit);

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
// A sound kept whole in memory is bounded: damaged or hostile streams can expand a few bytes
// into seconds of sound, and an hour (some 700 MB at 48 kHz) is far beyond any game's track.
// Streamed tracks keep the same bound, so that both loaders take the same files.
constexpr std::size_t MAX_SECONDS = 3600;
// Decoder working memory: ordinary files need a few hundred kilobytes.
constexpr int MIN_ARENA = 256 * 1024;
constexpr int MAX_ARENA = 64 * 1024 * 1024;

// The load check reads the file's start first: a first page of 4 KB or so, the comment and setup
// headers, a few kilobytes more unless the comments are long, and the first sound pages.
constexpr std::size_t HEAD_BYTES = 64 * 1024;

// Fast enough for a list of long music tracks at start-up, clean enough for game audio.
constexpr int RESAMPLE_QUALITY = 3;
constexpr spx_uint32_t RESAMPLE_BLOCK = 1 << 16;  // frames per resampler call

struct VorbisCloser {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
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


// Frames of one decoded Vorbis frame as interleaved 16-bit samples, one or two channels.
void convertFrame(float** frame, int frameChannels, int n, int16_t* dst) {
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
}

// Interleaved frames of one or two channels as stereo frames: one channel goes to both sides.
void toStereo(const int16_t* in, int channels, std::size_t frames, int16_t* stereo) {
  for (std::size_t i = 0; i < frames; ++i) {
    stereo[2 * i] = in[i * channels];
    stereo[2 * i + 1] = in[i * channels + channels - 1];
  }
}

// A mono sound filtered into the left channel only (half the work): copied to the right one.
void copyLeftToRight(int16_t* stereo, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) stereo[2 * i + 1] = stereo[2 * i];
}

// An open file, its size known: none when it is not a regular file, or is empty or larger than
// the decoder can address. A FIFO is never waited for, nor a device read.
File openFile(const std::string& path, std::size_t& size, files::Refusal* refused) {
  size = 0;
  files::InFile in(path, files::kMaxAssetBytes);
  if (refused) *refused = in.refusal();
  if (!in.isOpen() || in.size() == 0) return nullptr;
  File file(in.release());
  if (file) size = static_cast<std::size_t>(in.size());
  return file;
}

// An open decoder over bytes that the caller keeps, in working memory of its own.
class Decoder {
 public:
  bool open(const uint8_t* data, std::size_t size) {
    v_.reset();
    if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return false;
    // The decoder works in memory we give it: on damaged headers it would otherwise leak what
    // it allocated, and the arena also bounds what hostile headers can make it take.
    const std::size_t comments = CommentCheck(data, size).commentMemory();
    if (comments == 0 || comments > MAX_ARENA / 2) return false;
    for (int arenaSize = MIN_ARENA + static_cast<int>(comments); !v_ && arenaSize <= MAX_ARENA;
         arenaSize *= 2) {
      arena_ = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(arenaSize));
      const stb_vorbis_alloc alloc{arena_.get(), arenaSize};
      int error = 0;
      v_.reset(stb_vorbis_open_memory(data, static_cast<int>(size), &error, &alloc));
      if (!v_ && error != VORBIS_outofmem) return false;
    }
    if (!v_) return false;
    info_ = stb_vorbis_get_info(v_.get());
    if (info_.channels < 1 || info_.sample_rate < MIN_RATE || info_.sample_rate > MAX_RATE) {
      v_.reset();
      return false;
    }
    return true;
  }

  // The next frame's length, 0 where decoding stops: at the end, and where the data is damaged.
  int next(float**& frame) {
    int frameChannels = 0;
    frame = nullptr;
    const int n = stb_vorbis_get_frame_float(v_.get(), &frameChannels, &frame);
    return n > 0 && frame && frameChannels == info_.channels ? n : 0;
  }

  stb_vorbis* get() const { return v_.get(); }
  int rate() const { return static_cast<int>(info_.sample_rate); }
  int fileChannels() const { return info_.channels; }
  int channels() const { return info_.channels == 1 ? 1 : 2; }  // more are mixed down to 2
  // The longest sound taken: an hour, and no more than one output buffer holds.
  std::size_t maxFrames() const {
    return std::min<std::size_t>(static_cast<std::size_t>(info_.sample_rate) * MAX_SECONDS,
                                 MAX_STEREO_FRAMES);
  }
  // The most frames one packet can give: from the left window's start to the right one's,
  // at most three quarters of a long block.
  std::size_t maxPacketFrames() const { return static_cast<std::size_t>(info_.max_frame_size) * 3 / 2; }
  // How far into the bytes it has read.
  std::size_t offset() const { return stb_vorbis_get_file_offset(v_.get()); }

 private:
  std::unique_ptr<char[]> arena_;
  std::unique_ptr<stb_vorbis, VorbisCloser> v_;
  stb_vorbis_info info_{};
};

// The most packets the decoder can find in a file, counted from the pages alone, read front to
// back through a small buffer: every packet that ends on a page, and one left open at the end.
// The pages are followed as the decoder follows them, so it stops no later than the count does.
uint64_t packetsAtMost(std::FILE* file) {
  constexpr std::size_t CHUNK = 64 * 1024;
  std::vector<uint8_t> buffer(CHUNK);
  std::size_t at = 0, end = 0;
  auto have = [&](std::size_t n) {  // n bytes from `at` in the buffer (n below CHUNK)
    if (end - at >= n) return true;
    std::memmove(buffer.data(), buffer.data() + at, end - at);
    end -= at;
    at = 0;
    end += std::fread(buffer.data() + end, 1, CHUNK - end, file);
    return end - at >= n;
  };
  if (std::fseek(file, 0, SEEK_SET) != 0) return UINT64_MAX;
  uint64_t packets = 0;
  bool open = false;
  while (have(27) && std::memcmp(buffer.data() + at, "OggS", 4) == 0) {
    const std::size_t segments = buffer[at + 26];
    if (!have(27 + segments)) break;
    uint64_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) {
      const uint8_t lacing = buffer[at + 27 + i];
      body += lacing;
      open = lacing == 255;
      if (!open) ++packets;
    }
    for (uint64_t skip = 27 + segments + body; skip > 0;) {
      if (at == end && !have(1)) break;
      const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(skip, end - at));
      at += n;
      skip -= n;
    }
  }
  return packets + (open ? 1 : 0);
}

// A whole file into memory; empty when it cannot be read or is empty or too large.
std::vector<uint8_t> readFile(const std::string& path, files::Refusal* refused = nullptr) {
  std::vector<uint8_t> bytes;
  files::readAsset(path, bytes, refused);
  return bytes;
}

// The length of a sound of `inFrames` at `inRate` once resampled to `outRate`; 0 when that
// length is not taken (nothing, longer than an hour, or more than one output buffer holds).
std::size_t resampledFrames(uint64_t inFrames, int inRate, int outRate) {
  const uint64_t out =
      (inFrames * static_cast<uint64_t>(outRate) + static_cast<uint64_t>(inRate) / 2) /
      static_cast<uint64_t>(inRate);
  if (out > MAX_STEREO_FRAMES || out > static_cast<uint64_t>(outRate) * MAX_SECONDS + 1) return 0;
  return static_cast<std::size_t>(out);
}

// One channel of an interleaved input resampled into one channel of a stereo output. The output
// starts with the first input sample rather than the filter's run-in of silence. The filter
// keeps its state from call to call, so a sound fed in pieces comes out as it would whole.
class ChannelFilter {
 public:
  // False when the resampler refuses the rates.
  bool open(int inRate, int outRate, int inStride) {
    int err = 0;
    st_.reset(speex_resampler_init(1, static_cast<spx_uint32_t>(inRate),
                                   static_cast<spx_uint32_t>(outRate), RESAMPLE_QUALITY, &err));
    if (!st_ || err != RESAMPLER_ERR_SUCCESS) {
      st_.reset();
      return false;
    }
    stride_ = inStride;
    speex_resampler_set_input_stride(st_.get(), static_cast<spx_uint32_t>(inStride));
    speex_resampler_set_output_stride(st_.get(), 2);
    speex_resampler_skip_zeros(st_.get());
    return true;
  }

  // Filters input frames (from `in`, channel already chosen) into at most `outLeft` output
  // frames; both pointers and counts move on by what was used. False on a resampler error.
  bool process(const int16_t*& in, std::size_t& inLeft, int16_t*& out, std::size_t& outLeft) {
    while (inLeft > 0 && outLeft > 0) {
      spx_uint32_t inLen = static_cast<spx_uint32_t>(std::min<std::size_t>(inLeft, RESAMPLE_BLOCK));
      spx_uint32_t outLen = static_cast<spx_uint32_t>(std::min<std::size_t>(outLeft, RESAMPLE_BLOCK * 8));
      if (speex_resampler_process_int(st_.get(), 0, in, &inLen, out, &outLen) != RESAMPLER_ERR_SUCCESS)
        return false;
      if (inLen == 0 && outLen == 0) break;
      in += static_cast<std::size_t>(inLen) * stride_;
      out += static_cast<std::size_t>(outLen) * 2;
      inLeft -= inLen;
      outLeft -= outLen;
    }
    return true;
  }

  // After the last input: the filter's tail, flushed with silence until `outLeft` more frames
  // are written or four times its latency went in. What stays unwritten is left as it is.
  void flush(int16_t* out, std::size_t outLeft) {
    const std::size_t latency = std::max<std::size_t>(speex_resampler_get_input_latency(st_.get()), 1);
    const std::vector<int16_t> zeros(latency * stride_, 0);
    for (int round = 0; round < 4 && outLeft > 0; ++round) {
      spx_uint32_t inLen = static_cast<spx_uint32_t>(latency);
      spx_uint32_t outLen = static_cast<spx_uint32_t>(std::min<std::size_t>(outLeft, UINT32_MAX));
      if (speex_resampler_process_int(st_.get(), 0, zeros.data(), &inLen, out, &outLen) !=
          RESAMPLER_ERR_SUCCESS)
        break;
      out += static_cast<std::size_t>(outLen) * 2;
      outLeft -= outLen;
    }
  }

 private:
  std::unique_ptr<SpeexResamplerState, ResamplerCloser> st_;
  int stride_ = 1;
};

// One channel of a whole sound into one channel of the stereo output.
bool resampleChannel(const Pcm& in, int channel, int outRate, int16_t* out, std::size_t outFrames) {
  ChannelFilter filter;
  if (!filter.open(in.sampleRate, outRate, in.channels)) return false;
  const int16_t* src = in.samples.data() + channel;
  int16_t* dst = out + channel;
  std::size_t inLeft = in.samples.size() / in.channels;
  std::size_t outLeft = outFrames;
  if (!filter.process(src, inLeft, dst, outLeft)) return false;
  filter.flush(dst, outLeft);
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

bool decodeOggMemory(const uint8_t* data, std::size_t size, Pcm& out) {
  out = Pcm{};
  Decoder decoder;
  if (!decoder.open(data, size)) return false;
  const int channels = decoder.channels();
  const std::size_t maxFrames = decoder.maxFrames();

  // The length in the stream's last page is only a hint: the data may lie, so it reserves no
  // more than the file could plausibly hold.
  std::size_t frames = 0;
  std::size_t capacity = std::min<std::size_t>(
      {stb_vorbis_stream_length_in_samples(decoder.get()), size * 64, maxFrames});
  std::vector<int16_t> samples(capacity * channels);
  // Frames come as floats and are converted here: the decoder's own 16-bit conversion
  // overflows integers on the wild values of damaged data.
  for (;;) {
    float** frame = nullptr;
    const int n = decoder.next(frame);
    if (n <= 0) break;
    if (frames + n > capacity) {
      if (frames + n > maxFrames) return false;
      capacity = std::min(std::max(capacity * 2, frames + n), maxFrames);
      samples.resize(capacity * channels);
    }
    convertFrame(frame, decoder.fileChannels(), n, samples.data() + frames * channels);
    frames += static_cast<std::size_t>(n);
  }
  if (frames == 0) return false;
  samples.resize(frames * channels);
  samples.shrink_to_fit();
  out.sampleRate = decoder.rate();
  out.channels = channels;
  out.samples = std::move(samples);
  return true;
}

bool decodeOgg(const std::string& path, Pcm& out, files::Refusal* refused) {
  out = Pcm{};
  const std::vector<uint8_t> bytes = readFile(path, refused);
  return !bytes.empty() && decodeOggMemory(bytes.data(), bytes.size(), out);
}

Pcm resample(const Pcm& in, int outRate) {
  Pcm out;
  const int ch = in.channels;
  if (outRate <= 0 || in.sampleRate <= 0 || (ch != 1 && ch != 2)) return out;
  const std::size_t inFrames = in.samples.size() / ch;
  if (inFrames == 0) return out;
  const std::size_t outFrames = resampledFrames(inFrames, in.sampleRate, outRate);
  if (outFrames == 0) return out;

  std::vector<int16_t> samples(outFrames * 2);
  if (in.sampleRate == outRate) {
    toStereo(in.samples.data(), ch, outFrames, samples.data());
  } else if (ch == 1) {
    if (!resampleChannel(in, 0, outRate, samples.data(), outFrames)) return out;
    copyLeftToRight(samples.data(), outFrames);
  } else {
    // The two channels are independent: the right one is filtered on a second thread, which
    // nearly halves the load time of a long sound. Each writes only its own samples.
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

namespace {

// The lengths the whole-sound loader takes for a decoder's stream: from one frame (or the few
// that resample to one) up to an hour. So when the shortest and the longest length a stream can
// still have are both taken, its own is too.
class LengthRule {
 public:
  LengthRule(const Decoder& d, int outRate)
      : rate_(static_cast<uint64_t>(d.rate())), out_(outRate), max_(d.maxFrames()) {}
  // False when the resampler would refuse the rates.
  bool usable() const {
    return out_ <= 0 || rate_ == static_cast<uint64_t>(out_) ||
           ChannelFilter().open(static_cast<int>(rate_), out_, 1);
  }
  bool takes(uint64_t frames) const {
    return frames > 0 && frames <= max_ &&
           (out_ <= 0 || resampledFrames(frames, static_cast<int>(rate_), out_) > 0);
  }
  // Longer than taken, so any longer length is refused too.
  bool tooLong(uint64_t frames) const {
    return frames > max_ || (out_ > 0 && frames * static_cast<uint64_t>(out_) >= rate_ &&
                             resampledFrames(frames, static_cast<int>(rate_), out_) == 0);
  }
  uint64_t max() const { return max_; }

 private:
  uint64_t rate_;
  int out_;
  uint64_t max_;
};

// The shortest the stream can be: what decodes until a length is taken, mostly one frame (no
// sound comes out of a file that gives none). 0 when that already refuses it.
uint64_t shortest(Decoder& decoder, const LengthRule& rule) {
  uint64_t decoded = 0;
  while (!rule.takes(decoded)) {
    float** frame = nullptr;
    const int n = rule.tooLong(decoded) ? 0 : decoder.next(frame);
    if (n <= 0) return 0;
    decoded += static_cast<uint64_t>(n);
  }
  return decoded;
}

}  // namespace

bool checkOggMemory(const uint8_t* data, std::size_t size, int outRate) {
  Decoder decoder;
  if (!decoder.open(data, size)) return false;
  const LengthRule rule(decoder, outRate);
  if (!rule.usable()) return false;
  const uint64_t decoded = shortest(decoder, rule);
  if (decoded == 0) return false;
  // The longest: the rest of the packets' windows counted without decoding them.
  const uint64_t atMost =
      decoded + static_cast<uint64_t>(gorv_vorbis_frames_at_most(decoder.get(), static_cast<long long>(rule.max())));
  if (rule.takes(atMost)) return true;

  // Near or past the limits (or a packet walk that damage made long): the exact length, by
  // decoding it all as the whole-sound loader would.
  if (!decoder.open(data, size)) return false;
  uint64_t length = 0;
  float** frame = nullptr;
  for (int n; !rule.tooLong(length) && (n = decoder.next(frame)) > 0;) length += static_cast<uint64_t>(n);
  return rule.takes(length);
}

bool checkOgg(const std::string& path, int outRate, files::Refusal* refused) {
  // Mostly settled without reading the file into memory: the decoder takes the file's start,
  // as much as the headers and the first frames need, and the pages bound the rest.
  std::size_t size = 0;
  File file = openFile(path, size, refused);
  if (!file) return false;
  std::vector<uint8_t> bytes;
  // The file's first n bytes into `bytes`, reading only those not there yet.
  auto readTo = [&](std::size_t n) {
    const std::size_t have = bytes.size();
    bytes.resize(n);
    return std::fseek(file.get(), static_cast<long>(have), SEEK_SET) == 0 &&
           std::fread(bytes.data() + have, 1, n - have, file.get()) == n - have;
  };
  for (std::size_t want = HEAD_BYTES; want < size; want *= 2) {
    if (!readTo(want)) return false;
    Decoder decoder;
    if (!decoder.open(bytes.data(), want)) continue;
    const LengthRule rule(decoder, outRate);
    if (!rule.usable()) return false;
    const uint64_t decoded = shortest(decoder, rule);
    // Only a decoder that stopped short of the end of what it was given saw what it would
    // have seen of the whole file; otherwise it needs more.
    if (decoder.offset() >= want) continue;
    if (decoded == 0) return false;
    const uint64_t packets = packetsAtMost(file.get());
    if (packets < rule.max() && rule.takes(decoded + packets * decoder.maxPacketFrames())) return true;
    break;
  }
  // The whole file, for a long sound (the bound is not enough) or a file whose headers are
  // long or broken.
  return readTo(size) && checkOggMemory(bytes.data(), size, outRate);
}

// ------------------------------------------------------------------------------------------
// Streams

struct OggStream::State {
  std::vector<uint8_t> bytes;  // the whole file: the decoder reads it in place
  int outRate = 0;
  Decoder decoder;
  bool resampling = false;
  ChannelFilter left, right;
  uint64_t inFrames = 0, outFrames = 0;  // decoded and made since the start
  bool finished = true;                  // the decoder has stopped and the tail is made
  std::vector<int16_t> frame;            // one decoded frame, interleaved
  std::vector<int16_t> made;             // stereo frames made and not yet read
  std::size_t madeRead = 0;              // of those, frames already read

  bool start() {
    inFrames = outFrames = 0;
    finished = false;
    made.clear();
    madeRead = 0;
    if (!decoder.open(bytes.data(), bytes.size())) return false;
    resampling = decoder.rate() != outRate;
    if (resampling && (!left.open(decoder.rate(), outRate, decoder.channels()) ||
                       (decoder.channels() == 2 && !right.open(decoder.rate(), outRate, 2))))
      return false;
    return true;
  }

  // Decodes one frame into `made`, or once the decoder has stopped, the filter's tail.
  void makeMore() {
    made.clear();
    madeRead = 0;
    const int channels = decoder.channels();
    float** raw = nullptr;
    const int n = decoder.next(raw);
    // Past the limit the load check refused: only a file changed since then gets here.
    if (n <= 0 || inFrames + static_cast<uint64_t>(n) > decoder.maxFrames()) {
      finished = true;
      if (!resampling) return;
      // The whole-sound resampler's length and tail.
      const std::size_t total = resampledFrames(inFrames, decoder.rate(), outRate);
      if (total <= outFrames) return;
      made.assign((total - outFrames) * 2, 0);
      left.flush(made.data(), total - outFrames);
      if (channels == 2) right.flush(made.data() + 1, total - outFrames);
      else copyLeftToRight(made.data(), total - outFrames);
      outFrames = total;
      return;
    }
    frame.resize(static_cast<std::size_t>(n) * channels);
    convertFrame(raw, decoder.fileChannels(), n, frame.data());
    inFrames += static_cast<uint64_t>(n);
    if (!resampling) {
      made.resize(static_cast<std::size_t>(n) * 2);
      toStereo(frame.data(), channels, static_cast<std::size_t>(n), made.data());
      outFrames += static_cast<uint64_t>(n);
      return;
    }
    // Room for more than the frame can give, so that the filters take all of it.
    const std::size_t room =
        static_cast<std::size_t>((static_cast<uint64_t>(n) * outRate) / decoder.rate()) + 64;
    made.assign(room * 2, 0);
    std::size_t leftMade = 0;
    for (int c = 0; c < channels; ++c) {
      const int16_t* in = frame.data() + c;
      int16_t* out = made.data() + c;
      std::size_t inLeft = static_cast<std::size_t>(n), outLeft = room;
      const bool ok = (c == 0 ? left : right).process(in, inLeft, out, outLeft);
      if (c == 0) leftMade = room - outLeft;
      // Both channels take every input and give as many outputs, or the stream ends here.
      if (!ok || inLeft != 0 || room - outLeft != leftMade) {
        made.clear();
        finished = true;
        return;
      }
    }
    made.resize(leftMade * 2);
    if (channels == 1) copyLeftToRight(made.data(), leftMade);
    outFrames += leftMade;
  }
};

OggStream::OggStream() : s_(std::make_unique<State>()) {}
OggStream::~OggStream() = default;

bool OggStream::open(const std::string& path, int outRate) { return openMemory(readFile(path), outRate); }

bool OggStream::openMemory(std::vector<uint8_t> bytes, int outRate) {
  s_ = std::make_unique<State>();
  s_->bytes = std::move(bytes);
  s_->outRate = outRate;
  return restart();
}

bool OggStream::restart() {
  State& s = *s_;
  if (!s.bytes.empty() && s.outRate > 0 && s.start()) return true;
  s.bytes.clear();
  s.finished = true;
  return false;
}

std::size_t OggStream::read(int16_t* stereo, std::size_t frames) {
  State& s = *s_;
  std::size_t got = 0;
  while (got < frames) {
    const std::size_t ready = s.made.size() / 2 - s.madeRead;
    if (ready > 0) {
      const std::size_t n = std::min(ready, frames - got);
      std::copy_n(s.made.data() + s.madeRead * 2, n * 2, stereo + got * 2);
      s.madeRead += n;
      got += n;
      continue;
    }
    if (s.finished) break;
    s.makeMore();
  }
  return got;
}

}  // namespace gorv::sound
