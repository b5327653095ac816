// Releasing loaded assets: what nothing holds goes and is read again on the next load; what is
// still held stays shared.

#include <gtest/gtest.h>

#include "kit/core/AResourcesManager.h"
#include "tests/kit/KitTestSupport.h"

namespace Tarvio::Thornbell {
namespace {

using testing::KitTest;

class AResourcesManagerUnloadTest : public KitTest {};

TEST_F(AResourcesManagerUnloadTest, OnlyClipsNobodyHoldsAreReleased) {
  Tarvio::Testing::WriteWav(assets() / "Extra/Ping.wav", testing::Tone());
  Tarvio::Testing::WriteWav(assets() / "Extra/Pong.wav", testing::Tone());
  Engine::World& world = NewWorld();
  Engine::AudioClipRef held = AResourcesManager::Load<Engine::AudioClip>("Extra/Ping");
  // The reference returned here is a temporary, so once the statement ends the test holds no Pong
  // clip. Only the serial number is kept, because keeping the clip itself would stop it from being
  // released.
  uint64_t dropped = AResourcesManager::Load<Engine::AudioClip>("Extra/Pong")->serial();
  ASSERT_TRUE(held);

  EXPECT_EQ(AResourcesManager::UnloadUnusedAssets(world), 1u);
  EXPECT_EQ(AResourcesManager::Load<Engine::AudioClip>("Extra/Ping"), held) << "still shared";
  Engine::AudioClipRef again = AResourcesManager::Load<Engine::AudioClip>("Extra/Pong");
  ASSERT_TRUE(again) << "read from its file again";
  // A new serial shows that the clip was built again and not handed back from the earlier load.
  EXPECT_NE(again->serial(), dropped);
  EXPECT_EQ(AResourcesManager::UnloadUnusedAssets(), 0u) << "both held now";
  // This drops the test's only reference to the second Pong, so the next call finds one clip to
  // release while Ping is still held.
  again.reset();
  EXPECT_EQ(AResourcesManager::UnloadUnusedAssets(), 1u) << "the current world's";
}

}  // namespace
}  // namespace Tarvio::Thornbell
