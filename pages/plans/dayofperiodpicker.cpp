#include "pages/plans/dayofperiodpicker.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "engine/monthlytriggerview.h"
#include "engine/triggerparsing.h"
#include "engine/whatiftriggerview.h"
#include "engine/yearlytriggerview.h"
#include "model/planvalidation.h"
#include "model/scheduler.h"
#include "pages/common/focusorder.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/wheelpicker.h"
#include "pages/common/widgets.h"
#include "pages/plans/triggermetrics.h"
#include "pages/plans/triggerwheeltexts.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

constexpr int kMonths = 12;
constexpr int kDaysOfMonth = 31;

struct ModeChoice {
  int value;
  const char* chinese;
  const char* english;
};

constexpr std::array<ModeChoice, 3> kWhatIfModes{{
    {0, "立即", "immediately"},
    {1, "之后", "after"},
    {-1, "之前", "before"},
}};
constexpr std::array<ModeChoice, 3> kPeriodModes{{
    {2, "日期", "Date"},
    {1, "正数", "on"},
    {-1, "倒数", "last"},
}};

const std::array<ModeChoice, 3>& modesOf(CommonPickerMode kind) {
  return kind == CommonPickerMode::whatIf ? kWhatIfModes : kPeriodModes;
}

// The unit wheel's values after "day": the weekdays' short names, Monday first.
const auto& weekdayValues() {
  return model::weekdayShortNames;
}

// The unit's place on the unit wheel. A unit written another way that reads the same ("d",
// "days", "Friday") stands on its day or weekday rather than on the first item.
int unitIndex(std::string_view unit) {
  if (const auto weekday = engine::weekdayIndexOf(unit)) {
    return *weekday + 1;
  }
  return 0;
}

int clampIndex(int index, int count) {
  return std::clamp(index, 0, std::max(0, count - 1));
}

// The wheel is wide enough for its longest label, and never narrower than its row's wheels.
int widthFor(const QStringList& labels) {
  const QFontMetrics metrics(typeFont(TypeRole::body));
  int widest = 0;
  for (const QString& label : labels) {
    widest = std::max(widest, metrics.horizontalAdvance(label));
  }
  // A gap either side of the text: with the two wheels after it the row still fits the trigger
  // dialog in the narrowest window.
  return std::max(ui::kPeriodWheelWidth, widest + 2 * ui::kGap8);
}

}  // namespace

DayOfPeriodPicker::DayOfPeriodPicker(PageContext context, const model::DateLocaleNames& names,
                                     Input input, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_names(names),
      m_input(std::move(input)),
      m_row(new QHBoxLayout(this)) {
  setObjectName(QStringLiteral("dayOfPeriodPicker"));
  m_row->setContentsMargins(0, 0, 0, 0);
  m_row->setSpacing(ui::kGap8);
  m_row->addStretch(1);
  QStringList labels;
  int selected = 0;
  const auto& modes = modesOf(m_input.kind);
  for (std::size_t i = 0; i < modes.size(); ++i) {
    labels << qs(m_context.texts.pick(modes[i].chinese, modes[i].english));
    if (modes[i].value == m_input.mode) {
      selected = static_cast<int>(i);
    }
  }
  m_modeWheel = new WheelPicker(
      labels, selected, widthFor(labels), [this](int index) { chooseMode(index); }, this);
  m_modeWheel->setObjectName(QStringLiteral("periodModeWheel"));
  m_row->addWidget(m_modeWheel);
  buildRest();
  m_row->addStretch(1);
}

int DayOfPeriodPicker::offsetCount(CommonPickerMode kind, std::string_view unit) {
  switch (kind) {
    case CommonPickerMode::month:
      return engine::MonthlyTriggerView::largestNth(unit);
    case CommonPickerMode::year:
      return engine::YearlyTriggerView::largestNth(unit);
    case CommonPickerMode::whatIf:
      return engine::WhatIfTriggerView::largestCount(unit);
  }
  return 1;
}

void DayOfPeriodPicker::chooseMode(int index) {
  const auto& modes = modesOf(m_input.kind);
  const int mode = modes.at(static_cast<std::size_t>(clampIndex(index, modes.size()))).value;
  m_input.mode = mode;
  buildRest();
  // The wheels of the new mode follow the mode wheel for Tab, not the dialog's buttons.
  orderTabsAsLaidOut(this);
  if (m_input.onMode) {
    m_input.onMode(mode);
  }
}

void DayOfPeriodPicker::chooseUnit(int index) {
  const std::string unit = index <= 0 ? std::string("day")
                                      : std::string(weekdayValues().at(static_cast<std::size_t>(
                                            clampIndex(index - 1, weekdayValues().size()))));
  const int before = offsetCount(m_input.kind, m_input.unit);
  m_input.unit = unit;
  if (m_offsetWheel && offsetCount(m_input.kind, unit) != before) {
    // The offset wheel's length follows the unit at once.
    WheelPicker* old = m_offsetWheel;
    WheelPicker* next = makeOffsetWheel(m_rest);
    delete m_rest->layout()->replaceWidget(old, next);
    old->hide();
    old->deleteLater();
    orderTabsAsLaidOut(this);
  }
  if (m_input.onUnit) {
    m_input.onUnit(unit);
  }
}

void DayOfPeriodPicker::buildRest() {
  if (m_rest) {
    // The wheels of the old mode go; the mode wheel, whose change this is, stays.
    m_rest->hide();
    m_rest->setParent(nullptr);
    m_rest->deleteLater();
  }
  m_offsetWheel = nullptr;
  m_unitWheel = nullptr;
  m_monthWheel = nullptr;
  m_dayWheel = nullptr;
  auto* rest = new QWidget(this);
  rest->setObjectName(QStringLiteral("dayOfPeriodWheels"));
  auto* row = new QHBoxLayout(rest);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(ui::kGap8);
  m_rest = rest;
  m_row->insertWidget(2, rest);
  const std::string key = std::to_string(m_input.mode);
  const auto& texts = m_context.texts;
  if (m_input.kind == CommonPickerMode::whatIf && m_input.mode == 0) {
    rest->hide();
    return;
  }
  if (m_input.mode == 2) {
    if (m_input.kind == CommonPickerMode::year) {
      m_monthWheel = new WheelPicker(
          numberTexts(1, kMonths), clampIndex(m_input.month.value_or(0), kMonths),
          ui::kPeriodWheelWidth,
          [this](int index) {
            m_input.month = index;
            if (m_input.onMonth) {
              m_input.onMonth(index);
            }
          },
          rest);
      m_monthWheel->setObjectName(qs("month-" + key));
      row->addWidget(m_monthWheel);
      row->addWidget(makeLabel(QStringLiteral("-"), TypeRole::title, "dayOfPeriodDash", rest));
    }
    m_dayWheel = new WheelPicker(
        numberTexts(1, kDaysOfMonth), clampIndex(m_input.day.value_or(0), kDaysOfMonth),
        ui::kPeriodWheelWidth,
        [this](int index) {
          m_input.day = index;
          if (m_input.onDay) {
            m_input.onDay(index);
          }
        },
        rest);
    m_dayWheel->setObjectName(qs("day-" + key));
    row->addWidget(m_dayWheel);
    if (m_input.kind != CommonPickerMode::year) {
      // Where the unit wheel stands in the other modes, so the row keeps its place.
      row->addSpacing(ui::kPeriodWheelWidth);
    }
    return;
  }
  row->addWidget(makeOffsetWheel(rest));
  QStringList units{qs(texts.pick("天", "day"))};
  units << shortWeekdayTexts(m_names);
  m_unitWheel = new WheelPicker(
      units, unitIndex(m_input.unit), ui::kPeriodWheelWidth,
      [this](int index) { chooseUnit(index); }, rest);
  m_unitWheel->setObjectName(qs("dayName-" + key));
  row->addWidget(m_unitWheel);
}

WheelPicker* DayOfPeriodPicker::makeOffsetWheel(QWidget* parent) {
  const int count = offsetCount(m_input.kind, m_input.unit);
  auto* wheel = new WheelPicker(
      numberTexts(1, count), clampIndex(m_input.nth - 1, count), ui::kPeriodWheelWidth,
      [this](int index) {
        m_input.nth = index + 1;
        if (m_input.onNth) {
          m_input.onNth(index + 1);
        }
      },
      parent);
  wheel->setObjectName(qs("offset-" + std::to_string(m_input.mode)));
  m_offsetWheel = wheel;
  if (m_input.nth > count) {
    correctNthLater();
  }
  return wheel;
}

void DayOfPeriodPicker::correctNthLater() {
  QPointer<DayOfPeriodPicker> self(this);
  m_context.scheduler.post([self] {
    if (!self || !self->m_offsetWheel) {
      return;
    }
    // The wheels may have changed since: the count is the one shown now.
    const int count = offsetCount(self->m_input.kind, self->m_input.unit);
    if (self->m_input.nth <= count) {
      return;
    }
    runGuarded("Bringing a trigger's day within its wheel", [&] {
      self->m_input.nth = count;
      if (self->m_input.onNth) {
        self->m_input.onNth(count);
      }
    });
  });
}

}  // namespace qm::pages
