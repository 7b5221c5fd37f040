#pragma once

#include <QWidget>
#include <memory>

#include "model/plancatg.h"
#include "model/subscription.h"

class QLineEdit;
class QPlainTextEdit;

namespace qm::pages {
struct RouteContext;
}
namespace qm::engine {
class CategoryEditController;
}

namespace qm::pages {

class EntityEditor;

// A plan category in the common editor frame: its name, description and sequence. Save inserts
// a new category or updates the stored one; Delete (after the question naming the category as
// typed) moves its plans out of it, soft-deletes it and shows the plans overview.
class CategoryEditor final : public QWidget {
  Q_OBJECT

 public:
  CategoryEditor(RouteContext& context, model::PlanCatg category, bool isNew,
                 QWidget* parent = nullptr);
  ~CategoryEditor() override;

  engine::CategoryEditController& controller() const { return *m_controller; }
  EntityEditor* frame() const { return m_frame; }
  QLineEdit* nameField() const { return m_name; }
  QPlainTextEdit* descriptionField() const { return m_description; }
  QLineEdit* sequenceField() const { return m_sequence; }

 private:
  void edit(const std::function<void(model::PlanCatg&)>& change);

  RouteContext& m_context;
  std::unique_ptr<engine::CategoryEditController> m_controller;
  QLineEdit* m_name;
  QPlainTextEdit* m_description;
  QLineEdit* m_sequence;
  EntityEditor* m_frame;
  model::Subscription m_listening;
};

// The sequence field's text as a category's seq: a decimal integer, or 0 for anything else.
std::int64_t categorySequenceOf(const QString& text);

}  // namespace qm::pages
