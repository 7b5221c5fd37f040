#include "pages/plans/descriptionlisteditor.h"

#include <QAbstractListModel>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/plandraftedits.h"
#include "engine/planeditcontroller.h"
#include "exchange/importcaps.h"
#include "model/decimaltext.h"
#include "model/planholding.h"
#include "model/textmatch.h"
#include "pages/common/contentfield.h"
#include "pages/common/importdialog.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/textlines.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/plans/controlrow.h"
#include "pages/plans/planediticons.h"
#include "services/applocalizations.h"
#include "services/textlimits.h"

namespace qm::pages {
namespace {

// A list longer than this offers to open its box.
constexpr std::size_t kLinesShownClosed = 5;

std::string countText(const services::AppLocalizations& texts, std::size_t count) {
  const std::string number = std::to_string(count);
  return texts.pick("共 " + number + " 项",
                    "Total " + (count == 1 ? std::string("1 item") : number + " items"));
}

// Why the lines cannot be taken, or none: a line too long to be a description, or a text whose
// lines would make the plan hold more than a plan may (the rule plan validation keeps), or more
// text than the import of a plan's lines reads.
std::optional<std::string> refusedLines(const services::AppLocalizations& texts,
                                        const engine::PlanEditController& controller,
                                        std::string_view text) {
  std::size_t start = 0;
  std::size_t descriptions = 0;
  std::optional<std::size_t> overlong;
  for (std::size_t line = 1; start <= text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view piece = model::trimWhiteSpace(text.substr(start, end - start));
    if (!overlong && services::isOverlongText(piece)) {
      overlong = line;
    }
    descriptions += piece.empty() ? 0 : 1;
    start = end + 1;
  }
  if (overlong) {
    const std::string n = std::to_string(*overlong);
    return texts.pick("第 " + n + " 行：", "Line " + n + ": ") +
           services::overlongTextMessage(texts, texts.pick("描述", "Description"));
  }
  std::vector<model::PlanBoundMessage> problems;
  if (descriptions > model::kMaxPlanDescriptions) {
    problems.push_back(model::tooManyDescriptionsMessage(descriptions));
  } else if (text.size() > exchange::kMaxDescriptionListTextBytes) {
    const std::string most = model::formatGroupedCount(exchange::kMaxDescriptionListTextBytes);
    return texts.pick(
        "文本大于 " + most + " 字节，批量导入最多读取 " + most + " 字节",
        "The text is larger than " + most + " bytes, the most an import of descriptions reads");
  } else {
    problems = model::planBoundProblems(controller.withDescFromLines(model::trimWhiteSpace(text)));
  }
  if (problems.empty()) {
    return std::nullopt;
  }
  std::string message;
  for (const model::PlanBoundMessage& problem : problems) {
    message += (message.empty() ? "" : texts.pick("；", "; ")) +
               texts.pick(problem.chinese, problem.english);
  }
  return message;
}

// How many characters of a line the box converts for a row: more than any window is wide.
constexpr qsizetype kShownLineChars = 4'096;

int lineHeight() {
  return QFontMetrics(typeFont(TypeRole::body)).lineSpacing() + ui::kGap4;
}

}  // namespace

// The box's lines, one row each. The rows convert only the start of a line that one row shows.
class DescriptionLinesModel final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  const std::vector<std::string>& lines() const { return m_lines; }
  void setLines(std::vector<std::string> lines) {
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
      return {};
    }
    return shownTextStart(m_lines[static_cast<std::size_t>(index.row())], kShownLineChars);
  }

 private:
  std::vector<std::string> m_lines;
};

namespace {

// One line a row, in the body type, cut with "…" at the row's end.
class DescriptionLineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), lineHeight()};
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect text = option.rect.adjusted(ui::kGap12, 0, -ui::kGap12, 0);
    const QFont font = typeFont(TypeRole::body);
    // Eliding measures the whole text it is given: only what the row can show.
    const QString line = QFontMetrics(font).elidedText(
        index.data().toString().left(shownTextLength(text.width(), 1)), Qt::ElideRight,
        std::max(0, text.width()));
    painter->save();
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, line);
    painter->restore();
  }
};

// The box the lines scroll in, with room above the first line and below the last.
class LinesBox final : public QListView {
 public:
  explicit LinesBox(QWidget* parent) : QListView(parent) {
    setViewportMargins(0, ui::kGap8, 0, ui::kGap8);
  }
};

}  // namespace

DescriptionListEditor::DescriptionListEditor(RouteContext& context,
                                             engine::PlanEditController& controller,
                                             QWidget* parent)
    : QWidget(parent), m_context(context), m_controller(controller) {
  setObjectName(QStringLiteral("descriptionEditor"));
  const services::AppLocalizations& texts = context.page.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(ui::kGap8);

  // 1. The header: the label and the count on the left, "Edit" on the right.
  auto* header = new QHBoxLayout();
  header->setSpacing(ui::kGap8);
  header->addWidget(
      makeLabel(qs(texts.pick("描述", "Description")), TypeRole::label, "descriptionLabel", this));
  m_count = makeLabel(QString(), TypeRole::caption, "descriptionCount", this);
  setStyleRole(m_count, "muted");
  header->addWidget(m_count);
  header->addStretch(1);
  m_edit = makeButton(qs(texts.pick("编辑", "Edit")), "text", "descriptionEditButton", this);
  header->addWidget(m_edit);
  column->addLayout(header);
  connect(m_edit, &QPushButton::clicked, this, [this] { editLines(); });

  // 2. One text.
  m_text = new ContentField(
      texts, texts.pick("描述", "Description"), m_controller.singleDesc(),
      // Only a text takes what is typed; anything else keeps showing "error behavior".
      [this](const std::string& typed) { m_controller.setSingleDesc(typed); }, this);
  m_text->label()->hide();
  m_text->editor()->setObjectName(QStringLiteral("descriptionText"));
  m_text->editor()->setPlaceholderText(qs(texts.pick("输入描述", "Enter description")));
  column->addWidget(m_text);

  // 3. A list: the box of lines, Expand / Collapse, and the current index.
  m_list = new QWidget(this);
  m_list->setObjectName(QStringLiteral("descriptionList"));
  auto* listColumn = new QVBoxLayout(m_list);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(ui::kGap4);
  m_box = new LinesBox(m_list);
  m_box->setObjectName(QStringLiteral("descriptionLinesBox"));
  m_box->viewport()->setObjectName(QStringLiteral("descriptionLines"));
  m_box->setAttribute(Qt::WA_StyledBackground);
  setStyleRole(m_box, "outlinedBox");
  // As the box of labels was: the keyboard reaches every line through Edit.
  m_box->setFocusPolicy(Qt::NoFocus);
  m_box->setSelectionMode(QAbstractItemView::NoSelection);
  m_box->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_box->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_box->setUniformItemSizes(true);
  m_lines = new DescriptionLinesModel(m_box);
  m_box->setModel(m_lines);
  m_box->setItemDelegate(new DescriptionLineDelegate(m_box));
  listColumn->addWidget(m_box);
  auto* expandRow = new QHBoxLayout();
  expandRow->addStretch(1);
  m_expand = makeButton(QString(), "text", "descriptionExpandButton", m_list);
  expandRow->addWidget(m_expand);
  listColumn->addLayout(expandRow);
  connect(m_expand, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
  m_current = new ControlRow(
      planediticons::kCurrent, qs(texts.pick("当前项", "Current")), std::nullopt,
      [this](std::optional<int> step) {
        model::PlanModel next = m_controller.value();
        next.index = step ? std::optional<std::int64_t>(engine::steppedCount(next.index, *step))
                          : std::nullopt;
        m_controller.setValue(std::move(next));
      },
      "descriptionCurrent", m_list);
  listColumn->addWidget(m_current);
  column->addWidget(m_list);

  m_boxAnimation = new QVariantAnimation(this);
  m_boxAnimation->setDuration(ui::kExpandAnimationMs);
  m_boxAnimation->setEasingCurve(QEasingCurve::InOutCubic);
  connect(m_boxAnimation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& height) { m_box->setFixedHeight(height.toInt()); });

  m_onDraft = m_controller.addListener([this] { refresh(); });
  refresh();
}

std::vector<std::string> DescriptionListEditor::shownLines() const {
  return m_lines->lines();
}

void DescriptionListEditor::refresh() {
  m_listMode = m_controller.isDescList();
  m_count->setVisible(m_listMode);
  m_edit->setVisible(m_listMode);
  m_text->setVisible(!m_listMode);
  m_list->setVisible(m_listMode);
  if (!m_listMode) {
    // The field follows the draft after a switch, without moving the cursor while typing.
    m_text->setText(m_controller.singleDesc());
    m_text->editor()->setReadOnly(!m_controller.isSingleDesc());
    return;
  }
  // Every change of the draft comes here; the lines are made again only when the description
  // changed (a copy of the draft shares its description, so that test is quick).
  if (!m_linesBuilt || !(m_controller.value().desc == m_shownDesc)) {
    rebuildLines();
  }
  m_current->setValue(m_controller.value().index);
}

void DescriptionListEditor::rebuildLines() {
  m_shownDesc = m_controller.value().desc;
  m_linesBuilt = true;
  m_lines->setLines(m_controller.descLines());
  const std::size_t count = m_lines->lines().size();
  m_count->setText(qs(countText(m_context.page.texts, count)));
  const services::AppLocalizations& texts = m_context.page.texts;
  m_expand->setVisible(count > kLinesShownClosed);
  m_expand->setText(m_expanded ? qs(texts.pick("收起", "Collapse"))
                               : qs(texts.pick("展开", "Expand")));
  fitBox(false);
}

void DescriptionListEditor::setExpanded(bool expanded) {
  if (expanded == m_expanded) {
    return;
  }
  m_expanded = expanded;
  const services::AppLocalizations& texts = m_context.page.texts;
  m_expand->setText(m_expanded ? qs(texts.pick("收起", "Collapse"))
                               : qs(texts.pick("展开", "Expand")));
  fitBox(true);
}

int DescriptionListEditor::boxLimit() const {
  if (!m_expanded) {
    return ui::kCollapsedLinesHeight;
  }
  // The editor's body scrolls, so the room of the window stands for the room available.
  const QWidget* room = window();
  return std::max(ui::kCollapsedLinesHeight, room->height() / 2);
}

void DescriptionListEditor::fitBox(bool animate) {
  // Uniform rows: the content's height is known without laying a line out. A box at its limit
  // shows whole lines, so that no line is cut in the room above the frame.
  const int around = 2 * m_box->frameWidth() + 2 * ui::kGap8;
  const int row = lineHeight();
  const qint64 content = qint64{m_lines->rowCount()} * row + around;
  const int limit = boxLimit();
  const int target = content <= limit
                         ? std::max(ui::kFieldHeight, static_cast<int>(content))
                         : std::max(ui::kFieldHeight, around + (limit - around) / row * row);
  m_boxAnimation->stop();
  if (!animate || !isVisible() || m_box->height() == target) {
    m_box->setFixedHeight(target);
    return;
  }
  m_boxAnimation->setStartValue(m_box->height());
  m_boxAnimation->setEndValue(target);
  m_boxAnimation->start();
}

void DescriptionListEditor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_listMode && m_boxAnimation->state() != QAbstractAnimation::Running) {
    fitBox(false);
  }
}

void DescriptionListEditor::editLines() {
  if (!m_listMode) {
    return;
  }
  const services::AppLocalizations& texts = m_context.page.texts;
  QPointer<DescriptionListEditor> self(this);
  ImportDialogInput input{
      .title = texts.pick("批量导入", "Import Multiple"),
      .hint = texts.pick("每行一个描述...", "One description per line..."),
      .confirmLabel = texts.pick("确认", "Confirm"),
      .initialText = m_controller.descText(),
      .onImport =
          [self, &texts](const std::string& text, ImportCompletion done) {
            if (self) {
              if (auto refused = refusedLines(texts, self->m_controller, text)) {
                done(*refused, nullptr);
                return;
              }
              self->m_controller.setDescFromLines(model::trimWhiteSpace(text));
            }
            done("success", nullptr);
          },
      .textStyle = TypeRole::body,
      .allowFile = false,
      .onClose = {},
      .maxTextBytes = exchange::kMaxDescriptionListTextBytes,
  };
  m_context.router.pushPage(
      [input = std::move(input)](RouteContext& page, const RouteMatch&) -> QWidget* {
        ImportDialogInput shown = input;
        Router* router = &page.router;
        shown.onClose = [router](std::optional<std::string>) { router->pop(); };
        return new ImportDialog(page.page, nullptr, std::move(shown));
      });
}

}  // namespace qm::pages
