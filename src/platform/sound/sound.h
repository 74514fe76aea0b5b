// Sound: OGG files decoded (stb_vorbis), resampled to the output rate (speexdsp) and played
// through OpenAL Soft, on a real device or on the loopback device the tests render. A sound is
// decoded whole when it is loaded, or, streamed, a block at a time while it plays.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/infile.h"

namespace gorv {
struct Failures;
}

namespace gorv::sound {

class Sound {
 public:
  explicit Sound(Failures& failures);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Output. Without any output (no device on the machine) every operation still works and
  // is silent. Nothing is printed on stderr. Open the output before loading: a sound loaded
  // without output, or before the output changed, stays silent.
  bool openDevice();                    // the system's default output
  bool openLoopback(int sampleRate);    // rendered on request with render()
  // Loopback only: renders exactly frameCount stereo frames (16-bit, interleaved). Without a
  // loopback output the frames are silence.
  void render(int16_t* stereoFrames, int frameCount);
  int outputRate() const;               // 0 without output
  bool hasOutput() const;

  // Handles: 0 means never loaded / failed; every operation on 0 does nothing; any other
  // handle that is not live raises error 5. Handles are small (1, 2, ...; a freed number is
  // given out again) because the engine keeps them in 16-bit integers.
  int load(const std::string& path);    // 0 on failure
  // The same files, streamed: the file is only checked now (it gives sound, no more than an
  // hour of it, at a usable rate) and then decoded while it plays, a fraction of a second ahead
  // of the output. On a device a feeder thread keeps the playing streams ahead; it runs from
  // the first play until the last streamed handle is freed or the output closes. On the
  // loopback output render() feeds them, so what it renders depends on nothing but the calls.
  int loadStreamed(const std::string& path);
  void play(int handle);                // once, from the start
  void loop(int handle);                // endlessly, from the start
  void pause(int handle);               // holds the position; play or loop starts afresh
  void stop(int handle);
  void setVolume(int handle, double volume);  // 0 to 1 (clamped)
  bool playing(int handle) const;
  void free(int handle);

  // Tones share one queue: each starts when the previous one has ended, and the caller
  // never waits. A tone that would start more than a quarter second after the call is
  // dropped, so the sound keeps in step with a caller that asks faster than tones play. A
  // frequency outside 0 (silence) and 37 to 32767 Hz, or a negative duration, raises error 5
  // and sounds nothing.
  void beep();                                      // a short 800 Hz tone
  void tone(double frequency, double seconds);      // queued after the previous tone
  double toneBacklog();           // seconds until the queued tones have all sounded
  std::size_t toneBuffers() const;  // sound buffers the tone queue holds (played ones are reused)

  // The streams' feeding, for tests and measurements.
  struct StreamStats {
    bool feederRunning = false;
    // Times a playing stream's queue ran dry before its end and the stream was started again:
    // a gap in the sound.
    std::uint64_t starved = 0;
  };
  StreamStats streamStats() const;
  // Output frames of a streamed handle's current play that have been played (loops count on);
  // held while it is paused. -1 for other handles.
  long long streamPosition(int handle) const;
  // Holds the streams' feeding once, as a loaded machine may: the first read for a stream that
  // has played `frame` frames or more of its current play waits `hold` first.
  void stallStreamReads(long long frame, std::chrono::milliseconds hold);

  struct Impl;
 private:
  std::unique_ptr<Impl> impl_;
};

// Decoding and resampling, exposed for tests and benchmarks.
struct Pcm {
  int sampleRate = 0;
  int channels = 0;              // 1 or 2 (files with more channels are mixed down to 2)
  std::vector<int16_t> samples;  // interleaved
  std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};
// False for a missing file, data that yields no sound, or a sound longer than an hour; a
// stream damaged part-way keeps what decoded before the damage.
// `refused` (when given) gets why the file was not read at all.
bool decodeOgg(const std::string& path, Pcm& out, files::Refusal* refused = nullptr);
bool decodeOggMemory(const uint8_t* data, std::size_t size, Pcm& out);
// Also converts to stereo. An empty Pcm (no samples, sampleRate 0) when the input is not
// usable or the result would be longer than an hour.
Pcm resample(const Pcm& in, int outRate);

// True exactly when decodeOgg and then resample to outRate (0: decodeOgg alone) would give
// sound, found with as little decoding as that takes: the first frame, and the length of the
// rest bounded from its pages or its packets' windows without decoding them (decoded only near
// the hour's limit). checkOgg reads the whole file only for sounds of half an hour or more.
bool checkOgg(const std::string& path, int outRate, files::Refusal* refused = nullptr);
bool checkOggMemory(const uint8_t* data, std::size_t size, int outRate);

// A file decoded and resampled to stereo at the output rate a block at a time: the frames are
// those of resample(decodeOgg(...), outRate), the filter's state carried from block to block.
class OggStream {
 public:
  OggStream();
  ~OggStream();
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  // Reads the whole file (it is decoded in place) and starts at its beginning. False when it
  // cannot be decoded or outRate is not positive; the stream is then empty.
  bool open(const std::string& path, int outRate);
  bool openMemory(std::vector<uint8_t> bytes, int outRate);
  // Up to `frames` stereo frames; fewer only where the sound ends, and 0 from then on.
  std::size_t read(int16_t* stereo, std::size_t frames);
  // From the beginning again, decoder and filter as freshly opened.
  bool restart();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace gorv::sound
