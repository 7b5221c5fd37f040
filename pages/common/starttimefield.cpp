/*
 * Shows a start time as a row whose action opens a picker and whose end button clears the value or
 * switches the mode. Its behaviour hangs on m_args, which holds clock, word or open arguments:
 * refresh() displays them, pick() opens the clock or the word dialog, and pressEnd() handles the
 * button. A picked or cleared value goes out through the callbacks in the arguments; the row
 * changes only when setArgs() brings new ones, except for the mode of an open field, which
 * pressEnd() flips in place.
 */
#include "pages/common/starttimefield.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <utility>

#include "model/clocktime.h"
#include "model/datefunctions.h"
#include "model/settingsmodel.h"
#include "pages/common/pickabledates.h"
#include "pages/common/pickerdialogs.h"
#include "pages/common/qtext.h"
#include "pages/common/timeworddialog.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// Joins several lambdas into one callable for std::visit, which runs the one whose parameter fits
// the alternative held; leaving an alternative out fails to compile. The guide below lets the type
// be deduced from the lambdas.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

StartTimeField::StartTimeField(PageContext context, state::ProviderContainer& container,
                               QmrTimePickerArgs args, QWidget* parent)
    : ListRow(Icon::schedule, qs(context.texts.pick("开始时间", "Start Time")), "startTimeField",
              parent),
      m_context(context),
      m_container(container),
      m_args(std::move(args)),
      m_end(makeIconButton(Icon::clear, QString(), "startTimeEnd", "", ui::kBarIconSize, nullptr)) {
  addTrailing(m_end);
  connect(m_end, &QToolButton::clicked, this,
          [this] { runGuarded("The start time's button", [this] { pressEnd(); }); });
  setAction([this] { pick(); });
  // Last, as it needs m_args and m_end in place and gives the button its tooltip, object name and
  // visibility.
  refresh();
}

void StartTimeField::setArgs(QmrTimePickerArgs args) {
  // An open field keeps the mode the row was in and drops the one passed in: after a word it
  // starts in "word", after a clock time in "clock". This reads the old m_args, so it must come
  // before the assignment.
  if (auto* open = std::get_if<OpenTimeArgs>(&args)) {
    open->mode = std::visit(Overloaded{[](const OpenTimeArgs& before) { return before.mode; },
                                       [](const WordTimeArgs&) { return std::string("word"); },
                                       [](const ClockTimeArgs&) { return std::string("clock"); }},
                            m_args);
  }
  m_args = std::move(args);
  refresh();
}

model::DateTime StartTimeField::now() const {
  const model::SettingsModel settings = m_container.read(services::settingsProvider);
  // An empty zone name counts as none set.
  if (settings.timezone && !settings.timezone->empty()) {
    return model::nowInZone(*settings.timezone);
  }
  return model::nowInZone(std::nullopt);
}

void StartTimeField::refresh() {
  const auto& texts = m_context.texts;
  const QString selectTime = qs(texts.pick("选择时间", "Select time"));
  // A word that is meant as a clock time but is none ("24:00" kept from an older import) shows
  // why, instead of a time it would roll over to.
  const std::optional<model::ClockTimeMessage> problem =
      std::holds_alternative<WordTimeArgs>(m_args)
          ? model::clockTimeProblem(std::get<WordTimeArgs>(m_args).timeWord)
          : std::nullopt;
  setStyleRole(subtitleLabel(), problem ? "error" : "muted");
  // The explanation of a problem may take three lines; a time, a word or a prompt gets one.
  setSubtitleLines(problem ? 3 : 1);
  std::visit(Overloaded{[&](const ClockTimeArgs& clock) {
                          setSubtitle(clock.selectedTime ? qs(model::formatHms(*clock.selectedTime))
                                                         : selectTime);
                          // With no time chosen there is nothing to clear.
                          m_end->setVisible(clock.selectedTime.has_value());
                          m_end->setText(iconGlyph(Icon::clear));
                          m_end->setObjectName(QStringLiteral("startTimeClear"));
                          m_end->setToolTip(qs(texts.clear()));
                        },
                        [&](const WordTimeArgs& word) {
                          setSubtitle(problem ? qs(texts.pick(problem->chinese, problem->english))
                                              : qs(word.timeWord));
                          // Shown for a faulty word too, so that it can be cleared.
                          m_end->setVisible(true);
                          m_end->setText(iconGlyph(Icon::clear));
                          m_end->setObjectName(QStringLiteral("startTimeClear"));
                          m_end->setToolTip(qs(texts.clear()));
                        },
                        [&](const OpenTimeArgs& open) {
                          setSubtitle(open.mode == "word"
                                          ? qs(texts.pick("输入时间词", "Enter time word"))
                                          : selectTime);
                          m_end->setVisible(true);
                          m_end->setText(iconGlyph(Icon::swapHoriz));
                          m_end->setObjectName(QStringLiteral("startTimeSwitch"));
                          m_end->setToolTip(qs(open.mode == "clock"
                                                   ? texts.pick("改用时间词", "Use a time word")
                                                   : texts.pick("改用时钟", "Use the clock")));
                        }},
             m_args);
  // After the visit, as the branch taken has just set the tooltip this copies.
  m_end->setAccessibleName(m_end->toolTip());
}

void StartTimeField::pressEnd() {
  if (auto* open = std::get_if<OpenTimeArgs>(&m_args)) {
    // The mode is the row's own; the owner is not told.
    open->mode = open->mode == "clock" ? "word" : "clock";
    refresh();
    return;
  }
  if (const auto* clock = std::get_if<ClockTimeArgs>(&m_args)) {
    if (clock->onTimeSelected) {
      // A copy, because the owner may call setArgs() from the callback; that replaces m_args and
      // would destroy the function while it runs. The row goes on showing the old time until new
      // arguments arrive.
      const auto callback = clock->onTimeSelected;
      callback(std::nullopt);
    }
    return;
  }
  if (const auto* word = std::get_if<WordTimeArgs>(&m_args); word && word->onTimeWordSelected) {
    // Copied for the same reason as the clock's callback.
    const auto callback = word->onTimeWordSelected;
    callback(std::nullopt);
  }
}

void StartTimeField::pickClock(const model::DateTime& base,
                               std::function<void(std::optional<model::DateTime>)> onTimeSelected) {
  // The lambda keeps its own copy of base, as the picker may answer after this call has returned.
  // base gives the picker its first hour and minute, so 09:30 opens at 9 and 30, and the chosen
  // ones are then applied to it by atClockTime.
  showClockPicker(m_context.dialogs, m_context.texts, base.hour(), base.minute(),
                  [base, onTimeSelected = std::move(onTimeSelected)](int hour, int minute) {
                    if (onTimeSelected) {
                      onTimeSelected(atClockTime(base, hour, minute));
                    }
                  });
}

void StartTimeField::pick() {
  const model::SettingsModel settings = m_container.read(services::settingsProvider);
  std::visit(Overloaded{[&](const ClockTimeArgs& clock) {
                          // Without a chosen time the picker starts at the current time, taken in
                          // the zone from the settings if one is set.
                          pickClock(clock.selectedTime.value_or(now()), clock.onTimeSelected);
                        },
                        [&](const WordTimeArgs& word) {
                          TimeWordDialog::open(m_context, settings, now(), word.timeWord,
                                               word.onTimeWordSelected);
                        },
                        [&](const OpenTimeArgs& open) {
                          if (open.mode == "clock") {
                            pickClock(now(), open.onTimeSelected);
                          } else {
                            // An open field has no word yet, so the dialog starts with an empty
                            // one.
                            TimeWordDialog::open(m_context, settings, now(), std::string(),
                                                 open.onTimeWordSelected);
                          }
                        }},
             m_args);
}

}  // namespace qm::pages
