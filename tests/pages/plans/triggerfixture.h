/*
 * Builds trigger models in short form and drives the trigger dialog's content as a user would,
 * then reads back what it shows as one line of text. A test first calls open(), which puts fresh
 * content over a fresh controller; perform() or turnTo() then work the real widgets, and shown(),
 * description() and the controller's value tell the outcome. Widgets are looked up again at each
 * call, because the wheels present depend on the editor and its mode. Clock and time zone are
 * fixed for as long as the fixture lives, so "today" is the same in each run.
 */
#pragma once

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/triggereditcontroller.h"
#include "model/clock.h"
#include "model/planvalidation.h"
#include "model/triggermodel.h"
#include "pages/common/datefield.h"
#include "pages/common/wheelpicker.h"
#include "pages/plans/dayofperiodpicker.h"
#include "pages/plans/labeledtextfield.h"
#include "pages/plans/triggerdialogcontent.h"
#include "pages/plans/triggereditorbase.h"
#include "pages/plans/weeklytriggereditor.h"
#include "services/datelocalenamesbuilder.h"
#include "services/datelocalenamesprovider.h"
#include "state/providercontainer.h"
#include "tests/pages/common/pagefixture.h"
#include "tests/support/manualclock.h"

namespace qm::test::plans {

using model::TriggerModel;
using Texts = std::vector<std::string>;
using Scripted = pages::ScriptedDialogPresenter::Scripted;

// The items go into the list of days, where "15" is a day of the month, "3-15" a day of the year
// and "Mon" a weekday.
inline TriggerModel every(Texts items) {
  return TriggerModel::dateRP(std::move(items));
}
// The optional texts come in the order from, on, last. The last day of March therefore skips two
// of them: period("Mar", nullopt, nullopt, "1day").
inline TriggerModel period(std::string every, std::optional<std::string> from = std::nullopt,
                           std::optional<std::string> on = std::nullopt,
                           std::optional<std::string> last = std::nullopt) {
  return TriggerModel::advancedRP(std::move(every), std::move(from), std::move(on),
                                  std::move(last));
}
// The span after comes ahead of the span before: depend("x", nullopt, "2day") means two days
// before x, and with neither span the trigger follows at once.
inline TriggerModel depend(std::string tag, std::optional<std::string> after = std::nullopt,
                           std::optional<std::string> before = std::nullopt) {
  return TriggerModel::dependP(std::move(tag), std::move(after), std::move(before));
}

// One thing a user does in an editor: turns a wheel to a text, clicks a weekday chip, types the
// condition, picks or clears the start day.
struct Step {
  enum class Kind { turn, chip, type, pickDate, clearDate };
  Kind kind = Kind::turn;
  // The wheel's role: "interval", "mode", "offset", "unit", "month" or "day"; the chip's weekday
  // short name; the typed text; the picked day ("2026-05-04").
  std::string target;
  // Filled by turn(), with the item to reach, and by type(), with the text to enter. A chip's
  // weekday and a picked day travel in target instead.
  std::string value;
  static Step turn(std::string wheel, std::string text) {
    return Step{Kind::turn, std::move(wheel), std::move(text)};
  }
  static Step chip(std::string weekday) { return Step{Kind::chip, std::move(weekday), {}}; }
  static Step type(std::string text) { return Step{Kind::type, {}, std::move(text)}; }
  static Step pickDate(std::string day) { return Step{Kind::pickDate, std::move(day), {}}; }
  static Step clearDate() { return Step{Kind::clearDate, {}, {}}; }
};

// The trigger dialog's content over a controller, in English or Chinese, with the locale's
// weekday and month names and the clock on Tuesday 17 March 2026, 09:30 in Shanghai. Posted work
// (the offset wheel's correction, scripted answers) runs only when the test says so.
struct TriggerFixture : PageFixture {
  // The same names go to the provider override here and to the content in open(), so both sources
  // agree on the locale.
  explicit TriggerFixture(std::string_view locale = "en")
      : PageFixture(locale),
        names(services::buildDateLocaleNames(locale)),
        container(scheduler, {services::dateLocaleNamesProvider.overrideWithValue(names)}) {}

  // The content of the dialog for the trigger, shown, as the dialog shows it.
  pages::TriggerDialogContent& open(const TriggerModel& trigger, bool isNew = false,
                                    bool easyForm = true) {
    // Each call starts afresh with a new controller and an empty list of results. The former
    // content is destroyed only once its successor has been built.
    controller = std::make_shared<engine::TriggerEditController>(trigger);
    finished.clear();
    content = std::make_unique<pages::TriggerDialogContent>(
        context(), names, controller, isNew, easyForm,
        [this](std::string value) { finished.push_back(std::move(value)); });
    content->show();
    return *content;
  }

  // Null before open() and also where the content shows its notice instead of an editor.
  pages::TriggerEditorBase* editor() const {
    return content ? dynamic_cast<pages::TriggerEditorBase*>(content->editor()) : nullptr;
  }
  // Null for editors without day-of-period wheels, such as the daily and the weekly one.
  pages::DayOfPeriodPicker* picker() const {
    return content ? content->findChild<pages::DayOfPeriodPicker*>() : nullptr;
  }

  // Null means that the wheel is absent now, as "offset" is under "immediately", but also that the
  // role is misspelt. Tests that expect a wheel should assert on it first.
  pages::WheelPicker* wheel(std::string_view role) const {
    if (role == "interval") {
      return editor() ? editor()->intervalWheel() : nullptr;
    }
    pages::DayOfPeriodPicker* days = picker();
    if (!days) {
      return nullptr;
    }
    if (role == "mode") {
      return days->modeWheel();
    }
    if (role == "offset") {
      return days->offsetWheel();
    }
    if (role == "unit") {
      return days->unitWheel();
    }
    if (role == "month") {
      return days->monthWheel();
    }
    return role == "day" ? days->dayWheel() : nullptr;
  }

  // Turns the wheel one row at a time with the arrow keys, as the keyboard does.
  static void turnTo(pages::WheelPicker* wheel, const std::string& text) {
    // A fatal assertion leaves only this function, and the calling test goes on. It also requires
    // the function to return void.
    ASSERT_NE(wheel, nullptr);
    const int target = wheel->texts().indexOf(QString::fromStdString(text));
    ASSERT_GE(target, 0) << "the wheel has no item " << text;
    // Passes each row in between, so an editor sees the changes one by one: from row 13 to row 11
    // it gets two presses of Up.
    while (wheel->currentIndex() != target) {
      const int before = wheel->currentIndex();
      QTest::keyClick(wheel, target > before ? Qt::Key_Down : Qt::Key_Up);
      // Stops a wheel that ignores the key, which would otherwise keep this loop running forever.
      ASSERT_NE(wheel->currentIndex(), before) << "the wheel does not turn";
    }
  }

  void perform(const Step& step) {
    switch (step.kind) {
      case Step::Kind::turn:
        turnTo(wheel(step.target), step.value);
        return;
      case Step::Kind::chip: {
        auto* button =
            content->findChild<QPushButton*>(QString::fromStdString("weeklyDayChip" + step.target));
        ASSERT_NE(button, nullptr) << step.target;
        button->click();
        return;
      }
      case Step::Kind::type: {
        auto* field = content->findChild<pages::LabeledTextField*>();
        ASSERT_NE(field, nullptr);
        // With the old text selected, the first key replaces it, so the field ends with exactly
        // the step's value.
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), QString::fromStdString(step.value));
        return;
      }
      case Step::Kind::pickDate: {
        auto* field = content->findChild<pages::DateField*>();
        ASSERT_NE(field, nullptr);
        // Opens the calendar dialog, which waits for its scripted answer. The date has to be set
        // in that gap, before "confirm" closes the choice.
        field->pick();
        auto* calendar = qobject_cast<QCalendarWidget*>(dialogs.last().content.data());
        ASSERT_NE(calendar, nullptr);
        calendar->setSelectedDate(
            QDate::fromString(QString::fromStdString(step.target), Qt::ISODate));
        dialogs.answerOpen(Scripted::button("confirm"));
        return;
      }
      case Step::Kind::clearDate: {
        auto* field = content->findChild<pages::DateField*>();
        ASSERT_NE(field, nullptr);
        field->clearButton()->click();
        return;
      }
    }
  }
  void perform(const std::vector<Step>& steps) {
    // A step that fails leaves only its own perform() call, so the steps after it still run.
    for (const Step& step : steps) {
      perform(step);
    }
  }

  // What the editor shows, item by item: the interval wheel and its word, the start day, the
  // chosen weekdays, the condition, and the day-of-period wheels.
  std::string shown() const {
    std::vector<std::string> parts;
    // QStringList::value() gives an empty text for an index outside the list, so an empty wheel
    // does not crash the readout.
    const auto text = [](const pages::WheelPicker* w) {
      return w->texts().value(w->currentIndex()).toStdString();
    };
    // Without an editor the notice is the whole result, for example "Not supported yet: DateRP".
    // The content is used unchecked here, so open() must have come first.
    if (!editor()) {
      if (auto* label = content->findChild<QLabel*>(QStringLiteral("triggerNotSupported"))) {
        return label->text().toStdString();
      }
      return "no editor";
    }
    if (pages::WheelPicker* interval = wheel("interval")) {
      std::string item = "wheel " + text(interval);
      const std::string unit = editor()->intervalUnitLabel()->text().toStdString();
      // An empty unit word is left out together with its blank, which gives "wheel Jan" but "wheel
      // 2 months".
      parts.push_back(unit.empty() ? item : item + " " + unit);
    }
    if (auto* from = content->findChild<pages::DateField*>()) {
      parts.push_back("from " + from->subtitle().value_or(QStringLiteral("none")).toStdString());
    }
    if (auto* weekly = dynamic_cast<pages::WeeklyTriggerEditor*>(editor())) {
      std::string days;
      // Goes through the weekdays in the order of weekdayShortNames, so the text does not depend
      // on the order of the clicks or on the chips' places on screen.
      for (int i = 0; i < 7; ++i) {
        if (weekly->chip(i)->isChecked()) {
          days += (days.empty() ? "" : ",") + std::string(model::weekdayShortNames[i]);
        }
      }
      parts.push_back("days " + (days.empty() ? std::string("none") : days));
    }
    if (auto* field = content->findChild<pages::LabeledTextField*>()) {
      parts.push_back("if " + field->lineEdit()->text().toStdString());
    }
    if (picker()) {
      // The fixed order of roles keeps the text stable, and wheels the mode lacks are skipped: a
      // yearly date gives "mode Date; month 3; day 15" with no offset or unit.
      for (const char* role : {"mode", "month", "day", "offset", "unit"}) {
        if (const pages::WheelPicker* w = wheel(role)) {
          parts.push_back(std::string(role) + " " + text(w));
        }
      }
    }
    std::string out;
    for (const std::string& part : parts) {
      out += (out.empty() ? "" : "; ") + part;
    }
    return out;
  }

  std::string description() const {
    return editor() ? editor()->descriptionLabel()->text().toStdString() : std::string();
  }

  // Shanghai is eight hours ahead of UTC, so 01:30 here is 09:30 there, on the same 17 March.
  test::ScopedManualClock clock{model::DateTime::utc(2026, 3, 17, 1, 30)};
  model::ScopedLocalZone zone{"Asia/Shanghai"};
  // Declared ahead of the container because members are built in this order and the container's
  // override reads the names.
  model::DateLocaleNames names;
  state::ProviderContainer container;
  // Shared with the content, so a test can read the rule here right after a control has written
  // it.
  std::shared_ptr<engine::TriggerEditController> controller;
  std::unique_ptr<pages::TriggerDialogContent> content;
  // Collects what the content passes to its finishing callback, in order, since the last open().
  std::vector<std::string> finished;
};

}  // namespace qm::test::plans
