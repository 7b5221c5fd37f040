#include "pages/common/dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "pages/common/qtext.h"
#include "pages/common/rowtile.h"
#include "pages/common/selectlistmodel.h"
#include "pages/common/theme.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"

namespace qm::pages {
namespace {

const char* roleOf(ButtonStyle style) {
  switch (style) {
    case ButtonStyle::text:
      return "text";
    case ButtonStyle::destructive:
      return "textError";
    case ButtonStyle::strong:
      return "textStrong";
  }
  return "text";
}

// A row of the list dialog: its icon, if any, then its text cut with an ellipsis, the chosen row
// tinted with the primary colour (and, where the dialog asks, checked at its end), the keyboard's
// row ringed.
class SelectRowDelegate final : public QStyledItemDelegate {
 public:
  SelectRowDelegate(bool checkSelected, QObject* parent)
      : QStyledItemDelegate(parent), m_checkSelected(checkSelected) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const ColorScheme& scheme = activeColorScheme();
    const bool selected = index.data(SelectListModel::SelectedRole).toBool();
    paintRowTile(painter, opt.rect, opt.state, selected);
    painter->save();
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    opt.rect.adjust(ui::kDialogPadding, 0, -ui::kDialogPadding, 0);
    painter->setFont(iconFont(ui::kRowIconSize));
    if (const auto icon = static_cast<char16_t>(index.data(SelectListModel::IconRole).toInt())) {
      painter->setPen(toQColor(scheme.onSurfaceVariant));
      painter->drawText(QRect(opt.rect.left(), opt.rect.top(), ui::kRowIconSize, opt.rect.height()),
                        Qt::AlignCenter, QString(QChar(icon)));
      opt.rect.setLeft(opt.rect.left() + ui::kRowIconSize + ui::kGap16);
    }
    if (m_checkSelected && selected) {
      painter->setPen(toQColor(scheme.primary));
      painter->drawText(QRect(opt.rect.right() + 1 - ui::kRowIconSize, opt.rect.top(),
                              ui::kRowIconSize, opt.rect.height()),
                        Qt::AlignCenter, iconGlyph(Icon::check));
    }
    if (m_checkSelected) {
      opt.rect.setRight(opt.rect.right() - ui::kRowIconSize - ui::kGap16);
    }
    painter->restore();
    opt.palette.setColor(QPalette::Text, toQColor(scheme.onSurface));
    QStyledItemDelegate::paint(painter, opt, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(ui::kDialogRowHeight);
    return size;
  }

 private:
  bool m_checkSelected;
};

// Sees the Enter that the panel's controls left alone, as it passes up to the panel.
class EnterPresser final : public QObject {
 public:
  EnterPresser(QWidget* panel, QAbstractButton* confirm)
      : QObject(panel), m_panel(panel), m_confirm(confirm) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_panel || event->type() != QEvent::KeyPress) {
      return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != 0) {
      return false;
    }
    // A toggle (a check box, a chip) keeps Space for itself; Enter on it confirms the panel.
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    QAbstractButton* target = focused && !focused->isCheckable() && m_panel->isAncestorOf(focused)
                                  ? focused
                                  : m_confirm.data();
    if (target && target->isEnabled()) {
      target->click();
    }
    return true;
  }

 private:
  QWidget* m_panel;
  QPointer<QAbstractButton> m_confirm;
};

}  // namespace

void pressOnEnter(QWidget* panel, QAbstractButton* confirm) {
  panel->installEventFilter(new EnterPresser(panel, confirm));
}

ResultDialog::ResultDialog(const std::string& objectName, const std::string& title, QWidget* parent)
    : QDialog(parent), m_wantedMinWidth(ui::kDialogMinWidth) {
  setObjectName(qs(objectName));
  setWindowTitle(qs(title));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  setSizeGripEnabled(false);
  m_watched = outerWindow();
  if (m_watched) {
    m_watched->installEventFilter(this);
  }
  boundWidth();

  auto* layout = new QVBoxLayout(this);
  // Side margins belong to the parts, so that a list can run to the dialog's edges.
  layout->setContentsMargins(0, ui::kDialogPadding, 0, ui::kGap16);
  layout->setSpacing(ui::kGap16);
  auto* heading = makeLabel(qs(title), TypeRole::title, "dialogTitle", this);
  heading->setWordWrap(true);
  heading->setContentsMargins(ui::kDialogPadding, 0, ui::kDialogPadding, 0);
  layout->addWidget(heading);
  m_body = new QVBoxLayout();
  m_body->setContentsMargins(ui::kDialogPadding, 0, ui::kDialogPadding, 0);
  m_body->setSpacing(ui::kGap12);
  layout->addLayout(m_body);
  m_buttonRow = new QWidget(this);
  m_buttonRow->setObjectName(QStringLiteral("dialogButtonRow"));
  auto* buttons = new QHBoxLayout(m_buttonRow);
  buttons->setContentsMargins(ui::kGap16, ui::kGap8, ui::kGap16, 0);
  buttons->setSpacing(ui::kGap8);
  buttons->addStretch(1);
  layout->addWidget(m_buttonRow);
}

void ResultDialog::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    boundWidth();
    settleSize();
  }
  QDialog::showEvent(event);
  if (!event->spontaneous()) {
    centre();
    // The platform may place a new window of its own once it shows it; the dialog's place is
    // the window's middle all the same.
    QMetaObject::invokeMethod(this, &ResultDialog::centre, Qt::QueuedConnection);
  }
}

void ResultDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Content that grows or shrinks once shown (a wrapped line, a picker's list) keeps the dialog
  // on its window's middle.
  if (isVisible()) {
    centre();
  }
}

bool ResultDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_watched && isVisible() &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    refit();
  }
  return QDialog::eventFilter(watched, event);
}

void ResultDialog::setWantedMinimumWidth(int width) {
  m_wantedMinWidth = std::clamp(width, ui::kDialogMinWidth, ui::kDialogMaxWidth);
  boundWidth();
}

QWidget* ResultDialog::outerWindow() const {
  QWidget* outer = parentWidget() ? parentWidget()->window() : nullptr;
  while (outer && outer->parentWidget()) {
    outer = outer->parentWidget()->window();
  }
  return outer;
}

void ResultDialog::boundWidth() {
  int widest = ui::kDialogMaxWidth;
  if (m_watched) {
    // A page margin either side, as the pages keep from the window's edges.
    widest = std::min(widest, std::max(0, m_watched->width() - 2 * ui::kPageMargin));
  }
  setMinimumWidth(std::min(m_wantedMinWidth, widest));
  setMaximumWidth(widest);
}

void ResultDialog::settleSize() {
  if (layout() == nullptr) {
    return;
  }
  // A wrapped text knows its height only once it has its width, which it gets while the dialog
  // is shown; the size settles before the dialog is placed, or it would grow downward.
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds; ++round) {
    const QSize before = size();
    layout()->activate();
    if (size() == before) {
      break;
    }
  }
}

void ResultDialog::centre() {
  if (!m_watched) {
    return;
  }
  // By the middles of the two inner areas: the frames the platform adds may not be known yet.
  const QPoint shift = m_watched->geometry().center() - geometry().center();
  if (!shift.isNull()) {
    move(pos() + shift);
  }
}

void ResultDialog::refit() {
  boundWidth();
  const int width = std::clamp(sizeHint().width(), minimumWidth(), maximumWidth());
  if (width != this->width()) {
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    resize(width, std::max(height, minimumSizeHint().height()));
    settleSize();
  }
  centre();
}

void ResultDialog::addButton(const DialogButton& button, bool isDefault, bool accepts) {
  auto* widget = makeButton(literalMnemonics(qs(button.label)), roleOf(button.style),
                            button.objectName, m_buttonRow);
  widget->setAutoDefault(true);
  widget->setDefault(isDefault);
  if (isDefault) {
    // Enter presses the focused button, so the default one starts with the focus.
    widget->setFocus();
  }
  m_buttonRow->layout()->addWidget(widget);
  const std::string value = button.value;
  if (accepts) {
    connect(widget, &QPushButton::clicked, this, [this, value] { finishWith(value); });
  } else {
    connect(widget, &QPushButton::clicked, this, &QDialog::reject);
  }
}

void ResultDialog::finishWith(std::string value) {
  m_result = std::move(value);
  accept();
}

MessageDialog::MessageDialog(const MessageDialogRequest& request, QWidget* parent)
    : ResultDialog(request.objectName, request.title, parent) {
  if (!request.message.empty()) {
    auto* message = makeLabel(qs(request.message), TypeRole::body, "dialogMessage", this);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body()->addWidget(message);
  }
  const std::string defaultValue = request.defaultValue.value_or(
      request.buttons.empty() ? std::string() : request.buttons.back().value);
  for (const auto& button : request.buttons) {
    addButton(button, button.value == defaultValue);
  }
}

TextInputDialog::TextInputDialog(const TextInputDialogRequest& request, QWidget* parent)
    : ResultDialog(request.objectName, request.title, parent), m_field(new QLineEdit(this)) {
  m_field->setObjectName(QStringLiteral("dialogField"));
  m_field->setPlaceholderText(qs(request.hint));
  m_field->setText(qs(request.initialText));
  setStyleRole(m_field, "outlined");
  body()->addWidget(m_field);
  addButton(DialogButton{.label = request.cancelLabel,
                         .value = "false",
                         .style = ButtonStyle::text,
                         .objectName = "dialogCancel"},
            false, false);
  addButton(DialogButton{.label = request.confirmLabel,
                         .value = "true",
                         .style = ButtonStyle::text,
                         .objectName = "dialogConfirm"},
            true);
  // Focused at once, so the user can type straight away.
  setFocusProxy(m_field);
  m_field->setFocus();
}

QString TextInputDialog::text() const {
  return m_field->text();
}

ContentDialog::ContentDialog(const ContentDialogRequest& request, QWidget* parent)
    : ResultDialog(request.objectName, request.title, parent) {
  if (request.title.empty()) {
    if (auto* heading = findChild<QLabel*>(QStringLiteral("dialogTitle"))) {
      heading->hide();
    }
  }
  if (request.content) {
    QPointer<ContentDialog> self(this);
    m_content = request.content([self](std::string value) {
      if (self && self->isVisible()) {
        self->finishWith(std::move(value));
      }
    });
  }
  if (m_content) {
    m_content->setParent(this);
    body()->addWidget(m_content);
  }
  const std::string defaultValue = request.defaultValue.value_or(
      request.buttons.empty() ? std::string() : request.buttons.back().value);
  for (const auto& button : request.buttons) {
    addButton(button, !defaultValue.empty() && button.value == defaultValue, !button.value.empty());
  }
  if (request.buttons.empty()) {
    if (auto* row = findChild<QWidget*>(QStringLiteral("dialogButtonRow"))) {
      row->hide();
    }
  }
  // The content's first control takes the focus, so the user can type or pick at once; Enter
  // still presses the default button.
  if (m_content) {
    for (QWidget* w = m_content->nextInFocusChain(); w && m_content->isAncestorOf(w);
         w = w->nextInFocusChain()) {
      if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled()) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
}

ListDialog::ListDialog(const ListDialogRequest& request, QWidget* parent)
    : ResultDialog(request.objectName, request.title, parent), m_list(new QListView(this)) {
  auto* model = new SelectListModel(request.rows, m_list);
  m_list->setObjectName(QStringLiteral("dialogList"));
  m_list->setModel(model);
  m_list->setItemDelegate(new SelectRowDelegate(request.checkSelected, m_list));
  m_list->setSelectionMode(QAbstractItemView::NoSelection);
  m_list->setTextElideMode(Qt::ElideRight);
  m_list->setWordWrap(false);
  m_list->setUniformItemSizes(true);
  m_list->setMouseTracking(true);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int shown = std::clamp(static_cast<int>(request.rows.size()), 1, ui::kSelectListMaxRows);
  m_list->setFixedHeight(shown * ui::kDialogRowHeight + 2 * m_list->frameWidth());
  // As wide as the longest row needs, within the dialog's bounds: long rows (the add-trigger
  // menu's examples) are cut only when even the widest dialog cannot hold them.
  const QFontMetrics metrics(m_list->font());
  int widest = 0;
  for (const ListDialogRow& row : request.rows) {
    const int icon = row.icon != 0 ? ui::kRowIconSize + ui::kGap16 : 0;
    widest = std::max(widest, metrics.horizontalAdvance(qs(row.text)) + icon);
  }
  if (request.checkSelected) {
    widest += ui::kRowIconSize + ui::kGap16;
  }
  const int rowWidth = widest + 2 * ui::kDialogPadding + 2 * m_list->frameWidth() + ui::kGap8;
  setWantedMinimumWidth(rowWidth);
  // The list runs to the dialog's edges, like the rows of a page.
  body()->setContentsMargins(0, 0, 0, 0);
  body()->addWidget(m_list);
  for (std::size_t i = 0; i < request.rows.size(); ++i) {
    if (request.rows[i].selected) {
      m_list->setCurrentIndex(model->index(static_cast<int>(i)));
      break;
    }
  }
  connect(m_list, &QListView::activated, this,
          [this](const QModelIndex& index) { finishWith(std::to_string(index.row())); });
  connect(m_list, &QListView::clicked, this,
          [this](const QModelIndex& index) { finishWith(std::to_string(index.row())); });
  addButton(DialogButton{.label = request.cancelLabel,
                         .value = "cancel",
                         .style = ButtonStyle::text,
                         .objectName = "dialogCancel"},
            false, false);
  setFocusProxy(m_list);
  m_list->setFocus();
}

}  // namespace qm::pages
