// The line through a done or deleted row's title, read back from the pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "pages/common/cardrows.h"
#include "pages/common/typography.h"
#include "tests/pages/common/widgetapplication.h"

namespace qm::pages {
namespace {

struct Drawn {
  QImage image;
  // Where the text's glyphs lie.
  QRect text;
};

Drawn draw(const QString& text, TypeRole role, bool struckThrough) {
  QImage image(480, 64, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(typeFont(role));
  painter.setPen(Qt::black);
  drawRowText(&painter, image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text, struckThrough);
  painter.end();
  QRect inked;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) {
        inked |= QRect(x, y, 1, 1);
      }
    }
  }
  return {image, inked};
}

// The rows of pixels that are dark from the text's first glyph to its last, gaps included.
int solidRows(const Drawn& drawn, int* firstRow = nullptr) {
  int rows = 0;
  for (int y = drawn.text.top(); y <= drawn.text.bottom(); ++y) {
    int dark = 0;
    for (int x = drawn.text.left(); x <= drawn.text.right(); ++x) {
      dark += qGray(drawn.image.pixel(x, y)) < 128 ? 1 : 0;
    }
    if (dark * 10 >= drawn.text.width() * 9) {
      if (rows == 0 && firstRow != nullptr) {
        *firstRow = y;
      }
      ++rows;
    }
  }
  return rows;
}

// Chinese, Latin and mixed titles get the same plain line, at least two pixels high, through
// the middle of their glyphs; a title that is not struck through has none.
TEST(StrikeThrough, RunsPlainlyThroughTheMiddleOfChineseAndLatinTitles) {
  test::widgetApplication();
  for (const QString& text :
       {QString::fromUtf8("整理书架和旧杂志"), QStringLiteral("Renew the library card"),
        QString::fromUtf8("Pay the electricity bill 交电费")}) {
    for (const TypeRole role : {TypeRole::body, TypeRole::caption}) {
      SCOPED_TRACE(text.toStdString() + (role == TypeRole::body ? " (title)" : " (caption)"));
      const Drawn plain = draw(text, role, false);
      EXPECT_EQ(solidRows(plain), 0) << "a line through a title that is not struck through";

      const Drawn struck = draw(text, role, true);
      int first = -1;
      EXPECT_GE(solidRows(struck, &first), 2) << "no line, or a hairline, through the title";
      // Within the middle of the glyphs, above the descenders and below the tops.
      const QRect glyphs = plain.text;
      EXPECT_GT(first, glyphs.top() + glyphs.height() / 5);
      EXPECT_LT(first, glyphs.bottom() - glyphs.height() / 4);
    }
  }
}

}  // namespace
}  // namespace qm::pages
