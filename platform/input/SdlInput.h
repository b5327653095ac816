#pragma once
// The SDL backend of Input. The window code pumps SDL's queue and hands every event here; SDL's
// own types stay in the .cpp, so the event goes in untyped.

namespace Tarvio::Engine {

class Input;

namespace SdlInput {

/// Translates one `const SDL_Event*` (keyboard, mouse, touch finger, text input, game controller
/// axis / button / added / removed, window resize) into InputEvents pushed on `input`. Returns
/// how many were pushed; events of no interest push none.
int Translate(const void* sdlEvent, Input& input);

/// Starts SDL's game-controller subsystem once (it needs no display). SDL then queues a
/// controller-added event for every controller already attached, which Translate opens. False,
/// with a warning, when SDL refuses.
bool InitGamepads();
/// Closes the opened controllers and stops the subsystem when InitGamepads started it.
void ShutdownGamepads();

}  // namespace SdlInput
}  // namespace Tarvio::Engine
