// Libraries opened at run time: a missing library or function is a readable error, never a
// crash or a null call.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/RuntimeLibrary.h"

namespace ws {
namespace {

TEST(runtimeLibrary, MissingLibrariesAndFunctionsAreNamedInTheError) {
  RuntimeLibrary absent = RuntimeLibrary::Open("libwellspring-no-such-library.so.9", "the test library");
  EXPECT_FALSE(absent.Ok());
  EXPECT_NE(absent.Error().find("cannot load the test library"), std::string::npos) << absent.Error();
  EXPECT_NE(absent.Error().find("libwellspring-no-such-library.so.9"), std::string::npos) << absent.Error();
  decltype(&std::strlen) length = &std::strlen;
  EXPECT_FALSE(absent.Resolve("strlen", &length));
  EXPECT_EQ(length, nullptr);

  RuntimeLibrary libc = RuntimeLibrary::Open("libc.so.6", "libc");
  ASSERT_TRUE(libc.Ok()) << libc.Error();
  ASSERT_TRUE(libc.Resolve("strlen", &length));
  EXPECT_EQ(length("four"), 4u);
  void (*missing)() = nullptr;
  EXPECT_FALSE(libc.Resolve("wellspring_no_such_function", &missing));
  EXPECT_FALSE(libc.Ok());
  EXPECT_EQ(libc.Error(), "the libc found has no wellspring_no_such_function");
}

}  // namespace
}  // namespace ws
