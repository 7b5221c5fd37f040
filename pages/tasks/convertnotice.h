#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

// The note at the top of the potential-task editor: such a task has fewer options than a real
// one. With onConvert it ends in a link that converts the task.
class ConvertNotice final : public QWidget {
  Q_OBJECT

 public:
  ConvertNotice(const services::AppLocalizations& texts, std::function<void()> onConvert,
                QWidget* parent = nullptr);

  // None without onConvert.
  QPushButton* convertLink() const { return m_link; }

 private:
  QPushButton* m_link = nullptr;
};

}  // namespace qm::pages
