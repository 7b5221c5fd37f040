/*
 * Shows the date and the clock picker as content dialogs through whichever presenter it is given.
 * Both work the same way: the start value is clamped and put in a shared state, the widgets write
 * each change into that state, and the answer callback reads it once the dialog has closed with
 * the confirm value. The shared state is needed because the show functions may return before the
 * user answers, and because the answer must not depend on the widgets still being there.
 */
#include "pages/common/pickerdialogs.h"

#include <QCalendarWidget>
#include <QDate>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "pages/common/dialogpresenter.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/wheelpicker.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

// The one answer that counts as a pick. The OK button and the calendar's own activation both give
// it, and the answer callbacks compare with it.
constexpr const char* kConfirm = "confirm";
constexpr int kClockWheelWidth = 72;

QDate dateOf(const model::DateTime& value) {
  return QDate(value.year(), value.month(), value.day());
}

// The texts start at 00 and go up by one, so a wheel's index is the hour or minute itself: a count
// of 24 gives 00 to 23, and index 7 shows 07.
QStringList twoDigitTexts(int count) {
  QStringList texts;
  for (int i = 0; i < count; ++i) {
    texts << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
  }
  return texts;
}

// OK must stay last: for a request without a default value, the sheet in QtDialogPresenter lets
// Enter press the last button. Cancel's empty value differs from kConfirm, so it picks nothing.
// The prefix keeps the object names of the two pickers apart, as in datePickerCancel and
// clockPickerCancel.
std::vector<DialogButton> cancelAndOk(const services::AppLocalizations& texts,
                                      const std::string& prefix) {
  return {DialogButton{.label = texts.pick("取消", "Cancel"),
                       .value = "",
                       .style = ButtonStyle::text,
                       .objectName = prefix + "Cancel"},
          DialogButton{.label = texts.pick("确定", "OK"),
                       .value = kConfirm,
                       .style = ButtonStyle::text,
                       .objectName = prefix + "Confirm"}};
}

}  // namespace

void showDatePicker(DialogPresenter& presenter, const services::AppLocalizations& texts,
                    const model::DateTime& initial, const model::DateTime& first,
                    const model::DateTime& last,
                    std::function<void(int year, int month, int day)> onPicked) {
  const QDate from = dateOf(first);
  const QDate to = dateOf(last);
  // An initial date of 5 March 2051 with a last date of 1 January 2050 starts on 1 January 2050.
  // std::clamp requires that first is not after last.
  auto chosen = std::make_shared<QDate>(std::clamp(dateOf(initial), from, to));
  ContentDialogRequest request;
  request.objectName = "datePickerDialog";
  request.title = texts.pick("选择日期", "Select Date");
  // Captures the language as a bool and the dates by value, so the builder holds no reference to
  // this function's arguments.
  request.content = [chosen, from, to, chinese = texts.isChinese()](DialogFinish finish) {
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setLocale(chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                : QLocale(QLocale::English, QLocale::UnitedStates));
    calendar->setDateRange(from, to);
    calendar->setSelectedDate(*chosen);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    // The style's own arrows are pictures in fixed colours; the icon font's follow the theme.
    for (const auto& [name, icon] : {std::pair{"qt_calendar_prevmonth", Icon::chevronLeft},
                                     std::pair{"qt_calendar_nextmonth", Icon::chevronRight}}) {
      // These are the names Qt gives its own navigation buttons inside the calendar. Where a
      // button is not found, the calendar keeps the arrow it has and still works.
      if (auto* arrow = calendar->findChild<QToolButton*>(QLatin1String(name))) {
        arrow->setIcon(QIcon());
        arrow->setToolButtonStyle(Qt::ToolButtonTextOnly);
        arrow->setText(iconGlyph(icon));
        arrow->setFont(iconFont(ui::kRowIconSize));
      }
    }
    // Keeps the state in step with each click or arrow key, so OK needs no access to the calendar.
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar,
                     [calendar, chosen] { *chosen = calendar->selectedDate(); });
    // Qt sends activated for Enter or a double click on a day. The day is stored before finish,
    // since closing runs the answer callback, which reads it.
    QObject::connect(calendar, &QCalendarWidget::activated, calendar, [chosen, finish](QDate day) {
      *chosen = day;
      finish(kConfirm);
    });
    return calendar;
  };
  request.buttons = cancelAndOk(texts, "datePicker");
  presenter.showContent(
      request, [chosen, onPicked = std::move(onPicked)](const std::optional<std::string>& value) {
        // Cancel and a dialog closed without a value both fail the comparison, so onPicked is not
        // called for them.
        if (value == std::optional<std::string>(kConfirm) && chosen->isValid() && onPicked) {
          onPicked(chosen->year(), chosen->month(), chosen->day());
        }
      });
}

void showClockPicker(DialogPresenter& presenter, const services::AppLocalizations& texts, int hour,
                     int minute, std::function<void(int hour, int minute)> onPicked,
                     const std::optional<std::string>& title) {
  // Times outside the clock move to its nearest end: hour 24 becomes 23 and minute -1 becomes 0.
  // The pair holds the hour first, then the minute, and each is also a valid index into its
  // wheel's texts.
  auto chosen =
      std::make_shared<std::pair<int, int>>(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59));
  ContentDialogRequest request;
  request.objectName = "clockPickerDialog";
  request.title = title.value_or(texts.pick("选择时间", "Select time"));
  // The finish callback goes unused: turning a wheel does not close the dialog, so the choice
  // waits for a button.
  request.content = [chosen](DialogFinish) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("clockPicker"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ui::kGap8);
    row->addStretch(1);
    // Each wheel writes only its own half of the pair. Passing minute 59 does not carry into the
    // hour.
    auto* hours = new WheelPicker(
        twoDigitTexts(24), chosen->first, kClockWheelWidth,
        [chosen](int index) { chosen->first = index; }, content);
    hours->setObjectName(QStringLiteral("clockPickerHours"));
    row->addWidget(hours);
    row->addWidget(makeLabel(QStringLiteral(":"), TypeRole::title, {}, content));
    auto* minutes = new WheelPicker(
        twoDigitTexts(60), chosen->second, kClockWheelWidth,
        [chosen](int index) { chosen->second = index; }, content);
    minutes->setObjectName(QStringLiteral("clockPickerMinutes"));
    row->addWidget(minutes);
    row->addStretch(1);
    return content;
  };
  request.buttons = cancelAndOk(texts, "clockPicker");
  // Reads both halves when the dialog is confirmed, so a time whose wheels were not touched comes
  // back as the clamped start time.
  presenter.showContent(
      request, [chosen, onPicked = std::move(onPicked)](const std::optional<std::string>& value) {
        if (value == std::optional<std::string>(kConfirm) && onPicked) {
          onPicked(chosen->first, chosen->second);
        }
      });
}

}  // namespace qm::pages
