// The web build's stand-in for OpenAL Soft's extension header: the
// declarations engine/audio names, with their published values. The
// browser's OpenAL (emscripten) has the float32 buffer formats; it has no
// loopback device, which Audio finds out at run time and does without.
#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_STEREO_SOFT 0x1501
#define ALC_FLOAT_SOFT 0x1406

typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar* name);
typedef ALCboolean (*LPALCISRENDERFORMATSUPPORTEDSOFT)(ALCdevice* device, ALCsizei frequency, ALCenum channels,
                                                      ALCenum type);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice* device, ALCvoid* buffer, ALCsizei samples);
