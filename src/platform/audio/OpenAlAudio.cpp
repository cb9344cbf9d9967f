#include "platform/audio/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
// The browser's OpenAL (on Web Audio) has no extensions header and no loopback device.
#include "platform/web/Browser.h"
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
// The browser's OpenAL takes float samples (it lists AL_EXT_float32) under the extension's value.
constexpr ALenum AL_FORMAT_MONO_FLOAT32 = 0x10010;
#else
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "platform/core/Log.h"

namespace lh {

namespace {

// AL refuses a pitch of zero or less; a voice asked for one plays as slowly as AL allows.
constexpr float kMinPitch = 1.0f / 256;

struct DeviceCloser {
    void operator()(ALCdevice* d) const { alcCloseDevice(d); }
};
struct ContextDestroyer {
    void operator()(ALCcontext* c) const {
        if (alcGetCurrentContext() == c) alcMakeContextCurrent(nullptr);
        alcDestroyContext(c);
    }
};

/// An AL object name (buffer or source) that deletes itself. Only destroyed while its
/// context is current, which Impl's destructor guarantees.
template <void (*Delete)(ALsizei, const ALuint*)>
class AlName {
public:
    AlName() = default;
    explicit AlName(ALuint id) : id_(id) {}
    AlName(AlName&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    AlName& operator=(AlName&& o) noexcept {
        if (this != &o) {
            reset();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    ~AlName() { reset(); }
    ALuint get() const { return id_; }
    void reset() {
        if (id_) Delete(1, &id_);
        id_ = 0;
    }

private:
    ALuint id_ = 0;
};

void deleteBuffers(ALsizei n, const ALuint* ids) { alDeleteBuffers(n, ids); }
void deleteSources(ALsizei n, const ALuint* ids) { alDeleteSources(n, ids); }
using AlBuffer = AlName<deleteBuffers>;
using AlSource = AlName<deleteSources>;

}  // namespace

struct OpenAlAudio::Impl {
    struct Clip {
        std::string name;
        AlBuffer buffer;
    };
    struct Voice {
        AlSource source;
        uint32_t clip = 0;
        float pitch = 1;
    };

    // Declaration order is teardown order reversed: sources, then buffers, then the
    // context, then the device.
    std::unique_ptr<ALCdevice, DeviceCloser> device;
    std::unique_ptr<ALCcontext, ContextDestroyer> context;
    std::vector<Clip> clips;  // handle id = index + 1
    std::unordered_map<uint32_t, Voice> voices;
    uint32_t nextVoice = 1;
    bool floatBuffers = false;
    bool warnedNoSources = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

    ~Impl() {
        if (!context) return;
        bind();
        voices.clear();
        clips.clear();
    }

    // Several audio systems may be alive at once (a test's capture next to the game's
    // device); AL calls act on the current context, so each entry point selects its own.
    void bind() const {
        if (alcGetCurrentContext() != context.get()) alcMakeContextCurrent(context.get());
    }

    Voice* voice(VoiceHandle h) {
        auto it = voices.find(h.id);
        return it == voices.end() ? nullptr : &it->second;
    }

    std::string open(const LoopbackFormat* loopback) {
        std::vector<ALCint> attrs;
        if (loopback) {
#ifdef __EMSCRIPTEN__
            return "the browser's OpenAL has no loopback device";
#else
            if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
                return "the OpenAL library has no loopback device (ALC_SOFT_loopback)";
            auto openLoopback =
                reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
                alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
            renderSamples =
                reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            if (!openLoopback || !formatSupported || !renderSamples)
                return "the OpenAL library lists ALC_SOFT_loopback but lacks its functions";
            device.reset(openLoopback(nullptr));
            if (!device) return "the OpenAL loopback device did not open";
            ALCenum channels = loopback->channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
            ALCenum type = loopback->float32 ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT;
            if (!formatSupported(device.get(), loopback->sampleRate, channels, type))
                return "the OpenAL loopback device cannot render " + std::to_string(loopback->sampleRate) + " Hz " +
                       (loopback->channels == 2 ? "stereo " : "mono ") + (loopback->float32 ? "float" : "16-bit");
            attrs = {ALC_FORMAT_CHANNELS_SOFT, channels, ALC_FORMAT_TYPE_SOFT, type, ALC_FREQUENCY,
                     loopback->sampleRate};
#ifdef ALC_HRTF_SOFT
            // Head-related filtering would colour the capture; a plain pan is what we measure.
            attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
#endif
#endif
        } else {
            device.reset(alcOpenDevice(nullptr));
            if (!device) return "no sound device could be opened";
        }
#ifdef ALC_OUTPUT_LIMITER_SOFT
        // Many effects at once may add up past full scale: the library's limiter keeps the
        // master bus below it, for the capture's float samples as for a card's.
        attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
#endif
        attrs.push_back(0);
        context.reset(alcCreateContext(device.get(), attrs.empty() ? nullptr : attrs.data()));
        if (!context) return "the OpenAL context could not be created";
        bind();
        alDistanceModel(AL_NONE);
        floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32");
#ifdef __EMSCRIPTEN__
        // The page may not make a sound before the player's first touch, click or key.
        if (!loopback) browser::resumeAudioOnGesture();
#endif
        return {};
    }
};

OpenAlAudio::OpenAlAudio(const LoopbackFormat* loopback) : impl_(std::make_unique<Impl>()) {
    openError_ = impl_->open(loopback);
}

OpenAlAudio::~OpenAlAudio() = default;

std::unique_ptr<OpenAlAudio> OpenAlAudio::openDevice(std::string* whyNot) {
    std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio(nullptr));
    if (!audio->openError().empty()) {
        if (whyNot) *whyNot = audio->openError();
        return nullptr;
    }
    return audio;
}

ClipHandle OpenAlAudio::createClip(std::string name, std::vector<float> monoSamples, int sampleRate) {
    impl_->bind();
    ALuint id = 0;
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        debugLog::line("Audio: no buffer for clip " + name);
        return {};
    }
    AlBuffer buffer(id);
    if (!monoSamples.empty() && sampleRate > 0) {
        if (impl_->floatBuffers) {
            alBufferData(id, AL_FORMAT_MONO_FLOAT32, monoSamples.data(),
                         static_cast<ALsizei>(monoSamples.size() * sizeof(float)), sampleRate);
        } else {
            std::vector<int16_t> pcm(monoSamples.size());
            for (size_t i = 0; i < pcm.size(); ++i)
                pcm[i] = static_cast<int16_t>(std::lround(std::clamp(monoSamples[i], -1.0f, 1.0f) * 32767.0f));
            alBufferData(id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                         sampleRate);
        }
        if (alGetError() != AL_NO_ERROR) debugLog::line("Audio: clip " + name + " was refused by OpenAL");
    }
    impl_->clips.push_back({std::move(name), std::move(buffer)});
    return ClipHandle{static_cast<uint32_t>(impl_->clips.size())};
}

VoiceHandle OpenAlAudio::createVoice() {
    impl_->bind();
    ALuint id = 0;
    alGetError();
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        if (!impl_->warnedNoSources) debugLog::line("Audio: OpenAL has no more sources; further voices are silent");
        impl_->warnedNoSources = true;
        return {};
    }
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0, 0, 0);
    uint32_t handle = impl_->nextVoice++;
    Impl::Voice v;
    v.source = AlSource(id);
    impl_->voices.emplace(handle, std::move(v));
    return VoiceHandle{handle};
}

void OpenAlAudio::setClip(VoiceHandle h, ClipHandle clip) {
    Impl::Voice* v = impl_->voice(h);
    if (!v) return;
    if (clip.id > impl_->clips.size()) clip = {};
    impl_->bind();
    // AL only swaps the buffer of a source that is not playing.
    alSourceStop(v->source.get());
    alSourcei(v->source.get(), AL_BUFFER, clip ? static_cast<ALint>(impl_->clips[clip.id - 1].buffer.get()) : 0);
    v->clip = clip.id;
}

void OpenAlAudio::setVolume(VoiceHandle h, float volume) {
    if (Impl::Voice* v = impl_->voice(h)) {
        impl_->bind();
        alSourcef(v->source.get(), AL_GAIN, std::max(volume, 0.0f));
    }
}

void OpenAlAudio::setPitch(VoiceHandle h, float pitch) {
    if (Impl::Voice* v = impl_->voice(h)) {
        impl_->bind();
        v->pitch = pitch;
        alSourcef(v->source.get(), AL_PITCH, std::max(pitch, kMinPitch));
    }
}

void OpenAlAudio::setLoop(VoiceHandle h, bool loop) {
    if (Impl::Voice* v = impl_->voice(h)) {
        impl_->bind();
        alSourcei(v->source.get(), AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

void OpenAlAudio::play(VoiceHandle h) {
    Impl::Voice* v = impl_->voice(h);
    if (!v || v->clip == 0) return;
    impl_->bind();
    // Playing a playing source restarts it from the beginning, which is what a voice does.
    alSourcePlay(v->source.get());
}

void OpenAlAudio::stop(VoiceHandle h) {
    if (Impl::Voice* v = impl_->voice(h)) {
        impl_->bind();
        alSourceStop(v->source.get());
    }
}

bool OpenAlAudio::isPlaying(VoiceHandle h) const {
    auto it = impl_->voices.find(h.id);
    if (it == impl_->voices.end()) return false;
    impl_->bind();
    ALint state = AL_STOPPED;
    alGetSourcei(it->second.source.get(), AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenAlAudio::destroyVoice(VoiceHandle h) {
    auto it = impl_->voices.find(h.id);
    if (it == impl_->voices.end()) return;
    impl_->bind();
    alSourceStop(it->second.source.get());
    impl_->voices.erase(it);
}

void OpenAlAudio::update(uint64_t, float) {}

void OpenAlAudio::applyMasterGain(float gain) {
    alListenerf(AL_GAIN, gain);
}

void OpenAlAudio::renderSamples(void* out, int frames) {
    if (!impl_->renderSamples || frames <= 0) return;
    impl_->bind();
    impl_->renderSamples(impl_->device.get(), out, frames);
}

const std::string& OpenAlAudio::clipName(VoiceHandle h) const {
    static const std::string kNone;
    auto it = impl_->voices.find(h.id);
    if (it == impl_->voices.end() || it->second.clip == 0) return kNone;
    return impl_->clips[it->second.clip - 1].name;
}

float OpenAlAudio::pitchOf(VoiceHandle h) const {
    auto it = impl_->voices.find(h.id);
    return it == impl_->voices.end() ? 1.0f : it->second.pitch;
}

}  // namespace lh
