#pragma once
// OpenAL Soft, opened when the first audio device opens instead of being named in the program:
// it and the sound-server libraries it names were most of what the loader mapped at exec. The
// functions Audio calls are pointers of the same names in namespace Tarvio::Engine (see
// render/SdlLibrary.h for the pattern); call LoadOpenAl() before the first of them.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <string>

#define TARVIO_OPENAL_FUNCTIONS(X)                                                             \
  X(alBufferData) X(alDeleteBuffers) X(alDeleteSources) X(alDistanceModel) X(alGenBuffers)     \
  X(alGenSources) X(alGetError) X(alGetSourcef) X(alGetSourcei) X(alIsExtensionPresent)        \
  X(alListenerfv) X(alSourcePause) X(alSourcePlay) X(alSourceStop) X(alSourcef) X(alSourcefv)  \
  X(alSourcei) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext)                      \
  X(alcGetCurrentContext) X(alcGetString) X(alcMakeContextCurrent) X(alcOpenDevice)

namespace Tarvio::Engine {

#define TARVIO_OPENAL_POINTER(name) inline decltype(&::name) name = nullptr;
TARVIO_OPENAL_FUNCTIONS(TARVIO_OPENAL_POINTER)
#undef TARVIO_OPENAL_POINTER
// AL_SOFT_deferred_updates: bound when the library has them (null otherwise).
inline LPALDEFERUPDATESSOFT alDeferUpdatesSOFT = nullptr;
inline LPALPROCESSUPDATESSOFT alProcessUpdatesSOFT = nullptr;

/// Opens OpenAL once per process and binds the functions above. False, with `error` saying why
/// (no OpenAL installed, or one without a function Audio calls), when there is no OpenAL; the
/// pointers then stay null and Audio runs its sounds silently on their clocks. The error reads
/// "OpenAL could not be loaded: <what was tried>".
bool LoadOpenAl(std::string* error = nullptr);

}  // namespace Tarvio::Engine
