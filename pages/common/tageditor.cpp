/*
 * Shows a titled list of tags as clickable chips with a button to add one. Clicking the button
 * asks for text and clicking a chip offers copy or delete; the outcome goes to the owner through
 * m_onAdd or m_onDelete. The editor does not alter its own list on either path: the owner applies
 * the change and passes the new list to setTags(), which rebuilds the chips.
 */
#include "pages/common/tageditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "pages/common/commondialogs.h"
#include "pages/common/dialogpresenter.h"
#include "pages/common/flowlayout.h"
#include "pages/common/focusorder.h"
#include "pages/common/qtext.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "services/clipboard.h"

namespace qm::pages {

// The initialiser of m_flow uses m_chips, so m_chips must stay declared before it in the class.
TagEditor::TagEditor(PageContext context, const std::string& title, std::vector<std::string> tags,
                     Icon icon, TagAction onAdd, TagAction onDelete, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_tags(std::move(tags)),
      m_onAdd(std::move(onAdd)),
      m_onDelete(std::move(onDelete)),
      m_chips(new QWidget(this)),
      m_flow(new FlowLayout(m_chips, ui::kChipGap)) {
  setObjectName(QStringLiteral("tagEditor"));
  auto* row = new QHBoxLayout(this);
  // The owner's margins place the row; icon, title and add button share one line height.
  const int line = ui::kControlHeight + ui::kGap4;
  row->setContentsMargins(0, ui::kGap4, 0, ui::kGap4);
  row->setSpacing(ui::kGap16);
  auto* iconLabel = makeIconLabel(icon, ui::kBarIconSize, "tagEditorIcon", this);
  iconLabel->setFixedHeight(line);
  setStyleRole(iconLabel, "muted");
  row->addWidget(iconLabel, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout();
  column->setSpacing(ui::kGap8);
  // The add button ends the title's line, above the chips, and Tab reaches it there: the layout
  // holds it in that line, before the chips.
  auto* titleLine = new QHBoxLayout();
  titleLine->setSpacing(ui::kGap16);
  auto* heading = makeLabel(qs(title), TypeRole::body, "tagEditorTitle", this);
  heading->setFixedHeight(line);
  heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  titleLine->addWidget(heading, 1);
  // The tooltip is English in both languages, as the tag hint is.
  auto* add = makeIconButton(Icon::add, QStringLiteral("Add Tag"), "tagEditorAdd", "",
                             ui::kBarIconSize, this);
  titleLine->addWidget(add, 0, Qt::AlignTop);
  column->addLayout(titleLine);
  m_chips->setObjectName(QStringLiteral("tagEditorChips"));
  column->addWidget(m_chips);
  // Takes up spare height, so the title line and chips stay at the top when the editor is taller
  // than they need.
  column->addStretch(1);
  row->addLayout(column, 1);
  connect(add, &QToolButton::clicked, this, [this] { askForNewTag(); });
  rebuildChips();
}

void TagEditor::setTags(std::vector<std::string> tags) {
  // An equal list keeps the existing chips, and with them the keyboard focus. Order counts: "a, b"
  // against "b, a" is a change and rebuilds.
  if (tags == m_tags) {
    return;
  }
  m_tags = std::move(tags);
  rebuildChips();
}

void TagEditor::rebuildChips() {
  // takeAt() hands the layout item over to the caller, and deleting the item does not delete its
  // widget, so both are released separately. deleteLater() keeps a chip alive until control is
  // back in the event loop, in case the rebuild runs inside that chip's own click; hide() takes it
  // off the screen until then.
  while (QLayoutItem* item = m_flow->takeAt(0)) {
    if (QWidget* chip = item->widget()) {
      chip->hide();
      chip->deleteLater();
    }
    delete item;
  }
  for (const std::string& tag : m_tags) {
    // Buttons read "&" as a shortcut mark, so the label goes through literalMnemonics(), while the
    // accessible name below gets the tag as it is.
    auto* chip = makeButton(literalMnemonics(qs(tag)), "chip", "tagChip", m_chips);
    setTypeRole(chip, TypeRole::monospace);
    chip->setAccessibleName(qs(tag));
    // The tag is captured by value because setTags() replaces the strings in m_tags.
    connect(chip, &QPushButton::clicked, this, [this, tag] { askCopyOrDelete(tag); });
    m_flow->addWidget(chip);
  }
  // An empty list hides the container, so the column reserves no spacing for it under the title.
  m_chips->setVisible(!m_tags.empty());
  // New chips follow the add button for Tab as they do on the screen.
  orderTabsAsLaidOut(this);
  updateGeometry();
}

void TagEditor::askForNewTag() {
  const auto& texts = m_context.texts;
  TextInputDialogRequest request{
      .objectName = "addTagDialog",
      .title = texts.pick("添加", "Add"),
      .hint = "Tag",
      .initialText = "",
      .cancelLabel = texts.pick("取消", "Cancel"),
      .confirmLabel = texts.pick("确认", "Confirm"),
  };
  // The dialog may answer after the editor is gone; the guarded pointer is then null and the
  // answer is dropped.
  QPointer<TagEditor> self(this);
  m_context.dialogs.showTextInput(request, [self](std::optional<std::string> text) {
    if (!self || !text) {
      return;
    }
    // White space around the tag (a full-width space included) is dropped.
    const QString trimmed = qs(*text).trimmed();
    if (trimmed.isEmpty() || !self->m_onAdd) {
      return;
    }
    // The tag is not compared with m_tags, so the owner also receives one that is already in the
    // list and decides what to do with it.
    self->m_onAdd(toStd(trimmed));
  });
}

// The tag is copied into the answer's callback, since the reference belongs to the chip's click
// handler and the chip may be deleted before the answer arrives.
void TagEditor::askCopyOrDelete(const std::string& tag) {
  const auto& texts = m_context.texts;
  const std::string message =
      texts.pick("复制或删除「" + tag + "」？", "Copy or delete \"" + tag + "\"?");
  QPointer<TagEditor> self(this);
  showChoiceDialog(m_context.dialogs, texts, tag, message,
                   {ChoiceOption{texts.pick("删除", "Delete"), "delete"},
                    ChoiceOption{texts.pick("复制", "Copy"), "copy"}},
                   [self, tag](std::optional<std::string> choice) {
                     if (!self || !choice) {
                       return;
                     }
                     // Compares the option's fixed id, not its label, so the choice works the same
                     // in both languages. Copying needs no callback from the owner; deleting
                     // without one does nothing.
                     if (*choice == "copy") {
                       self->m_context.clipboard.setText(tag);
                       self->m_context.snackbars.showSnackbar(
                           self->m_context.texts.pick("已复制到剪贴板", "Copied to clipboard"));
                     } else if (*choice == "delete" && self->m_onDelete) {
                       self->m_onDelete(tag);
                     }
                   });
}

}  // namespace qm::pages
