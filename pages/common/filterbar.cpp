/*
 * Edits a copy of a query and hands it over only on Confirm. FilterBar reads its source once into
 * m_draft; the check rows change that draft, while the keyword stays in its field and the tags in
 * MoreSection until confirm() merges them. MoreSection shows itself when its tags arrive and
 * signals this to the bar, which shows or hides the scroll area around it. clear() is the
 * exception to the draft: it resets the source at once.
 */
#include "pages/common/filterbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "pages/common/dialogs.h"
#include "pages/common/expandablesection.h"
#include "pages/common/flowlayout.h"
#include "pages/common/listrow.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

// The tag chooser takes at most this share of the window's height, and scrolls beyond it.
constexpr int kTagAreaPercent = 20;
constexpr int kClearButtonSize = ui::kControlHeight - ui::kGap8;

// The clear button of the keyword field sits inside the field, at its end.
class KeywordField final : public QLineEdit {
 public:
  KeywordField(QToolButton* clear, QWidget* parent) : QLineEdit(parent), m_clear(clear) {
    m_clear->setParent(this);
    m_clear->setFixedSize(kClearButtonSize, kClearButtonSize);
    // Keeps long text from running under the button, which lies on top of the field.
    setTextMargins(0, 0, kClearButtonSize, 0);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLineEdit::resizeEvent(event);
    // The theme's least button height can outgrow the size asked for; centre what it got.
    m_clear->move(width() - m_clear->width() - ui::kGap4, (height() - m_clear->height()) / 2);
  }

 private:
  QToolButton* m_clear;
};

// The tag chooser's area: as high as the chips need at its width, up to a cap, beyond which it
// scrolls. A plain scroll area asks its content for one size, which a wrap of chips has not.
class CappedScrollArea final : public QScrollArea {
 public:
  explicit CappedScrollArea(QWidget* parent) : QScrollArea(parent) {}

  void setCap(int cap) {
    // The cap changes the result of heightForWidth(), so the enclosing layout has to ask again.
    m_cap = cap;
    updateGeometry();
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const QWidget* inner = widget();
    // MoreSection stays hidden while it has no tags, and the area then asks for no height.
    if (inner == nullptr || inner->isHidden()) {
      return 0;
    }
    const int wanted =
        inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
    // With a cap of 160, chips that need 48 get 48, and chips that need 230 get 160 and scroll.
    return std::min(wanted, m_cap);
  }
  QSize sizeHint() const override {
    const int hinted = QScrollArea::sizeHint().width();
    return QSize(hinted, heightForWidth(width() > 0 ? width() : hinted));
  }
  // Lets a tight layout squeeze the area below its wanted height; the content can still be
  // scrolled.
  QSize minimumSizeHint() const override { return QSize(0, 0); }

 private:
  // No effective limit until FilterBar::showEvent() sets one from the window's height.
  int m_cap = QWIDGETSIZE_MAX;
};

Icon checkIcon(bool on) {
  return on ? Icon::checkBox : Icon::checkBoxBlank;
}

}  // namespace

MoreSection::MoreSection(const services::AppLocalizations& texts, const TagsLoader& tagsLoader,
                         const std::optional<TagList>& selectedTags, QWidget* parent)
    : QWidget(parent),
      m_selection(selectedTags.value_or(TagList{})),
      m_section(new ExpandableSection(qs(texts.pick("更多", "More")), "moreSection", this)),
      m_chips(new QWidget(m_section->content())),
      m_flow(new FlowLayout(m_chips, ui::kChipGap)) {
  setObjectName(QStringLiteral("moreTags"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_section);
  m_chips->setObjectName(QStringLiteral("moreSectionChips"));
  m_flow->setContentsMargins(ui::kGap8, 0, ui::kGap8, ui::kGap8);
  m_section->contentLayout()->addWidget(m_chips);
  // Hidden until tags arrive. This and all the set-up above must come before the loader call,
  // because a loader such as tagsOf() calls arrived() before it returns.
  hide();
  if (tagsLoader) {
    m_loading = tagsLoader([this](const TagsValue& value) { arrived(value); });
  }
}

void MoreSection::arrived(const TagsValue& value) {
  // The first list serves for the chooser's lifetime.
  if (m_offered || !value.hasData()) {
    return;
  }
  m_offered = *value.value();
  buildChips();
  setVisible(isAvailable());
  emit availabilityChanged(isAvailable());
}

void MoreSection::buildChips() {
  if (!m_offered) {
    return;
  }
  // The chips arrive after the rest of the form; Tab reaches them right after the header.
  QWidget* before = m_section->header();
  for (const std::string& tag : *m_offered) {
    // A button reads "&" as a shortcut mark, so the caption goes through literalMnemonics() while
    // the accessible name and the stored tag keep the plain text.
    auto* chip = makeButton(literalMnemonics(qs(tag)), "chip", "moreTagChip", m_chips);
    chip->setCheckable(true);
    chip->setAccessibleName(qs(tag));
    connect(chip, &QPushButton::clicked, this, [this, tag] { toggleTag(tag); });
    m_flow->addWidget(chip);
    m_chipTags.emplace_back(chip, tag);
    // Chains each chip to the one before it: header, first tag, second tag, and so on.
    setTabOrder(before, chip);
    before = chip;
  }
  refreshChips();
  m_chips->updateGeometry();
}

void MoreSection::refreshChips() {
  // The chips stay where they are, so the one the user toggled keeps the focus.
  for (const auto& [chip, tag] : m_chipTags) {
    // The selection decides the state, whatever the click did to the button. setChecked() does not
    // emit clicked, so this cannot call toggleTag() again. A selected tag that is not offered has
    // no chip but stays in the selection.
    chip->setChecked(std::find(m_selection.begin(), m_selection.end(), tag) != m_selection.end());
  }
}

void MoreSection::toggleTag(const std::string& tag) {
  const auto at = std::find(m_selection.begin(), m_selection.end(), tag);
  if (at == m_selection.end()) {
    // A tag taken out and chosen again moves to the end: from a, b, two toggles of a give b, a.
    m_selection.push_back(tag);
  } else {
    m_selection.erase(at);
  }
  refreshChips();
}

void MoreSection::clearSelection() {
  m_selection.clear();
  refreshChips();
}

FilterBar::FilterBar(PageContext context, state::ProviderContainer& container,
                     const QuerySource& source, const TagsLoader& tagsLoader,
                     std::function<void(const model::SearchModel&)> onChanged,
                     std::function<void()> closeSheet, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_container(container),
      m_source(source),
      m_onChanged(std::move(onChanged)),
      m_closeSheet(std::move(closeSheet)),
      m_draft(container.read(source)),
      m_keywordClear(makeIconButton(Icon::close, qs(context.texts.clear()), "filterKeywordClear",
                                    "", ui::kRowIconSize, nullptr)),
      m_tagArea(new CappedScrollArea(this)) {
  const auto& texts = m_context.texts;
  setObjectName(QStringLiteral("filterBar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(ui::kGap8);

  // Made here and not in the initializer list because it takes over the clear button, and
  // m_keyword is declared before m_keywordClear.
  m_keyword = new KeywordField(m_keywordClear, this);
  m_keyword->setObjectName(QStringLiteral("filterKeyword"));
  m_keyword->setPlaceholderText(qs(texts.pick("过滤...", "Filter...")));
  m_keyword->setAccessibleName(qs(texts.pick("关键词", "Keyword")));
  setStyleRole(m_keyword, "outlined");
  m_keyword->setText(qs(m_draft.keyword.value_or(std::string())));
  // The initial text was set before textChanged is connected, so the button's first state is set
  // by hand.
  m_keywordClear->setVisible(!m_keyword->text().isEmpty());
  column->addWidget(m_keyword);
  connect(m_keyword, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_keywordClear->setVisible(!text.isEmpty()); });
  // Emptying the field applies nothing.
  connect(m_keywordClear, &QToolButton::clicked, this, [this] {
    m_keyword->clear();
    // Clearing the text hides the button that was just pressed, so the focus goes back to the
    // field.
    m_keyword->setFocus();
  });

  m_more = new MoreSection(texts, tagsLoader, m_draft.tags, m_tagArea);
  m_tagArea->setObjectName(QStringLiteral("filterTagArea"));
  m_tagArea->setWidget(m_more);
  m_tagArea->setWidgetResizable(true);
  m_tagArea->setFrameShape(QFrame::NoFrame);
  m_tagArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The chips are the stops, not the area around them.
  m_tagArea->setFocusPolicy(Qt::NoFocus);
  column->addWidget(m_tagArea);
  // With no tags to offer the chooser takes no room at all.
  m_tagArea->setVisible(m_more->isAvailable());
  connect(m_more, &MoreSection::availabilityChanged, m_tagArea, &QWidget::setVisible);
  // Opening or closing the section changes the height the area wants, but its layout asks again
  // only when told to.
  connect(m_more->section(), &ExpandableSection::expandedChanged, m_tagArea,
          [this] { m_tagArea->updateGeometry(); });

  m_showDeleted = new ListRow(Icon::checkBoxBlank, qs(texts.pick("显示删除的", "Show Deleted")),
                              "filterShowDeleted", this);
  m_showDeleted->setAction([this] { toggleShowDeleted(); });
  column->addWidget(m_showDeleted);
  m_showChildren = new ListRow(Icon::checkBoxBlank, qs(texts.pick("显示子项", "Show Children")),
                               "filterShowChildren", this);
  m_showChildren->setAction([this] { toggleShowChildren(); });
  column->addWidget(m_showChildren);

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(0, ui::kGap4, 0, 0);
  buttons->setSpacing(ui::kGap8);
  buttons->addStretch(1);
  auto* clearButton = makeButton(qs(texts.clear()), "text", "filterClear", this);
  auto* confirmButton =
      makeButton(qs(texts.pick("确认", "Confirm")), "filled", "filterConfirm", this);
  buttons->addWidget(clearButton);
  buttons->addWidget(confirmButton);
  column->addLayout(buttons);
  connect(clearButton, &QPushButton::clicked, this,
          [this] { runGuarded("Clearing the filter", [this] { clear(); }); });
  connect(confirmButton, &QPushButton::clicked, this,
          [this] { runGuarded("Confirming the filter", [this] { confirm(); }); });
  // Enter confirms from the field, a chip or a check row; Space toggles those.
  pressOnEnter(this, confirmButton);
  // The filter sees a key before the row does, which lets Enter confirm instead of reaching the
  // row's own key handling.
  m_showDeleted->installEventFilter(this);
  m_showChildren->installEventFilter(this);
  refreshChecks();
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      (watched == m_showDeleted || watched == m_showChildren)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad carries KeypadModifier, so that bit is ignored; with Ctrl, Shift
    // or another modifier the key passes on to the row.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == 0) {
      runGuarded("Confirming the filter", [this] { confirm(); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FilterBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (QWidget* top = window()) {
    // The cast holds because the constructor creates this type; the header knows only QScrollArea.
    // A window 800 high gives a cap of 160, and a very low one still leaves the height of one list
    // row.
    static_cast<CappedScrollArea*>(m_tagArea)->setCap(
        std::max(ui::kListRowHeight, top->height() * kTagAreaPercent / 100));
  }
}

void FilterBar::refreshChecks() {
  m_showDeleted->setIcon(checkIcon(m_draft.includeDeleted));
  m_showChildren->setIcon(checkIcon(m_draft.includeChildren));
  const auto state = [this](bool on) {
    return qs(on ? m_context.texts.pick("已选中", "checked")
                 : m_context.texts.pick("未选中", "not checked"));
  };
  // The icon alone says nothing to a screen reader, so the state is also given as text.
  m_showDeleted->setAccessibleDescription(state(m_draft.includeDeleted));
  m_showChildren->setAccessibleDescription(state(m_draft.includeChildren));
}

void FilterBar::toggleShowDeleted() {
  m_draft.includeDeleted = !m_draft.includeDeleted;
  refreshChecks();
}

void FilterBar::toggleShowChildren() {
  m_draft.includeChildren = !m_draft.includeChildren;
  refreshChecks();
}

void FilterBar::confirm() {
  // Starts from the draft so that conditions without a control here, such as planPk and pgrId,
  // pass through unchanged. m_draft itself does not take up the keyword or the tags.
  model::SearchModel result = m_draft;
  const QString keyword = m_keyword->text();
  // An empty field or selection becomes no condition, not an empty one. Spaces are not trimmed, so
  // a keyword of one space is kept.
  result.keyword = keyword.isEmpty() ? std::nullopt : std::optional<std::string>(toStd(keyword));
  const TagList& selected = m_more->selection();
  result.tags = selected.empty() ? std::nullopt : std::optional<TagList>(selected);
  if (m_onChanged) {
    m_onChanged(result);
  }
}

void FilterBar::clear() {
  m_keyword->clear();
  m_more->clearSelection();
  m_draft = model::SearchModel{};
  // Takes effect at once, without Confirm and without calling m_onChanged.
  m_container.notifier(m_source).reset();
  if (m_closeSheet) {
    m_closeSheet();
    // Nothing of the form is used after the sheet's callback; only a form that stays open needs
    // its check rows redrawn.
    return;
  }
  refreshChecks();
}

}  // namespace qm::pages
