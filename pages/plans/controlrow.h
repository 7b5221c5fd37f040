#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "pages/common/listrow.h"

class QToolButton;

namespace qm::pages {

// A labelled count with Reset, Decrease and Increase at its end: the value (or the placeholder
// while there is none) under the label. Reset shows only with a value, Decrease only above 1, so
// the buttons never go below 1 and Reset is the only way back to none. A press goes to
// onChange: +1, -1, or none for Reset; the owner stores it and gives the row its new value.
class ControlRow final : public ListRow {
  Q_OBJECT

 public:
  using Change = std::function<void(std::optional<int> step)>;

  ControlRow(std::optional<Icon> icon, const QString& label, std::optional<QString> placeholder,
             Change onChange, std::string_view objectName, QWidget* parent = nullptr);

  void setValue(std::optional<std::int64_t> value);
  const std::optional<std::int64_t>& value() const { return m_value; }

  QToolButton* resetButton() const { return m_reset; }
  QToolButton* decreaseButton() const { return m_decrease; }
  QToolButton* increaseButton() const { return m_increase; }

 private:
  void press(std::optional<int> step);

  std::optional<QString> m_placeholder;
  Change m_onChange;
  std::optional<std::int64_t> m_value;
  QToolButton* m_reset;
  QToolButton* m_decrease;
  QToolButton* m_increase;
};

}  // namespace qm::pages
