/*
 * Checks an icon made from pairs of side and file: it answers which sizes it has from the pairs
 * alone, and opens a PNG only when a pixmap is asked for. The first test depends on that order,
 * building the icon while the folder is still empty and writing the squares afterwards. Each
 * square has one plain colour, so a single pixel tells which file was drawn.
 */
#include "app/main/filesicon.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <utility>
#include <vector>

#include "tests/pages/common/widgetapplication.h"
#include "tests/support/tempdir.h"

namespace qm::app {
namespace {

QString fileIn(const test::TempDir& folder, int side) {
  return QString::fromStdString(
      (folder.path() / ("icon-" + std::to_string(side) + ".png")).string());
}

void writeSquare(const QString& file, int side, const QColor& colour) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  // ASSERT_TRUE returns from this function alone, and it needs a void return type to do so; the
  // calling test goes on.
  ASSERT_TRUE(image.save(file, "PNG"));
}

TEST(FilesIcon, KnowsItsSizesWithoutReadingAndReadsEachFileWhenFirstDrawn) {
  test::widgetApplication();
  const test::TempDir folder;
  // Made before any file exists: an icon that read its files at once would hold nothing.
  const QIcon icon = filesIcon({{16, fileIn(folder, 16)}, {32, fileIn(folder, 32)}});
  EXPECT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
  EXPECT_TRUE(icon.availableSizes(QIcon::Disabled).isEmpty());

  writeSquare(fileIn(folder, 16), 16, Qt::red);
  writeSquare(fileIn(folder, 32), 32, Qt::blue);
  const QImage small = icon.pixmap(QSize(16, 16)).toImage();
  const QImage large = icon.pixmap(QSize(32, 32)).toImage();
  ASSERT_EQ(small.size(), QSize(16, 16));
  ASSERT_EQ(large.size(), QSize(32, 32));
  EXPECT_EQ(small.pixelColor(8, 8), QColor(Qt::red));
  EXPECT_EQ(large.pixelColor(16, 16), QColor(Qt::blue));
  // A copy draws the same.
  const QIcon copy = icon;
  EXPECT_EQ(copy.pixmap(QSize(32, 32)).toImage().pixelColor(1, 1), QColor(Qt::blue));
}

TEST(FilesIcon, WithoutFilesIsNull) {
  test::widgetApplication();
  EXPECT_TRUE(filesIcon({}).isNull());
}

}  // namespace
}  // namespace qm::app
