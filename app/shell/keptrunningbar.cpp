#include "app/shell/keptrunningbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <utility>

#include "engine/keptrunningnotification.h"
#include "pages/common/focusorder.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::app {

namespace ui = pages::ui;
using pages::qs;

KeptRunningBar::KeptRunningBar(std::function<void()> quit, QWidget* parent)
    : QWidget(parent), m_onQuit(std::move(quit)) {
  setObjectName(QStringLiteral("keptRunningBar"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(ui::kPageMargin, ui::kGap8, ui::kPageMargin, ui::kGap8);
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("keptRunningBox"));
  box->setAttribute(Qt::WA_StyledBackground);
  pages::setStyleRole(box, "notice");
  outer->addWidget(box);
  m_row = new QHBoxLayout(box);
  m_row->setContentsMargins(ui::kGap12, ui::kGap8, ui::kGap8, ui::kGap8);
  m_row->setSpacing(ui::kGap12);
  m_icon = pages::makeIconLabel(pages::Icon::info, ui::kBarIconSize, "keptRunningIcon", box);
  pages::setStyleRole(m_icon, "noticeText");
  m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
  m_body = new QBoxLayout(QBoxLayout::LeftToRight);
  m_body->setSpacing(ui::kGap12);
  m_row->addLayout(m_body, 1);
  m_text = pages::makeLabel({}, pages::TypeRole::body, "keptRunningText", box);
  // Grows with its text at any width: the count and the language change its length.
  m_text->setWordWrap(true);
  // Its height comes from heightForWidth; the minimum a wrapping label gives of itself is that of
  // its narrowest column of words, which would keep the line tall at every width.
  m_text->setMinimumHeight(1);
  pages::setStyleRole(m_text, "noticeText");
  m_body->addWidget(m_text, 1);
  m_buttons = new QWidget(box);
  auto* buttons = new QHBoxLayout(m_buttons);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(ui::kGap8);
  m_quit = pages::makeButton({}, "tonal", "keptRunningQuitButton", m_buttons);
  m_dismiss = pages::makeButton({}, "text", "keptRunningDismissButton", m_buttons);
  buttons->addWidget(m_quit);
  buttons->addWidget(m_dismiss);
  m_body->addWidget(m_buttons, 0, Qt::AlignVCenter | Qt::AlignRight);
  connect(m_quit, &QPushButton::clicked, this, [this] {
    pages::runGuarded("Quitting from the window", [this] {
      if (m_onQuit) {
        m_onQuit();
      }
    });
  });
  // Hiding passes the focus on to the next stop of the window.
  connect(m_dismiss, &QPushButton::clicked, this, [this] { hide(); });
}

void KeptRunningBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(event->size().width());
}

void KeptRunningBar::arrange(int width) {
  // What the text gets beside the buttons: the bar less its margins, the icon and the gaps.
  const int beside = width - 2 * ui::kPageMargin - ui::kGap12 - ui::kGap8 - ui::kBarIconSize -
                     2 * ui::kGap12 - m_buttons->sizeHint().width();
  // Under a dialog's narrowest width a sentence of it breaks into a column of words.
  const QBoxLayout::Direction direction =
      beside < ui::kDialogMinWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  if (m_body->direction() != direction) {
    m_body->setDirection(direction);
    // Beside the first line of a column, in the middle of a row.
    m_row->setAlignment(m_icon,
                        direction == QBoxLayout::TopToBottom ? Qt::AlignTop : Qt::AlignVCenter);
  }
}

void KeptRunningBar::setPending(std::size_t pending, const services::AppLocalizations& texts) {
  m_pending = pending;
  setLocalizations(texts);
  // Shown above the pages, so it is the window's first Tab stop.
  pages::orderTabsAsLaidOut(this);
}

void KeptRunningBar::setLocalizations(const services::AppLocalizations& texts) {
  m_text->setText(qs(engine::keptRunningWindowText(m_pending, texts)));
  m_quit->setText(pages::literalMnemonics(qs(texts.pick("退出", "Quit"))));
  m_dismiss->setText(pages::literalMnemonics(qs(texts.pick("知道了", "Dismiss"))));
  // The buttons' width changes with the language.
  arrange(width());
}

}  // namespace qm::app
