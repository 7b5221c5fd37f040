/*
 * Drives the background image row of the settings page, mostly through its widgets, and checks the
 * stored setting, the files in the cache folder, the address field and the snackbars. A download
 * test first scripts an answer on a local HTTP server, then types the address and waits, because a
 * path with no script when the request arrives gets a 404. Two parameterised suites cover answers
 * that are accepted and answers that are refused. The remaining tests cover which files may be
 * deleted, clearing, picking a local file and recognising a format from its bytes.
 */
#include "pages/settings/backgroundimages.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settingseditcontroller.h"
#include "model/settingsmodel.h"
#include "pages/settings/appearancesection.h"
#include "pages/settings/settingscontrols.h"
#include "pages/settings/settingsmetrics.h"
#include "services/backgroundfiles.h"
#include "tests/pages/settings/settingsfixture.h"

namespace qm::pages {
namespace {

namespace fs = std::filesystem;
using test::settings::imageBytes;
using test::settings::ImageServer;
using test::settings::SettingsFixture;

// A missing folder counts as empty, since directory_iterator would throw on it. Subfolders are not
// entered, and the order of the result is unspecified, so a comparison with a fixed list suits one
// entry at most.
std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> found;
  if (fs::exists(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// Creates the parent folders first, because the fixture holds the cache folder as a path without
// creating it. The stream is a temporary that closes at the end of its statement, so the file is
// complete when this returns.
void writeFile(const fs::path& path, const QByteArray& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

// The member order matters: f creates the application that the server's socket and the page need,
// and light is reached through page. The page itself belongs to the host widget inside f, so it is
// held here by reference.
struct BackgroundTest : ::testing::Test {
  explicit BackgroundTest(std::string_view locale = "en") : f(locale) {}

  SettingsFixture f;
  ImageServer server;
  SettingsPage& page = f.makePage();
  BackgroundImageSetting* light = page.appearance()->lightImage();

  std::optional<std::string> stored() const { return f.storedString("settings_background_image"); }

  // Types the address and presses Enter; waits for the download to end.
  void confirm(const std::string& address) {
    QLineEdit* edit = light->urlField()->edit();
    // The field can already show a stored path, and typed keys would be added to it.
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(address));
    QTest::keyClick(edit, Qt::Key_Return);
    // A failed ASSERT leaves this helper but not the calling test, which then goes on to its own
    // checks.
    ASSERT_TRUE(f.settleUntil([&] { return !light->isBusy(); })) << "the download did not end";
    f.settle();
  }
};

struct DownloadCase {
  std::string name;
  std::string path;
  QByteArray body;
  std::string extension;
  // GoogleTest finds this by the argument's type and prints the short name instead of the bytes of
  // the body.
  friend void PrintTo(const DownloadCase& c, std::ostream* out) { *out << c.name; }
};

class BackgroundDownloads : public BackgroundTest,
                            public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(BackgroundDownloads, StoreTheImageAsAFileNamedByItsFormat) {
  const DownloadCase& c = GetParam();
  // An address without a path asks for "/".
  server.answers[c.path.empty() ? "/" : c.path] = {200, c.body};
  confirm(server.url(c.path));
  ASSERT_TRUE(stored().has_value()) << "snackbars: " << f.snackbars.shown.size();
  const fs::path file(*stored());
  // Both sides are resolved first, so that a temporary folder reached through a symbolic link
  // still compares equal.
  EXPECT_EQ(fs::weakly_canonical(file.parent_path()), fs::weakly_canonical(f.cache));
  EXPECT_TRUE(services::isBackgroundFileName(file.filename().string())) << file;
  EXPECT_EQ(file.extension().string(), "." + c.extension);
  std::ifstream in(file, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, c.body.toStdString()) << "the bytes as they came";
  EXPECT_EQ(light->urlField()->edit()->text().toStdString(), *stored());
  EXPECT_TRUE(light->preview()->isVisible());
  EXPECT_TRUE(light->preview()->showsImage());
  EXPECT_TRUE(page.appearance()->darkImage()->isVisible())
      << "the dark row comes with a light image";
  EXPECT_TRUE(f.snackbars.shown.empty());
}

// The expected extension follows the body and not the address: MisnamedJpeg asks for /photo.png,
// receives JPEG bytes and must be stored as jpg. The server looks up the whole request target, so
// the Bmp script includes its query.
INSTANTIATE_TEST_SUITE_P(
    Addresses, BackgroundDownloads,
    ::testing::Values(DownloadCase{"Png", "/wall.png", imageBytes("PNG"), "png"},
                      DownloadCase{"NoExtension", "/image", imageBytes("PNG"), "png"},
                      DownloadCase{"NoPath", "", imageBytes("JPG"), "jpg"},
                      DownloadCase{"MisnamedJpeg", "/photo.png", imageBytes("JPG"), "jpg"},
                      DownloadCase{"Bmp", "/a.bmp?size=2", imageBytes("BMP"), "bmp"}),
    [](const auto& testCase) { return testCase.param.name; });

struct FailureCase {
  std::string name;
  int status;
  QByteArray body;
  std::string message;
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class BackgroundDownloadFailures : public BackgroundTest,
                                   public ::testing::WithParamInterface<FailureCase> {};

// Starts with an own file already stored, so that a refused answer has something to lose. This is
// the other half of the replacement test: the old file may go after a success, never after a
// failure.
TEST_P(BackgroundDownloadFailures, LeaveTheSettingAndItsFileAsTheyWere) {
  const fs::path old = f.cache / "background_100.png";
  writeFile(old, imageBytes("PNG"));
  page.controller().setBackgroundImage(old.string());
  f.settle();
  const FailureCase& c = GetParam();
  server.answers["/x"] = {c.status, c.body};
  confirm(server.url("/x"));
  EXPECT_EQ(stored(), old.string());
  EXPECT_TRUE(fs::exists(old));
  EXPECT_EQ(filesIn(f.cache), std::vector<fs::path>{old}) << "nothing new written";
  ASSERT_EQ(f.snackbars.shown.size(), 1U);
  EXPECT_EQ(f.snackbars.shown.front(), "Error: " + c.message);
  EXPECT_EQ(f.snackbars.kinds.front(), SnackbarKind::error);
  EXPECT_EQ(light->urlField()->edit()->text().toStdString(), server.url("/x"))
      << "what was typed stays for another try";
}

// TruncatedImage keeps the PNG signature but ends inside the first chunk, so a check of the
// leading bytes alone would not refuse it. Oversize is one byte over the limit and is no image
// either, so its expected message also fixes that the size is reported ahead of the content.
INSTANTIATE_TEST_SUITE_P(
    Answers, BackgroundDownloadFailures,
    ::testing::Values(
        FailureCase{"NotFound", 404, "missing", "The image could not be downloaded (status 404)"},
        FailureCase{"NotAnImage", 200, "<html>hello</html>", "The file is not an image"},
        FailureCase{"TruncatedImage", 200, imageBytes("PNG").left(30), "The file is not an image"},
        FailureCase{"Oversize", 200, QByteArray(static_cast<qsizetype>(kMaxImageBytes) + 1, 'x'),
                    "The answer is too large"}),
    [](const auto& testCase) { return testCase.param.name; });

// The locale has to be given at construction, because the fixture looks up its texts and builds
// the page while the members are initialised.
struct ChineseBackgroundTest : BackgroundTest {
  ChineseBackgroundTest() : BackgroundTest("zh") {}
};

TEST_F(ChineseBackgroundTest, AFailedDownloadSaysWhyInChinese) {
  server.answers["/x"] = {404, "missing"};
  confirm(server.url("/x"));
  server.answers["/y"] = {200, "<html>hello</html>"};
  confirm(server.url("/y"));
  server.answers["/z"] = {200, QByteArray(static_cast<qsizetype>(kMaxImageBytes) + 1, 'x')};
  confirm(server.url("/z"));
  // A server that has listened and is then deleted leaves an address where nothing answers. The
  // address must be read before the delete, as it contains the port the system assigned.
  ImageServer* gone = new ImageServer();
  const std::string address = gone->url("/a.png");
  delete gone;
  confirm(address);
  // The snackbars are compared in order, one for each attempt. The three refused answers carry the
  // error prefix, while the failed connection has a network message without it.
  EXPECT_EQ(f.snackbars.shown,
            (std::vector<std::string>{"错误: 图片无法下载（状态 404）", "错误: 该文件不是图片",
                                      "错误: 回应过大", "网络错误，请检查网络连接。"}));
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(BackgroundTest, AnUnreachableServerChangesNothing) {
  ImageServer* gone = new ImageServer();
  const std::string address = gone->url("/a.png");
  delete gone;
  confirm(address);
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_TRUE(filesIn(f.cache).empty());
  ASSERT_EQ(f.snackbars.shown.size(), 1U);
}

TEST_F(BackgroundTest, ReplacingDeletesTheOldOwnFileOnlyOnceTheNewOneIsIn) {
  const fs::path old = f.cache / "background_100.png";
  writeFile(old, imageBytes("PNG"));
  page.controller().setBackgroundImage(old.string());
  server.answers["/new.png"] = {200, imageBytes("PNG", 4, 4)};
  confirm(server.url("/new.png"));
  ASSERT_TRUE(stored().has_value());
  EXPECT_NE(*stored(), old.string());
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(*stored()));
}

// Deletion needs both an own file name and a place in the cache folder. The first file fails on
// both counts and is tried with the clear button; the second has a fitting name but lies one level
// above the cache, and is tried by replacing it.
TEST_F(BackgroundTest, DeletionStaysInsideTheCacheFolder) {
  // A setting that names a file of the user's (an edited preferences file, an older version).
  const fs::path foreign = f.folder.path() / "Pictures" / "holiday.png";
  const fs::path lookalike = f.folder.path() / "background_5.png";
  writeFile(foreign, imageBytes("PNG"));
  writeFile(lookalike, imageBytes("PNG"));
  page.controller().setBackgroundImage(foreign.string());
  f.settle();
  QTest::mouseClick(light->clearButton(), Qt::LeftButton);
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_TRUE(fs::exists(foreign));

  page.controller().setBackgroundImage(lookalike.string());
  server.answers["/n.png"] = {200, imageBytes("PNG")};
  confirm(server.url("/n.png"));
  ASSERT_TRUE(stored().has_value());
  EXPECT_TRUE(fs::exists(lookalike)) << "named like ours, but outside the cache folder";

  // An empty address clears, deleting the program's own file.
  const std::string own = *stored();
  confirm("");
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_FALSE(fs::exists(own));
}

TEST_F(BackgroundTest, ConfirmingTheStoredPathOrOtherTextDoesNothing) {
  const fs::path old = f.cache / "background_100.png";
  writeFile(old, imageBytes("PNG"));
  page.controller().setBackgroundImage(old.string());
  f.settle();
  // Presses the button with the field untouched, so what is confirmed is what the page shows for
  // the stored setting.
  QTest::mouseClick(light->urlField()->confirmButton(), Qt::LeftButton);
  confirm("ftp-ish text");
  EXPECT_EQ(stored(), old.string());
  EXPECT_TRUE(fs::exists(old));
  EXPECT_TRUE(server.requests.empty());
}

// The dark row depends on a light image being set, but hiding it must not touch its setting or its
// file.
TEST_F(BackgroundTest, ClearingTheLightImageHidesTheDarkRowButKeepsTheDarkImage) {
  const fs::path lightFile = f.cache / "background_1.png";
  const fs::path darkFile = f.cache / "background_2.png";
  writeFile(lightFile, imageBytes("PNG"));
  writeFile(darkFile, imageBytes("PNG"));
  page.controller().setBackgroundImage(lightFile.string());
  page.controller().setBackgroundImageDark(darkFile.string());
  f.settle();
  EXPECT_TRUE(page.appearance()->darkImage()->isVisible());
  light->clear();
  EXPECT_FALSE(page.appearance()->darkImage()->isVisible());
  EXPECT_EQ(f.storedString("settings_background_image_dark"), darkFile.string());
  EXPECT_TRUE(fs::exists(darkFile));
}

TEST_F(BackgroundTest, APickedImageIsBroughtWithinBoundsAndStoredAsJpeg) {
  const fs::path picked = f.folder.path() / "big.png";
  writeFile(picked, imageBytes("PNG", 4000, 1000));
  f.files.queue(picked);
  QTest::mouseClick(light->galleryButton(), Qt::LeftButton);
  ASSERT_TRUE(stored().has_value());
  EXPECT_EQ(fs::path(*stored()).extension(), ".jpg");
  QImage image(QString::fromStdString(*stored()));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), kPickedMaxWidth);
  // The picture is 4:1, so a height of 480 goes with a width of 1920. A different kPickedMaxWidth
  // needs a new number here.
  EXPECT_EQ(image.height(), 480);
  EXPECT_TRUE(fs::exists(picked)) << "the user's file is left alone";

  // Has an image's extension but text inside, so the refusal has to come from the content.
  const fs::path text = f.folder.path() / "notes.png";
  writeFile(text, "not an image");
  f.files.queue(text);
  const std::string before = *stored();
  QTest::mouseClick(light->galleryButton(), Qt::LeftButton);
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(f.snackbars.shown.back(), "Error: The file is not an image");

  // An empty entry stands for a dialog closed without a choice.
  f.files.queue(std::nullopt);
  QTest::mouseClick(light->galleryButton(), Qt::LeftButton);
  EXPECT_EQ(stored(), before) << "cancelled";
}

TEST(DecodeBackgroundImage, KnowsTheFormatByItsContent) {
  // A plain TEST has no fixture to create the application, so it is requested here before any
  // image is decoded.
  test::widgetApplication();
  EXPECT_EQ(decodeBackgroundImage(imageBytes("PNG")).extension, "png");
  EXPECT_EQ(decodeBackgroundImage(imageBytes("JPG")).extension, "jpg");
  // The right signature with nothing behind it must still be refused, as must empty input.
  EXPECT_THROW(decodeBackgroundImage(QByteArray("GIF89a but nothing more")), BackgroundImageError);
  EXPECT_THROW(decodeBackgroundImage(QByteArray()), BackgroundImageError);
}

}  // namespace
}  // namespace qm::pages
