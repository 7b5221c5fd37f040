/*
 * Exercises the naming, deletion and writing of background image files against a real temporary
 * folder. Deletion succeeds only for a regular file or link that has the program's own name form
 * and lies directly in the cache folder, so the tests place near misses around it and check that
 * they survive. Writing must create the folder when needed, pick an unused name and report a
 * refusal as an empty result.
 */
#include "services/backgroundfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/tempdir.h"

namespace qm::services {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, since an output stream does not make them. The stream is a
// temporary, so the file is flushed and closed by the end of the statement and the next line can
// rely on it.
void touch(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Reads in binary mode so the bytes are compared exactly as written. A file that cannot be opened
// reads as an empty string.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BackgroundFileName, HasTheProgramsOwnForm) {
  EXPECT_EQ(backgroundFileName(1765000000000, "png"), "background_1765000000000.png");
  for (const char* name :
       {"background_1.png", "background_1765000000000.jpg", "background_0.webp"}) {
    EXPECT_TRUE(isBackgroundFileName(name)) << name;
  }
  // Each name breaks the form in one place: no digits, no extension, an upper-case or double
  // extension, a letter among the digits, a prefix before the fixed part, or too long an
  // extension.
  for (const char* name : {"", "background_.png", "background_12", "background_12.", "photo.png",
                           "background_12.PNG", "background_12.tar.gz", "background_1a.png",
                           "xbackground_1.png", "background_1.longextension"}) {
    EXPECT_FALSE(isBackgroundFileName(name)) << name;
  }
}

class BackgroundFilesTest : public ::testing::Test {
 protected:
  test::TempDir root;
  // Must stay declared after root, because members are initialised in declaration order. This is
  // only a path; the folder itself does not exist until a test or the tested code makes it.
  fs::path cache = root.path() / "cache";
};

TEST_F(BackgroundFilesTest, DeletesOnlyItsOwnFilesInsideTheCacheFolder) {
  const fs::path own = cache / "background_100.png";
  const fs::path foreign = cache / "holiday.png";
  const fs::path outside = root.path() / "background_200.png";
  const fs::path nested = cache / "sub" / "background_300.png";
  for (const fs::path& file : {own, foreign, outside, nested}) {
    touch(file);
  }
  fs::create_directories(cache / "background_400.png");

  EXPECT_FALSE(deleteOwnBackgroundFile(foreign.string(), cache));
  EXPECT_FALSE(deleteOwnBackgroundFile(outside.string(), cache));
  EXPECT_FALSE(deleteOwnBackgroundFile(nested.string(), cache));
  // The last component has the right form and the path resolves to the existing outside file, so
  // only resolving the ".." can tell that it is not in the cache.
  EXPECT_FALSE(deleteOwnBackgroundFile((cache / ".." / "background_200.png").string(), cache))
      << "a path that climbs out of the folder";
  EXPECT_FALSE(deleteOwnBackgroundFile((cache / "background_400.png").string(), cache))
      << "a folder of that name";
  EXPECT_FALSE(deleteOwnBackgroundFile("", cache));
  EXPECT_FALSE(deleteOwnBackgroundFile("background_100.png", cache)) << "relative to elsewhere";
  // A false result alone would not prove that the files were left alone.
  for (const fs::path& file : {foreign, outside, nested}) {
    EXPECT_TRUE(fs::exists(file)) << file;
  }

  EXPECT_TRUE(deleteOwnBackgroundFile((cache / "." / "background_100.png").string(), cache));
  EXPECT_FALSE(fs::exists(own));
  EXPECT_FALSE(deleteOwnBackgroundFile(own.string(), cache)) << "gone already: nothing to do";
}

TEST_F(BackgroundFilesTest, ALinkedCacheFolderIsTheSameFolder) {
  fs::create_directories(cache);
  const fs::path link = root.path() / "link";
  fs::create_directory_symlink(cache, link);
  touch(cache / "background_5.jpg");
  // The two paths share no textual prefix beyond the root, so the folders have to be compared
  // after links are resolved.
  EXPECT_TRUE(deleteOwnBackgroundFile((link / "background_5.jpg").string(), cache));

  // A link inside the folder named like ours goes, but never what it points to.
  const fs::path target = root.path() / "precious.jpg";
  touch(target);
  fs::create_symlink(target, cache / "background_6.jpg");
  EXPECT_TRUE(deleteOwnBackgroundFile((cache / "background_6.jpg").string(), cache));
  EXPECT_TRUE(fs::exists(target));
}

TEST_F(BackgroundFilesTest, WritesANewFileAndNeverOverwrites) {
  const auto first = writeBackgroundFile(cache, "one", "png", 1000);
  ASSERT_TRUE(first.has_value()) << "the folder is made when missing";
  EXPECT_EQ(*first, cache / "background_1000.png");
  EXPECT_EQ(contents(*first), "one");

  // The number 1000 is already taken, so the next free one, 1001, is used and the first file keeps
  // its content.
  const auto second = writeBackgroundFile(cache, "two", "png", 1000);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, cache / "background_1001.png");
  EXPECT_EQ(contents(*first), "one");
  EXPECT_EQ(contents(*second), "two");
  EXPECT_FALSE(fs::exists(cache / "background_1001.png.part"));

  // An extension holding a path separator would move the file out of the cache folder, so it is
  // refused.
  EXPECT_EQ(writeBackgroundFile(cache, "x", "../png", 2000), std::nullopt);
  EXPECT_EQ(writeBackgroundFile(fs::path(), "x", "png", 2000), std::nullopt);
  touch(root.path() / "file");
  EXPECT_EQ(writeBackgroundFile(root.path() / "file", "x", "png", 2000), std::nullopt)
      << "a cache folder that is a file";
}

}  // namespace
}  // namespace qm::services
