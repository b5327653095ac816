// Frames of the real game drawn offscreen at the window's size (720 × 1560) on whatever GL driver
// is there (Mesa's software renderer on a server, LIBGL_ALWAYS_SOFTWARE=1 on a desktop): the home
// screen of a returning player against a level in play. Each iteration steps the game one frame
// untimed, then times drawing the screen and reading it back, so the driver's rasterising is in
// the figure. Counters: draw calls, triangles, UI vertices and the scene's instances.
//
//   BM_ScreenFrame/0   Home (the monster on its stand, the menu, the level progress map)
//   BM_ScreenFrame/1   a level in play (the map, its enemies, the HUD)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/GameHost.h"
#include "game/collection/CharacterSelectionUI.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/MenuHome.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace {

using namespace Tarvio;

constexpr double kFrame = 1.0 / 60.0;

// The program's world assembly on a scratch save folder with an offscreen renderer, the first
// starter picked as a player picks it, and the home screen settled.
class ScreenHost {
 public:
  ScreenHost() : host_("screen-bench") {
    if (!host_.ok()) return;
    Engine::RendererConfig config;
    // SCREEN_BENCH_WINDOW=1 draws into a real window on the display instead, sized and
    // multisampled as the program's (under Xvfb: LIBGL_ALWAYS_SOFTWARE=1 for Mesa's renderer).
    const char* windowed = std::getenv("SCREEN_BENCH_WINDOW");
    config.window.offscreen = !(windowed && *windowed == '1');
    config.window.vsync = false;
    renderer_ = Engine::Renderer::Open(world(), config);
    if (!renderer_) return;
    world().RunFrames(3, kFrame);
    MenuHome* home = game() ? game()->menuHome.Get() : nullptr;
    SelectFirstMonster* pick = home ? home->selectFirstMonster.Get() : nullptr;
    if (!pick) return;
    pick->ChoseMonster(0);
    world().RunFrames(120, kFrame);  // the panel closes, the stand and the menu settle
    // RENDER_BENCH_SCREENSHOT=home.png shows what is measured at home.
    if (const char* shot = std::getenv("RENDER_BENCH_SCREENSHOT")) renderer_->Screenshot(shot);
    ok_ = game()->state() == Game::States::Home;
  }

  bool ok() const { return ok_; }
  Engine::World& world() { return host_.world(); }
  Engine::Renderer& renderer() { return *renderer_; }
  Game* game() const { return KPBehaviour::GAME.Get(); }

  bool StartLevel() {
    game()->state(Game::States::Playing);
    world().RunFrames(60, kFrame);
    KeepAlive();
    return game()->state() == Game::States::Playing;
  }
  /// The player cannot fall, so the level stays in play for as many frames as are measured.
  void KeepAlive() {
    Player* player = KPBehaviour::PLAYER.Get();
    if (Monster* m = player ? player->currentMonster.Get() : nullptr)
      m->hp(m->hpMax() > 0 ? m->hpMax() : 1000);
  }

 private:
  Bench::GameHost host_;
  Engine::Renderer* renderer_ = nullptr;  // the world's
  bool ok_ = false;
};

void BM_ScreenFrame(benchmark::State& state) {
  Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
  ScreenHost host;
  if (!host.ok()) {
    state.SkipWithError("the home screen could not be drawn (no GL context, or no scene)");
    return;
  }
  const bool level = state.range(0) == 1;
  if (level && !host.StartLevel()) {
    state.SkipWithError("the level did not start");
    return;
  }
  for (auto _ : state) {
    // One game frame untimed (it draws too, and the driver finishes that picture here), then
    // the timed picture of the screen as it stands, read back so the driver's work is in it.
    state.PauseTiming();
    if (level) host.KeepAlive();
    host.world().Step(kFrame);
    benchmark::DoNotOptimize(host.renderer().ReadPixels().pixels.data());
    state.ResumeTiming();
    benchmark::DoNotOptimize(host.renderer().ReadPixels().pixels.data());
  }
  const Engine::RenderStats& s = host.renderer().stats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  state.counters["ui_vertices"] = s.uiVertices;
  state.counters["instances"] = s.instances;
  state.SetLabel(level ? "level" : "home");
}
BENCHMARK(BM_ScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
