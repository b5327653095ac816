/*
 * Calls the registration functions of animation, camera, UI, physics and rendering in turn, then
 * enters the two audio types in the registry directly, as no audio function is called here.
 */
#include "platform/EngineComponents.h"

#include "platform/anim/Animators.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/Camera.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiSystem.h"

namespace Tarvio::Engine {

void RegisterEngineComponents() {
  RegisterAnimComponents();
  RegisterCameraComponents();
  RegisterUiComponents();
  Physics::RegisterComponents();
  RegisterRenderComponents();
  ComponentRegistry::Register<AudioSource>();
  ComponentRegistry::Register<AudioListener>();
}

}  // namespace Tarvio::Engine
