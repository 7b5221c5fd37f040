// Every page, sheet and dialog at the narrowest window and at the default one: reached by a
// shrink, by a widening back and opened at that width, in both languages. Nothing sticks out of
// what holds it, every Tab stop is in view, and a dialog fits its window and stands centred on it.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/planinfosdao.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "pages/common/uimetrics.h"
#include "tests/scenarios/scenariofixture.h"

namespace qm::test::scenarios {
namespace {

using Faults = std::vector<std::string>;

constexpr int kWide = pages::ui::kShotWidth;
constexpr int kNarrow = pages::ui::kWindowMinWidth;
constexpr int kHeight = pages::ui::kShotHeight;
// Tab stops walked at most, round the largest page.
constexpr int kTabLimit = 60;

std::string nameOf(const QWidget* widget) {
  std::string path = widget->objectName().isEmpty()
                         ? std::string("(") + widget->metaObject()->className() + ")"
                         : widget->objectName().toStdString();
  int named = 0;
  for (const QWidget* w = widget->parentWidget(); w && named < 2 && !w->isWindow();
       w = w->parentWidget()) {
    if (!w->objectName().isEmpty()) {
      path = w->objectName().toStdString() + "/" + path;
      ++named;
    }
  }
  return path;
}

std::string textOf(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// A widget that a scroll area moves up and down under its viewport: the viewport may cut it
// above and below, never at the sides, as no page scrolls sideways.
bool scrollsUnder(const QWidget* parent) {
  const auto* area =
      parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
  return area && area->viewport() == parent;
}

// Every shown widget of the window that sticks out of the widget it stands in: a part of it
// that is cut off.
Faults clippedWidgets(const QWidget* top) {
  Faults faults;
  for (const QWidget* w : top->findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisible() || w->size().isEmpty()) {
      continue;
    }
    const QWidget* parent = w->parentWidget();
    const QRect room = parent->rect();
    QRect own = w->geometry();
    if (scrollsUnder(parent)) {
      if (own.bottom() < room.top() || own.top() > room.bottom()) {
        continue;
      }
      own.setTop(std::max(own.top(), room.top()));
      own.setBottom(std::min(own.bottom(), room.bottom()));
    }
    if (!room.contains(own)) {
      faults.push_back(nameOf(w) + " at " + textOf(w->geometry()) + " sticks out of " +
                       textOf(room));
    }
  }
  return faults;
}

// The part of the window where a widget can be seen, cut by everything that holds it.
QRect shownPart(const QWidget* widget) {
  const QWidget* top = widget->window();
  QRect shown(widget->mapTo(top, QPoint(0, 0)), widget->size());
  for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    shown &= QRect(w->mapTo(top, QPoint(0, 0)), w->size());
    if (w == top) {
      break;
    }
  }
  return shown;
}

// One lap of Tab from the control that has the keyboard: each stop that a user could not see.
Faults unseenTabStops(QWidget* top) {
  Faults faults;
  QWidget* start = QApplication::focusWidget();
  if (!start || start->window() != top) {
    return {"the keyboard is not in " + nameOf(top)};
  }
  for (int i = 0; i < kTabLimit; ++i) {
    QWidget* now = QApplication::focusWidget();
    if (!now || now->window() != top) {
      faults.push_back("Tab left " + nameOf(top));
      break;
    }
    if (i > 0 && now == start) {
      break;
    }
    const QRect own(now->mapTo(top, QPoint(0, 0)), now->size());
    if (!now->isVisible() || now->size().isEmpty()) {
      faults.push_back(nameOf(now) + ": hidden");
    } else if (shownPart(now) != own) {
      faults.push_back(nameOf(now) + " at " + textOf(own) + ": only " + textOf(shownPart(now)) +
                       " shows");
    }
    QTest::keyClick(now, Qt::Key_Tab);
    QApplication::processEvents();
  }
  return faults;
}

// How far off the middle a dialog may stand: the frame the platform puts round a new window,
// known only once it shows, may shift it that much after it was centred.
constexpr int kFrameRoom = 4;

// Where a dialog stands against its window: inside it and centred.
std::string placeFault(const QWidget* dialog, const QWidget* window) {
  const QRect own = dialog->frameGeometry();
  const QRect room = window->frameGeometry();
  if (!room.contains(own)) {
    return nameOf(dialog) + " at " + textOf(own) + " is not inside the window at " + textOf(room);
  }
  const QPoint off = dialog->geometry().center() - window->geometry().center();
  if (std::abs(off.x()) > kFrameRoom || std::abs(off.y()) > kFrameRoom) {
    return nameOf(dialog) + " at " + textOf(own) + " is off the centre of " + textOf(room);
  }
  return {};
}

class NarrowWindow;

struct WidthCase {
  std::string name;
  // Brings up the page, sheet or dialog from My Day, as a user does.
  std::function<void(NarrowWindow&)> open;
  friend void PrintTo(const WidthCase& value, std::ostream* out) { *out << value.name; }
};

struct LanguageCase {
  WidthCase page;
  const char* locale;
  friend void PrintTo(const LanguageCase& value, std::ostream* out) {
    *out << value.page.name << " in " << value.locale;
  }
};

class NarrowWindow : public ScenarioFixture, public testing::WithParamInterface<LanguageCase> {
 public:
  using ScenarioFixture::chooseFromMenu;
  using ScenarioFixture::chooseListRow;
  using ScenarioFixture::keyOnRow;
  using ScenarioFixture::openFromMenu;
  using ScenarioFixture::press;
  using ScenarioFixture::pump;
  using ScenarioFixture::tap;
  using ScenarioFixture::type;
  using ScenarioFixture::waitFor;

  void goTo(const char* entry) {
    openFromMenu(entry);
    pump();
  }

 protected:
  // A daily plan that makes today's one task and a plan that is off, the language of the case,
  // and the window's width.
  void start(int width) {
    writeDataFile(profile, [](data::AppDatabase& file) {
      model::Plan plan =
          model::Plan::create(model::PlanModel::fromJson(nlohmann::ordered_json::parse(
              R"({"desc":"Stretch","trigger":[{"pattern":"DateRP","every":"day"}],"at":"08:30",)"
              R"("tag":["home"],"off":false,"comment":""})")));
      plan.seq = 1000;
      data::PlanInfosDao(file).insertPlan(plan);
      // Off, so that the day keeps its one task; its triggers open the editors with every wheel.
      model::Plan wheels =
          model::Plan::create(model::PlanModel::fromJson(nlohmann::ordered_json::parse(
              R"({"desc":"Walk after rain","trigger":[{"pattern":"DependP","if":"rain",)"
              R"("after":"3day"},{"pattern":"AdvancedRP","every":"Mar","last":"1Fri"}],)"
              R"("tag":[],"off":true,"comment":""})")));
      wheels.seq = 2000;
      data::PlanInfosDao(file).insertPlan(wheels);
    });
    profile.preferences->setString("settings_locale", GetParam().locale);
    profile.preferences->setDouble("window_width", width);
    profile.preferences->setDouble("window_height", kHeight);
    startProgram();
    ASSERT_EQ(window().width(), width);
    ASSERT_TRUE(waitFor([this] { return dayRows().size() == 1; }))
        << testing::PrintToString(dayRows());
  }

  void resizeTo(int width) {
    window().resize(width, kHeight);
    pump();
    ASSERT_EQ(window().width(), width);
  }

  // What a user at this width would find wrong with what is open now.
  Faults faults() {
    QWidget* top = &window();
    Faults found;
    if (QDialog* dialog = openDialog()) {
      if (std::string place = placeFault(dialog, &window()); !place.empty()) {
        found.push_back(place);
      }
      top = dialog;
    }
    for (std::string& fault : clippedWidgets(top)) {
      found.push_back(std::move(fault));
    }
    for (std::string& fault : unseenTabStops(top)) {
      found.push_back(std::move(fault));
    }
    return found;
  }
};

TEST_P(NarrowWindow, LaysOutAfterAShrinkToTheNarrowestWidthAndBack) {
  start(kWide);
  GetParam().page.open(*this);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(faults(), Faults{}) << "at " << kWide;
  resizeTo(kNarrow);
  EXPECT_EQ(faults(), Faults{}) << "shrunk to " << kNarrow;
  resizeTo(kWide);
  EXPECT_EQ(faults(), Faults{}) << "widened back to " << kWide;
}

TEST_P(NarrowWindow, LaysOutWhenOpenedAtTheNarrowestWidth) {
  start(kNarrow);
  GetParam().page.open(*this);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(faults(), Faults{});
}

const WidthCase kPages[] = {
    {"MyDay", [](NarrowWindow&) {}},
    {"MyTaskWithoutTasks", [](NarrowWindow& f) { f.goTo("menuEntry-myTask"); }},
    {"TheDaySelector", [](NarrowWindow& f) { f.tap("myDayDayLine"); }},
    {"TheNewTaskSheet", [](NarrowWindow& f) { f.press(Qt::Key_N, Qt::ControlModifier); }},
    {"TheFilterSheet", [](NarrowWindow& f) { f.tap("filterButton"); }},
    {"TheTaskImport",
     [](NarrowWindow& f) { f.chooseFromMenu("myDayMenuButton", "myDayMenu-import"); }},
    {"MultiSelect",
     [](NarrowWindow& f) { f.chooseFromMenu("myDayMenuButton", "myDayMenu-multi-select"); }},
    {"TheTaskPage", [](NarrowWindow& f) { EXPECT_TRUE(f.keyOnRow("dayTaskListView", "Stretch")); }},
    {"TheNavigationMenu", [](NarrowWindow& f) { f.press(Qt::Key_M, Qt::ControlModifier); }},
    {"TheDurationPicker",
     [](NarrowWindow& f) {
       ASSERT_TRUE(f.keyOnRow("dayTaskListView", "Stretch"));
       f.tap("durationField");
     }},
    {"TheDatePicker",
     [](NarrowWindow& f) {
       ASSERT_TRUE(f.keyOnRow("dayTaskListView", "Stretch"));
       f.tap("dateField");
     }},
    {"TheDeleteQuestion",
     [](NarrowWindow& f) {
       ASSERT_TRUE(f.keyOnRow("dayTaskListView", "Stretch"));
       f.tap("editorDeleteButton");
     }},
    {"Progress", [](NarrowWindow& f) { f.goTo("menuEntry-progress"); }},
    {"TheNewAccountQuestion",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-progress");
       f.tap("progressAddButton");
     }},
    {"TheAccountEditor",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-progress");
       f.tap("progressAddButton");
       f.type(QStringLiteral("Reading"));
       f.press(Qt::Key_Return);
       EXPECT_TRUE(f.keyOnRow("progressAccountView", "Reading"));
     }},
    {"Plans", [](NarrowWindow& f) { f.goTo("menuEntry-plans"); }},
    {"TheCategoryEditor",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-plans");
       f.chooseFromMenu("plansMenuButton", "plansMenu-add_category");
     }},
    {"ThePlanEditor",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-plans");
       EXPECT_TRUE(f.keyOnRow("planListView", "Stretch"));
     }},
    {"TheAddTriggerMenu",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-plans");
       ASSERT_TRUE(f.keyOnRow("planListView", "Stretch"));
       f.tap("planAddTrigger");
     }},
    {"TheDailyTriggerEditor",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-plans");
       ASSERT_TRUE(f.keyOnRow("planListView", "Stretch"));
       f.tap("planAddTrigger");
       f.chooseListRow(0);
     }},
    {"TheWeeklyTriggerEditor",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-plans");
       ASSERT_TRUE(f.keyOnRow("planListView", "Stretch"));
       f.tap("planAddTrigger");
       f.chooseListRow(1);
     }},
    {"TheMonthlyTriggerEditor",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-plans");
       ASSERT_TRUE(f.keyOnRow("planListView", "Stretch"));
       f.tap("planAddTrigger");
       f.chooseListRow(2);
     }},
    {"TheYearlyTriggerEditor",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-plans");
       ASSERT_TRUE(f.keyOnRow("planListView", "Stretch"));
       f.tap("planAddTrigger");
       f.chooseListRow(3);
     }},
    {"TheWhatIfTriggerEditor",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-plans");
       ASSERT_TRUE(f.keyOnRow("planListView", "Stretch"));
       f.tap("planAddTrigger");
       f.chooseListRow(4);
     }},
    {"AWhatIfTriggerWithEveryWheel",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-plans");
       ASSERT_TRUE(f.keyOnRow("planListView", "Walk after rain"));
       f.tap("triggerCard0");
     }},
    {"AMonthlyTriggerWithEveryWheel",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-plans");
       ASSERT_TRUE(f.keyOnRow("planListView", "Walk after rain"));
       f.tap("triggerCard1");
     }},
    {"Search", [](NarrowWindow& f) { f.goTo("menuEntry-search"); }},
    {"Settings", [](NarrowWindow& f) { f.goTo("menuEntry-settings"); }},
    {"TheTimezonePicker",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-settings");
       f.tap("timezoneRow");
     }},
    {"TheDayStartPicker",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-settings");
       f.tap("dayStartRow");
     }},
    {"Licences",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-settings");
       f.tap("licensesRow");
     }},
    {"ALicenceText",
     [](NarrowWindow& f) {
       f.goTo("menuEntry-settings");
       f.tap("licensesRow");
       f.press(Qt::Key_Return);
     }},
};

std::vector<LanguageCase> inBothLanguages() {
  std::vector<LanguageCase> cases;
  for (const char* locale : {"en", "zh"}) {
    for (const WidthCase& page : kPages) {
      cases.push_back({page, locale});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryPage, NarrowWindow, testing::ValuesIn(inBothLanguages()),
                         [](const testing::TestParamInfo<LanguageCase>& param) {
                           return param.param.page.name + "_" + param.param.locale;
                         });

}  // namespace
}  // namespace qm::test::scenarios
