#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "model/uuidbytes.h"
#include "pages/plans/categoryeditor.h"

namespace qm::pages {
struct RouteContext;
}

namespace qm::pages {

// The pushed page of the category editor: "Add Category" for none, else "Edit Category" over a
// busy ring while the category loads, then its editor. A uuid that is not stored loads as a new
// category (saving it inserts one); a failed load shows the failure in place of the form.
class CategoryDialog final : public QWidget {
  Q_OBJECT

 public:
  CategoryDialog(RouteContext& context, std::optional<model::UuidBytes> category,
                 QWidget* parent = nullptr);

  // None while the category loads.
  CategoryEditor* editor() const { return m_editor.data(); }

 private:
  void load();

  RouteContext& m_context;
  std::optional<model::UuidBytes> m_category;
  QWidget* m_loading;
  QWidget* m_busy;
  QPointer<CategoryEditor> m_editor;
};

}  // namespace qm::pages
