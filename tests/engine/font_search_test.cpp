// Finding the default typeface: the asset folder's own copy wins, then the system folders in
// order; a folder entry that is not a regular file is passed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/FontSearch.h"
#include "support/TestServices.h"

namespace fs = std::filesystem;

namespace ws {
namespace {

TEST(FontSearch, FirstFolderHoldingTheFileWins) {
  const fs::path root = TestDataDir();
  const std::vector<std::string> folders = {(root / "a").string(), (root / "b").string(), (root / "c").string()};
  for (const char* f : {"a", "b", "c"}) fs::create_directories(root / f);
  fs::create_directories(root / "a" / "Face.ttf");  // a folder of that name is no font
  std::ofstream(root / "b" / "Face.ttf") << "b";
  std::ofstream(root / "c" / "Face.ttf") << "c";
  EXPECT_EQ(FindFontFile("Face.ttf", folders), (root / "b" / "Face.ttf").string());
  EXPECT_EQ(FindFontFile("Other.ttf", folders), std::nullopt);
  EXPECT_EQ(FindFontFile("Face.ttf", {}), std::nullopt);
}

TEST(FontSearch, AssetFolderComesBeforeTheSystemAndDebianFirstAmongThem) {
  const std::vector<std::string> folders = FontFolders("/game");
  ASSERT_GE(folders.size(), 2u);
  EXPECT_EQ(folders[0], "/game/fonts");
  EXPECT_EQ(folders[1], "/usr/share/fonts/truetype/dejavu");
}

TEST(FontSearch, FoldersReadAsAList) {
  EXPECT_EQ(JoinFolders({}), "");
  EXPECT_EQ(JoinFolders({"/a"}), "/a");
  EXPECT_EQ(JoinFolders({"/a", "/b"}), "/a and /b");
  EXPECT_EQ(JoinFolders({"/a", "/b", "/c"}), "/a, /b and /c");
}

}  // namespace
}  // namespace ws
