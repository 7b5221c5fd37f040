/*
 * Lets the user pick a time zone in a dialog with a search field over a list of names. Typed text
 * goes to ZoneListModel, which filters its full list again and resets the view, while the delegate
 * paints each row and marks the current zone. A click, Enter in the list and Enter in the search
 * field all end in one pick function, which turns a row number into a name of the filtered list
 * and finishes the dialog with it. The dialog's result then reaches the caller's answer function
 * as a name or as none.
 */
#include "pages/settings/timezonepicker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "model/timezones.h"
#include "pages/common/colorscheme.h"
#include "pages/common/dialogpresenter.h"
#include "pages/common/qtext.h"
#include "pages/common/rowtile.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/settings/settingsmetrics.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

// Folds only the letters A to Z, so "Europe/Zurich" becomes "europe/zurich"; other bytes, those of
// multi-byte characters included, stay as they are.
std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// A zone row: the name, the current zone tinted and checked at the end, the keyboard's row
// ringed.
class ZoneRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Draws the whole row itself without the base class; the save and restore around it keep the pen
  // and font from leaking into the next row.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const ColorScheme& scheme = activeColorScheme();
    painter->save();
    const bool current = index.data(ZoneListModel::CurrentRole).toBool();
    paintRowTile(painter, option.rect, option.state, current);
    const QRect row = rowTile(option.rect).adjusted(ui::kGap8, 0, -ui::kGap8, 0);
    // QRect::right() is left + width - 1, hence the + 1: a row from 10 with width 100 has right()
    // 109, and a mark 20 wide starts at 90 and ends flush with it.
    const QRect mark(row.right() + 1 - ui::kRowIconSize, row.top(), ui::kRowIconSize, row.height());
    if (current) {
      painter->setPen(toQColor(scheme.primary));
      painter->setFont(iconFont(ui::kRowIconSize));
      painter->drawText(mark, Qt::AlignCenter, iconGlyph(Icon::check));
    }
    const QFont font = typeFont(TypeRole::body);
    const QFontMetrics metrics(font);
    // The room for the check mark is left free on every row, so names are cut at the same width
    // whether or not they are current.
    const QRect text(row.left(), row.top(), mark.left() - ui::kGap8 - row.left(), row.height());
    painter->setFont(font);
    painter->setPen(toQColor(current ? scheme.primary : scheme.onSurface));
    painter->drawText(
        text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    painter->restore();
  }

  // The one height for every row is what allows setUniformItemSizes on the list below.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), ui::kDialogRowHeight};
  }
};

// Enter in the search field takes the first name found; Down moves into the list.
class SearchKeys final : public QObject {
 public:
  // The list is read at each key press, so it has to live as long as the search field that owns
  // this filter.
  SearchKeys(QListView* list, std::function<void()> pickFirst, QObject* parent)
      : QObject(parent), m_list(list), m_pickFirst(std::move(pickFirst)) {}

 protected:
  // Returning true stops the key here, so neither the field nor its parents see it; Enter is taken
  // even when no name was found.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_pickFirst();
        return true;
      }
      // With an empty list Down is left to the field, as there is no row to move to.
      if (key == Qt::Key_Down && m_list->model()->rowCount() > 0) {
        m_list->setFocus(Qt::TabFocusReason);
        // A search resets the model, which clears the view's current row; without one the keyboard
        // starts at the first row, otherwise it goes on from the row it had.
        if (!m_list->currentIndex().isValid()) {
          m_list->setCurrentIndex(m_list->model()->index(0, 0));
        }
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QListView* m_list;
  std::function<void()> m_pickFirst;
};

}  // namespace

// A plain substring match on lowered copies: "york" finds "America/New_York", but "new york" does
// not, because the space is not an underscore.
std::vector<std::string> filterZoneNames(const std::vector<std::string>& names,
                                         std::string_view search) {
  if (search.empty()) {
    return names;
  }
  const std::string needle = lowerAscii(search);
  std::vector<std::string> found;
  for (const std::string& name : names) {
    if (lowerAscii(name).find(needle) != std::string::npos) {
      found.push_back(name);
    }
  }
  return found;
}

// m_shown is copied from m_names, not from the parameter that was just moved away, so m_names must
// stay declared before m_shown.
ZoneListModel::ZoneListModel(std::vector<std::string> names, std::optional<std::string> current,
                             QObject* parent)
    : QAbstractListModel(parent),
      m_names(std::move(names)),
      m_shown(m_names),
      m_current(std::move(current)) {}

// Filters the full list rather than the names shown now, so deleting a letter brings names back.
void ZoneListModel::setSearch(std::string_view search) {
  beginResetModel();
  m_shown = filterZoneNames(m_names, search);
  endResetModel();
}

int ZoneListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant ZoneListModel::data(const QModelIndex& index, int role) const {
  // Rejects an index that is invalid, out of range or of another model, so the row below can be
  // used without a further check.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const std::string& name = m_shown[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
      return qs(name);
    case CurrentRole:
      // Without a current zone the optional equals no name, and no row is marked.
      return m_current == name;
    default:
      return {};
  }
}

QHash<int, QByteArray> ZoneListModel::roleNames() const {
  QHash<int, QByteArray> names = QAbstractListModel::roleNames();
  names[CurrentRole] = "current";
  names[NameRole] = "name";
  return names;
}

void showTimezonePicker(DialogPresenter& presenter, const services::AppLocalizations& texts,
                        const std::optional<std::string>& current,
                        std::function<void(std::optional<std::string>)> answer,
                        const std::vector<std::string>* names) {
  const std::vector<std::string>& all = names ? *names : model::timeZoneNames();
  ContentDialogRequest request;
  request.objectName = "timezonePickerDialog";
  request.title = texts.pick("选择时区", "Select Timezone");
  const std::string hint = texts.pick("搜索时区...", "Search timezone...");
  // Captures copies, so building the content does not depend on the caller's arguments still being
  // there.
  request.content = [all, current, hint](DialogFinish finish) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("timezonePicker"));
    content->setFixedHeight(ui::kZonePickerHeight);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::kGap8);
    auto* searchRow = new QHBoxLayout();
    searchRow->setSpacing(ui::kGap8);
    searchRow->addWidget(makeIconLabel(Icon::search, ui::kRowIconSize, "timezoneSearchIcon"));
    auto* search = new QLineEdit(content);
    search->setObjectName(QStringLiteral("timezoneSearch"));
    search->setPlaceholderText(qs(hint));
    searchRow->addWidget(search, 1);
    column->addLayout(searchRow);
    auto* list = new QListView(content);
    list->setObjectName(QStringLiteral("timezoneList"));
    // setModel does not take ownership, so the list is made the parent and the model goes with it.
    auto* model = new ZoneListModel(all, current, list);
    list->setModel(model);
    list->setItemDelegate(new ZoneRowDelegate(list));
    list->setUniformItemSizes(true);
    list->setMouseTracking(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(list, 1);
    // The row counts in the filtered list at the time of the pick. The range check makes Enter do
    // nothing when the search found no name, since row 0 is then past the end.
    const auto pick = [finish, model](int row) {
      if (row >= 0 && row < model->rowCount()) {
        finish(model->shown()[static_cast<std::size_t>(row)]);
      }
    };
    QObject::connect(list, &QListView::clicked, content,
                     [pick](const QModelIndex& index) { pick(index.row()); });
    QObject::connect(list, &QListView::activated, content,
                     [pick](const QModelIndex& index) { pick(index.row()); });
    QObject::connect(search, &QLineEdit::textChanged, content, [model](const QString& text) {
      runGuarded("Searching the zones", [&] { model->setSearch(toStd(text)); });
    });
    search->installEventFilter(new SearchKeys(
        list, [pick] { pick(0); }, search));
    // The current zone in view.
    for (std::size_t i = 0; i < all.size(); ++i) {
      // A position in all equals a model row only while nothing has been searched, so this must
      // stay ahead of any filtering. If the current zone is not in the list, no row becomes
      // current.
      if (current == all[i]) {
        const QModelIndex index = model->index(static_cast<int>(i));
        list->setCurrentIndex(index);
        list->scrollTo(index, QAbstractItemView::PositionAtCenter);
        break;
      }
    }
    // Focus given to the content as a whole lands in the search field.
    content->setFocusProxy(search);
    search->setFocus();
    return content;
  };
  request.buttons = {DialogButton{.label = texts.pick("取消", "Cancel"),
                                  .value = "",
                                  .style = ButtonStyle::text,
                                  .objectName = "timezonePickerCancel"}};
  // An empty value becomes none here, so the answer function has only one form of "nothing chosen"
  // to handle.
  presenter.showContent(request, [answer = std::move(answer)](std::optional<std::string> value) {
    if (value && value->empty()) {
      value.reset();
    }
    answer(std::move(value));
  });
}

}  // namespace qm::pages
