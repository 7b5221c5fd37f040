#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/datelocalenames.h"
#include "pages/common/pagecontext.h"

class QHBoxLayout;

namespace qm::pages {

class WheelPicker;

// The kind of period a DayOfPeriodPicker serves.
enum class CommonPickerMode { month, year, whatIf };

// Which day of a month or a year a trigger fires on (a fixed date, or the nth day or weekday
// counted from the start or the end), or how long after or before its condition a what-if
// trigger fires: one centred row of wheels. The first wheel chooses the mode; the others follow
// it and are made afresh when it changes. The picker keeps its own copy of the values, changed by
// its wheels, and hands every change to the owner's callback.
class DayOfPeriodPicker final : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    CommonPickerMode kind = CommonPickerMode::month;
    // Month and year: 2 a fixed date, 1 counted from the start, -1 from the end. What-if: 0 when
    // the condition holds, 1 after it, -1 before it.
    int mode = 1;
    std::function<void(int)> onMode{};
    int nth = 1;
    std::function<void(int)> onNth{};
    // "day" or a weekday's short name.
    std::string unit = "day";
    std::function<void(const std::string&)> onUnit{};
    // 0-based; the fixed date's wheels.
    std::optional<int> month{};
    std::function<void(int)> onMonth{};
    std::optional<int> day{};
    std::function<void(int)> onDay{};
  };

  DayOfPeriodPicker(PageContext context, const model::DateLocaleNames& names, Input input,
                    QWidget* parent = nullptr);

  // How far the offset wheel counts for the kind and the unit, as far as the kind's form counts.
  static int offsetCount(CommonPickerMode kind, std::string_view unit);

  WheelPicker* modeWheel() const { return m_modeWheel; }
  // The wheels the current mode shows; none when it shows no such wheel.
  WheelPicker* offsetWheel() const { return m_offsetWheel; }
  WheelPicker* unitWheel() const { return m_unitWheel; }
  WheelPicker* monthWheel() const { return m_monthWheel; }
  WheelPicker* dayWheel() const { return m_dayWheel; }
  const std::string& unit() const { return m_input.unit; }

 private:
  void chooseMode(int index);
  void chooseUnit(int index);
  // The wheels after the mode wheel, for the current mode.
  void buildRest();
  WheelPicker* makeOffsetWheel(QWidget* parent);
  // An nth beyond the offset wheel is brought to its last item once the frame is drawn.
  void correctNthLater();

  PageContext m_context;
  model::DateLocaleNames m_names;
  Input m_input;
  QHBoxLayout* m_row;
  WheelPicker* m_modeWheel;
  QPointer<QWidget> m_rest;
  WheelPicker* m_offsetWheel = nullptr;
  WheelPicker* m_unitWheel = nullptr;
  WheelPicker* m_monthWheel = nullptr;
  WheelPicker* m_dayWheel = nullptr;
};

}  // namespace qm::pages
