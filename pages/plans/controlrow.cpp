/*
 * Turns button presses into change requests and leaves the count itself to the owner. A press goes
 * through press() to the callback and alters nothing in the row; the shown number moves when
 * setValue() is called, which also decides which buttons are visible.
 */
#include "pages/plans/controlrow.h"

#include <QLabel>
#include <QToolButton>
#include <string>
#include <utility>

#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/plans/planediticons.h"

namespace qm::pages {

ControlRow::ControlRow(std::optional<Icon> icon, const QString& label,
                       std::optional<QString> placeholder, Change onChange,
                       std::string_view objectName, QWidget* parent)
    : ListRow(icon, label, objectName, parent),
      m_placeholder(std::move(placeholder)),
      m_onChange(std::move(onChange)) {
  const std::string name(objectName);
  // The tooltips are English in both languages.
  m_reset = makeIconButton(planediticons::kReset, QStringLiteral("Reset"), name + "Reset", "",
                           ui::kRowIconSize, this);
  m_decrease = makeIconButton(planediticons::kDecrease, QStringLiteral("Decrease"),
                              name + "Decrease", "", ui::kRowIconSize, this);
  m_increase = makeIconButton(Icon::add, QStringLiteral("Increase"), name + "Increase", "",
                              ui::kRowIconSize, this);
  // The label is part of the accessible name, as in "Decrease Current", so that the same button in
  // several rows can be told apart.
  for (QToolButton* button : {m_reset, m_decrease, m_increase}) {
    button->setAccessibleName(button->toolTip() + QStringLiteral(" ") + label);
    addTrailing(button);
  }
  connect(m_reset, &QToolButton::clicked, this, [this] { press(std::nullopt); });
  connect(m_decrease, &QToolButton::clicked, this, [this] { press(-1); });
  connect(m_increase, &QToolButton::clicked, this, [this] { press(1); });
  // Until the owner gives a value, the row shows its placeholder, with Reset and Decrease hidden.
  setValue(std::nullopt);
}

void ControlRow::setValue(std::optional<std::int64_t> value) {
  m_value = value;
  std::optional<QString> shown =
      value ? std::optional<QString>(QString::number(*value)) : m_placeholder;
  // An empty placeholder counts as none, so the row gets no subtitle instead of a blank one.
  if (shown && shown->isEmpty()) {
    shown.reset();
  }
  setSubtitle(shown);
  m_reset->setVisible(value.has_value());
  // At 1 only Reset and Increase remain; at 2 Decrease is there too. The value is tested before it
  // is read, as there may be none.
  m_decrease->setVisible(value && *value > 1);
}

void ControlRow::press(std::optional<int> step) {
  // Without a callback a press does nothing.
  runGuarded("Changing " + toStd(titleLabel()->text()), [&] {
    if (m_onChange) {
      m_onChange(step);
    }
  });
}

}  // namespace qm::pages
