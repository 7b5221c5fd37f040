/*
 * Builds the card of recent balance changes shown while an account is edited, and the single lines
 * it is made of. The constructor lays out the fixed widgets, loads the log entries into m_loaded,
 * then subscribes to the edit controller and calls refresh() for the first fill. From then on each
 * notification runs refresh(), which works out the figures from m_loaded and the current draft and
 * replaces the line widgets. The controller's initial() supplies the account's uuid, while its
 * value() supplies the mode and unit being edited.
 */
#include "pages/progress/progresssummarysection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "engine/progresseditcontroller.h"
#include "engine/progresslogs.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/logger.h"
#include "pages/common/listrow.h"
#include "pages/common/qtext.h"
#include "pages/common/routepaths.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/progress/progressicons.h"
#include "services/applocalizations.h"
#include "state/asyncvalue.h"

namespace qm::pages {
namespace {

// The string_view borrows from the caller's string, which outlives the call. The day is worked out
// anew on each call, so a refresh after midnight counts by the new date.
std::int64_t todayStart(const std::optional<std::string>& zone) {
  return engine::dateToUtcMidnightMs(
      model::nowInZone(zone ? std::optional<std::string_view>(*zone) : std::nullopt));
}

}  // namespace

// ---- ProgressLogLine --------------------------------------------------------------------------

ProgressLogLine::ProgressLogLine(const services::AppLocalizations& texts,
                                 const model::TaskPgrLogModel& entry, model::ProgressDebtMode mode,
                                 const std::optional<std::string>& unit, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("progressLogLine"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(ui::kGap16, ui::kGap4, ui::kGap16, ui::kGap4);
  row->setSpacing(ui::kGap12);
  // Aligned to the top, the icon stays beside the first line when the text wraps.
  row->addWidget(makeIconLabel(progressicons::reasonIcon(entry.reason), ui::kRowIconSize,
                               "progressLogLineIcon", this),
                 0, Qt::AlignTop);
  // The text is fixed here with the given mode and unit; a change of either needs a new line
  // widget, which refresh() makes.
  m_text = makeLabel(qs(engine::progressLogText(texts, entry, mode, unit)), TypeRole::body,
                     "progressLogLineText", this);
  m_text->setWordWrap(true);
  row->addWidget(m_text, 1);
}

// ---- ProgressSummarySection -------------------------------------------------------------------

ProgressSummarySection::ProgressSummarySection(PageContext context, Input input, QWidget* parent)
    : QWidget(parent), m_context(context), m_input(std::move(input)) {
  setObjectName(QStringLiteral("progressSummary"));
  // Without this attribute a QWidget subclass does not paint its style sheet background.
  setAttribute(Qt::WA_StyledBackground);
  setStyleRole(this, "floatingPanel");
  const services::AppLocalizations& texts = context.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, ui::kGap8, 0, ui::kGap8);
  column->setSpacing(0);

  m_header = new ListRow(progressicons::kHistory, qs(texts.pick("最近变更", "Recent Changes")),
                         "progressRecentChanges", this);
  m_header->addTrailing(
      makeIconLabel(progressicons::kArrowForward, ui::kRowIconSize, "progressLogsArrow", this));
  // The location is built at the click, not here, so it carries the mode and unit the draft has by
  // then. Calling an empty std::function would throw, hence the check.
  m_header->setAction([this] {
    if (m_input.openLogs) {
      m_input.openLogs(logsLocation());
    }
  });
  column->addWidget(m_header);

  // Adds a title and value row and returns the value label, left blank until refresh() fills it.
  const auto figure = [&](const std::string& title, const char* titleName, const char* valueName) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(ui::kGap16, ui::kGap8, ui::kGap16, ui::kGap8);
    row->addWidget(makeLabel(qs(title), TypeRole::body, titleName, this), 1);
    QLabel* value = makeLabel(QString(), TypeRole::body, valueName, this);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    column->addLayout(row);
    return value;
  };
  m_initial = figure(texts.pick("今日初始值", "Today's Initial"), "progressTodayInitialTitle",
                     "progressTodayInitial");
  m_change = figure(texts.pick("今日变化", "Today's Change"), "progressTodayChangeTitle",
                    "progressTodayChange");

  // A line in the middle of 24 pixels of room.
  m_divider = new QWidget(this);
  m_divider->setObjectName(QStringLiteral("progressSummaryDivider"));
  m_divider->setFixedHeight(ui::kGap24);
  auto* dividerLayout = new QVBoxLayout(m_divider);
  dividerLayout->setContentsMargins(ui::kGap16, 0, ui::kGap16, 0);
  auto* line = new QWidget(m_divider);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setFixedHeight(ui::kBorderWidth);
  setStyleRole(line, "divider");
  dividerLayout->addWidget(line, 0, Qt::AlignVCenter);
  column->addWidget(m_divider);

  // The lines get a parent of their own, so lines() can find them and refresh() can delete them
  // without touching the other widgets.
  m_linesBox = new QWidget(this);
  m_linesBox->setObjectName(QStringLiteral("progressSummaryLines"));
  m_lines = new QVBoxLayout(m_linesBox);
  m_lines->setContentsMargins(0, 0, 0, 0);
  m_lines->setSpacing(0);
  column->addWidget(m_linesBox);

  // The controller must be set: it is dereferenced here without a check.
  const model::ProgressDebtModel& account = m_input.controller->initial();
  try {
    if (!m_input.progress || !account.uuid) {
      // A missing source or an account without a uuid ends in the same handler as a failed read.
      throw model::StateError("No stored account");
    }
    // Every mode's entries: the draft's mode may change while the editor is open, and the
    // section shows the entries of the mode shown.
    m_loaded = m_input.progress->recentLogs(*account.uuid, todayStart(m_input.timeZone));
  } catch (const std::exception& e) {
    model::logWarning(std::string("The recent changes could not be read: ") + e.what());
    // An empty optional hides the card, whereas an empty vector, an account without entries, still
    // shows it.
    m_loaded.reset();
  }
  // Subscribed only now because refresh() needs the widgets and m_loaded in place.
  m_listening = m_input.controller->addListener([this] { refresh(); });
  refresh();
}

std::string ProgressSummarySection::logsLocation() const {
  const model::ProgressDebtModel& draft = m_input.controller->value();
  const model::ProgressDebtModel& loaded = m_input.controller->initial();
  return loaded.uuid ? routes::progressLogsLocation(*loaded.uuid, draft.mode, draft.unit)
                     : std::string();
}

// Qt keeps children in the order they were created, so the lines come from top to bottom. The
// pointers last only until the next refresh().
std::vector<ProgressLogLine*> ProgressSummarySection::lines() const {
  const QList<ProgressLogLine*> found =
      m_linesBox->findChildren<ProgressLogLine*>(QString(), Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

void ProgressSummarySection::refresh() {
  if (!m_loaded) {
    // m_loaded is filled only in the constructor, so a card hidden here stays hidden.
    hide();
    return;
  }
  const model::ProgressDebtModel& draft = m_input.controller->value();
  const engine::ProgressSummary summary =
      engine::progressSummary(*m_loaded, draft, todayStart(m_input.timeZone));
  m_initial->setText(qs(summary.initialText));
  m_change->setText(qs(summary.changeText));
  setStyleRole(m_change, summary.changeNegative ? "error" : "selected");
  // With a todayCount of 0 the divider goes, but any entries still get their lines below.
  m_divider->setVisible(summary.todayCount > 0);
  // The lines have no controls of their own, so no event of theirs is running now.
  for (ProgressLogLine* old : lines()) {
    // Deleting at once also takes the line out of the layout; deleteLater() would leave old and
    // new lines together until the event loop runs. The loop walks the copy lines() returned, so
    // it is not disturbed.
    delete old;
  }
  for (const model::TaskPgrLogModel& entry : summary.entries) {
    m_lines->addWidget(
        new ProgressLogLine(m_context.texts, entry, draft.mode, draft.unit, m_linesBox));
  }
  show();
}

}  // namespace qm::pages
