#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/triggereditcontroller.h"
#include "model/datelocalenames.h"
#include "model/enums.h"
#include "model/triggermodel.h"
#include "pages/common/pagecontext.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace qm::pages {

class WheelPicker;

// What the per-kind trigger editors share: the dialog's controller, which they hand their changed
// form to, and, in a column, the line describing the controller's trigger as the editor's own
// easy form, followed by the editor's controls. Each editor reads the trigger once, into its
// form's view; nothing is written until a control changes.
class TriggerEditorBase : public QWidget {
  Q_OBJECT

 public:
  // As wide as a description and the chips take on one line; a narrow window gets less, down
  // to what the controls need.
  QSize sizeHint() const override;

  engine::TriggerEditController& controller() const { return *m_controller; }
  QLabel* descriptionLabel() const { return m_description; }
  // The interval row's wheel and word; none in the what-if editor.
  WheelPicker* intervalWheel() const { return m_intervalWheel; }
  QLabel* intervalUnitLabel() const { return m_unitWord; }

 protected:
  TriggerEditorBase(PageContext context, model::DateLocaleNames names,
                    std::shared_ptr<engine::TriggerEditController> controller,
                    model::EasyTriggerPattern pattern, std::string_view objectName,
                    QWidget* parent);

  const PageContext& context() const { return m_context; }
  const model::DateLocaleNames& names() const { return m_names; }
  QVBoxLayout* column() const { return m_column; }

  // A control changed the form: the editor's view becomes the one the old view made of the
  // change, the editor redraws from it, and the controller writes its rule.
  template <class View>
  void change(View& view, View next) {
    view = std::move(next);
    redraw();
    m_controller->applyView(view);
    describe();
  }
  // Shows the view in the controls that follow it rather than hold it themselves.
  virtual void redraw() = 0;

  // The centred interval row below the description: the wheel and the unit word after it. A new
  // wheel (other texts) takes the old one's place.
  void addIntervalRow();
  void setIntervalWheel(const QStringList& texts, int index, std::function<void(int)> onChanged);
  // The interval wheel given, or for a fixed date, which repeats every period, a wheel of "1"
  // alone that does not turn; made again only when the form changes between the two.
  void showIntervalWheel(bool fixed, const QStringList& texts, int index,
                         std::function<void(int)> onChanged);
  void setUnitWord(const QString& word);

 private:
  void describe();

  PageContext m_context;
  model::DateLocaleNames m_names;
  std::shared_ptr<engine::TriggerEditController> m_controller;
  model::EasyTriggerPattern m_pattern;
  QVBoxLayout* m_column;
  QLabel* m_description;
  QHBoxLayout* m_intervalRow = nullptr;
  WheelPicker* m_intervalWheel = nullptr;
  QLabel* m_unitWord = nullptr;
  std::optional<bool> m_fixedInterval;
};

}  // namespace qm::pages
