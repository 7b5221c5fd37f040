#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "model/jsonvalue.h"
#include "model/subscription.h"

class QLabel;
class QListView;
class QPushButton;
class QVariantAnimation;

namespace qm::pages {
struct RouteContext;
}
namespace qm::engine {
class PlanEditController;
}

namespace qm::pages {

class ContentField;
class ControlRow;
class DescriptionLinesModel;

// The first section of the plan editor: the plan's description as one text field, or, for a
// list of alternative texts, the lines in a box that opens up, their count, the current index
// with its steps, and "Edit", which opens the lines as one text, one per line. The form follows
// the draft; the page's menu switches it.
// The box shows each description on one line, cut with "…" where it is longer (Edit shows it
// whole), and lays out only the lines in sight: a plan a whole-data import stored with tens of
// thousands of descriptions opens as quickly as one of five.
class DescriptionListEditor final : public QWidget {
  Q_OBJECT

 public:
  DescriptionListEditor(RouteContext& context, engine::PlanEditController& controller,
                        QWidget* parent = nullptr);

  bool isListMode() const { return m_listMode; }
  QLabel* countLabel() const { return m_count; }
  QPushButton* editButton() const { return m_edit; }
  ContentField* textField() const { return m_text; }
  QListView* linesBox() const { return m_box; }
  std::vector<std::string> shownLines() const;
  QPushButton* expandButton() const { return m_expand; }
  ControlRow* currentRow() const { return m_current; }

  bool isExpanded() const { return m_expanded; }
  void setExpanded(bool expanded);
  // The most the box may take: 105 closed, half the window's height open.
  int boxLimit() const;

  // "Edit": the lines as one text on a page of their own; confirming there replaces the list.
  void editLines();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void rebuildLines();
  // The box as high as its lines within the limit; animated when it opens or closes.
  void fitBox(bool animate);

  RouteContext& m_context;
  engine::PlanEditController& m_controller;
  bool m_listMode = false;
  bool m_expanded = false;
  // The description the lines were made of, to tell when the draft's changes.
  model::JsonValue m_shownDesc;
  bool m_linesBuilt = false;
  QLabel* m_count;
  QPushButton* m_edit;
  ContentField* m_text;
  QWidget* m_list;
  QListView* m_box;
  DescriptionLinesModel* m_lines;
  QPushButton* m_expand;
  ControlRow* m_current;
  QVariantAnimation* m_boxAnimation;
  model::Subscription m_onDraft;
};

}  // namespace qm::pages
