// Sound output through OpenAL Soft: each loaded sound is one stereo buffer with its own source;
// a streamed sound keeps a few blocks queued on its own source, refilled as they play; tones
// share one streaming source so that they sound one after another.
#include "platform/sound/sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <new>
#include <numbers>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include "platform/fail.h"

namespace gorv::sound {
namespace {

constexpr int MAX_HANDLE = 32767;          // handles live in the engine's 16-bit integers
// What standard error says of a sound file that is there but will not load.
constexpr const char* kNotASound = "cannot be read as an Ogg Vorbis sound";
constexpr ALCint STEREO_SOURCES = 4096;    // every loaded sound keeps a source of its own
constexpr double TONE_AMPLITUDE = 0.3;     // of full scale
constexpr double BEEP_FREQUENCY = 800;
constexpr double BEEP_SECONDS = 0.25;
// A tone that would start later than this after it was asked for is dropped, so that a caller
// that asks faster than the tones play (a banner typing at full speed) neither piles them up
// nor hears them ever later: a beep, or four talk tones of one clock tick, still queue whole.
constexpr double TONE_MAX_LAG = 0.25;
constexpr std::size_t MAX_STEREO_FRAMES = INT_MAX / (2 * sizeof(int16_t));  // one AL buffer
// A stream keeps about two seconds queued ahead of the output (24 blocks at 48 kHz, 0.4 MB), so
// that it plays on through a second or more in which its feeder is held: by a loaded machine's
// scheduler, by the disk, or by a device that fell behind and then mixes what it owes at once.
// The feeder looks at it far more often than a block lasts. A start queues half a second
// itself, so that the feeder is not needed at once either.
constexpr std::size_t STREAM_BLOCK = 4096;  // frames
constexpr double STREAM_AHEAD = 2.0;        // seconds
constexpr double START_AHEAD = 0.5;         // seconds
constexpr auto FEED_PERIOD = std::chrono::milliseconds(20);

// Blocks of STREAM_BLOCK frames that hold `seconds` at this output rate, at least one.
int blocksFor(double seconds, int rate) {
  return std::max(1, static_cast<int>(std::ceil(seconds * rate / static_cast<double>(STREAM_BLOCK))));
}

// A streamed sound: the file it plays from and, while it plays or is paused, its reader and the
// blocks queued on its source. While a feeder thread runs, all but `path` is shared with it
// under Impl::feedLock.
struct Stream {
  std::string path;
  ALuint source = 0;                    // the slot's
  std::vector<ALuint> buffers;          // none without output
  std::vector<ALuint> idle;             // of those, the ones not queued
  std::deque<std::size_t> queued;       // frames of each queued block, the oldest first
  std::unique_ptr<OggStream> reader;    // none while stopped and once its end is queued
  bool looping = false;
  bool active = false;                  // playing: fed, and started again if its queue ran dry
  bool ended = false;                   // its last block is queued
  long long played = 0;                 // frames of the blocks played and taken off the queue
};

struct Slot {
  bool live = false;
  ALuint buffer = 0;   // 0 and 0 when the sound was loaded without output
  ALuint source = 0;
  float volume = 1.0f;
  std::unique_ptr<Stream> stream;  // streamed sounds only: their blocks stand for `buffer`
};

#if defined(__linux__)
// libasound reports a missing card on stderr by itself, below OpenAL's own log level.
void quietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

struct Sound::Impl {
  explicit Impl(Failures& f) : fail(f) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    closeOutput();
#if defined(__linux__)
    if (alsa) dlclose(alsa);
#endif
  }

  Failures& fail;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool renderFloat = false;
  int rate = 0;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  std::vector<Slot> slots;                 // handle h is slots[h - 1]
  ALuint toneSource = 0;
  std::vector<ALuint> toneBuffers;         // every buffer the tone queue owns
  std::vector<ALuint> idleToneBuffers;     // of those, the ones not queued
  std::deque<std::size_t> queuedToneFrames;  // the frames of each queued buffer, in queue order
  std::size_t queuedToneTotal = 0;         // their sum
  std::vector<int16_t> toneScratch;
  std::vector<float> renderScratch;
  void* alsa = nullptr;

  // Streams. The engine's thread owns `slots`; what a feeder thread also touches (every Stream
  // but its path, `feeding`, `starved`, `blockScratch`, `feederQuit`, the stall) is shared
  // under feedLock.
  std::mutex feedLock;
  std::condition_variable feedWake;
  std::vector<Stream*> feeding;      // the streams that play
  std::vector<int16_t> blockScratch;
  std::uint64_t starved = 0;
  bool feederQuit = false;
  long long stallAt = -1;            // stallStreamReads()
  std::chrono::milliseconds stallFor{0};
  std::thread feeder;                // on a device, from the first play to the last free
  int streams = 0;                   // streamed handles
  PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr;

  // Several Sound objects may live at once (tests); AL calls act on the current context.
  void bind() const {
    if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  // Before the first ALC call: OpenAL Soft and the libraries under it print to stderr when the
  // machine has no sound device. A user's own log level is left alone, and with it the noise.
  void quietLibraries() {
    const char* level = std::getenv("ALSOFT_LOGLEVEL");
    if (level && *level) return;
#if defined(_WIN32)
    _putenv_s("ALSOFT_LOGLEVEL", "0");
#else
    setenv("ALSOFT_LOGLEVEL", "0", 1);
#endif
#if defined(__linux__)
    if (!alsa) {
      alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
      if (alsa) {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
          set(quietAlsaHandler);
      }
    }
#endif
  }

  // Sources and the tone queue of a freshly made context.
  bool startOutput(ALCdevice* dev, ALCcontext* ctx, int outRate) {
    device = dev;
    context = ctx;
    rate = outRate;
    setThreadContext = alcIsExtensionPresent(dev, "ALC_EXT_thread_local_context")
                           ? reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(
                                 alcGetProcAddress(dev, "alcSetThreadContext"))
                           : nullptr;
    bind();
    alGetError();
    alGenSources(1, &toneSource);
    if (alGetError() != AL_NO_ERROR) {
      toneSource = 0;
      closeOutput();
      return false;
    }
    configureSource(toneSource);
    return true;
  }

  void configureSource(ALuint source) const {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    if (alIsExtensionPresent("AL_SOFT_direct_channels"))
      alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  }

  // Loaded sounds stay live handles, silent from now on.
  void closeOutput() {
    stopFeeder();
    if (context) {
      bind();
      for (Slot& loaded : slots) releaseOutput(loaded);
      if (toneSource) {
        alSourceStop(toneSource);
        alSourcei(toneSource, AL_BUFFER, 0);
        alDeleteSources(1, &toneSource);
      }
      if (!toneBuffers.empty())
        alDeleteBuffers(static_cast<ALsizei>(toneBuffers.size()), toneBuffers.data());
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
    device = nullptr;
    context = nullptr;
    loopback = renderFloat = false;
    renderSamples = nullptr;
    rate = 0;
    toneSource = 0;
    toneBuffers.clear();
    idleToneBuffers.clear();
    feeding.clear();
    setThreadContext = nullptr;
    queuedToneFrames.clear();
    queuedToneTotal = 0;
  }

  // Deletes a sound's AL objects; the handle stays as it is. Context bound.
  void releaseOutput(Slot& slot) {
    if (slot.stream) {
      std::lock_guard lock(feedLock);
      std::erase(feeding, slot.stream.get());
    }
    if (slot.source) alDeleteSources(1, &slot.source);  // first: it lets go of its buffers
    if (slot.buffer) alDeleteBuffers(1, &slot.buffer);
    slot.source = slot.buffer = 0;
    if (slot.stream) {
      Stream& stream = *slot.stream;
      if (!stream.buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(stream.buffers.size()), stream.buffers.data());
      std::string path = std::move(stream.path);
      stream = Stream{};
      stream.path = std::move(path);
    }
  }

  // Null for handle 0 (silently) and for an invalid handle (error 5).
  Slot* slot(int handle) {
    if (handle == 0) return nullptr;
    if (handle < 0 || handle > static_cast<int>(slots.size()) || !slots[handle - 1].live) {
      fail.raise(error::IllegalFunctionCall);
      return nullptr;
    }
    return &slots[handle - 1];
  }

  // The lowest free handle's slot (one past the end when all are taken), grown into the vector
  // before any AL object is made for it.
  std::size_t claimSlot() {
    std::size_t index = 0;
    while (index < slots.size() && slots[index].live) ++index;
    if (index < static_cast<std::size_t>(MAX_HANDLE) && index == slots.size()) slots.emplace_back();
    return index;
  }

  void start(int handle, bool looping) {
    Slot* played = slot(handle);
    if (!played || !played->source) return;
    bind();
    if (played->stream) {
      startStream(*played->stream, looping);
      return;
    }
    alSourceRewind(played->source);
    alSourcei(played->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSourcePlay(played->source);
  }

  // ---- Streams

  // From the beginning: the source emptied, the reader started afresh (the file read again
  // after a stop), its first block queued, and the feeder told.
  void startStream(Stream& stream, bool looping) {
    std::unique_ptr<OggStream> reader;
    {
      std::lock_guard lock(feedLock);
      std::erase(feeding, &stream);
      clearQueue(stream);
      stream.active = false;
      reader = std::move(stream.reader);
    }
    // Outside the lock, so the other streams are fed meanwhile: the file is read and decoded.
    try {
      if (!reader || !reader->restart()) {
        reader = std::make_unique<OggStream>();
        if (!reader->open(stream.path, rate)) return;  // the file changed since it was loaded
      }
    } catch (const std::bad_alloc&) {
      return;
    }
    {
      std::lock_guard lock(feedLock);
      stream.reader = std::move(reader);
      stream.looping = looping;
      stream.ended = false;
      stream.active = true;
      try {
        topUp(stream, blocksFor(START_AHEAD, rate));  // the feeder or the next render queues the rest
        if (stream.active) feeding.push_back(&stream);
      } catch (const std::bad_alloc&) {
        clearQueue(stream);
        stream.active = false;
        stream.reader.reset();
        return;
      }
    }
    startFeeder();
    feedWake.notify_all();
  }

  void pauseStream(Stream& stream) {
    std::lock_guard lock(feedLock);
    std::erase(feeding, &stream);
    stream.active = false;
    alSourcePause(stream.source);
  }

  void stopStream(Stream& stream) {
    std::unique_ptr<OggStream> reader;  // freed after the lock
    std::lock_guard lock(feedLock);
    std::erase(feeding, &stream);
    stream.active = false;
    clearQueue(stream);
    reader = std::move(stream.reader);
  }

  bool streamPlaying(Stream& stream) {
    std::lock_guard lock(feedLock);
    if (!stream.active) return false;
    if (!stream.ended) return true;
    ALint state = 0;
    alGetSourcei(stream.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  // The source stopped and emptied, standing at its start. Under feedLock.
  void clearQueue(Stream& stream) {
    alSourceStop(stream.source);
    alSourcei(stream.source, AL_BUFFER, 0);
    alSourceRewind(stream.source);
    stream.idle = stream.buffers;
    stream.queued.clear();
    stream.played = 0;
  }

  // Played blocks come off the queue and new ones go on until every buffer is queued or the
  // sound has ended; a playing source whose queue ran dry starts again. Under feedLock, with
  // the context current on the calling thread.
  void topUp(Stream& stream, int maxBlocks = INT_MAX) {
    ALint done = 0;
    alGetSourcei(stream.source, AL_BUFFERS_PROCESSED, &done);
    for (; done > 0 && !stream.queued.empty(); --done) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(stream.source, 1, &buffer);
      stream.idle.push_back(buffer);
      stream.played += static_cast<long long>(stream.queued.front());
      stream.queued.pop_front();
    }
    for (int blocks = 0; blocks < maxBlocks && !stream.idle.empty() && !stream.ended; ++blocks) {
      const std::size_t n = fill(stream);
      if (n < STREAM_BLOCK) {
        stream.ended = true;
        stream.reader.reset();
      }
      if (n == 0) break;
      const ALuint buffer = stream.idle.back();
      alBufferData(buffer, AL_FORMAT_STEREO16, blockScratch.data(),
                   static_cast<ALsizei>(n * 2 * sizeof(int16_t)), rate);
      alSourceQueueBuffers(stream.source, 1, &buffer);
      stream.idle.pop_back();
      stream.queued.push_back(n);
    }
    ALint state = 0;
    alGetSourcei(stream.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    if (stream.queued.empty()) {  // played to its end
      stream.active = false;
      return;
    }
    if (state == AL_STOPPED) ++starved;
    alSourcePlay(stream.source);
  }

  // The next block into blockScratch: whole unless the sound ends in it. A loop starts the
  // decoder and the filter afresh, as the loop of the whole sound sounded.
  std::size_t fill(Stream& stream) {
    if (!stream.reader) return 0;
    if (stallAt >= 0 && stream.played >= stallAt) {
      stallAt = -1;
      std::this_thread::sleep_for(stallFor);
    }
    std::size_t got = 0;
    try {
      blockScratch.resize(STREAM_BLOCK * 2);
      got = stream.reader->read(blockScratch.data(), STREAM_BLOCK);
      while (got < STREAM_BLOCK && stream.looping && stream.reader->restart()) {
        const std::size_t more = stream.reader->read(blockScratch.data() + got * 2, STREAM_BLOCK - got);
        if (more == 0) break;
        got += more;
      }
    } catch (const std::bad_alloc&) {
      return 0;  // what is queued plays out
    }
    return got;
  }

  // Under feedLock.
  void feedStreams() {
    for (Stream* stream : feeding) {
      try {
        topUp(*stream);
      } catch (const std::bad_alloc&) {
        stream->ended = true;  // what is queued plays out
        stream->reader.reset();
      }
    }
    std::erase_if(feeding, [](const Stream* stream) { return !stream->active; });
  }

  // The loopback output's feeding, before each block it renders.
  void feedNow() {
    bind();
    std::lock_guard lock(feedLock);
    feedStreams();
  }

  void startFeeder() {
    if (loopback || feeder.joinable()) return;
    feederQuit = false;  // no feeder runs: nothing shares it now
    try {
      feeder = std::thread([this] { feederLoop(); });
    } catch (const std::system_error&) {
      // Without a thread the streams play what was queued at their start.
    }
  }

  void stopFeeder() {
    if (!feeder.joinable()) return;
    {
      std::lock_guard lock(feedLock);
      feederQuit = true;
    }
    feedWake.notify_all();
    feeder.join();
  }

  void feederLoop() {
    // A context of its own for this thread; the engine's thread keeps binding the global one.
    if (setThreadContext) setThreadContext(context);
    else alcMakeContextCurrent(context);
    {
      std::unique_lock lock(feedLock);
      while (!feederQuit) {
        feedStreams();
        if (feeding.empty())
          feedWake.wait(lock, [this] { return feederQuit || !feeding.empty(); });
        else
          feedWake.wait_for(lock, FEED_PERIOD, [this] { return feederQuit; });
      }
    }
    if (setThreadContext) setThreadContext(nullptr);
  }

  // Takes the buffers that have played off the queue, for the next tones.
  void reclaimTones() {
    if (!toneSource) return;
    ALint done = 0;
    alGetSourcei(toneSource, AL_BUFFERS_PROCESSED, &done);
    while (done-- > 0) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(toneSource, 1, &buffer);
      if (!buffer) break;
      idleToneBuffers.push_back(buffer);
      if (!queuedToneFrames.empty()) {
        queuedToneTotal -= queuedToneFrames.front();
        queuedToneFrames.pop_front();
      }
    }
  }

  // Seconds until the tones queued so far have all sounded: the queued frames less those of
  // the current buffer already played (the source's offset counts from the queue's head).
  double toneBacklog() {
    if (!toneSource) return 0;
    bind();
    reclaimTones();
    if (queuedToneTotal == 0) return 0;
    ALint played = 0;
    alGetSourcei(toneSource, AL_SAMPLE_OFFSET, &played);
    const std::size_t done = played > 0 ? static_cast<std::size_t>(played) : 0;
    return static_cast<double>(queuedToneTotal - std::min(done, queuedToneTotal)) / rate;
  }

  void queueTone(double frequency, double seconds) {
    if (!std::isfinite(frequency) || !std::isfinite(seconds) || seconds < 0 ||
        (frequency != 0 && (frequency < 37 || frequency > 32767))) {
      fail.raise(error::IllegalFunctionCall);
      return;
    }
    if (!context) return;
    const double exact = std::round(seconds * rate);
    if (exact > static_cast<double>(MAX_STEREO_FRAMES)) {
      fail.raise(error::IllegalFunctionCall);
      return;
    }
    const std::size_t frames = static_cast<std::size_t>(exact);
    if (frames == 0) return;
    if (toneBacklog() > TONE_MAX_LAG) return;

    toneScratch.assign(frames * 2, 0);
    // Above half the output rate a tone cannot be represented: it stays silence.
    if (frequency > 0 && frequency < rate / 2.0) {
      const double step = 2 * std::numbers::pi * frequency / rate;
      const std::size_t ramp = std::min<std::size_t>(frames / 2, static_cast<std::size_t>(rate / 1000));
      for (std::size_t i = 0; i < frames; ++i) {
        double gain = TONE_AMPLITUDE * 32767;
        // A millisecond's ramp at both ends keeps tones in a row from clicking.
        if (i < ramp) gain *= static_cast<double>(i) / ramp;
        else if (frames - 1 - i < ramp) gain *= static_cast<double>(frames - 1 - i) / ramp;
        const int16_t v = static_cast<int16_t>(std::lrint(gain * std::sin(step * static_cast<double>(i))));
        toneScratch[2 * i] = v;
        toneScratch[2 * i + 1] = v;
      }
    }

    bind();
    ALuint buffer = 0;
    alGetError();
    if (!idleToneBuffers.empty()) {
      buffer = idleToneBuffers.back();
      idleToneBuffers.pop_back();
    } else {
      alGenBuffers(1, &buffer);
      if (alGetError() != AL_NO_ERROR) return;
      toneBuffers.push_back(buffer);
    }
    alBufferData(buffer, AL_FORMAT_STEREO16, toneScratch.data(),
                 static_cast<ALsizei>(toneScratch.size() * sizeof(int16_t)), rate);
    if (alGetError() != AL_NO_ERROR) {
      idleToneBuffers.push_back(buffer);
      return;
    }
    alSourceQueueBuffers(toneSource, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
      idleToneBuffers.push_back(buffer);
      return;
    }
    queuedToneFrames.push_back(frames);
    queuedToneTotal += frames;
    ALint state = 0;
    alGetSourcei(toneSource, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(toneSource);
  }
};

Sound::Sound(Failures& failures) : impl_(std::make_unique<Impl>(failures)) {}
Sound::~Sound() = default;

bool Sound::openDevice() {
  Impl& impl = *impl_;
  impl.closeOutput();
  impl.quietLibraries();
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) return false;
  const ALCint attrs[] = {ALC_STEREO_SOURCES, STEREO_SOURCES, 0};
  ALCcontext* ctx = alcCreateContext(dev, attrs);
  if (!ctx) ctx = alcCreateContext(dev, nullptr);  // an implementation that refuses the count
  if (!ctx) {
    alcCloseDevice(dev);
    return false;
  }
  ALCint freq = 0;
  alcGetIntegerv(dev, ALC_FREQUENCY, 1, &freq);
  if (freq <= 0) freq = 48000;
  return impl.startOutput(dev, ctx, freq);
}

bool Sound::openLoopback(int sampleRate) {
  Impl& impl = *impl_;
  impl.closeOutput();
  if (sampleRate <= 0) return false;
  impl.quietLibraries();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto isSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
      alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoop || !isSupported || !renderSamples) return false;
  ALCdevice* dev = openLoop(nullptr);
  if (!dev) return false;
  // Mixed in float and converted here: a 16-bit device dithers, which would put noise into
  // the silence that tests compare against.
  ALCenum type = ALC_FLOAT_SOFT;
  if (!isSupported(dev, sampleRate, ALC_STEREO_SOFT, type)) type = ALC_SHORT_SOFT;
  if (!isSupported(dev, sampleRate, ALC_STEREO_SOFT, type)) {
    alcCloseDevice(dev);
    return false;
  }
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, type,
                          ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE,
                          ALC_STEREO_SOURCES, STEREO_SOURCES, 0};
  ALCcontext* ctx = alcCreateContext(dev, attrs);
  if (!ctx) {
    alcCloseDevice(dev);
    return false;
  }
  if (!impl.startOutput(dev, ctx, sampleRate)) return false;
  impl.loopback = true;
  impl.renderFloat = type == ALC_FLOAT_SOFT;
  impl.renderSamples = renderSamples;
  return true;
}

void Sound::render(int16_t* stereoFrames, int frameCount) {
  Impl& impl = *impl_;
  if (!stereoFrames || frameCount <= 0) return;
  const std::size_t count = static_cast<std::size_t>(frameCount) * 2;
  if (!impl.loopback) {
    std::fill(stereoFrames, stereoFrames + count, int16_t{0});
    return;
  }
  // Streams are fed before every block's worth, so none runs dry within one. The blocks are a
  // multiple of the mixer's own step: the mix is the same as in one call.
  for (int done = 0; done < frameCount;) {
    const int n = std::min(frameCount - done, static_cast<int>(STREAM_BLOCK));
    impl.feedNow();
    int16_t* out = stereoFrames + static_cast<std::size_t>(done) * 2;
    if (impl.renderFloat) {
      const std::size_t samples = static_cast<std::size_t>(n) * 2;
      if (impl.renderScratch.size() < samples) impl.renderScratch.resize(samples);
      impl.renderSamples(impl.device, impl.renderScratch.data(), n);
      for (std::size_t i = 0; i < samples; ++i) {
        const float v = std::clamp(impl.renderScratch[i] * 32768.0f, -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrint(v));
      }
    } else {
      impl.renderSamples(impl.device, out, n);
    }
    done += n;
  }
  impl.bind();
  impl.reclaimTones();
}

int Sound::outputRate() const { return impl_->rate; }
bool Sound::hasOutput() const { return impl_->context != nullptr; }

int Sound::load(const std::string& path) {
  Impl& impl = *impl_;
  try {
    const std::size_t index = impl.claimSlot();
    if (index >= static_cast<std::size_t>(MAX_HANDLE)) return 0;

    Pcm pcm;
    files::Refusal refused = files::Refusal::None;
    if (!decodeOgg(path, pcm, &refused)) {
      impl.fail.loadFailed(path, kNotASound, refused);
      return 0;
    }
    Slot slot;
    if (impl.context) {
      const Pcm out = resample(pcm, impl.rate);
      pcm = Pcm{};
      if (out.samples.empty()) return 0;
      impl.bind();
      alGetError();
      alGenBuffers(1, &slot.buffer);
      if (alGetError() != AL_NO_ERROR) return 0;
      alBufferData(slot.buffer, AL_FORMAT_STEREO16, out.samples.data(),
                   static_cast<ALsizei>(out.samples.size() * sizeof(int16_t)), impl.rate);
      if (alGetError() == AL_NO_ERROR) alGenSources(1, &slot.source);
      if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &slot.buffer);
        return 0;
      }
      impl.configureSource(slot.source);
      alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(slot.buffer));
    }
    slot.live = true;
    impl.slots[index] = std::move(slot);
    return static_cast<int>(index) + 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int Sound::loadStreamed(const std::string& path) {
  Impl& impl = *impl_;
  try {
    const std::size_t index = impl.claimSlot();
    if (index >= static_cast<std::size_t>(MAX_HANDLE)) return 0;

    files::Refusal refused = files::Refusal::None;
    if (!checkOgg(path, impl.context ? impl.rate : 0, &refused)) {
      impl.fail.loadFailed(path, kNotASound, refused);
      return 0;
    }
    Slot slot;
    slot.stream = std::make_unique<Stream>();
    slot.stream->path = path;
    if (impl.context) {
      Stream& stream = *slot.stream;
      impl.bind();
      alGetError();
      alGenSources(1, &slot.source);
      if (alGetError() != AL_NO_ERROR) return 0;
      stream.buffers.assign(static_cast<std::size_t>(blocksFor(STREAM_AHEAD, impl.rate)), 0);
      alGenBuffers(static_cast<ALsizei>(stream.buffers.size()), stream.buffers.data());
      if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &slot.source);
        return 0;
      }
      impl.configureSource(slot.source);
      stream.source = slot.source;
      stream.idle = stream.buffers;
    }
    ++impl.streams;
    slot.live = true;
    impl.slots[index] = std::move(slot);
    return static_cast<int>(index) + 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void Sound::play(int handle) { impl_->start(handle, false); }
void Sound::loop(int handle) { impl_->start(handle, true); }

void Sound::pause(int handle) {
  Slot* slot = impl_->slot(handle);
  if (!slot || !slot->source) return;
  impl_->bind();
  if (slot->stream) impl_->pauseStream(*slot->stream);
  else alSourcePause(slot->source);
}

void Sound::stop(int handle) {
  Slot* slot = impl_->slot(handle);
  if (!slot || !slot->source) return;
  impl_->bind();
  if (slot->stream) impl_->stopStream(*slot->stream);
  else alSourceStop(slot->source);
}

void Sound::setVolume(int handle, double volume) {
  Slot* slot = impl_->slot(handle);
  if (!slot) return;
  slot->volume = volume > 0 ? static_cast<float>(std::min(volume, 1.0)) : 0.0f;  // NaN gives 0
  if (!slot->source) return;
  impl_->bind();
  alSourcef(slot->source, AL_GAIN, slot->volume);
}

bool Sound::playing(int handle) const {
  Slot* slot = impl_->slot(handle);
  if (!slot || !slot->source) return false;
  impl_->bind();
  if (slot->stream) return impl_->streamPlaying(*slot->stream);
  ALint state = 0;
  alGetSourcei(slot->source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void Sound::free(int handle) {
  Impl& impl = *impl_;
  Slot* slot = impl.slot(handle);
  if (!slot) return;
  if (slot->source || slot->buffer) {
    impl.bind();
    impl.releaseOutput(*slot);
  }
  const bool lastStream = slot->stream && --impl.streams == 0;
  *slot = Slot{};
  // The feeder ends with the last stream, so no thread outlives the music.
  if (lastStream) impl.stopFeeder();
}

Sound::StreamStats Sound::streamStats() const {
  Impl& impl = *impl_;
  std::lock_guard lock(impl.feedLock);
  return {impl.feeder.joinable(), impl.starved};
}

long long Sound::streamPosition(int handle) const {
  Impl& impl = *impl_;
  Slot* slot = impl.slot(handle);
  if (!slot || !slot->stream) return -1;
  if (!slot->source) return 0;
  impl.bind();
  std::lock_guard lock(impl.feedLock);
  ALint offset = 0;
  if (!slot->stream->queued.empty()) alGetSourcei(slot->source, AL_SAMPLE_OFFSET, &offset);
  return slot->stream->played + offset;
}

void Sound::stallStreamReads(long long frame, std::chrono::milliseconds hold) {
  Impl& impl = *impl_;
  std::lock_guard lock(impl.feedLock);
  impl.stallAt = frame;
  impl.stallFor = hold;
}

void Sound::beep() { impl_->queueTone(BEEP_FREQUENCY, BEEP_SECONDS); }
void Sound::tone(double frequency, double seconds) { impl_->queueTone(frequency, seconds); }
double Sound::toneBacklog() { return impl_->toneBacklog(); }
std::size_t Sound::toneBuffers() const { return impl_->toneBuffers.size(); }

}  // namespace gorv::sound
