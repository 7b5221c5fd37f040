#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "pages/common/typography.h"
#include "pages/common/widgets.h"
#include "tests/pages/common/widgetapplication.h"

namespace qm::pages {
namespace {

// Where a wrapped label is put: the layouts around it decide its width, and the hint they read
// decides its height.
struct Holder {
  std::string name;
  // Puts the label into the window.
  std::function<void(QWidget& window, QLabel* label)> place;
};

void PrintTo(const Holder& holder, std::ostream* out) {
  *out << holder.name;
}

class WrappedLabel : public ::testing::TestWithParam<Holder> {};

// Narrowed and widened again, the label keeps every line of its text in view and stays inside
// the window, in English and in Chinese.
TEST_P(WrappedLabel, IsAsHighAsItsLinesAtEveryWidthItIsGiven) {
  test::widgetApplication();
  const QString texts[] = {
      QStringLiteral("Press + at the top right to add a progress account, or import the accounts "
                     "you kept elsewhere from the menu"),
      QString::fromUtf8("点右上角的 + 添加进度账户，也可以从菜单导入在别处记下的账户和它们的记录"),
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    QWidget window;
    QLabel* label = makeLabel(text, TypeRole::body, "wrapped");
    label->setWordWrap(true);
    GetParam().place(window, label);
    window.show();
    for (const int width : {640, 360, 200, 120, 480}) {
      SCOPED_TRACE(width);
      window.resize(width, 10);
      QApplication::processEvents();
      QApplication::processEvents();
      const QRect placed(label->mapTo(&window, QPoint(0, 0)), label->size());
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "its last lines are cut";
      EXPECT_TRUE(window.rect().contains(placed)) << "it runs out of the window";
      if (width <= 200) {
        EXPECT_GT(label->height(), 2 * label->fontMetrics().lineSpacing())
            << "so narrow a label shows its text on one or two lines";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    InLayouts, WrappedLabel,
    ::testing::Values(
        // The empty states' plate: centred, as wide as its text wants up to the page's width.
        Holder{"CentredInAColumn",
               [](QWidget& window, QLabel* label) {
                 auto* column = new QVBoxLayout(&window);
                 column->addWidget(label, 0, Qt::AlignHCenter);
                 column->addStretch(1);
               }},
        Holder{"OnACentredPlate",
               [](QWidget& window, QLabel* label) {
                 auto* column = new QVBoxLayout(&window);
                 auto* plate = new QWidget(&window);
                 auto* inside = new QVBoxLayout(plate);
                 inside->addWidget(makeLabel(QStringLiteral("0"), TypeRole::caption, "count"));
                 inside->addWidget(label);
                 column->addWidget(plate, 0, Qt::AlignHCenter);
               }},
        Holder{"BesideAnIconInARow",
               [](QWidget& window, QLabel* label) {
                 auto* row = new QHBoxLayout(&window);
                 row->addWidget(makeIconLabel(Icon::info, 24, "icon"), 0, Qt::AlignTop);
                 row->addWidget(label, 1);
               }},
        Holder{"FillingAColumn",
               [](QWidget& window, QLabel* label) {
                 auto* column = new QVBoxLayout(&window);
                 column->addWidget(label);
               }}),
    [](const ::testing::TestParamInfo<Holder>& holder) { return holder.param.name; });

}  // namespace
}  // namespace qm::pages
