/*
 * Checks that the store of unsent posts keeps them unchanged and in order on disk, and that it
 * won't touch a file of another kind. Both tests work in a scratch directory. The first closes the
 * outbox and opens it again, so what it reads back must have come from the file.
 */
#include "platform/net/PostOutbox.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Log.h"
#include "tests/support/ScratchDir.h"

namespace Tarvio::Engine {
namespace {

TEST(PostOutbox, KeepsPostsByteForByteOldestFirstAcrossReopens) {
  Testing::ScratchDir dir("outbox");
  const auto file = dir.path() / PostOutbox::kFileName;
  // Built with a length, since a plain C string would end at the zero byte inside.
  const std::string binary("{\"a\":\"\0\xFF\"}", 11);
  {
    auto outbox = PostOutbox::Open(file);
    ASSERT_TRUE(outbox);
    PostOutbox::Id first = outbox->Add("http://h/1", binary);
    outbox->Add("http://h/2", "two");
    outbox->Add("http://h/3", "three");
    EXPECT_TRUE(outbox->Remove(first));
    EXPECT_FALSE(outbox->Remove(first));
    outbox->Add("http://h/4", "four");
    // After the removal, posts 2, 3 and 4 remain; the return value is the number dropped.
    EXPECT_EQ(outbox->TrimTo(2), 1u);  // "two" goes: the oldest beyond two
  }
  auto again = PostOutbox::Open(file);
  ASSERT_TRUE(again);
  auto posts = again->Oldest(10);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].body, "three");
  EXPECT_EQ(posts[1].url, "http://h/4");
  PostOutbox::Id fifth = again->Add("u", binary);
  EXPECT_GT(fifth, posts[1].id) << "ids are never reused";
  EXPECT_EQ(again->Oldest(5).back().body, binary);
}

TEST(PostOutbox, AFileThatIsNoOutboxIsRefusedAndLeftAlone) {
  Testing::ScratchDir dir("outbox");
  const auto file = dir.path() / PostOutbox::kFileName;
  const std::string junk(4096, 'x');
  std::ofstream(file, std::ios::binary) << junk;
  LogCapture log;
  EXPECT_EQ(PostOutbox::Open(file), nullptr);
  EXPECT_TRUE(log.ContainsFragment(file.string()));
  // Opened for another thread, the reason comes back instead of going to the log.
  log.Clear();
  std::string error;
  EXPECT_EQ(PostOutbox::Open(file, &error), nullptr);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  std::ifstream in(file, std::ios::binary);
  // Byte for byte the same after two refused opens.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), junk);
}

}  // namespace
}  // namespace Tarvio::Engine
