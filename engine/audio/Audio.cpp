/*
 * Keeps OpenAL voices in step with the AudioSources and turns frame time into output frames. The
 * constructor opens the default output or a loopback device and then configures the context. Each
 * EndFrame counts whole output frames, lets Sync retire, start and adjust voices, renders them to
 * memory on a loopback device, and last advances the sources by the same count. The sources own
 * the play positions; the device is given one when a voice starts and then runs on by itself.
 * Without a context the device steps are skipped.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// Owns the OpenAL handles and everything made in their context. The object exists even when
// nothing could be opened; a null context is what marks that case.
struct Audio::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool floatBuffers = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::vector<float> mix;

    struct ClipBuffer {
        std::weak_ptr<AudioClip> clip;
        ALuint buffer = 0;
    };
    struct Playing {
        ALuint source = 0;
        bool running = false;   // alSourcePlay issued and not paused since
    };
    // Keyed by address, which a new clip may reuse after an old one dies; the weak_ptr in the
    // entry tells the two apart.
    std::unordered_map<const AudioClip*, ClipBuffer> buffers;
    std::unordered_map<std::uint64_t, Playing> playing;   // by voice id
    // Stopped sources with no buffer attached, ready for AcquireSource to hand out again.
    std::vector<ALuint> spareSources;

    ~Device() { Close(); }

    bool OpenDefault() {
        device = alcOpenDevice(nullptr);
        if (!device) return false;
        context = alcCreateContext(device, nullptr);
        if (!context || !alcMakeContextCurrent(context)) {
            Close();
            return false;
        }
        ALCint rate = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
        Audio::outputSampleRate = rate > 0 ? rate : Audio::loopbackSampleRate;
        return true;
    }

    bool OpenLoopback() {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        // Extension functions are looked up at run time; if one is missing, loopback is given up
        // before a device is opened.
        renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !supported || !renderSamples) return false;
        device = open(nullptr);
        if (!device) return false;
        if (!supported(device, Audio::loopbackSampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            Close();
            return false;
        }
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, Audio::loopbackSampleRate, 0};
        context = alcCreateContext(device, attributes);
        if (!context || !alcMakeContextCurrent(context)) {
            Close();
            return false;
        }
        loopback = true;
        Audio::outputSampleRate = Audio::loopbackSampleRate;
        return true;
    }

    void Configure() {
        floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
        // Every source sits on the listener: no distance fading or panning.
        alDistanceModel(AL_NONE);
        alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    }

    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source. Both need the context, which must stop being current before it is destroyed, and the
    // device closes last. Also used after a half-finished open, when the containers are empty.
    void Close() {
        if (context) {
            for (auto& [id, p] : playing) Retire(p.source);
            playing.clear();
            if (!spareSources.empty()) alDeleteSources(static_cast<ALsizei>(spareSources.size()), spareSources.data());
            spareSources.clear();
            for (auto& [key, b] : buffers) alDeleteBuffers(1, &b.buffer);
            buffers.clear();
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
            context = nullptr;
        }
        if (device) alcCloseDevice(device);
        device = nullptr;
        loopback = false;
    }

    // Stops a source and keeps it for the next voice.
    void Retire(ALuint source) {
        alSourceStop(source);
        // Detaching the buffer lets PurgeDeadBuffers delete it while the source itself is kept.
        alSourcei(source, AL_BUFFER, 0);
        spareSources.push_back(source);
    }

    // Uploads a clip's samples once and returns the same buffer for later voices of that clip; 0
    // means OpenAL could not create or fill it.
    ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end()) {
            if (it->second.clip.lock() == clip) return it->second.buffer;
            alDeleteBuffers(1, &it->second.buffer);   // a dead clip's address, reused
            buffers.erase(it);
        }
        // Clears any older error, so the checks below speak only of this buffer.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return 0;
        const auto& samples = clip->Samples();
        const bool stereo = clip->Channels() == 2;
        if (floatBuffers) {
            alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, samples.data(),
                         static_cast<ALsizei>(samples.size() * sizeof(float)), clip->Frequency());
        } else {
            std::vector<ALshort> pcm(samples.size());
            // Clamping first keeps loud samples from wrapping round: 0.5 becomes 16384, and both
            // 1.0 and 2.0 become 32767.
            for (std::size_t i = 0; i < samples.size(); ++i)
                pcm[i] = static_cast<ALshort>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
            alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                         static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), clip->Frequency());
        }
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        buffers[clip.get()] = ClipBuffer{clip, buffer};
        return buffer;
    }

    ALuint AcquireSource() {
        if (!spareSources.empty()) {
            ALuint s = spareSources.back();
            spareSources.pop_back();
            return s;
        }
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0;   // out of device voices: this one stays silent
        // Set once per source; Retire leaves these settings alone, so a reused source still has
        // them.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
        return s;
    }

    void PurgeDeadBuffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Brings the device's voices in line with the sources' state.
    void Sync() {
        // A volume that is not finite mutes the output, since clamp would let NaN through.
        alListenerf(AL_GAIN, std::isfinite(AudioListener::volume) ? std::clamp(AudioListener::volume, 0.0f, 1.0f) : 0.0f);

        struct Wanted {
            const AudioSource* source;
            const AudioSource::Voice* voice;
            bool looping;
        };
        // Rebuilt on every call. Its pointers lead into the sources' own voices, so it must not
        // outlive this function.
        std::unordered_map<std::uint64_t, Wanted> wanted;
        for (const AudioSource* s : AudioSource::All()) {
            if (s->MainIsCurrent()) wanted[s->mainVoice->id] = {s, &*s->mainVoice, s->loop};
            for (const auto& v : s->oneShots) wanted[v.id] = {s, &v, false};
        }
        for (auto it = playing.begin(); it != playing.end();) {
            if (!wanted.contains(it->first)) {
                Retire(it->second.source);
                it = playing.erase(it);
            } else {
                ++it;
            }
        }
        // Runs after the retiring loop, so buffers of voices that just ended are already detached
        // and can be deleted.
        PurgeDeadBuffers();

        for (const auto& [id, w] : wanted) {
            auto found = playing.find(id);
            if (found == playing.end()) {
                const ALuint buffer = BufferFor(w.voice->clip);
                // A voice without a buffer or source is not entered in playing, so the next Sync
                // tries again, from the position reached by then.
                if (!buffer) continue;
                const ALuint source = AcquireSource();
                if (!source) continue;
                alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
                // Converting a double beyond the range of ALint is undefined, so the position is
                // limited first.
                const double maxFrame = static_cast<double>(std::numeric_limits<ALint>::max());
                alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(std::min(w.voice->position, maxFrame)));
                found = playing.emplace(id, Playing{source, false}).first;
            }
            Playing& p = found->second;
            const float pitch = w.source->ClampedPitch();
            alSourcef(p.source, AL_GAIN, w.source->ClampedVolume() * w.voice->volumeScale);
            // AL_PITCH has to stay above zero; a pitch of 0 or less is carried out by the pause
            // below instead.
            alSourcef(p.source, AL_PITCH, std::max(pitch, 1e-3f));
            alSourcei(p.source, AL_LOOPING, w.looping ? AL_TRUE : AL_FALSE);
            // Play and pause are issued only on a change. Calling alSourcePlay on a source that is
            // already playing would restart it from the beginning.
            const bool hold = w.source->Held() || pitch <= 0.0f;
            if (hold && p.running) {
                alSourcePause(p.source);
                p.running = false;
            } else if (!hold && !p.running) {
                alSourcePlay(p.source);
                p.running = true;
            }
        }
    }

    // Starts every voice again at its source's position on the next Sync.
    void Resync() {
        for (auto& [id, p] : playing) Retire(p.source);
        playing.clear();
    }
};

Audio::Audio(bool headless) : device(std::make_unique<Device>()) {
    if (instance) Log::Warning("A second audio service was created; it replaces the first as the running one");
    instance = this;
    if (!headless && device->OpenDefault()) {
        Log::Info("Audio: playing on the default output device");
    } else if (device->OpenLoopback()) {
        Log::Info(headless ? "Audio: headless, mixing to memory"
                           : "Audio: no output device could be opened, mixing to memory");
    } else {
        Log::Warning("Audio: no device available; sounds advance but are not mixed");
        outputSampleRate = loopbackSampleRate;
        // Configure makes AL calls, which need a current context, so it is skipped here. The
        // sample rate is still set because EndFrame counts frames with it.
        return;
    }
    device->Configure();
}

Audio::~Audio() {
    device.reset();
    // If a later service has taken over, its pointer is left in place.
    if (instance == this) instance = nullptr;
}

bool Audio::IsLoopback() const { return device->loopback; }
bool Audio::HasDevice() const { return device->context != nullptr; }
const std::vector<float>& Audio::LastMix() const { return device->mix; }

void Audio::EndFrame() {
    const int rate = outputSampleRate;
    const float dt = Time::unscaledDeltaTime;
    // The fraction carries over so that rounding does not add up. At 48000 Hz a frame of 0.0167 s
    // is 801.6 frames: 801 are used and 0.6 is kept, and the next such frame gives 802.2, so 802.
    // Zero, negative or non-finite times add nothing.
    if (std::isfinite(dt) && dt > 0.0f) frameRemainder += static_cast<double>(dt) * rate;
    const double whole = std::floor(frameRemainder);
    frameRemainder -= whole;
    const auto frames = static_cast<std::int64_t>(whole);

    if (device->context) {
        device->Sync();
        if (device->loopback) {
            // Bounds the memory and work of a long frame. After 2.5 s at 48000 Hz, 120000 frames
            // are due but 48000 are rendered, which is 96000 floats in stereo.
            const auto cap = static_cast<std::int64_t>(maxRenderSeconds * static_cast<float>(rate));
            const std::int64_t rendered = std::min(frames, cap);
            device->mix.assign(static_cast<std::size_t>(rendered) * 2, 0.0f);
            if (rendered > 0) device->renderSamples(device->device, device->mix.data(), static_cast<ALCsizei>(rendered));
            // The sources are about to advance further than the device has played, so its voices
            // are dropped and the next Sync starts them at the new positions.
            if (rendered < frames) device->Resync();
        }
    }
    // Comes after Sync and rendering, so a new voice is heard from its position before this
    // frame's advance. Runs without a device too.
    for (AudioSource* s : AudioSource::All()) s->Advance(frames, rate);
}

} // namespace engine
