#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QLabel>
#include <string>
#include <vector>

#include "tests/scenarios/scenariofixture.h"

namespace qm::test::scenarios {
namespace {

// What a wrapped label of the shown page lacks: lines cut at its bottom, or a part of it outside
// the widget that holds it. Empty when it shows all of its text.
std::string cutOf(const QLabel& label) {
  std::string fault;
  const int needed = label.heightForWidth(label.width());
  if (label.height() < needed) {
    fault += "its box is " + std::to_string(label.height()) + " high, its lines need " +
             std::to_string(needed) + "; ";
  }
  // Each holder up to the page, or up to the content of a scrolling area, which may run past
  // its viewport.
  for (const QWidget* holder = label.parentWidget(); holder != nullptr && !holder->isWindow();
       holder = holder->parentWidget()) {
    const QRect placed(label.mapTo(holder, QPoint(0, 0)), label.size());
    if (!holder->rect().contains(placed)) {
      fault += "it runs out of " + holder->objectName().toStdString() + "; ";
      break;
    }
    const QWidget* above = holder->parentWidget();
    const auto* area =
        above ? qobject_cast<const QAbstractScrollArea*>(above->parentWidget()) : nullptr;
    if (area != nullptr && area->viewport() == above) {
      break;
    }
  }
  return fault;
}

struct EmptyPage {
  const char* entry;
  // The label the empty page explains itself in.
  const char* label;
};

// A new profile in a window as small as the program allows: every empty page explains itself in
// lines that are all shown, in both languages.
class EmptyStates : public ScenarioFixture, public testing::WithParamInterface<const char*> {};

TEST_P(EmptyStates, AtTheNarrowestWindowEveryLineOfTheirTextsIsShown) {
  profile.preferences->setString("settings_locale", GetParam());
  startProgram();
  window().resize(window().minimumSize());
  pump();
  ASSERT_LE(window().width(), 400) << "the window cannot be made narrow";

  const EmptyPage pages[] = {
      {"menuEntry-myDay", "listHeaderNoTasks"},
      {"menuEntry-myTask", "listHeaderTitle"},
      {"menuEntry-progress", "listHeaderHint"},
      {"menuEntry-plans", "listHeaderHint"},
  };
  for (const EmptyPage& page : pages) {
    SCOPED_TRACE(page.entry);
    openFromMenu(page.entry);
    pump();
    QLabel* explained = find<QLabel>(page.label);
    ASSERT_NE(explained, nullptr) << "the empty page says nothing";
    EXPECT_FALSE(explained->text().isEmpty());
    if (!explained->wordWrap()) {
      EXPECT_LE(explained->fontMetrics().horizontalAdvance(explained->text()),
                explained->contentsRect().width())
          << "one line, cut at its end";
    }
    int wrapped = 0;
    for (QLabel* label : currentPage()->findChildren<QLabel*>()) {
      if (!label->isVisible() || !label->wordWrap() || label->text().isEmpty()) {
        continue;
      }
      ++wrapped;
      EXPECT_EQ(cutOf(*label), "")
          << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    EXPECT_TRUE(wrapped > 0 || !explained->wordWrap());
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, EmptyStates, testing::Values("en", "zh"));

}  // namespace
}  // namespace qm::test::scenarios
