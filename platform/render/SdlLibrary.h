#pragma once
// SDL2, opened when the first window, gamepad or rumble motor needs it instead of at every start:
// SDL and the display, audio and input libraries it names cost a headless run more than the
// rest of its start. The functions the engine calls are pointers of the same names in namespace
// Tarvio::Engine, so code in that namespace calls `SDL_CreateWindow(...)` as usual and reaches
// the loaded library; a call from outside the namespace would not link (the program does not
// name SDL). Call LoadSdl() (cheap after the first time) before the first SDL call of a path.

#include <SDL.h>

#include <string>

#define TARVIO_SDL_FUNCTIONS(X)                                                               \
  X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_GetCurrentVideoDriver)                       \
  X(SDL_GetDisplayUsableBounds) X(SDL_GetError) X(SDL_InitSubSystem) X(SDL_QuitSubSystem)       \
  X(SDL_WasInit) X(SDL_PollEvent) X(SDL_ResetHint) X(SDL_SetHint) X(SDL_StartTextInput)        \
  X(SDL_GL_CreateContext) X(SDL_GL_DeleteContext) X(SDL_GL_GetDrawableSize)                    \
  X(SDL_GL_LoadLibrary) X(SDL_GL_UnloadLibrary)                                                \
  X(SDL_GL_MakeCurrent) X(SDL_GL_ResetAttributes) X(SDL_GL_SetAttribute)                       \
  X(SDL_GL_SetSwapInterval) X(SDL_GL_SwapWindow) X(SDL_NumJoysticks) X(SDL_IsGameController)   \
  X(SDL_GameControllerOpen) X(SDL_GameControllerClose) X(SDL_GameControllerName)               \
  X(SDL_GameControllerHasRumble) X(SDL_GameControllerRumble) X(SDL_GameControllerGetJoystick)  \
  X(SDL_JoystickInstanceID)

namespace Tarvio::Engine {

#define TARVIO_SDL_POINTER(name) inline decltype(&::name) name = nullptr;
TARVIO_SDL_FUNCTIONS(TARVIO_SDL_POINTER)
#undef TARVIO_SDL_POINTER

/// Opens SDL2 once per process and binds the functions above. False, with `error` saying why
/// (no SDL installed, or one without a function the engine calls), when SDL cannot be used; the
/// pointers then stay null and the caller takes its no-SDL path.
bool LoadSdl(std::string* error = nullptr);
/// True once LoadSdl has succeeded.
bool SdlLoaded();

/// Runs `start` (SDL calls that take long, such as starting the video system) on a worker
/// thread. Until it returns, LoadSdl on any other thread waits for it, so SDL is never entered
/// from two threads at once. Only one such start runs per process; false (and nothing run) when
/// one already ran or no thread could be started.
bool StartSdlInBackground(void (*start)());

}  // namespace Tarvio::Engine
