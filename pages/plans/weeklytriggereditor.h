#pragma once

#include <array>
#include <memory>

#include "engine/weeklytriggerview.h"
#include "pages/plans/triggereditorbase.h"

class QPushButton;

namespace qm::pages {

// The weekly trigger's form: the interval wheel and a chip per weekday, Sunday first. Every
// week may fire on several weekdays, a longer interval on one only.
class WeeklyTriggerEditor final : public TriggerEditorBase {
  Q_OBJECT

 public:
  WeeklyTriggerEditor(PageContext context, model::DateLocaleNames names,
                      std::shared_ptr<engine::TriggerEditController> controller,
                      QWidget* parent = nullptr);

  const engine::WeeklyTriggerView& view() const { return m_view; }
  // Monday first, like the view's days.
  QPushButton* chip(int weekday) const { return m_chips.at(static_cast<std::size_t>(weekday)); }

 private:
  void redraw() override;

  engine::WeeklyTriggerView m_view;
  std::array<QPushButton*, 7> m_chips{};
};

}  // namespace qm::pages
