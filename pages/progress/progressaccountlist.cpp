/*
 * Shows the progress accounts as a reorderable column of cards that follows the account provider.
 * Each new provider value goes through follow(), which replaces the model's rows, resizes the view
 * and updates the footer, or shows the error page instead. The delegate paints a card from the
 * model's roles alone. Mouse drops and Ctrl with an arrow key both end in reorder(), which asks
 * the account operations to move the account and does not touch the model's rows itself; the new
 * order comes back through the provider.
 */
#include "pages/progress/progressaccountlist.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "engine/progressaccounts.h"
#include "engine/providers.h"
#include "engine/taskfilters.h"
#include "pages/common/busyindicator.h"
#include "pages/common/cardrows.h"
#include "pages/common/listheader.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/rowdrag.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/textlines.h"
#include "pages/common/theme.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/progress/progressicons.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::pages {

// ---- ProgressAccountListModel -----------------------------------------------------------------

ProgressAccountListModel::ProgressAccountListModel(const services::AppLocalizations& texts,
                                                   QObject* parent)
    : QAbstractListModel(parent), m_texts(texts) {}

// Equal lists return early, because a reset would make the view drop its current row and scroll
// state for nothing.
void ProgressAccountListModel::setAccounts(std::vector<model::ProgressDebtModel> accounts) {
  if (accounts == m_accounts) {
    return;
  }
  // At most a few dozen rows (ten live accounts and the trash): a reset is as cheap as row moves.
  beginResetModel();
  m_accounts = std::move(accounts);
  endResetModel();
}

// A flat list: rows hang under the invalid root index only, so a valid parent reports no children.
int ProgressAccountListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_accounts.size());
}

QVariant ProgressAccountListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
    return {};
  }
  // The reference stays good for this call; the range check above is what makes the cast to an
  // unsigned index valid.
  const model::ProgressDebtModel& account = m_accounts[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return qs(account.name);
    case SubtitleRole:
      // The label already depends on direction and sign, so the amount after it is written without
      // a sign. ValueTextRole below gives the other form, used at the right edge of the card.
      return qs(engine::progressBalanceLabel(m_texts, account.direction, account.isNegative()) +
                " " + account.unsignedValueText());
    case ValueTextRole:
      return qs(account.valueText());
    case FlagRole:
      return account.balanceFlag();
    default:
      return {};
  }
}

// ---- ProgressAccountTile ----------------------------------------------------------------------

void ProgressAccountTile::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  // Works from the outside in: card, hover tint, focus ring, icon, value, and last the two text
  // lines, which get whatever width the value leaves.
  const ColorScheme& s = activeColorScheme();
  const QRect card = cardInSlot(option.rect);
  const bool flag = index.data(ProgressAccountListModel::FlagRole).toBool();
  const Argb accent = flag ? s.error : s.primary;
  // The view uses one painter for many rows, so pen, brush, font and hints are put back at the
  // end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(card), ui::kRadiusLarge, ui::kRadiusLarge);
  painter->fillPath(shape, toQColor(s.surfaceContainer));
  if ((option.state & QStyle::State_MouseOver) != 0) {
    painter->fillPath(shape, withOpacity(s.onSurface, ui::kHoverPercent));
  }
  if ((option.state & QStyle::State_HasFocus) != 0) {
    // A pen is centred on its outline, so half its width would fall outside the card. Moving the
    // outline in by that half keeps the whole ring inside.
    const qreal inset = ui::kFocusRingWidth / 2.0;
    painter->setPen(QPen(toQColor(s.primary), ui::kFocusRingWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(card).adjusted(inset, inset, -inset, -inset), ui::kRadiusLarge,
                             ui::kRadiusLarge);
  }

  // The rectangle is as high as the card and only as wide as the icon, so centring the glyph in it
  // also centres it vertically.
  const QRect icon(card.left() + ui::kGap16, card.top(), ui::kRowIconSize, card.height());
  painter->setFont(iconFont(ui::kRowIconSize));
  painter->setPen(toQColor(accent));
  painter->drawText(icon, Qt::AlignCenter,
                    iconGlyph(flag ? progressicons::kWarning : progressicons::kCheckCircle));

  QFont valueFont = typeFont(TypeRole::body);
  valueFont.setWeight(static_cast<QFont::Weight>(ui::kWeightMedium));
  const QString value = index.data(ProgressAccountListModel::ValueTextRole).toString();
  const QFontMetrics valueMetrics(valueFont);
  // The value is measured first and gets its full width; it is never shortened, unlike the title
  // and the subtitle.
  const int valueWidth = valueMetrics.horizontalAdvance(value);
  const QRect valueArea(card.right() - ui::kGap16 - valueWidth, card.top(), valueWidth,
                        card.height());
  painter->setFont(valueFont);
  // The pen is still the accent colour set for the icon, so the value turns red or primary
  // together with it.
  painter->drawText(valueArea, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, value);

  // QRect::right() is the last pixel inside the rectangle, hence the 1 before the gap.
  const int textLeft = icon.right() + 1 + ui::kGap16;
  // A very long value on a narrow card could make this negative; 0 leaves the texts no room
  // instead.
  const int textWidth = std::max(0, valueArea.left() - ui::kGap16 - textLeft);
  const QFont titleFont = typeFont(TypeRole::body);
  const QFont subtitleFont = typeFont(TypeRole::caption);
  const QFontMetrics titleMetrics(titleFont);
  const QFontMetrics subtitleMetrics(subtitleFont);
  const int textHeight = titleMetrics.height() + subtitleMetrics.height();
  // Centres the two lines as one block: in a card 64 high, lines of 20 and 16 make 36, so the
  // block starts 14 below the card's top.
  const int top = card.top() + (card.height() - textHeight) / 2;
  painter->setFont(titleFont);
  painter->setPen(toQColor(s.onSurface));
  painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()),
                    Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    elidedLine(index.data(Qt::DisplayRole).toString(), titleMetrics, textWidth));
  painter->setFont(subtitleFont);
  painter->setPen(toQColor(s.onSurfaceVariant));
  painter->drawText(
      QRect(textLeft, top + titleMetrics.height(), textWidth, subtitleMetrics.height()),
      Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
      subtitleMetrics.elidedText(index.data(ProgressAccountListModel::SubtitleRole).toString(),
                                 Qt::ElideRight, textWidth));
  painter->restore();
}

// The slot is the card plus its gap. ProgressAccountView::sizeHint() multiplies the same sum by
// the number of rows, so the two must change together.
QSize ProgressAccountTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), ui::kListRowHeight + ui::kGap8};
}

// ---- ProgressAccountView ----------------------------------------------------------------------

ProgressAccountView::ProgressAccountView(Actions actions, QWidget* parent)
    : ReorderListView(parent), m_actions(std::move(actions)) {
  setObjectName(QStringLiteral("progressAccountView"));
  // The view is always as tall as its rows, and the scroll area around it does the scrolling, so
  // that the footer moves along with the cards.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With a fixed vertical policy the layout takes the height from sizeHint(), which makes that
  // method decide how many rows are visible.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ProgressAccountView::sizeHint() const {
  // The view exists before its model is set, and then has no rows and no height.
  const int rows = model() ? model()->rowCount() : 0;
  return {QListView::sizeHint().width(), rows * (ui::kListRowHeight + ui::kGap8)};
}

// before is the gap the row falls into, counted in the order before the move, the same form that
// the keyboard move below uses.
void ProgressAccountView::dropped(int row, int before) {
  if (m_actions.reorder) {
    m_actions.reorder(row, before);
  }
}

void ProgressAccountView::rowClicked(const QModelIndex& index, const QPoint& /*point*/) {
  if (m_actions.open) {
    m_actions.open(index.row());
  }
}

void ProgressAccountView::keyPressEvent(QKeyEvent* event) {
  // -1 stands for no current row and switches off both shortcuts below.
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  if (row >= 0 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                   event->key() == Qt::Key_Space)) {
    // Accepted even without an open action, so the key does not travel on to a parent widget.
    event->accept();
    if (m_actions.open) {
      m_actions.open(row);
    }
    return;
  }
  if (row >= 0 && control && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    // Accepted before the check for the ends, so Ctrl+Up on the first row or Ctrl+Down on the last
    // does nothing at all rather than falling back to the list's own handling.
    event->accept();
    const bool up = event->key() == Qt::Key_Up;
    if ((up && row == 0) || (!up && row + 1 >= model()->rowCount())) {
      return;
    }
    if (m_actions.reorder) {
      // The target is a gap, not a row. Row 2 moving up goes before row 1; moving down it goes
      // before row 4, since gap 3 is the one right below it and would leave it in place.
      m_actions.reorder(row, up ? row - 1 : row + 2);
    }
    return;
  }
  QListView::keyPressEvent(event);
}

void ProgressAccountView::paintEvent(QPaintEvent* event) {
  // The rows are painted first, or they would cover the drop line.
  QListView::paintEvent(event);
  paintDropLine(*this, dropRow());
}

// ---- ProgressAccountList ----------------------------------------------------------------------

ProgressAccountList::ProgressAccountList(PageContext context, state::ProviderContainer& container,
                                         Input input, QWidget* parent)
    : QWidget(parent), m_context(context), m_container(container), m_input(std::move(input)) {
  setObjectName(QStringLiteral("progressAccountList"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The pages are told apart by the order they are added: 0 is loading, 1 the error, 2 the list.
  // isLoading(), onValue and follow() use these numbers.
  m_states = new QStackedWidget(this);
  layout->addWidget(m_states);

  auto* loading = new QWidget(m_states);
  loading->setObjectName(QStringLiteral("progressAccountListLoading"));
  auto* loadingLayout = new QVBoxLayout(loading);
  m_busy = new BusyIndicator(ui::kPlaceholderIconSize, loading);
  loadingLayout->addWidget(m_busy, 0, Qt::AlignCenter);
  m_states->addWidget(loading);

  m_error = makeLabel(QString(), TypeRole::body, "progressAccountListError", m_states);
  setStyleRole(m_error, "error");
  m_error->setAlignment(Qt::AlignCenter);
  m_error->setWordWrap(true);
  m_error->setContentsMargins(ui::kPageMargin, 0, ui::kPageMargin, 0);
  m_states->addWidget(m_error);

  auto* scroll = makeControlsScrollArea("progressAccountScroll", m_states);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  m_content = new QWidget(scroll);
  m_content->setObjectName(QStringLiteral("progressAccountContent"));
  m_content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(m_content);
  column->setContentsMargins(0, ui::kGap16, 0, ui::kGap16);
  column->setSpacing(0);
  m_view = new ProgressAccountView(
      {.open =
           [this](int row) {
             // m_model is created after the view, as the view is its parent; the lambda reads the
             // member only when a row is opened, by which time it is set.
             const auto& accounts = m_model->accounts();
             // The row comes from the view, so it is checked against the current accounts before
             // it is used as an index.
             if (row >= 0 && row < static_cast<int>(accounts.size()) && m_input.open) {
               m_input.open(accounts[static_cast<std::size_t>(row)]);
             }
           },
       .reorder = [this](int oldIndex, int newIndex) { reorder(oldIndex, newIndex); }},
      m_content);
  m_model = new ProgressAccountListModel(context.texts, m_view);
  m_view->setModel(m_model);
  m_view->setItemDelegate(new ProgressAccountTile(m_view));
  column->addWidget(m_view);
  // The count of 0 is only the starting title; follow() writes the real one with each list.
  m_footer = new ListHeader(context, container,
                            {.kind = ListHeaderKind::progress,
                             .title = "0 " + context.texts.pick("进度账户", "Progress Account"),
                             .date = std::nullopt,
                             .askViewDate = {},
                             .bottomRoom = 0},
                            m_content);
  column->addWidget(m_footer);
  column->addStretch(1);
  scroll->setWidget(m_content);
  m_states->addWidget(scroll);
  setFocusProxy(m_view);

  using Value = state::AsyncValue<std::vector<model::ProgressDebtModel>>;
  // Data is tested first, so a value that carries both data and an error still shows the list.
  const auto onValue = [this](const Value& value) {
    if (value.hasData()) {
      follow(value.value(), nullptr);
    } else if (value.hasError()) {
      follow(std::nullopt, value.exception());
    } else {
      m_states->setCurrentIndex(0);
    }
  };
  runGuarded(
      "Loading the progress accounts",
      [&] {
        // Listening begins before the current value is read, so no change can fall between the
        // two. The explicit call then draws the state that is already there.
        m_accounts = container.listen(engine::pgrsProvider, onValue);
        onValue(container.read(engine::pgrsProvider));
      },
      [this](std::exception_ptr error) { follow(std::nullopt, error); });
}

bool ProgressAccountList::isLoading() const {
  return m_states->currentIndex() == 0;
}

bool ProgressAccountList::isShowingError() const {
  return m_states->currentWidget() == m_error;
}

// An empty optional means failure, and error is then what the message is made from; an empty
// vector is a valid list with no accounts.
void ProgressAccountList::follow(
    const std::optional<std::vector<model::ProgressDebtModel>>& accounts,
    const std::exception_ptr& error) {
  // The model keeps its old rows behind the error page, and the next list replaces them.
  if (!accounts) {
    m_error->setText(qs(failureText(m_context.texts, error)));
    m_states->setCurrentWidget(m_error);
    return;
  }
  // Taken before setAccounts(), because a model reset clears the view's current index.
  const int current = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
  m_model->setAccounts(*accounts);
  // The number of rows decides the view's height, and the layout asks for sizeHint() again only
  // when told to.
  m_view->updateGeometry();
  m_footer->setTitle(std::to_string(accounts->size()) + " " +
                     m_context.texts.pick("进度账户", "Progress Account"));
  // An empty list says how to start one, unless a filter is what empties it.
  m_footer->setHint(
      accounts->empty() && !engine::isActive(m_container.read(engine::filterProvider))
          ? m_context.texts.pick("按 Ctrl+N 或点右上角的 + 按钮添加进度账户",
                                 "Press Ctrl+N or the + button at the top right to add a progress "
                                 "account")
          : std::string());
  // The row keeps its place; where the last row went, the one before it takes the keyboard.
  if (current >= 0 && m_model->rowCount() > 0) {
    // With five rows and the last one current, row 4, a list of four gives min(4, 3) and so row 3.
    // The place is kept by position, not by account.
    m_view->setCurrentIndex(m_model->index(std::min(current, m_model->rowCount() - 1), 0));
  }
  m_states->setCurrentIndex(2);
}

// newIndex is a gap in the shown order and may equal the number of rows, which means the end of
// the list. A failure leaves the rows as they are and shows a snackbar.
void ProgressAccountList::reorder(int oldIndex, int newIndex) {
  runGuarded(
      "Moving a progress account",
      [&] {
        // Must precede the casts below, where a negative index would turn into a huge unsigned
        // one.
        if (oldIndex < 0 || newIndex < 0) {
          return;
        }
        // A copy, so the order passed on stays the one the indexes refer to even if the model is
        // reset during the call.
        const std::vector<model::ProgressDebtModel> shown = m_model->accounts();
        PageServices(m_container)
            .progress()
            .reorderAccount(shown, static_cast<std::size_t>(oldIndex),
                            static_cast<std::size_t>(newIndex));
        // The moved account keeps the keyboard's place once the list follows the stream.
        const int landed = newIndex > oldIndex ? newIndex - 1 : newIndex;
        // Taking the account out shifts the rows after it up by one, so a move down lands one
        // before its gap: from row 1 to gap 4 it lands on row 3, while from row 3 to gap 1 it
        // lands on row 1. follow() then keeps this row when the new order arrives.
        if (landed >= 0 && landed < m_model->rowCount()) {
          m_view->setCurrentIndex(m_model->index(landed, 0));
        }
      },
      [this](std::exception_ptr error) {
        m_context.snackbars.showSnackbar(failureText(m_context.texts, error), SnackbarKind::error);
      });
}

}  // namespace qm::pages
