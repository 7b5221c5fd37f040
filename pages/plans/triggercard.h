#pragma once

#include <functional>
#include <string_view>

#include "pages/common/listrow.h"

namespace qm::pages {

// One trigger of the plan editor: its easy form's name (or its pattern) over its description.
// A click, Enter or Space opens it in its easy form; the context menu gesture (a right click,
// the menu key, Shift+F10) opens it in plain form.
class TriggerCard final : public ListRow {
  Q_OBJECT

 public:
  TriggerCard(const QString& kind, const QString& description, std::function<void()> openEasy,
              std::function<void()> openPlain, QWidget* parent = nullptr);

  // What the context menu gesture does.
  void openPlain();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  std::function<void()> m_openPlain;
};

}  // namespace qm::pages
