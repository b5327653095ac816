#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "platform/net/HttpClient.h"

namespace Tarvio::Engine {
namespace {

TEST(SharedLibraryTest, OpensTheFirstNameTheLoaderFindsAndBindsItsSymbols) {
  std::string error;
  auto none = SharedLibrary::Open({"libtarvio-none-1.so", "libtarvio-none-2.so"}, &error);
  EXPECT_EQ(none, nullptr);
  // Every name tried is reported.
  EXPECT_NE(error.find("libtarvio-none-1.so"), std::string::npos) << error;
  EXPECT_NE(error.find("libtarvio-none-2.so"), std::string::npos) << error;

  auto libm = SharedLibrary::Open({"libtarvio-none.so", "libm.so.6"}, &error);
  ASSERT_NE(libm, nullptr) << error;
  EXPECT_EQ(libm->name(), "libm.so.6");
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(BindSymbol(*libm, cosine, "cos", &error)) << error;
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_FALSE(BindSymbol(*libm, cosine, "tarvio_no_such_function", &error));
  EXPECT_EQ(cosine, nullptr);
  EXPECT_EQ(error, "libm.so.6 has no tarvio_no_such_function");
}

std::atomic<int> gPreloads{0};
bool CountingLoader(std::string*) {
  ++gPreloads;
  return true;
}

TEST(SharedLibraryTest, PreloadRunsTheLoaderOnAWorker) {
  gPreloads = 0;
  PreloadInBackground(&CountingLoader);
  for (int i = 0; i < 500 && gPreloads == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(gPreloads, 1);
}

bool CurlMapped() {
  for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"})
    if (void* h = dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {
      dlclose(h);  // drops only the reference NOLOAD added
      return true;
    }
  return false;
}

// A fresh process (the death-test machinery re-runs this test alone), since any earlier request
// in this one has loaded libcurl for good.
TEST(SharedLibraryDeathTest, HttpLoadsLibcurlAtTheFirstRequestOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool early = CurlMapped();
        HttpClient http;
        http.Poll();
        // A request refused before any transfer needs no library either.
        http.Get("ftp://127.0.0.1/file", {}, nullptr);
        http.Poll();
        bool beforeRequest = CurlMapped();
        http.Get("http://127.0.0.1:9/", {}, nullptr);
        bool afterRequest = CurlMapped();
        std::exit(!early && !beforeRequest && afterRequest ? 0 : 1 + early + 2 * beforeRequest);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Tarvio::Engine
