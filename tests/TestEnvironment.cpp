// Every test program runs headless: SDL's dummy video and audio drivers and the source tree's
// assets, unless the caller's environment already says otherwise; and every test runs on fresh
// services of its own (tests/support/TestServices.h). Linked into each test program
// as an object of its own, so the set-up runs before any test does. (CTest's ENVIRONMENT property
// cannot carry more than one variable through test discovery, so it is set here instead.)
#include <cstdlib>

namespace ws {
void InstallFreshServicesPerTest();
}

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("WELLSPRING_ASSETS", WELLSPRING_TEST_ASSETS, 0);
    ws::InstallFreshServicesPerTest();
  }
};

const TestEnvironment kEnvironment;

}  // namespace
