#pragma once

#include <QWidget>
#include <functional>
#include <string>

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

// The bar above a new-item form: "Cancel" on the left, the title, and a bold "Add" on the right,
// with a line below.
class NewItemHeader final : public QWidget {
  Q_OBJECT

 public:
  NewItemHeader(const services::AppLocalizations& texts, const std::string& title,
                std::function<void()> onCancel, std::function<void()> onAdd,
                QWidget* parent = nullptr);
};

// What stands in for a background image that cannot be loaded: the error-container colour with
// a broken-image icon in the middle.
class ImagePlaceholder final : public QWidget {
  Q_OBJECT

 public:
  explicit ImagePlaceholder(QWidget* parent = nullptr);
};

}  // namespace qm::pages
