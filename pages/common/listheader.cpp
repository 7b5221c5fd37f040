/*
 * Builds the centred footer under a list and keeps its generation line, hint and height in step
 * with the day it shows. The constructor decides which parts exist; for a task list with a date,
 * listen() then subscribes to the day's providers. Their callbacks store flags and call refresh(),
 * which works out the line and the hint anew and ends in tellHeight(), so the list hears of a
 * change in height. Clicks go the other way, to the generator or to the owner's askViewDate; the
 * date itself changes only through showDate().
 */
#include "pages/common/listheader.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "engine/dayselection.h"
#include "engine/planproviders.h"
#include "engine/providers.h"
#include "model/datefunctions.h"
#include "model/settingsmodel.h"
#include "pages/common/busyindicator.h"
#include "pages/common/icons.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::pages {

// The parts made here are fixed for the footer's life. m_generation and m_nextDay stay null when
// the input gives no reason for them, and later code tests m_generation to tell a task day from
// the rest.
ListHeader::ListHeader(PageContext context, state::ProviderContainer& container, Input input,
                       QWidget* parent)
    : QWidget(parent), m_context(context), m_container(container), m_input(std::move(input)) {
  setObjectName(QStringLiteral("listHeader"));
  const services::AppLocalizations& texts = context.texts;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(ui::kPageMargin, ui::kGap8, ui::kPageMargin,
                            ui::kGap8 + m_input.bottomRoom);
  // The column lies on a plate of its own: the list may show a background image behind it.
  auto* plate = new QWidget(this);
  plate->setObjectName(QStringLiteral("listHeaderPlate"));
  plate->setAttribute(Qt::WA_StyledBackground);
  setStyleRole(plate, "plate");
  outer->addWidget(plate, 0, Qt::AlignHCenter);
  auto* column = new QVBoxLayout(plate);
  column->setContentsMargins(ui::kGap12, ui::kGap4, ui::kGap12, ui::kGap4);
  column->setSpacing(ui::kGap4);
  m_title = makeLabel(qs(m_input.title), TypeRole::caption, "listHeaderTitle", plate);
  setStyleRole(m_title, "muted");
  column->addWidget(m_title, 0, Qt::AlignHCenter);
  m_hint = makeLabel(QString(), TypeRole::caption, "listHeaderHint", plate);
  setStyleRole(m_hint, "muted");
  m_hint->setAlignment(Qt::AlignCenter);
  m_hint->setWordWrap(true);
  // Hidden until setHint() gets a text, so an empty line takes no room in the column.
  m_hint->hide();
  column->addWidget(m_hint);

  const bool taskDay = m_input.kind == ListHeaderKind::task && m_input.date.has_value();
  if (taskDay) {
    m_generation = new QStackedWidget(plate);
    m_generation->setObjectName(QStringLiteral("listHeaderGeneration"));
    m_link = makeButton(QString(), "link", "listHeaderGenerate", m_generation);
    connect(m_link, &QPushButton::clicked, this, [this] {
      runPageAction(m_context, "The generation link", [this] { runGeneration(); });
    });
    m_noTasks =
        makeLabel(qs(engine::generationLineText(engine::GenerationLine::noTasksGenerated, texts)),
                  TypeRole::caption, "listHeaderNoTasks", m_generation);
    setStyleRole(m_noTasks, "muted");
    m_noTasks->setAlignment(Qt::AlignCenter);
    // The line that says there are no plans yet names where to add one: it takes two lines in a
    // narrow window.
    m_noTasks->setWordWrap(true);
    // The stack stretches its current page over its whole area, so the ring sits in a holder whose
    // layout keeps it centred at its own size.
    auto* busyHolder = new QWidget(m_generation);
    auto* busyRow = new QHBoxLayout(busyHolder);
    busyRow->setContentsMargins(0, 0, 0, 0);
    m_busy = new BusyIndicator(ui::kRowIconSize, busyHolder);
    m_busy->setObjectName(QStringLiteral("listHeaderBusy"));
    busyRow->addWidget(m_busy, 0, Qt::AlignCenter);
    // The order of these three calls sets the page numbers updateGenerationLine() switches to: 0
    // the link, 1 the text, 2 the ring. A page put in between must be matched there.
    m_generation->addWidget(m_link);
    m_generation->addWidget(m_noTasks);
    m_generation->addWidget(busyHolder);
    m_generation->setMinimumHeight(ui::kControlHeight);
    m_generation->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_generation->hide();
    column->addWidget(m_generation, 0, Qt::AlignHCenter);
  }
  // Depends on the date alone, so a plan or progress footer with a date gets the button too.
  if (m_input.date) {
    m_nextDay = makeIconButton(icons::kNextDay, qs(texts.pick("下一天", "Next day")),
                               "listHeaderNextDay", "", ui::kBarIconSize, plate);
    connect(m_nextDay, &QToolButton::clicked, this,
            [this] { runPageAction(m_context, "The next-day button", [this] { askNextDay(); }); });
    column->addWidget(m_nextDay, 0, Qt::AlignHCenter);
  }
  // Taken before listen(), whose refresh() compares against it; the starting value of -1 would
  // count as a change of height whatever the lines show.
  m_wantedHeight = sizeHint().height();
  if (taskDay) {
    listen();
  }
}

void ListHeader::setTitle(const std::string& title) {
  m_input.title = title;
  m_title->setText(qs(title));
}

// A text set here directly lasts until the next refresh(), which puts the day-start line or the
// empty hint in its place. A hint that has to last goes through setEmptyHint().
void ListHeader::setHint(const std::string& hint) {
  m_hint->setText(qs(hint));
  m_hint->setVisible(!hint.empty());
  tellHeight();
}

// Having a date or not decides the parts, so a call that would change that is refused with false.
// A second time on the day already shown returns true and changes nothing: going from 09:00 to
// 17:00 of one day keeps the 09:00 value and the subscriptions.
bool ListHeader::showDate(const std::optional<model::DateTime>& date) {
  if (date.has_value() != m_input.date.has_value()) {
    return false;
  }
  if (!date || model::isSameDay(*date, *m_input.date)) {
    return true;
  }
  m_input.date = date;
  // The count belongs to the day just left and would otherwise be read as the result of a run for
  // the new one.
  m_lastCount.reset();
  if (m_generation) {
    listen();
  }
  return true;
}

// Runs at construction and again after each change of day, since two of the providers are keyed by
// day and zone. The zone is kept in m_zone so that updateGenerationLine() tells "now" in the same
// zone the day was asked for.
void ListHeader::listen() {
  m_zone = m_container.read(services::settingsProvider).timezone;
  const engine::DayZoneArgument day{*m_input.date, m_zone};
  // A value without data, such as one still loading for the first time, counts as false.
  const auto flag = [](const state::AsyncValue<bool>& value) {
    return value.hasData() && *value.value();
  };
  m_notGeneratedSub = m_container.listen(engine::notGenTasksProvider(day),
                                         [this, flag](const state::AsyncValue<bool>& value) {
                                           m_notGenerated = flag(value);
                                           refresh();
                                         });
  m_potentialSub = m_container.listen(engine::pTasksIsEmptyProvider(day),
                                      [this, flag](const state::AsyncValue<bool>& value) {
                                        m_potentialEmpty = flag(value);
                                        refresh();
                                      });
  m_generatorSub = m_container.listen(
      engine::todayTaskGenerateProvider, [this](const state::AsyncValue<std::monostate>& value) {
        // The old flag is read before it is overwritten, because only the step from loading to not
        // loading ends a run. Loading followed by data fetches the count once; a further data
        // value finds wasGenerating false and leaves m_lastCount as it is.
        const bool wasGenerating = m_generating;
        m_generating = value.isLoading();
        if (wasGenerating && !m_generating) {
          m_lastCount =
              m_container.notifier(engine::todayTaskGenerateProvider).lastCountFor(*m_input.date);
          // A run that failed says why; the link is offered again for another try.
          if (value.hasError()) {
            m_context.snackbars.showSnackbar(
                engine::dayListErrorText(value.exception(), m_context.texts), SnackbarKind::error);
          }
        }
        refresh();
      });
  // Loading counts as having plans: the generation link does not flicker away at start.
  const auto none = [](const state::AsyncValue<bool>& value) {
    return value.hasData() && !*value.value();
  };
  m_plansSub = m_container.listen(engine::hasPlansProvider,
                                  [this, none](const state::AsyncValue<bool>& value) {
                                    m_noPlans = none(value);
                                    refresh();
                                  });
  // The current values are read as well, so the first line does not wait for a provider to change.
  // Setting m_generating here also means that a run already under way when the day changes is
  // still seen to end.
  m_noPlans = none(m_container.read(engine::hasPlansProvider));
  m_notGenerated = flag(m_container.read(engine::notGenTasksProvider(day)));
  m_potentialEmpty = flag(m_container.read(engine::pTasksIsEmptyProvider(day)));
  m_generating = m_container.read(engine::todayTaskGenerateProvider).isLoading();
  refresh();
}

void ListHeader::setEmptyHint(const std::string& hint) {
  if (hint != m_emptyHint) {
    m_emptyHint = hint;
    refresh();
  }
}

// The closing tellHeight() is needed although setHint() makes one too: updateGenerationLine() sets
// the hint first and shows or hides the generation line after it.
void ListHeader::refresh() {
  if (m_generation) {
    updateGenerationLine();
  } else {
    setHint(m_emptyHint);
  }
  tellHeight();
}

void ListHeader::tellHeight() {
  // At the width it has: its wrapped lines take more of them in a narrow list.
  const int height =
      hasHeightForWidth() && width() > 0 ? heightForWidth(width()) : sizeHint().height();
  // The new height is stored before the signal goes out, so a slot that leads back here finds no
  // difference. A change from 40 to 64 is told once; a second call with 64 stays silent.
  if (std::exchange(m_wantedHeight, height) != height) {
    updateGeometry();
    emit heightChanged();
  }
}

bool ListHeader::event(QEvent* event) {
  const bool taken = QWidget::event(event);
  // A change inside that no call of ours made (the hint wrapping anew at another width) comes
  // here once the footer's own layout has been redone.
  if (event->type() == QEvent::LayoutRequest) {
    tellHeight();
  }
  return taken;
}

// Needs a date and the stack. refresh() checks the stack, which is made only with a date, and
// showDate() never takes the date away.
void ListHeader::updateGenerationLine() {
  engine::GenerationInputs inputs{.date = *m_input.date,
                                  .now = model::nowInZone(m_zone),
                                  .notGenerated = m_notGenerated,
                                  .potentialTasksEmpty = m_potentialEmpty,
                                  .generating = m_generating,
                                  .lastCountForDate = m_lastCount,
                                  .noPlans = m_noPlans};
  // Kept in a member because runGeneration() chooses its step by the line last shown.
  m_line = engine::generationLine(inputs);
  // Before the day start, when the day's tasks are still to come, that says more than the advice.
  const std::string dayStart = engine::dayStartLineText(
      inputs, m_container.read(services::settingsProvider), m_context.texts);
  setHint(dayStart.empty() ? m_emptyHint : dayStart);
  switch (m_line) {
    case engine::GenerationLine::none:
      // Returns before the show() at the end, which the other lines share.
      m_generation->hide();
      return;
    case engine::GenerationLine::progress:
      m_generation->setCurrentIndex(2);
      break;
    case engine::GenerationLine::noTasksGenerated:
    case engine::GenerationLine::noPlans:
      m_noTasks->setText(qs(engine::generationLineText(m_line, m_context.texts)));
      m_generation->setCurrentIndex(1);
      break;
    case engine::GenerationLine::generateToday:
    case engine::GenerationLine::viewPlanned:
      m_link->setText(qs(engine::generationLineText(m_line, m_context.texts)));
      m_generation->setCurrentIndex(0);
      break;
  }
  m_generation->show();
}

// Follows m_line and not the date, so the step matches the words on the link. For any line but the
// two link ones, such as progress, a call does nothing.
void ListHeader::runGeneration() {
  if (!m_input.date) {
    return;
  }
  auto& generator = m_container.notifier(engine::todayTaskGenerateProvider);
  if (m_line == engine::GenerationLine::generateToday) {
    generator.ensureTasksGenerated(*m_input.date);
  } else if (m_line == engine::GenerationLine::viewPlanned) {
    generator.ensurePTasksGenerated(*m_input.date);
  }
}

// Only asks: the footer keeps its own day until showDate() is called. The zone is read afresh
// because m_zone is filled by listen(), which footers without a generation line do not run.
void ListHeader::askNextDay() {
  if (m_input.date && m_input.askViewDate) {
    const std::optional<std::string> zone = m_container.read(services::settingsProvider).timezone;
    m_input.askViewDate(engine::stepCalendarDays(*m_input.date, 1, zone));
  }
}

}  // namespace qm::pages
