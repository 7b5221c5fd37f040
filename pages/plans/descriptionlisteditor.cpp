#include "pages/plans/descriptionlisteditor.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/plandraftedits.h"
#include "engine/planeditcontroller.h"
#include "model/decimaltext.h"
#include "model/textmatch.h"
#include "pages/common/contentfield.h"
#include "pages/common/importdialog.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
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

// Why the lines cannot be taken: the first one too long to be a description, by its number.
// The most descriptions one import of lines gives: each is a wrapped label of the editor's box,
// and many thousands of them would take seconds to lay out.
constexpr std::size_t kMaxImportedDescriptions = 1'000;

// Why the lines cannot be taken: one too long to be a description, or more of them than the
// box lays out at once.
std::optional<std::string> refusedLines(const services::AppLocalizations& texts,
                                        std::string_view text) {
  std::size_t start = 0;
  std::size_t descriptions = 0;
  for (std::size_t line = 1; start <= text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view piece = model::trimWhiteSpace(text.substr(start, end - start));
    if (services::isOverlongText(piece)) {
      const std::string n = std::to_string(line);
      return texts.pick("第 " + n + " 行：", "Line " + n + ": ") +
             services::overlongTextMessage(texts, texts.pick("描述", "Description"));
    }
    if (!piece.empty() && ++descriptions > kMaxImportedDescriptions) {
      const std::string most = model::formatGroupedCount(kMaxImportedDescriptions);
      return texts.pick(
          "描述超过 " + most + " 条：一次最多导入 " + most + " 条",
          "The text holds more than " + most + " descriptions: one import takes at most " + most);
    }
    start = end + 1;
  }
  return std::nullopt;
}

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
  m_box = makeControlsScrollArea("descriptionLinesBox", m_list);
  m_box->setAttribute(Qt::WA_StyledBackground);
  setStyleRole(m_box, "outlinedBox");
  m_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_boxLines = new QWidget();
  m_boxLines->setObjectName(QStringLiteral("descriptionLines"));
  m_boxColumn = new QVBoxLayout(m_boxLines);
  m_boxColumn->setContentsMargins(ui::kGap12, ui::kGap8, ui::kGap12, ui::kGap8);
  m_boxColumn->setSpacing(ui::kGap4);
  m_boxColumn->addStretch(1);
  m_box->setWidget(m_boxLines);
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
  return m_lines;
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
  const std::vector<std::string> lines = m_controller.descLines();
  m_count->setText(qs(countText(m_context.page.texts, lines.size())));
  if (!m_linesBuilt || lines != m_lines) {
    rebuildLines(lines);
  }
  m_current->setValue(m_controller.value().index);
}

void DescriptionListEditor::rebuildLines(const std::vector<std::string>& lines) {
  m_lines = lines;
  m_linesBuilt = true;
  while (m_boxColumn->count() > 1) {
    QLayoutItem* item = m_boxColumn->takeAt(0);
    if (QWidget* line = item->widget()) {
      line->hide();
      line->deleteLater();
    }
    delete item;
  }
  int position = 0;
  for (const std::string& text : lines) {
    QLabel* line = makeLabel(qs(text), TypeRole::body, "descriptionLine", m_boxLines);
    line->setWordWrap(true);
    m_boxColumn->insertWidget(position++, line);
  }
  const services::AppLocalizations& texts = m_context.page.texts;
  m_expand->setVisible(lines.size() > kLinesShownClosed);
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
  const int frame = 2 * m_box->frameWidth();
  const int width = std::max(1, m_box->viewport()->width());
  QLayout* layout = m_boxLines->layout();
  const int content =
      layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height();
  const int target = std::min(boxLimit(), std::max(ui::kFieldHeight, content + frame));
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
            if (auto refused = refusedLines(texts, text)) {
              done(*refused, nullptr);
              return;
            }
            if (self) {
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
