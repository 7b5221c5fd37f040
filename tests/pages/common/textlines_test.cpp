#include "pages/common/textlines.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QString>
#include <string>

#include "pages/common/typography.h"
#include "tests/pages/common/widgetapplication.h"

namespace qm::pages {
namespace {

TEST(ShownTextStart, ConvertsWholeCharactersAndMarksACut) {
  struct Case {
    const char* name;
    std::string utf8;
    qsizetype most;
    QString shown;
  };
  const Case cases[] = {
      {"a text within the bound is whole", "walk", 4, QStringLiteral("walk")},
      {"a longer one ends in an ellipsis", "walk", 2, QStringLiteral("wa…")},
      {"Chinese is cut between characters", "读书写字", 3, QString::fromUtf8("读书写…")},
      {"a character beyond the BMP stays whole", "\xF0\x9F\x93\x9A!", 1,
       QString::fromUtf8("\xF0\x9F\x93\x9A…")},
      {"an empty text", "", 0, QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownTextStart(c.utf8, c.most), c.shown) << c.name;
  }
}

// A text of 100,000 characters draws as the start of it that the lines hold: the same lines as
// a layout of ten times that start, and never more than two of them, the last cut with "…".
TEST(WrappedLines, OfAVeryLongTextAreThoseOfItsStart) {
  test::widgetApplication();
  const QFont font = typeFont(TypeRole::body);
  const QString english = QStringLiteral("Read one more chapter of the novel before bed. ");
  const QString chinese = QString::fromUtf8("睡前再读一章长篇小说，然后写一句读后感。");
  for (const QString& piece : {english, chinese, QStringLiteral("i")}) {
    QString text;
    while (text.size() < 100'000) {
      text += piece;
    }
    for (const int width : {120, 360, 1100}) {
      SCOPED_TRACE(piece.left(8).toStdString() + " at " + std::to_string(width));
      const QStringList lines = wrappedLines(text, font, width, 2);
      ASSERT_EQ(lines.size(), 2);
      EXPECT_TRUE(lines.back().endsWith(QStringLiteral("…")));
      EXPECT_EQ(lines, wrappedLines(text.left(10 * shownTextLength(width, 2)), font, width, 2));
    }
  }
}

// One line of a very long text is the line that eliding all of it gives, whatever the text is
// made of; a short text stays whole.
TEST(ElidedLine, OfAVeryLongTextIsTheOneOfTheWholeText) {
  test::widgetApplication();
  const QFontMetrics metrics(typeFont(TypeRole::body));
  const QString pieces[] = {QStringLiteral("Call the bank about the card. "),
                            QString::fromUtf8("给银行打电话，补办密码。"), QStringLiteral("i"),
                            QString::fromUtf8("\xF0\x9F\x93\x9A")};
  for (const QString& piece : pieces) {
    QString text;
    while (text.size() < 100'000) {
      text += piece;
    }
    for (const int width : {40, 360, 1100}) {
      SCOPED_TRACE(piece.left(8).toStdString() + " at " + std::to_string(width));
      EXPECT_EQ(elidedLine(text, metrics, width), metrics.elidedText(text, Qt::ElideRight, width));
    }
  }
  EXPECT_EQ(elidedLine(QStringLiteral("Walk"), metrics, 360), QStringLiteral("Walk"));
}

}  // namespace
}  // namespace qm::pages
