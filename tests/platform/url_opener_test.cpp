// Opening links: which addresses are opened, the exact argument vector the opener gets (the
// address is one argument, never interpreted), and one real start of a harmless program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/Log.h"
#include "platform/UrlOpener.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

class UrlOpenerTest : public ::testing::Test {
 protected:
  // Each test's services start on the recording default with nothing recorded.
};

TEST_F(UrlOpenerTest, PlainAddressesGoToTheOpenerVerbatimAsOneArgument) {
  const char* cases[] = {
      "market://details?id=com.wellspring.game",
      "https://example.org/a?b=c&d=e",
      "http://example.org",
      "market://x; rm -rf /",           // a shell would run the second half; the opener gets text
      "https://example.org/$(reboot)`id`|cat",
      "https://example.org/caf\xc3\xa9",  // UTF-8 is fine
  };
  for (const char* url : cases) {
    SCOPED_TRACE(url);
    UrlOpener::ClearRecorded();
    LogCapture log;
    EXPECT_TRUE(UrlOpener::Open(url));
    auto calls = UrlOpener::Recorded();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", url}));
    EXPECT_TRUE(log.Contains(std::string("open url: ") + url));
  }
}

TEST_F(UrlOpenerTest, AnythingElseIsRefusedWithAnErrorAndNothingStarts) {
  const std::string cases[] = {
      "",
      "market://",                       // nothing after the scheme
      "file:///etc/passwd",
      "javascript:alert(1)",
      "--help",                          // would be read as an option by the opener
      " https://example.org",            // not at the start
      "HTTPS://example.org",
      "https://example.org/\nsecond line",
      "https://example.org/\tx",
      std::string("https://example.org/\0x", 21),
      "https://example.org/\x7f",
      "market://details?id=\x1b[31m",
  };
  for (const std::string& url : cases) {
    SCOPED_TRACE(url);
    LogCapture log;
    EXPECT_FALSE(UrlOpener::Open(url));
    EXPECT_TRUE(log.Contains("open url: refused"));
    EXPECT_FALSE(log.Contains("\x1b")) << "a refused address is not echoed with its control characters";
  }
  EXPECT_TRUE(UrlOpener::Recorded().empty());
}

TEST_F(UrlOpenerTest, AnInstalledLauncherGetsTheCallAndItsFailureIsReported) {
  std::vector<std::vector<std::string>> seen;
  UrlOpener::SetLauncher([&](const std::vector<std::string>& argv) {
    seen.push_back(argv);
    return false;
  });
  EXPECT_FALSE(UrlOpener::Open("https://example.org"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0][1], "https://example.org");
  EXPECT_TRUE(UrlOpener::Recorded().empty());
}

// No child of this process is left, reaped or not (WNOWAIT looks without reaping).
bool NoChildLeft() {
  siginfo_t info{};
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD;
}

TEST(UrlOpenerSystem, StartsTheProgramWithoutWaitingAndReapsIt) {
  fs::path marker = fs::temp_directory_path() / ("ws-url-opener-" + std::to_string(::getpid()));
  fs::remove(marker);
  UrlOpener::Launcher launch = UrlOpener::SystemLauncher();
  ASSERT_TRUE(launch({"touch", marker.string()}));
  bool ran = false, reaped = false;
  for (int i = 0; i < 500 && !(ran && reaped); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ran = fs::exists(marker);
    reaped = ran && NoChildLeft();
  }
  EXPECT_TRUE(ran) << "the program never ran";
  EXPECT_TRUE(reaped) << "the child was left as a zombie";
  fs::remove(marker);

  LogCapture log;
  EXPECT_FALSE(launch({"wellspring-no-such-program-here", "x"}));
  EXPECT_TRUE(log.Contains("open url: could not start wellspring-no-such-program-here"));
}

}  // namespace
}  // namespace ws
