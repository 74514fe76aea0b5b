// Sound: OGG files decoded once (stb_vorbis), resampled to the output rate (speexdsp) and
// played through OpenAL Soft, on a real device or on the loopback device the tests render.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
bool decodeOgg(const std::string& path, Pcm& out);
bool decodeOggMemory(const uint8_t* data, std::size_t size, Pcm& out);
// Also converts to stereo. An empty Pcm (no samples, sampleRate 0) when the input is not
// usable or the result would be longer than an hour.
Pcm resample(const Pcm& in, int outRate);

}  // namespace gorv::sound
