/*
 * Builds the card for language, time zone, coordinates and day start, and keeps three of its
 * controls in step with the settings draft. Choices go to the controller, whose listener calls
 * refresh, and refresh writes the draft's values back into the language control and the two rows.
 * The coordinate fields stand outside this loop: they take their text once and then only report
 * edits. A language choice needs more care, because it replaces the window and this section with
 * it, so the draft is handed over before the locale is set.
 */
#include "pages/settings/languageregionsection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cstdio>
#include <utility>

#include "engine/settingseditcontroller.h"
#include "model/datetime.h"
#include "model/settingsmodel.h"
#include "pages/common/integerfield.h"
#include "pages/common/listrow.h"
#include "pages/common/pickerdialogs.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/settings/settingscontrols.h"
#include "pages/settings/settingsdraftcarry.h"
#include "pages/settings/timezonepicker.h"
#include "services/applocalizations.h"
#include "services/daystart.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// Pads with a zero on the left: 7 gives "07" and 12 gives "12". snprintf never writes past the
// buffer.
std::string twoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

LanguageRegionSection::LanguageRegionSection(SettingsSectionInput input, QWidget* parent)
    : QWidget(parent), m_input(input) {
  const services::AppLocalizations& texts = m_input.context.page.texts;
  engine::SettingsEditController& controller = m_input.controller;
  setObjectName(QStringLiteral("languageRegionSection"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  const SettingsCard card = makeSettingsCard(qs(texts.pick("语言与地区", "Language & Region")),
                                             "languageRegionCard", this);
  outer->addWidget(card.card);

  auto* languageLabel =
      makeLabel(qs(texts.pick("语言", "Language")), TypeRole::label, "languageLabel", card.card);
  card.body->addWidget(languageLabel);
  // The language callback captures the page context, the container and the controller, but not
  // this section, because the choice it reports leads to the section being replaced.
  PageContext page = m_input.context.page;
  state::ProviderContainer* container = &m_input.context.container;
  // The empty value stands for following the system and is stored as the locale like the other
  // two. refresh compares the draft's locale with these values to mark a segment.
  m_language = new SegmentedControl(
      {{"", qs(texts.pick("跟随系统", "Follow System"))},
       {"en", QStringLiteral("English")},
       {"zh", QStringLiteral("中文")}},
      "languageSegments",
      [&controller, page, container, notePlace = m_input.notePlace](const std::string& locale) {
        // The whole window, this page included, is made anew in the new language: the page that
        // replaces this one takes the draft over.
        model::SettingsModel draft = controller.value();
        // Changed in a copy of the draft, so the carried settings already name the new language
        // while the controller still holds the old one.
        draft.locale = locale;
        SettingsDraftCarry carry{controller.initial(), draft, controller.initialServerConfig(),
                                 controller.serverConfig()};
        // notePlace is optional. It gets the carry before the move below, after which the local
        // one must not be used.
        if (notePlace) {
          notePlace(carry);
        }
        // The carry has to be in place before setLocale: the page built for the new language looks
        // for the draft there, and edits not yet saved would be lost if it came later.
        container->notifier(settingsDraftCarryProvider).hold(std::move(carry));
        reportSettingFailure(page, "Choosing the language", [&] { controller.setLocale(locale); });
        // The window follows the settings on a later turn; whatever no page took by then (the
        // language stayed the same) is dropped after it.
        page.scheduler.post(
            [container] { container->notifier(settingsDraftCarryProvider).clear(); });
      },
      card.card);
  card.body->addWidget(m_language);

  m_timezone =
      new ListRow(Icon::schedule, qs(texts.pick("时区", "Timezone")), "timezoneRow", card.card);
  m_timezone->setAction([this] { openTimezonePicker(); });
  card.body->addWidget(m_timezone);

  auto* coordinates = new QHBoxLayout();
  coordinates->setSpacing(ui::kGap16);
  // Both coordinate fields pass their raw text to the controller on each change. The validator has
  // a separate task, which is to give the error text for the field.
  m_latitude = new IntegerField(
      IntegerField::Input{
          .initialText = controller.latitudeText(),
          .label = texts.pick("纬度", "Latitude"),
          .supportText = std::nullopt,
          .hintText = "-90 ~ 90",
          .keyboard = KeyboardKind::decimal,
          .validator =
              [shown = &texts](std::string_view text) {
                return engine::latitudeFieldError(text, *shown);
              },
          .onChanged = [&controller](const std::string& text) { controller.setLatitude(text); }},
      card.card);
  m_latitude->setObjectName(QStringLiteral("latitudeField"));
  m_longitude = new IntegerField(
      IntegerField::Input{
          .initialText = controller.longitudeText(),
          .label = texts.pick("经度", "Longitude"),
          .supportText = std::nullopt,
          .hintText = "-180 ~ 180",
          .keyboard = KeyboardKind::decimal,
          .validator =
              [shown = &texts](std::string_view text) {
                return engine::longitudeFieldError(text, *shown);
              },
          .onChanged = [&controller](const std::string& text) { controller.setLongitude(text); }},
      card.card);
  m_longitude->setObjectName(QStringLiteral("longitudeField"));
  coordinates->addWidget(m_latitude, 1, Qt::AlignTop);
  coordinates->addWidget(m_longitude, 1, Qt::AlignTop);
  card.body->addLayout(coordinates);

  m_dayStart = new ListRow(Icon::timer, qs(texts.pick("白天开始时间", "Day Start Time")),
                           "dayStartRow", card.card);
  m_dayStart->setAction([this] { openDayStartPicker(); });
  card.body->addWidget(m_dayStart);

  // refresh writes to the language control and both rows, so listening starts only once they
  // exist. The direct call after it fills them at once instead of waiting for a first change.
  m_listening = controller.addListener([this] { refresh(); });
  refresh();
}

// Leaves the coordinate fields out. Their own edits change the draft, and setting their text from
// here would interfere with what the user is typing.
void LanguageRegionSection::refresh() {
  const services::AppLocalizations& texts = m_input.context.page.texts;
  const model::SettingsModel& draft = m_input.controller.value();
  m_language->setSelected(draft.locale);
  m_timezone->setSubtitle(qs(draft.timezone.value_or(texts.pick("无", "None"))));
  const model::DateTime start = draft.dayStartTime.value_or(services::defaultDayStartTime());
  // Shows the time on a 24-hour clock: hour 4 and minute 5 read "04:05". Without a stored time the
  // default one is shown.
  m_dayStart->setSubtitle(qs(twoDigits(start.hour()) + ":" + twoDigits(start.minute())));
}

void LanguageRegionSection::openTimezonePicker() {
  const PageContext page = m_input.context.page;
  engine::SettingsEditController* controller = &m_input.controller;
  // The picker answers later, when this section may have been replaced. The callback then does
  // nothing, and an answer without a zone also leaves the setting as it was.
  QPointer<LanguageRegionSection> self(this);
  showTimezonePicker(page.dialogs, page.texts, m_input.controller.value().timezone,
                     [self, controller, page](std::optional<std::string> zone) {
                       if (!self || !zone) {
                         return;
                       }
                       reportSettingFailure(page, "Choosing the time zone",
                                            [&] { controller->setTimezone(std::move(zone)); });
                     });
}

void LanguageRegionSection::openDayStartPicker() {
  const PageContext page = m_input.context.page;
  engine::SettingsEditController* controller = &m_input.controller;
  QPointer<LanguageRegionSection> self(this);
  // Uses the same fallback as refresh, so the clock opens at the time the row shows, even when
  // none has been stored.
  const model::DateTime start =
      m_input.controller.value().dayStartTime.value_or(services::defaultDayStartTime());
  showClockPicker(
      page.dialogs, page.texts, start.hour(), start.minute(),
      [self, controller, page](int hour, int minute) {
        if (!self) {
          return;
        }
        reportSettingFailure(page, "Choosing the day start", [&] {
          // Only the hour and the minute matter. The date is a fixed filler, the first of January
          // of year 0, and refresh does not read it: a choice of 6:30 is shown as "06:30".
          controller->setDayStartTime(model::DateTime::local(0, 1, 1, hour, minute));
        });
      },
      page.texts.pick("白天开始时间", "Day Start Time"));
}

}  // namespace qm::pages
