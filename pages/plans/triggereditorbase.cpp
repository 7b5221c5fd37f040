/*
 * Lays out the part common to the trigger editors, a description line and an optional interval
 * row, and keeps both in step with the form. When a control changes, change() stores the new view,
 * calls the editor's redraw(), applies the view to the controller and only then describes it, as
 * the description is made from the controller and not from the view. An editor with an interval
 * must call addIntervalRow() before it sets a wheel or a unit word, since both work on what that
 * call creates.
 */
#include "pages/plans/triggereditorbase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "engine/triggerdescriptions.h"
#include "pages/common/focusorder.h"
#include "pages/common/qtext.h"
#include "pages/common/wheelpicker.h"
#include "pages/common/widgets.h"
#include "pages/plans/triggermetrics.h"
#include "pages/plans/triggerwheeltexts.h"

namespace qm::pages {

// The description is made here from the controller alone, because the derived editor's view does
// not exist yet while its base is being constructed.
TriggerEditorBase::TriggerEditorBase(PageContext context, model::DateLocaleNames names,
                                     std::shared_ptr<engine::TriggerEditController> controller,
                                     model::EasyTriggerPattern pattern, std::string_view objectName,
                                     QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_names(std::move(names)),
      m_controller(std::move(controller)),
      m_pattern(pattern),
      m_column(new QVBoxLayout(this)),
      m_description(makeLabel({}, TypeRole::body, "triggerDescription", this)) {
  setObjectName(qs(objectName));
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);
  m_description->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A rule of many days says them all: the line wraps where the dialog ends.
  m_description->setWordWrap(true);
  m_column->addWidget(m_description);
  m_column->addSpacing(ui::kTriggerBlockGap);
  describe();
}

QSize TriggerEditorBase::sizeHint() const {
  QSize hinted = QWidget::sizeHint();
  hinted.setWidth(std::max(hinted.width(), ui::kTriggerEditorWidth));
  return hinted;
}

// The accessible name is set along with the text, so both change together.
void TriggerEditorBase::describe() {
  const QString text =
      qs(engine::describeEasyTrigger(*m_controller, m_pattern, m_context.texts, m_names));
  m_description->setText(text);
  m_description->setAccessibleName(text);
}

// Leaves the row as stretch, word, stretch. The wheel comes later, at position 1, which puts it
// between the first stretch and the word.
void TriggerEditorBase::addIntervalRow() {
  m_intervalRow = new QHBoxLayout();
  m_intervalRow->setContentsMargins(0, 0, 0, 0);
  m_intervalRow->setSpacing(ui::kGap12);
  m_intervalRow->addStretch(1);
  m_unitWord = makeLabel({}, TypeRole::label, "triggerIntervalUnit", this);
  m_intervalRow->addWidget(m_unitWord);
  m_intervalRow->addStretch(1);
  m_column->addLayout(m_intervalRow);
  m_column->addSpacing(ui::kTriggerBlockGap);
}

void TriggerEditorBase::setIntervalWheel(const QStringList& texts, int index,
                                         std::function<void(int)> onChanged) {
  // Asked before onChanged is moved into the wheel, after which it could no longer tell. An empty
  // callback is what marks a wheel as fixed.
  const bool fixed = !onChanged;
  auto* wheel = new WheelPicker(texts, index, ui::kIntervalWheelWidth, std::move(onChanged), this);
  wheel->setObjectName(QStringLiteral("triggerIntervalWheel"));
  wheel->setAccessibleDescription(qs(m_context.texts.pick("间隔", "Interval")));
  if (fixed) {
    // A wheel that cannot change is no stop on the keyboard's way.
    wheel->setFocusPolicy(Qt::NoFocus);
  }
  if (m_intervalWheel) {
    // replaceWidget hands back the old layout item, which the caller owns; deleting it does not
    // delete the old wheel. That one is hidden and loses its object name, so a search by name
    // finds the new wheel, and deleteLater keeps it alive until the event loop runs again, in case
    // a call from it is still under way.
    delete m_intervalRow->replaceWidget(m_intervalWheel, wheel);
    m_intervalWheel->hide();
    m_intervalWheel->setObjectName({});
    m_intervalWheel->deleteLater();
    // The new wheel keeps the old one's place for Tab.
    orderTabsAsLaidOut(this);
  } else {
    m_intervalRow->insertWidget(1, wheel);
  }
  m_intervalWheel = wheel;
}

void TriggerEditorBase::showIntervalWheel(bool fixed, const QStringList& texts, int index,
                                          std::function<void(int)> onChanged) {
  // The optional is empty at first and equals neither true nor false, so the first call builds a
  // wheel in either case. Later calls with the same kind return here and drop their texts, index
  // and callback, so redrawing while the user turns the wheel does not replace it.
  if (m_fixedInterval == fixed) {
    return;
  }
  m_fixedInterval = fixed;
  if (fixed) {
    setIntervalWheel(numberTexts(1, 1), 0, {});
  } else {
    setIntervalWheel(texts, index, std::move(onChanged));
  }
}

void TriggerEditorBase::setUnitWord(const QString& word) {
  m_unitWord->setText(word);
  // Without a word the wheel alone stands in the middle.
  m_unitWord->setVisible(!word.isEmpty());
}

}  // namespace qm::pages
