// Every test runs on services of its own: a listener installed in each test program builds a
// fresh Services before a test starts and drops it after the test has ended, so nothing one
// test puts in the store, the folders, the hooks or the clock reaches the next one, and no test
// puts such state back by hand.
#pragma once

#include <filesystem>

namespace ws {

class Services;

// The running test's services (the installed ones).
Services& TestServices();
// A fresh empty folder for the running test, named after it; made on first use and removed
// after the test, once its services (and so its store's file) are closed.
const std::filesystem::path& TestDataDir();
// Installs the listener; the test programs' shared start-up calls it once.
void InstallFreshServicesPerTest();

}  // namespace ws
