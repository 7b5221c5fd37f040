#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "model/duration.h"
#include "pages/common/dialogpresenter.h"
#include "pages/common/listrow.h"
#include "pages/common/pagecontext.h"

class QHBoxLayout;

namespace qm::pages {

class WheelPicker;

// A duration as the picker's wheels show it.
struct DurationParts {
  std::int64_t hours = 0;
  int minutes = 0;
  int seconds = 0;
  friend bool operator==(const DurationParts&, const DurationParts&) = default;
};

// The most hours the hour wheel offers: longer durations open at this many hours.
inline constexpr std::int64_t kMaxPickerHours = 9999;

// Whole hours, the minutes and the seconds within them; parts of a second are dropped. A
// duration below zero opens at zero, one beyond the wheel's last hour at that hour.
DurationParts splitDuration(model::Duration duration);
model::Duration joinDuration(const DurationParts& parts);
// The hour wheel offers 0 to the larger of 23 and the hours it opens with, so a stored
// duration of a day or more is shown whole.
std::int64_t lastPickerHour(std::int64_t initialHours);

// The panel of hour, minute and second wheels with Cancel and Confirm above them and quick
// buttons for 0, 15, 30 and 45 minutes below. It holds the three numbers while it is open.
class DurationPickerDialog final : public QWidget {
  Q_OBJECT

 public:
  DurationPickerDialog(const services::AppLocalizations& texts, model::Duration initial,
                       DialogFinish finish, QWidget* parent = nullptr);

  const DurationParts& parts() const { return m_parts; }
  model::Duration duration() const { return joinDuration(m_parts); }
  // A quick button: the minutes become that number, hours and seconds stay.
  void setMinutes(int minutes);
  WheelPicker* hourWheel() const { return m_hours; }
  WheelPicker* minuteWheel() const { return m_minutes; }
  WheelPicker* secondWheel() const { return m_seconds; }

  // Opens the panel as a sheet at the window's bottom; Confirm gives the wheels' duration,
  // Cancel and Escape give nothing.
  static void open(DialogPresenter& presenter, const services::AppLocalizations& texts,
                   model::Duration initial, std::function<void(model::Duration)> onPicked);

 private:
  // The wheels anew from the numbers, so that they always show them.
  void rebuildWheels();

  const services::AppLocalizations& m_texts;
  DurationParts m_parts;
  std::int64_t m_lastHour;
  QHBoxLayout* m_wheelRow;
  QWidget* m_beforeWheels = nullptr;
  WheelPicker* m_hours = nullptr;
  WheelPicker* m_minutes = nullptr;
  WheelPicker* m_seconds = nullptr;
};

// The "Duration" row: its compact text ("1h10m5s"); with onChanged a click opens the picker and
// a confirmed duration goes to onChanged. The owner stores it and gives the row its new value.
class DurationField final : public ListRow {
  Q_OBJECT

 public:
  DurationField(PageContext context, model::Duration duration,
                std::function<void(model::Duration)> onChanged, QWidget* parent = nullptr);

  void setDuration(model::Duration duration);
  model::Duration duration() const { return m_duration; }
  // What a click does.
  void pick();

 private:
  PageContext m_context;
  model::Duration m_duration;
  std::function<void(model::Duration)> m_onChanged;
};

}  // namespace qm::pages
