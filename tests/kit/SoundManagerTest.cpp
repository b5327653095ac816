/*
 * Checks the sound manager against the silent device's record of what it was told to play, and
 * against the number of pooled players. The fixture boots a hub, allows effects and music in the
 * live configuration and empties the record; a test then plays something, runs frames and reads
 * the record back. Reading also clears it, so a check covers only what happened since the read
 * before. Frames count as 1/60 s of game time, which is what the repeat windows are measured in.
 */
#include "kit/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"

namespace Tarvio::Thornbell {
namespace {

using Engine::AudioPlayRecord;
using Engine::LogCapture;
using testing::KitTest;

class SoundManagerTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    hub_ = Boot();
    sound_ = hub_->soundManager();
    ASSERT_NE(sound_, nullptr);
    // Set on the live configuration, so the tests don't depend on what the shipped asset says.
    config().SoundEffect = true;
    config().SoundMusic = true;
    Played();  // drop anything start-up did
  }

  /// What the device did since the last call.
  std::vector<AudioPlayRecord> Played() { return Engine::Audio::Of(world()).TakeRecords(); }
  /// The clips started since the last call (plays and one-shots).
  std::vector<std::string> PlayedClips() {
    // Other kinds of record are skipped, but they are used up all the same: a later call to Played
    // won't return them.
    std::vector<std::string> out;
    for (const auto& r : Played())
      if (r.kind == AudioPlayRecord::Kind::Play || r.kind == AudioPlayRecord::Kind::OneShot)
        out.push_back(r.clip);
    return out;
  }

  // Both belong to the world and are gone once TearDown drops it.
  KPManager* hub_ = nullptr;
  SoundManager* sound_ = nullptr;
};

TEST_F(SoundManagerTest, EffectsObeyTheSettingTheVolumeAndTheConfiguration) {
  struct Case {
    const char* what;
    bool configOn;
    bool settingOn;
    float volume;
    bool plays;
  };
  const Case cases[] = {
      {"all on", true, true, 1.0f, true},
      {"switched off by the player", true, false, 1.0f, false},
      {"volume 0", true, true, 0.0f, false},
      {"off in the configuration", false, true, 1.0f, false},
  };
  for (const Case& c : cases) {
    config().SoundEffect = c.configOn;
    sound_->EnableEffects(c.settingOn);
    sound_->SetEffectsVolume(c.volume);
    // Ten frames are about 0.17 s, well over the 0.03 s window, so a silent row is due to its
    // settings.
    world().RunFrames(10);  // past any window
    size_t before = sound_->PooledPlayerCount();
    // The row's name serves as the key, so a row that plays needs a new player. A refused effect
    // must not leave one behind, which the pool count shows.
    Engine::AudioSource* src = sound_->PlayEffect(std::string("Coin"), 1.0f, c.what, 0.03f);
    EXPECT_EQ(src != nullptr, c.plays) << c.what;
    EXPECT_EQ(sound_->PooledPlayerCount(), before + (c.plays ? 1 : 0)) << c.what;
    EXPECT_EQ(PlayedClips().size(), c.plays ? 1u : 0u) << c.what;
  }
}

TEST_F(SoundManagerTest, TheRepeatWindowIsPerKeyInGameTime) {
  Engine::AudioSource* first = sound_->PlayEffect("Win", 1.0f, "", 0.03f);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(sound_->PlayEffect("Win", 1.0f, "", 0.03f), nullptr) << "same frame: dropped";
  EXPECT_NE(sound_->PlayEffect("Win", 1.0f, "a", 0.03f), nullptr) << "another key plays";
  // Players are kept per clip and key: "", "a" and "b" make three for the one clip.
  EXPECT_NE(sound_->PlayEffect("Win", 1.0f, "b", 0.03f), nullptr);
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"Win", "Win", "Win"}));
  EXPECT_EQ(sound_->PooledPlayerCount(), 3u);

  // Game time stands still at time scale 0: real frames pass, the window does not.
  world().time().timeScale = 0;
  world().RunFrames(30);
  EXPECT_EQ(sound_->PlayEffect("Win", 1.0f, "", 0.03f), nullptr);
  world().time().timeScale = 1;
  // Two frames make 0.033 s, just over the window of 0.03 s; one frame, at 0.017 s, would not be
  // enough.
  world().RunFrames(2);  // 1/30 s of game time
  EXPECT_EQ(sound_->PlayEffect("Win", 1.0f, "", 0.03f), first) << "same player, played again";
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"Win"}));
  EXPECT_EQ(sound_->PooledPlayerCount(), 3u) << "repeats create no players";

  // A long window (a monster's cry) holds for its whole length.
  ASSERT_NE(sound_->PlayEffect("Punch1", 1.0f, 1.1f, "", 2.5f), nullptr);
  // 120 frames are 2 s, still inside the window of 2.5 s. The refused try below must not start the
  // window anew: 31 more frames bring the total to about 2.52 s, and the effect plays again.
  world().RunFrames(120);
  EXPECT_EQ(sound_->PlayEffect("Punch1", 1.0f, 1.1f, "", 2.5f), nullptr);
  world().RunFrames(31);
  EXPECT_NE(sound_->PlayEffect("Punch1", 1.0f, 1.1f, "", 2.5f), nullptr);
}

TEST_F(SoundManagerTest, AnUnknownEffectIsLoggedAndPlaysNothing) {
  LogCapture log;
  EXPECT_EQ(sound_->PlayEffect("Nope", 1.0f, "", 0.03f), nullptr);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "[SOUNDMANAGER] EFFECT NOT FOUND Nope"));
  EXPECT_EQ(sound_->PooledPlayerCount(), 0u);
  sound_->StopEffect("Nope");
  // Two in all: one from playing and one from stopping. Pausing adds none, as the next check
  // shows.
  EXPECT_EQ(log.Count("[SOUNDMANAGER] EFFECT NOT FOUND Nope"), 2);
  sound_->PauseEffect("Nope");  // no player: nothing to say
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(SoundManagerTest, OnlyALoopingEffectPausesAndItKeepsItsVolume) {
  sound_->SetEffectsVolume(0.5f);
  Engine::AudioSource* loop = sound_->PlayEffect("Coin", 0.8f, 1.0f, true, "", 0.03f);
  ASSERT_NE(loop, nullptr);
  // The effect's own 0.8 times the effects volume of 0.5.
  EXPECT_FLOAT_EQ(loop->volume(), 0.4f);
  EXPECT_TRUE(loop->loop());
  EXPECT_TRUE(loop->isPlaying());
  sound_->PauseEffect("Coin");
  EXPECT_TRUE(loop->isPaused());
  sound_->UnPauseEffect("Coin");
  EXPECT_FALSE(loop->isPaused());

  sound_->SetEffectsVolume(1.0f);
  EXPECT_FLOAT_EQ(loop->volume(), 0.4f) << "a playing effect keeps its volume";
  // Three frames are 0.05 s, enough to get past the repeat window.
  world().RunFrames(3);
  ASSERT_EQ(sound_->PlayEffect("Coin", 0.8f, 1.0f, true, "", 0.03f), loop);
  EXPECT_FLOAT_EQ(loop->volume(), 0.8f) << "the next play takes the new one";

  sound_->PlayEffect("Win", 1.0f, "", 0.03f);
  LogCapture log;
  // This effect has a player, unlike the unknown one in the test above, but it doesn't loop, so
  // the pause is refused with a log line.
  sound_->PauseEffect("Win");
  EXPECT_TRUE(log.Contains("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING Win"));
}

TEST_F(SoundManagerTest, ASpatialEffectFollowsItsParentAndGoesWithIt) {
  Engine::GameObject* monster = world().CreateObject("Monster");
  monster->transform().position({5, 0, 0});
  Engine::AudioSource* src =
      sound_->PlayEffect("Punch1", 1.0f, 1.0f, &monster->transform(), 7.0f, false, "", 0.03f);
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->transform().parent(), &monster->transform());
  EXPECT_EQ(src->gameObject().name(), "AudioSourceEffects-Punch1");
  // The player sits exactly on its parent, so its world position is the monster's.
  EXPECT_EQ(src->transform().position().x, 5.0f);
  EXPECT_EQ(src->spatialBlend(), 1.0f);
  EXPECT_EQ(src->maxDistance(), 7.0f);
  EXPECT_EQ(src->rolloffMode(), Engine::AudioRolloffMode::Custom);

  world().Destroy(monster);
  // The frames let the delayed Destroy happen and also carry the clock past the repeat window, so
  // the next play isn't dropped as a repeat.
  world().RunFrames(3);
  EXPECT_EQ(sound_->PooledPlayerCount(), 0u) << "the player went with its parent";
  Engine::AudioSource* again = sound_->PlayEffect("Punch1", 1.0f, "", 0.03f);
  ASSERT_NE(again, nullptr) << "a new player replaces it";
  // With no parent given, the new player goes under the sound manager.
  EXPECT_EQ(again->transform().parent(), &sound_->transform());
}

TEST_F(SoundManagerTest, PlayersAreCopiedFromTheElementTemplateWhenOneIsSet) {
  Engine::GameObject* element = world().CreateTemplate("Element");
  element->tag("Sfx");
  auto* source = element->AddComponent<Engine::AudioSource>();
  // Otherwise the copy could start by itself on waking, and the record might show more than the
  // one play asked for.
  source->playOnAwake(false);
  // The distance and the tag are marks to recognise the copy by: they can only have come from the
  // template.
  source->minDistance(3.0f);
  element->AddComponent<SoundElement>()->audioSource = source;
  sound_->pfSoundElement = element->GetComponent<SoundElement>();

  Engine::AudioSource* played = sound_->PlayEffect("Coin", 1.0f, "", 0.03f);
  ASSERT_NE(played, nullptr);
  EXPECT_NE(played, source) << "a copy plays, not the template";
  EXPECT_TRUE(played->gameObject().CompareTag("Sfx"));
  EXPECT_EQ(played->minDistance(), 3.0f);
  EXPECT_EQ(played->gameObject().name(), "AudioSourceEffects-Coin");
  EXPECT_EQ(played->transform().parent(), &sound_->transform());
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"Coin"}));
}

TEST_F(SoundManagerTest, MusicFollowsItsSwitchesAndVolume) {
  config().SoundMusic = false;
  sound_->PlayMusic("Theme", 0.5f);
  EXPECT_EQ(sound_->GetMusicAudiosource(), nullptr) << "not allowed: nothing made";

  config().SoundMusic = true;
  sound_->SetMusicVolume(0.8f);
  sound_->PlayMusic("Theme", 0.5f);
  Engine::AudioSource* music = sound_->GetMusicAudiosource();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->loop());
  EXPECT_TRUE(music->isPlaying());
  // 0.5 from the call times the music volume of 0.8. The call's share is remembered, so the change
  // to 0.5 below gives 0.25 on the running music.
  EXPECT_FLOAT_EQ(music->volume(), 0.4f);
  sound_->SetMusicVolume(0.5f);
  EXPECT_FLOAT_EQ(music->volume(), 0.25f);
  sound_->SetMusicVolume(-1);
  EXPECT_FLOAT_EQ(KPDataManager::GetSoundMusicVolume(), 0.5f) << "negative only re-applies";

  sound_->ToggleMusic();  // off
  EXPECT_TRUE(music->isPaused());
  // Unpausing obeys the player's switch, so only ToggleMusic gets the music going again.
  sound_->UnPauseMusic();
  EXPECT_TRUE(music->isPaused()) << "music switched off stays paused";
  sound_->ToggleMusic();  // on
  EXPECT_FALSE(music->isPaused());

  LogCapture log;
  sound_->PlayMusic("Missing", 1.0f);
  EXPECT_TRUE(log.Contains("[SOUNDMANAGER] MUSIC NOT FOUND Missing"));
  // The clip is looked up before the player is touched, so a wrong name doesn't cut off the
  // current music.
  EXPECT_EQ(music->clip()->name(), "Theme") << "the player is left as it was";
  sound_->StopMusic();
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(SoundManagerTest, AnAudioPlayComponentPlaysItsClipWhenItStarts) {
  Engine::GameObject* go = world().CreateObject("Chest");
  auto* play = go->AddComponent<KPAudioPlay>();
  // Assigned before the first frame, as the clip is played when the component starts.
  play->audioClip = sound_->GetEffectAudioClip("Coin");
  // This one has no clip and must add nothing to the record.
  world().CreateObject("Silent")->AddComponent<KPAudioPlay>();
  world().RunFrames(1);
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"Coin"}));
}

}  // namespace
}  // namespace Tarvio::Thornbell
