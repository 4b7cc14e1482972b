// The per-test services and data folder (see TestServices.h).
#include "support/TestServices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/Services.h"

namespace ws {
namespace {

// Holds one test's services, their scope and its data folder, all renewed between tests by gtest's
// start and end events.
class FreshServices : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    services_ = std::make_unique<Services>();
    // The scope refers to the services, so it is made after them and dropped before them.
    scope_.emplace(*services_);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    // The services first: the store closes its file before its folder goes.
    scope_.reset();
    services_.reset();
    if (dir_) {
      // With an error code, a failed clean-up does not throw out of the listener.
      std::error_code ignored;
      std::filesystem::remove_all(*dir_, ignored);
      dir_.reset();
    }
  }
  const std::filesystem::path& DataDir() {
    if (!dir_) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = info ? std::string(info->test_suite_name()) + "-" + info->name() : "outside-a-test";
      for (char& c : name)
        if (c == '/') c = '_';  // parameterised names
      // Suite "All/Pipes" and test "Turn/0" in process 42 give "wellspring-All_Pipes-Turn_0-42";
      // the process id keeps test programs running at once apart.
      dir_ = std::filesystem::temp_directory_path() / ("wellspring-" + name + "-" + std::to_string(::getpid()));
      // Process ids get reused, so a folder left by a killed run is emptied first.
      std::filesystem::remove_all(*dir_);
      std::filesystem::create_directories(*dir_);
    }
    return *dir_;
  }

 private:
  std::unique_ptr<Services> services_;
  std::optional<Services::Scope> scope_;
  std::optional<std::filesystem::path> dir_;
};

FreshServices* gListener = nullptr;

}  // namespace

Services& TestServices() { return Services::Current(); }

// Needs InstallFreshServicesPerTest to have run, since gListener is null until then.
const std::filesystem::path& TestDataDir() { return gListener->DataDir(); }

void InstallFreshServicesPerTest() {
  if (gListener) return;
  gListener = new FreshServices();
  ::testing::UnitTest::GetInstance()->listeners().Append(gListener);  // gtest owns it from here
}

}  // namespace ws
