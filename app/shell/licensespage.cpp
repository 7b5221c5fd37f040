/*
 * Shows the packages as a list and the licence of a chosen one as a page of its own. build()
 * passes the table through listedPackages into the model, and the delegate paints each row from
 * the model's roles. A click or the Enter key ends in open(), which pushes a route that makes the
 * detail page from a copy of the record. If the table cannot be had, the page consists of its
 * header and an error label, and the list and model pointers stay null.
 */
#include "app/shell/licensespage.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/shell/shellicons.h"
#include "pages/common/focusorder.h"
#include "pages/common/pageheader.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/common/rowtile.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "state/asyncvalue.h"

namespace qm::app {

namespace ui = pages::ui;
using pages::qs;

// ---- The list ----------------------------------------------------------------------------------

PackageListModel::PackageListModel(std::vector<PackageRecord> packages, QObject* parent)
    : QAbstractListModel(parent), m_packages(std::move(packages)) {}

// The list is flat: a valid parent is a row, and a row has no children.
int PackageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_packages.size());
}

QVariant PackageListModel::data(const QModelIndex& index, int role) const {
  // Turns away indexes of another model, rows out of range and indexes with a parent, so record()
  // below gets a row it can look up.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const PackageRecord& package = record(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
      return qs(package.name);
    case SubtitleRole:
      return qs(packageSubtitle(package));
    case Qt::ToolTipRole:
      return pages::plainToolTip(qs(package.name));
    default:
      return {};
  }
}

QHash<int, QByteArray> PackageListModel::roleNames() const {
  // Starts from the base names, so the standard roles keep theirs beside the two added here.
  QHash<int, QByteArray> names = QAbstractListModel::roleNames();
  names[SubtitleRole] = "subtitle";
  names[NameRole] = "name";
  return names;
}

// Draws the whole row without the base class: the tile first, then the arrow measured from the
// right edge, then the text in what is left. The save and restore pair keeps the font, pen and
// render hint from leaking into whatever the view paints next with the same painter.
void PackageRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const pages::ColorScheme& scheme = pages::activeColorScheme();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect row = option.rect;
  pages::paintRowTile(painter, row, option.state, option.state.testFlag(QStyle::State_Selected));
  const QRect arrow(row.right() - ui::kPageMargin - ui::kRowIconSize, row.top(), ui::kRowIconSize,
                    row.height());
  painter->setPen(pages::toQColor(scheme.onSurfaceVariant));
  painter->setFont(pages::iconFont(ui::kRowIconSize));
  painter->drawText(arrow, Qt::AlignCenter, pages::iconGlyph(icons::kChevronRight));

  // Starts one page margin in from the left and ends kGap16 before the arrow, so the width shrinks
  // with the row and the two never overlap.
  const QRect text(row.left() + ui::kPageMargin, row.top(),
                   arrow.left() - ui::kGap16 - row.left() - ui::kPageMargin, row.height());
  const QFont titleFont = pages::typeFont(pages::TypeRole::body);
  const QFont subtitleFont = pages::typeFont(pages::TypeRole::caption);
  const QFontMetrics titleMetrics(titleFont);
  const QFontMetrics subtitleMetrics(subtitleFont);
  const QString subtitle = index.data(PackageListModel::SubtitleRole).toString();
  // Title and subtitle are centred as one block. Taking kGap4 as 4, a title 20 high over a
  // subtitle 16 high makes 40, which starts 8 below the top of a row of 56. Without a subtitle the
  // gap goes too, and the title alone is centred.
  const int block =
      titleMetrics.height() + (subtitle.isEmpty() ? 0 : ui::kGap4 + subtitleMetrics.height());
  int y = text.top() + (text.height() - block) / 2;
  painter->setFont(titleFont);
  painter->setPen(pages::toQColor(scheme.onSurface));
  painter->drawText(QRect(text.left(), y, text.width(), titleMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                            text.width()));
  if (!subtitle.isEmpty()) {
    y += titleMetrics.height() + ui::kGap4;
    painter->setFont(subtitleFont);
    painter->setPen(pages::toQColor(scheme.onSurfaceVariant));
    painter->drawText(QRect(text.left(), y, text.width(), subtitleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      subtitleMetrics.elidedText(subtitle, Qt::ElideRight, text.width()));
  }
  painter->restore();
}

// The height is the same for each row whatever its fonts or subtitle, which the list's uniform
// item sizes depend on.
QSize PackageRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), ui::kListRowHeight);
}

LicensesPage::LicensesPage(pages::RouteContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  try {
    build(&packageTable(), {});
  } catch (...) {
    // The text is made inside the handler because std::current_exception() has nothing to return
    // once it is left.
    build(nullptr, pages::failureText(context.page.texts, std::current_exception()));
  }
}

// The model stores its records in a vector of its own, so the page keeps no pointer to the table
// after construction. Unlike the constructor above, this one lets exceptions through to the
// caller.
LicensesPage::LicensesPage(pages::RouteContext& context, const std::vector<PackageRecord>& table,
                           QWidget* parent)
    : QWidget(parent), m_context(context) {
  build(&table, {});
}

// A null table selects the error form, and failure is read only then. That form returns before the
// list exists, so code that uses m_list or m_model later has to allow for null.
void LicensesPage::build(const std::vector<PackageRecord>* table, const std::string& failure) {
  const auto& texts = m_context.page.texts;
  setObjectName(QStringLiteral("licensesPage"));
  setAttribute(Qt::WA_StyledBackground);
  pages::setStyleRole(this, "page");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_header = new pages::PageHeader(m_context, texts.pick("开源许可证", "Open Source Licenses"),
                                   std::string(pages::routes::kSettings), this);
  column->addWidget(m_header);
  if (!table) {
    // The failure in place of the list, centred in the error colour.
    QLabel* error = pages::makeLabel(qs(failure), pages::TypeRole::body, "licensesError", this);
    pages::setStyleRole(error, "error");
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    column->addWidget(error, 1);
    return;
  }
  m_model = new PackageListModel(listedPackages(*table), this);
  m_list = new QListView(this);
  m_list->setObjectName(QStringLiteral("licensesList"));
  m_list->setModel(m_model);
  // A view does not take ownership of its delegate; the list as parent is what deletes it.
  m_list->setItemDelegate(new PackageRowDelegate(m_list));
  m_list->setMouseTracking(true);
  // Lets the view measure one row and reuse the result. A delegate with varying heights would need
  // this turned off.
  m_list->setUniformItemSizes(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_list->setAccessibleName(qs(texts.pick("开源许可证", "Open Source Licenses")));
  // Enter opens the current row, so having one from the start makes the key work before any arrow
  // key or click. An empty list has no row to choose.
  if (m_model->rowCount() > 0) {
    m_list->setCurrentIndex(m_model->index(0));
  }
  // The list has the focus and gets key presses first, so the page must filter them to see Enter
  // before the view does.
  m_list->installEventFilter(this);
  connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
    pages::runGuarded("Opening a licence", [&] { open(index.row()); });
  });
  column->addWidget(m_list, 1);
  pages::startFocusOn(this, m_list);
}

bool LicensesPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    // Qt::Key_Return is the main key and Qt::Key_Enter the one on the keypad. Returning true keeps
    // the list from handling the same press again; with no current row the event goes on to it as
    // usual.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
      const int row = m_list->currentIndex().row();
      pages::runGuarded("Opening a licence", [&] { open(row); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void LicensesPage::keyPressEvent(QKeyEvent* event) {
  // The base class ignores the event, which lets a key not used here travel on to the parent
  // widget.
  if (!pages::goBackOnEscape(event, m_header, m_context.isRoot)) {
    QWidget::keyPressEvent(event);
  }
}

void LicensesPage::open(int row) {
  // Public and so callable with any row, also on a page that shows the error and has no model.
  if (!m_model || row < 0 || row >= m_model->rowCount()) {
    return;
  }
  // The factory captures this copy by value, so it depends neither on this page nor on its model
  // still being there when it runs.
  const PackageRecord package = m_model->record(row);
  m_context.router.pushPage(
      [package](pages::RouteContext& context, const pages::RouteMatch&) -> QWidget* {
        return new LicenseDetailPage(context, package);
      });
}

// ---- One licence -------------------------------------------------------------------------------

namespace {

// Appends one paragraph at the cursor. A new document already holds one empty block, so the first
// call restyles that one; inserting a block there would leave an empty line on top. Exactly the
// first call for a document must therefore pass true.
void addBlock(QTextCursor& cursor, bool first, const QString& text, const QFont& font,
              int bottomMargin, bool lineHeight) {
  QTextBlockFormat block;
  block.setBottomMargin(bottomMargin);
  if (lineHeight) {
    // Proportional height is given in percent: a factor of 1.5 becomes 150.
    block.setLineHeight(ui::kLineHeight * 100, QTextBlockFormat::ProportionalHeight);
  }
  QTextCharFormat chars;
  chars.setFont(font);
  if (first) {
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(chars);
  } else {
    cursor.insertBlock(block, chars);
  }
  cursor.insertText(text, chars);
}

}  // namespace

// Copies isRoot out of the context, since the key handler needs it later and the page keeps no
// reference to the context.
LicenseDetailPage::LicenseDetailPage(pages::RouteContext& context, const PackageRecord& package,
                                     QWidget* parent)
    : QWidget(parent), m_isRoot(context.isRoot) {
  const auto& texts = context.page.texts;
  setObjectName(QStringLiteral("licenseDetailPage"));
  setAttribute(Qt::WA_StyledBackground);
  pages::setStyleRole(this, "page");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_header = new pages::PageHeader(context, package.name, this);
  column->addWidget(m_header);

  m_text = new QTextBrowser(this);
  m_text->setObjectName(QStringLiteral("licenseDetailText"));
  m_text->setOpenLinks(false);
  // The text is filled in once by code, so no undo history needs to be kept for it.
  m_text->setUndoRedoEnabled(false);
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_text->setAccessibleName(qs(package.name));
  QTextDocument* document = m_text->document();
  document->setDocumentMargin(ui::kPageMargin);

  const QFont body = pages::typeFont(pages::TypeRole::body);
  QTextCursor cursor(document);
  // Groups the insertions up to endEditBlock() into one change, so the document is not laid out
  // anew after each block of a long licence.
  cursor.beginEditBlock();
  addBlock(cursor, true, qs(package.name), pages::typeFont(pages::TypeRole::title), ui::kGap16,
           false);
  // Writes one labelled line, such as "Version: 1.2.0", with the label in the active language.
  const auto line = [&](const char* chinese, const char* english, const std::string& value) {
    addBlock(cursor, false, qs(texts.pick(chinese, english) + ": " + value), body, ui::kGap8, true);
  };
  // An optional field that is absent gets no line at all, not a label with nothing after it.
  if (package.version) {
    line("版本", "Version", *package.version);
  }
  if (package.homepage) {
    line("主页", "Homepage", *package.homepage);
  }
  if (package.repository) {
    line("仓库", "Repository", *package.repository);
  }
  if (!package.description.empty()) {
    addBlock(cursor, false, qs(package.description), body, ui::kGap16, true);
  }
  if (package.license) {
    // One block per line, so that the line height holds inside the text too.
    const QFont mono = pages::typeFont(pages::TypeRole::monospace);
    // Empty parts are kept, so blank lines survive: "A\n\nB" gives three blocks, the middle one
    // empty.
    const QStringList lines = qs(*package.license).split(QLatin1Char('\n'));
    for (const QString& text : lines) {
      addBlock(cursor, false, text, mono, 0, true);
    }
  }
  cursor.endEditBlock();
  // The browser has a cursor of its own, apart from the local one that wrote the text. Placing it
  // at the start shows the name first and lets keyboard selection begin there.
  m_text->moveCursor(QTextCursor::Start);
  column->addWidget(m_text, 1);
  pages::startFocusOn(this, m_text);
}

void LicenseDetailPage::keyPressEvent(QKeyEvent* event) {
  if (!pages::goBackOnEscape(event, m_header, m_isRoot)) {
    QWidget::keyPressEvent(event);
  }
}

}  // namespace qm::app
