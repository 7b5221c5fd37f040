/*
 * Builds the body of the trigger dialog and turns its buttons into the dialog's answer. The
 * constructor asks the controller which easy form the trigger fits, puts that form's editor, or a
 * text in its place, into the scroll area and lines up the buttons below. The editor and this
 * widget share one controller: the editor writes its changes there and save() validates what it
 * holds, so no form data has to be collected from the editor. The buttons answer through m_finish,
 * Save only after that validation has passed.
 */
#include "pages/plans/triggerdialogcontent.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/triggerdescriptions.h"
#include "engine/triggereditcontroller.h"
#include "pages/common/growingscrollarea.h"
#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"
#include "pages/common/widgets.h"
#include "pages/plans/dailytriggereditor.h"
#include "pages/plans/monthlytriggereditor.h"
#include "pages/plans/triggerdialog.h"
#include "pages/plans/triggermetrics.h"
#include "pages/plans/weeklytriggereditor.h"
#include "pages/plans/whatiftriggereditor.h"
#include "pages/plans/yearlytriggereditor.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

// The editor is created without a parent, so the caller has to hand it on; the constructor below
// does so through the scroll area's setWidget. Null means that the pattern has no editor.
QWidget* makeEditor(const PageContext& context, const model::DateLocaleNames& names,
                    const std::shared_ptr<engine::TriggerEditController>& controller,
                    model::EasyTriggerPattern pattern) {
  // Without a default case, compilers can warn here when the enum gains a value that has no editor
  // yet.
  switch (pattern) {
    case model::EasyTriggerPattern::daily:
      return new DailyTriggerEditor(context, names, controller);
    case model::EasyTriggerPattern::weekly:
      return new WeeklyTriggerEditor(context, names, controller);
    case model::EasyTriggerPattern::monthly:
      return new MonthlyTriggerEditor(context, names, controller);
    case model::EasyTriggerPattern::yearly:
      return new YearlyTriggerEditor(context, names, controller);
    case model::EasyTriggerPattern::whatIf:
      return new WhatIfTriggerEditor(context, names, controller);
    case model::EasyTriggerPattern::outOfScope:
      break;
  }
  return nullptr;
}

}  // namespace

TriggerDialogContent::TriggerDialogContent(
    PageContext context, const model::DateLocaleNames& names,
    std::shared_ptr<engine::TriggerEditController> controller, bool isNew, bool easyForm,
    DialogFinish finish, QWidget* parent)
    : QWidget(parent),
      m_controller(std::move(controller)),
      m_finish(std::move(finish)),
      m_scroll(new GrowingScrollArea(this)),
      m_error(makeLabel({}, TypeRole::caption, "triggerDialogError", this)) {
  setObjectName(QStringLiteral("triggerDialogContent"));
  const auto& texts = context.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Read through the member: the controller parameter was moved from in the initializer list and
  // is empty by now.
  const auto pattern = m_controller->easyPattern();
  // m_editor stays null when easyForm is false, when the controller reports no pattern, and when
  // makeEditor returns nothing. showEvent relies on that null to place the focus.
  if (easyForm && pattern) {
    m_editor = makeEditor(context, names, m_controller, *pattern);
  }
  QWidget* shown = m_editor;
  if (!shown) {
    auto* notSupported = makeLabel(qs("Not supported yet: " + m_controller->value().pattern()),
                                   TypeRole::body, "triggerNotSupported");
    notSupported->setAlignment(Qt::AlignCenter);
    notSupported->setWordWrap(true);
    shown = notSupported;
  }
  m_scroll->setObjectName(QStringLiteral("triggerDialogScroll"));
  // The keyboard goes straight to the editor's controls.
  m_scroll->setFocusPolicy(Qt::NoFocus);
  m_scroll->setWidget(shown);
  // Without a screen no maximum is set. The multiplication comes first because 80 / 100 alone is 0
  // in integers: 1920 pixels give 153600 / 100 = 1536.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    m_scroll->setMaximumWidth(screen->availableGeometry().width() *
                              ui::kTriggerContentMaxWidthPercent / 100);
  }
  // A minimum set on the widget and the one its layout asks for may differ, so the larger counts
  // and the content is not squeezed below either.
  m_scroll->setMinimumWidth(std::max(shown->minimumWidth(), shown->minimumSizeHint().width()));
  column->addWidget(m_scroll);

  // The messages of a refused Save stand below the editor, in the error colour.
  setStyleRole(m_error, "error");
  m_error->setWordWrap(true);
  m_error->setContentsMargins(0, ui::kGap8, 0, 0);
  // While hidden, the label takes no room in the column; save() shows it when there are messages.
  m_error->hide();
  column->addWidget(m_error);

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(0, ui::kGap16, 0, 0);
  buttons->setSpacing(ui::kGap8);
  buttons->addStretch(1);
  if (!isNew) {
    auto* remove =
        makeButton(qs(texts.pick("删除", "Delete")), "textError", "triggerDialogDelete", this);
    connect(remove, &QPushButton::clicked, this,
            [this] { m_finish(std::string(kTriggerDeleteValue)); });
    buttons->addWidget(remove);
  }
  auto* cancel = makeButton(qs(texts.pick("取消", "Cancel")), "text", "triggerDialogCancel", this);
  // Cancel answers with an empty string, which differs from both the save and the delete value.
  connect(cancel, &QPushButton::clicked, this, [this] { m_finish(std::string()); });
  buttons->addWidget(cancel);
  auto* saveButton =
      makeButton(qs(texts.pick("保存", "Save")), "textStrong", "triggerDialogSave", this);
  // Enter saves from any control that does not take it for itself.
  saveButton->setDefault(true);
  connect(saveButton, &QPushButton::clicked, this,
          [this] { runGuarded("Saving a trigger", [this] { save(); }); });
  buttons->addWidget(saveButton);
  column->addLayout(buttons);
  m_save = saveButton;
}

// Runs at every show, not only the first, and leaves the focus alone when there is an editor.
void TriggerDialogContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Without an editor the first control would be Delete, which Space would press: the keyboard
  // starts on Save instead.
  if (!m_editor && m_save) {
    m_save->setFocus(Qt::OtherFocusReason);
  }
}

// Validates the trigger as the controller holds it now, which includes each change the editor has
// applied. An empty list closes the dialog with the save value, and nothing here touches the
// widget after m_finish. Otherwise the dialog stays open, and the messages stand until the next
// refused Save replaces them.
void TriggerDialogContent::save() {
  const std::vector<std::string> messages = m_controller->validate();
  if (messages.empty()) {
    m_finish(std::string(kTriggerSaveValue));
    return;
  }
  // With a newline as both separators, two messages stand on two lines, the last one joined like
  // the others.
  m_error->setText(qs(engine::joinWithLastSeparator(messages, "\n", "\n")));
  m_error->show();
}

}  // namespace qm::pages
