/*
 * Drives the form rows for a date, a start time and a duration together with the dialogs they
 * open, and checks the functions that compute their values. A row opens its picker through the
 * fixture's dialog presenter, which records it; the test works the widgets in the recorded
 * content, answers the dialog or clicks its button, and reads what the callback received from a
 * vector. Tests that depend on the present moment hold the clock still and mostly use Shanghai,
 * eight hours ahead of UTC, so that expected texts can be written out.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "infer/civildate.h"
#include "infer/suntimes.h"
#include "model/attime.h"
#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/timezones.h"
#include "pages/common/datefield.h"
#include "pages/common/durationpicker.h"
#include "pages/common/pickabledates.h"
#include "pages/common/starttimefield.h"
#include "pages/common/timeworddialog.h"
#include "pages/common/timewordpreview.h"
#include "pages/common/typography.h"
#include "pages/common/wheelpicker.h"
#include "tests/pages/common/sectionfixture.h"
#include "tests/support/clocktexts.h"
#include "tests/support/manualclock.h"

namespace qm::pages {
namespace {

using model::DateTime;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using test::child;
using Scripted = ScriptedDialogPresenter::Scripted;

// Without a latitude and longitude the time words have no place to be computed for, and the
// previews below then use fixed sample times, such as 18:08 for sunset.
model::SettingsModel settingsIn(const char* zone, std::optional<double> latitude = std::nullopt,
                                std::optional<double> longitude = std::nullopt) {
  model::SettingsModel settings;
  settings.timezone = zone;
  settings.latitude = latitude;
  settings.longitude = longitude;
  return settings;
}

// Turns a wheel to the row by the keyboard, as a user would.
void turnTo(WheelPicker* wheel, int row) {
  // A failed ASSERT leaves this helper only; the calling test goes on.
  ASSERT_NE(wheel, nullptr);
  // Home first, so that the result does not depend on the row the wheel opened at: row 20 is Home
  // and then twenty presses of Down.
  QTest::keyClick(wheel, Qt::Key_Home);
  for (int i = 0; i < row; ++i) {
    QTest::keyClick(wheel, Qt::Key_Down);
  }
}

// The ISO text ends in an offset for a zoned time and has none for a local one, so comparing it
// checks the kind of the time as well as its date and hour.
std::string fields(const DateTime& t) {
  return t.toIsoString();
}

// ---- Dates ----------------------------------------------------------------------------------

struct MoveCase {
  // The name also chooses the target day in the test body, so a new case with "Autumn" in its name
  // is moved to October.
  std::string name;
  std::optional<DateTime> current;
  std::optional<std::string> zone;
  std::string moved;
  // GoogleTest finds this by argument lookup and prints the case's name when a test fails, rather
  // than the bytes of the struct.
  friend void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }
};

class MovedToDay : public ::testing::TestWithParam<MoveCase> {
 protected:
  // Local time is London's here, so that local dates cross a change of summer time too.
  model::ScopedLocalZone london{"Europe/London"};
};

TEST_P(MovedToDay, KeepsTheTimeOfDayInTheItemsZone) {
  const auto& c = GetParam();
  // Europe changes its clocks on both targets: 31 March and 27 October 2024.
  const int day = c.name.find("Autumn") != std::string::npos ? 27 : 31;
  const int month = c.name.find("Autumn") != std::string::npos ? 10 : 3;
  const auto zone = c.zone ? std::optional<std::string_view>(*c.zone) : std::nullopt;
  // Berlin shows why days are not added as 24 hours: from 09:30 at +0200 to 09:30 at +0100 is 25
  // hours, and 24 would give 08:30.
  EXPECT_EQ(fields(movedToDay(c.current, 2024, month, day, zone)), c.moved);
}

// In the third case 13:30 UTC is 09:30 in New York, four hours behind, and it is that reading in
// the item's zone which is kept. An unknown zone name falls back to local time and does not fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovedToDay,
    ::testing::Values(
        // New York moves its clocks on 10 March, London on 31 March: 24 hours later would be
        // 10:30 in either.
        MoveCase{"ZonedAcrossSpring", DateTime::zoned("America/New_York", 2024, 3, 30, 9, 30),
                 "America/New_York", "2024-03-31T09:30:00.000-0400"},
        MoveCase{"ZonedAcrossAutumn", DateTime::zoned("Europe/Berlin", 2024, 10, 26, 9, 30),
                 "Europe/Berlin", "2024-10-27T09:30:00.000+0100"},
        MoveCase{"ALocalDateReadInTheItemsZone", DateTime::utc(2024, 3, 30, 13, 30),
                 "America/New_York", "2024-03-31T09:30:00.000-0400"},
        MoveCase{"LocalAcrossSpring", DateTime::local(2024, 3, 30, 9, 30), std::nullopt,
                 "2024-03-31T09:30:00.000"},
        MoveCase{"NoDateGivesMidnight", std::nullopt, std::nullopt, "2024-03-31T00:00:00.000"},
        MoveCase{"NoDateGivesMidnightInTheZone", std::nullopt, "Asia/Shanghai",
                 "2024-03-31T00:00:00.000+0800"},
        MoveCase{"AnUnknownZoneIsLocal", DateTime::local(2024, 3, 30, 9, 30), "Mars/Olympus",
                 "2024-03-31T09:30:00.000"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(DateField, ShowsTheDayKeyOrWhatToDoAndTheFromDayFormShowsNothingWithoutADate) {
  test::SectionFixture fixture;
  DateField plain(fixture.context(), {.date = std::nullopt, .onChanged = {}, .zone = std::nullopt});
  EXPECT_EQ(plain.titleLabel()->text(), QStringLiteral("Date"));
  EXPECT_EQ(plain.subtitle(), QStringLiteral("Select Date"));
  // The field is never shown, so isVisible would be false for all its parts; isVisibleTo tells
  // whether a part would appear once the field does.
  EXPECT_TRUE(plain.iconLabel()->isVisibleTo(&plain));
  DateField fromDay(
      fixture.context(),
      {.date = std::nullopt, .onChanged = {}, .fromDayForm = true, .zone = std::nullopt});
  EXPECT_EQ(fromDay.titleLabel()->text(), QStringLiteral("From Day"));
  // No subtitle at all, which differs from the empty text that the word form of the start time row
  // gives.
  EXPECT_EQ(fromDay.subtitle(), std::nullopt);
  EXPECT_FALSE(fromDay.iconLabel()->isVisibleTo(&fromDay));
  fromDay.setDate(DateTime::local(2025, 3, 1, 9, 30));
  EXPECT_EQ(fromDay.subtitle(), QStringLiteral("2025-03-01"));
}

TEST(DateField, WithoutOnChangedItOnlyShowsTheDate) {
  test::SectionFixture fixture;
  DateField field(fixture.context(), {.date = DateTime::local(2025, 3, 1),
                                      .onChanged = {},
                                      .clearable = true,
                                      .zone = std::nullopt});
  // Being clearable and having a date is not enough: without a callback there is nobody to tell of
  // the clearing.
  EXPECT_FALSE(field.clearButton()->isVisibleTo(&field));
  QTest::mouseClick(&field, Qt::LeftButton);
  field.pick();
  // Neither a click nor a direct call of pick may open a dialog, so nothing has been recorded.
  EXPECT_TRUE(fixture.dialogs.records().empty());
}

TEST(DateField, PickingADayKeepsTheStartOfTheTaskInItsZoneAndClearingGivesNone) {
  test::SectionFixture fixture;
  std::vector<std::optional<DateTime>> changes;
  DateField field(fixture.context(),
                  {.date = DateTime::zoned("America/New_York", 2024, 3, 9, 9, 30),
                   .onChanged = [&](std::optional<DateTime> d) { changes.push_back(d); },
                   .clearable = true,
                   .zone = "America/New_York"});
  ASSERT_TRUE(field.clearButton()->isVisibleTo(&field));
  // The row opens its picker from the keyboard too.
  QTest::keyClick(&field, Qt::Key_Space);
  const auto& picker = fixture.dialogs.last();
  EXPECT_EQ(picker.title, "Select Date");
  auto* calendar = qobject_cast<QCalendarWidget*>(picker.content.data());
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 9)) << "starts on the date";
  EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
  EXPECT_EQ(calendar->maximumDate(), QDate(2050, 1, 1));
  // New York moves to summer time on this day, so the result has the same 09:30 but the offset
  // -0400 in place of -0500: 23 hours later, not 24.
  calendar->setSelectedDate(QDate(2024, 3, 10));
  fixture.dialogs.answerOpen(Scripted::button("confirm"));
  // Asserted, since back() on an empty vector is undefined.
  ASSERT_EQ(changes.size(), 1U);
  EXPECT_EQ(fields(*changes.back()), "2024-03-10T09:30:00.000-0400");

  field.pick();
  fixture.dialogs.answerOpen(Scripted::button(""));
  // The count is still that of the first confirmation; a cancelled picker does not report the old
  // date again.
  EXPECT_EQ(changes.size(), 1U) << "cancelled";
  field.clearButton()->click();
  // Clearing calls the same callback with no value, which is how the owner tells it from a new
  // date.
  EXPECT_EQ(changes.back(), std::nullopt);
}

TEST(DateField, APickerOpenedOutsideTheRangeStartsAtItsEdge) {
  test::SectionFixture fixture;
  // The callback does nothing but has to be there, because a field without one opens no picker.
  DateField field(fixture.context(), {.date = DateTime::local(2063, 4, 5),
                                      .onChanged = [](std::optional<DateTime>) {},
                                      .zone = std::nullopt});
  field.pick();
  auto* calendar = qobject_cast<QCalendarWidget*>(fixture.dialogs.last().content.data());
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->selectedDate(), QDate(2050, 1, 1));
}

// ---- Start time -----------------------------------------------------------------------------

class StartTimeTest : public ::testing::Test {
 protected:
  // 23:30 UTC is already the next day in Shanghai, the settings' zone.
  test::ScopedManualClock clock{DateTime::utc(2024, 6, 1, 23, 30)};
  // Declared after the clock, and members are built in that order, so the fixture already starts
  // at the fixed time.
  test::SectionFixture fixture{"en", settingsIn("Asia/Shanghai")};
  // One list for each callback, so a call on the wrong one shows. An entry without a value means
  // cleared; no entry means the owner was not told.
  std::vector<std::optional<DateTime>> times;
  std::vector<std::optional<std::string>> words;

  ClockTimeArgs clockArgs(std::optional<DateTime> selected) {
    // The clock form has its own clear button, which reports through the same callback as a picked
    // time.
    return ClockTimeArgs{.selectedTime = selected,
                         .clockTime = std::nullopt,
                         .onTimeSelected = [this](auto t) { times.push_back(t); }};
  }
  WordTimeArgs wordArgs(std::string word) {
    return WordTimeArgs{.timeWord = std::move(word),
                        .onTimeWordSelected = [this](auto w) { words.push_back(w); }};
  }
  OpenTimeArgs openArgs(std::string mode = "clock") {
    return OpenTimeArgs{.onTimeSelected = [this](auto t) { times.push_back(t); },
                        .onTimeWordSelected = [this](auto w) { words.push_back(w); },
                        .mode = std::move(mode)};
  }
  // Picks the time on the open clock picker and confirms it.
  void pickClock(int hour, int minute) {
    const auto& picker = fixture.dialogs.last();
    // Makes sure that the clock picker is the open dialog before its wheels are looked up by name.
    ASSERT_EQ(picker.objectName, "clockPickerDialog");
    // Each wheel starts at zero and goes up by one, so the hour or minute is also the row number.
    turnTo(child<WheelPicker>(picker.content, "clockPickerHours"), hour);
    turnTo(child<WheelPicker>(picker.content, "clockPickerMinutes"), minute);
    fixture.dialogs.answerOpen(Scripted::button("confirm"));
  }
};

TEST_F(StartTimeTest, AClockFormWithoutATimeGivesTodayInTheSettingsZone) {
  StartTimeField field(fixture.context(), fixture.container(), clockArgs(std::nullopt));
  EXPECT_EQ(field.titleLabel()->text(), QStringLiteral("Start Time"));
  EXPECT_EQ(field.subtitle(), QStringLiteral("Select time"));
  EXPECT_FALSE(field.endButton()->isVisibleTo(&field)) << "nothing to clear";
  field.activate();
  pickClock(7, 5);
  ASSERT_EQ(times.size(), 1U);
  // The clock stands at 07:30 on 2 June in Shanghai. The picked 07:05 is already past and still
  // gets today's date; it is not moved to tomorrow.
  EXPECT_EQ(fields(*times.back()), "2024-06-02T07:05:00.000+0800");
  EXPECT_EQ(field.subtitle(), QStringLiteral("Select time")) << "the owner gives new arguments";
}

TEST_F(StartTimeTest, AClockFormKeepsTheDateOfItsTimeAndClears) {
  StartTimeField field(fixture.context(), fixture.container(),
                       clockArgs(DateTime::local(2024, 3, 1, 8, 0)));
  EXPECT_EQ(field.subtitle(), QStringLiteral("08:00:00"));
  field.pick();
  pickClock(21, 30);
  // The date and the local kind come from the selected time, so there is no Shanghai offset here,
  // unlike in a form that starts without a time.
  EXPECT_EQ(fields(*times.back()), "2024-03-01T21:30:00.000");
  field.pick();
  fixture.dialogs.answerOpen(Scripted::dismiss());
  EXPECT_EQ(times.size(), 1U) << "cancelled";
  ASSERT_TRUE(field.endButton()->isVisibleTo(&field));
  EXPECT_EQ(field.endButton()->objectName(), QStringLiteral("startTimeClear"));
  field.endButton()->click();
  EXPECT_EQ(times.back(), std::nullopt);
}

TEST_F(StartTimeTest, TheWordFormShowsTheWordAndClearsEvenWhenEmpty) {
  StartTimeField field(fixture.context(), fixture.container(), wordArgs(""));
  // The subtitle is there but empty, and the clear button shows even so, unlike in the clock form
  // without a time.
  EXPECT_EQ(field.subtitle(), QString());
  ASSERT_TRUE(field.endButton()->isVisibleTo(&field));
  field.endButton()->click();
  // Plays the owner's part: the row shows a new value when it is handed new arguments.
  field.setArgs(wordArgs("sunset+30m"));
  EXPECT_EQ(field.subtitle(), QStringLiteral("sunset+30m"));
  field.pick();
  const auto& dialog = fixture.dialogs.last();
  EXPECT_EQ(dialog.title, "Start Time");
  EXPECT_EQ(child<QLineEdit>(dialog.content, "timeWordField")->text(),
            QStringLiteral("sunset+30m"));
  fixture.dialogs.answerOpen(Scripted::button("confirm"));
  // The first entry is the clearing, the second the confirmation, which reports the text even
  // though it was not edited.
  EXPECT_EQ(words, (std::vector<std::optional<std::string>>{std::nullopt, "sunset+30m"}));
}

TEST_F(StartTimeTest, TheOpenFormSwitchesItsOwnModeAndKeepsItAcrossNewArguments) {
  StartTimeField field(fixture.context(), fixture.container(), openArgs());
  EXPECT_EQ(field.subtitle(), QStringLiteral("Select time"));
  // In the open form the button at the end switches between clock and word, where the other forms
  // have their clear button.
  ASSERT_EQ(field.endButton()->objectName(), QStringLiteral("startTimeSwitch"));
  field.endButton()->click();
  EXPECT_EQ(field.subtitle(), QStringLiteral("Enter time word"));
  EXPECT_TRUE(times.empty() && words.empty()) << "the owner is not told";
  field.setArgs(openArgs("clock"));
  // The new arguments said "clock", but the row had been switched to word, and args() returns the
  // mode the row is really in.
  EXPECT_EQ(std::get<OpenTimeArgs>(field.args()).mode, "word") << "the row's mode stays";
  field.pick();
  // The open form carries no word of its own, so the dialog starts empty.
  EXPECT_EQ(child<QLineEdit>(fixture.dialogs.last().content, "timeWordField")->text(), QString());
  fixture.dialogs.answerOpen(Scripted::dismiss());

  // After a word form the open form is in word mode, after a clock form in clock mode.
  field.setArgs(wordArgs("dusk"));
  field.setArgs(openArgs("clock"));
  // The form shown before decides, not the mode passed in: "clock" was given here and the row is
  // in word mode.
  EXPECT_EQ(std::get<OpenTimeArgs>(field.args()).mode, "word");
  field.setArgs(clockArgs(std::nullopt));
  field.setArgs(openArgs("word"));
  // The other way round: "word" was given, but the row comes from a clock form.
  EXPECT_EQ(std::get<OpenTimeArgs>(field.args()).mode, "clock");
  field.pick();
  pickClock(6, 0);
  EXPECT_EQ(fields(*times.back()), "2024-06-02T06:00:00.000+0800");
}

// ---- Time words -----------------------------------------------------------------------------

class TimeWordDialogTest : public StartTimeTest {
 protected:
  // Opens the dialog directly, without a row, so that the tests see exactly what its callback is
  // given.
  void open(const std::string& word) {
    TimeWordDialog::open(fixture.context(), settingsIn("Asia/Shanghai"),
                         model::nowInZone("Asia/Shanghai"), word,
                         [this](auto w) { words.push_back(w); });
  }
  // Looks up the last recorded dialog on every call, so after another open it returns the new one;
  // it is null when the content is of another type.
  TimeWordDialog* body() {
    return qobject_cast<TimeWordDialog*>(fixture.dialogs.last().content.data());
  }
};

TEST_F(TimeWordDialogTest, ConfirmHandsOnTheTextAsTypedOrNoneAndCancelNothing) {
  open("dawn");
  body()->field()->clear();
  fixture.dialogs.answerOpen(Scripted::button("confirm"));
  open("");
  // The space at the end is typed on purpose: the dialog hands the text on untrimmed.
  QTest::keyClicks(body()->field(), QStringLiteral("sunset+30m "));
  fixture.dialogs.answerOpen(Scripted::button("confirm"));
  open("dusk");
  fixture.dialogs.answerOpen(Scripted::button(""));
  open("dusk");
  fixture.dialogs.answerOpen(Scripted::dismiss());
  // Four dialogs but two entries. The emptied text arrives as no value, not as an empty string,
  // and neither way of cancelling reports anything.
  EXPECT_EQ(words, (std::vector<std::optional<std::string>>{std::nullopt, "sunset+30m "}));
}

TEST_F(TimeWordDialogTest, OffersTheTableWordsInOrderAndAChipReplacesTheText) {
  open("dawn+5m");
  const auto chips = body()->findChildren<QPushButton*>(QStringLiteral("timeWordChip"));
  std::vector<std::string> labels;
  for (auto* chip : chips) {
    labels.push_back(chip->text().toStdString());
  }
  // The order counts as well: the chips are compared in the order in which they are children of
  // the dialog.
  EXPECT_EQ(labels,
            (std::vector<std::string>{"dawn", "sunrise", "sunset", "dusk", "tomorrow_dawn",
                                      "tomorrow_sunrise", "tomorrow_sunset", "tomorrow_dusk"}));
  // The sixth chip. Its word takes the place of all of "dawn+5m"; it is not added to it, and the
  // offset does not stay.
  chips[5]->click();
  EXPECT_EQ(body()->text(), QStringLiteral("tomorrow_sunrise"));
  EXPECT_EQ(body()->field()->placeholderText(), QStringLiteral("Enter time word"));
}

TEST_F(TimeWordDialogTest, SaysWhenTheTextFallsOrThatItIsNoTime) {
  open("sunset+30m");
  // Sunset is 18:08 in the sample times, and 30 minutes more make 18:38.
  EXPECT_EQ(body()->preview()->text(), QStringLiteral("Today 18:38")) << "the sample times";
  body()->field()->setText(QStringLiteral("tomorrow_sunrise+10m"));
  // The sample sunrise is 07:10, so ten minutes later is 07:20, on the next day.
  EXPECT_EQ(body()->preview()->text(), QStringLiteral("Tomorrow 07:20"));
  body()->field()->setText(QStringLiteral("sunset+"));
  EXPECT_EQ(body()->preview()->text(), QStringLiteral("Not a time or a time word"));
  EXPECT_EQ(body()->preview()->property("qmRole").toString(), QStringLiteral("error"));
  body()->field()->setText(QStringLiteral("after_coffee"));
  // A tag such as this is accepted and is no error; it only has no hour that could be shown.
  EXPECT_EQ(body()->preview()->text(), QStringLiteral("No clock time"));
  body()->field()->clear();
  // With no text there is nothing to say, so the line is hidden and an empty field does not read
  // as a mistake.
  EXPECT_FALSE(body()->preview()->isVisibleTo(body()));
}

struct PreviewCase {
  std::string name;
  std::string text;
  // Decides which checks run: the expected time below is read for the kind "time" alone and is
  // left blank for the others.
  TimeWordPreview::Kind kind;
  // "HH:MM" on the day of now (or the next day with a leading "+"), for a time.
  std::string at;
  friend void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }
};

class TimeWordPreviews : public ::testing::TestWithParam<PreviewCase> {
 protected:
  // Noon on 1 June in Shanghai, so that day is "today" for every case.
  test::ScopedManualClock clock{DateTime::utc(2024, 6, 1, 4, 0)};
};

TEST_P(TimeWordPreviews, ReadTheTextWithTheModelsOwnReaderAtTheSampleTimes) {
  const auto& c = GetParam();
  const auto settings = settingsIn("Asia/Shanghai");
  const DateTime now = model::nowInZone("Asia/Shanghai");
  const TimeWordPreview preview = previewTimeWord(c.text, settings, now);
  EXPECT_EQ(preview.kind, c.kind);
  if (c.kind == TimeWordPreview::Kind::time) {
    ASSERT_TRUE(preview.at.has_value());
    // front() needs a text that is not empty, so a case of kind "time" must give its hour.
    // "+07:20" is compared as 07:20 with the date 2024-06-02.
    const bool nextDay = c.at.front() == '+';
    EXPECT_EQ(model::formatHm(*preview.at), nextDay ? c.at.substr(1) : c.at);
    EXPECT_EQ(model::dateKey(*preview.at), nextDay ? "2024-06-02" : "2024-06-01");
  }
}

// The kinds are kept apart at their edges: spaces alone are empty, not invalid, while a sign
// without an amount and a second offset are invalid. A clock time may leave out leading zeros, so
// "7:5" is 07:05.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeWordPreviews,
    ::testing::Values(
        PreviewCase{"AWord", "sunset", TimeWordPreview::Kind::time, "18:08"},
        PreviewCase{"AWordPlusAnOffset", "sunset+30m", TimeWordPreview::Kind::time, "18:38"},
        PreviewCase{"AWordMinusAnHour", "sunset-1h", TimeWordPreview::Kind::time, "17:08"},
        PreviewCase{"TomorrowWithAnOffset", "tomorrow_sunrise+10m", TimeWordPreview::Kind::time,
                    "+07:20"},
        PreviewCase{"AClockTime", "7:5", TimeWordPreview::Kind::time, "07:05"},
        PreviewCase{"AfterATag", "after_coffee", TimeWordPreview::Kind::noClockTime, ""},
        PreviewCase{"BeforeATag", "before_lunch", TimeWordPreview::Kind::noClockTime, ""},
        PreviewCase{"AnEmptyOffset", "sunset+", TimeWordPreview::Kind::invalid, ""},
        PreviewCase{"TwoOffsets", "sunset+1h+5m", TimeWordPreview::Kind::invalid, ""},
        PreviewCase{"AnUnknownWord", "teatime", TimeWordPreview::Kind::invalid, ""},
        PreviewCase{"Blank", "  ", TimeWordPreview::Kind::empty, ""}),
    [](const auto& testCase) { return testCase.param.name; });

// A clock text typed into the dialog, in each language.
class ClockTextPreviews
    : public ::testing::TestWithParam<std::tuple<test::ClockTextCase, std::string>> {
 protected:
  // Noon in Shanghai, the settings' zone.
  test::ScopedManualClock clock{DateTime::utc(2024, 6, 1, 4, 0)};
};

TEST_P(ClockTextPreviews, SayWhenTheTextFallsTodayOrWhyItIsNoClockTime) {
  const auto& [c, locale] = GetParam();
  test::SectionFixture fixture{locale, settingsIn("Asia/Shanghai")};
  TimeWordDialog::open(fixture.context(), settingsIn("Asia/Shanghai"),
                       model::nowInZone("Asia/Shanghai"), "", [](auto) {});
  auto* body = qobject_cast<TimeWordDialog*>(fixture.dialogs.last().content.data());
  ASSERT_NE(body, nullptr);
  QTest::keyClicks(body->field(), QString::fromStdString(c.text));
  // Typing goes through the field key by key; this confirms that all of it arrived, so that the
  // preview is judged on the intended text.
  ASSERT_EQ(body->text(), QString::fromStdString(c.text));
  const bool chinese = locale == "zh";
  if (c.kind == test::ClockTextCase::Kind::refused) {
    // A refused clock text gets a message made for that text, in the language of the dialog.
    EXPECT_EQ(body->preview()->text().toStdString(), chinese
                                                         ? test::refusedClockTextChinese(c.text)
                                                         : test::refusedClockTextEnglish(c.text));
    EXPECT_EQ(body->preview()->property("qmRole").toString(), QStringLiteral("error"));
  } else {
    // The first five characters of the expected time are its hours and minutes, which is as much
    // as the preview shows.
    EXPECT_EQ(body->preview()->text().toStdString(),
              (chinese ? "今天 " : "Today ") + c.at.substr(0, 5));
    EXPECT_EQ(body->preview()->property("qmRole").toString(), QStringLiteral("muted"));
  }
}

// Runs every clock text in both languages. The locale is part of the test name because GoogleTest
// requires each name in a suite to be unique.
INSTANTIATE_TEST_SUITE_P(Cases, ClockTextPreviews,
                         ::testing::Combine(::testing::ValuesIn(test::clockTextCases()),
                                            ::testing::Values("en", "zh")),
                         [](const auto& testCase) {
                           return std::get<0>(testCase.param).name + "_" +
                                  std::get<1>(testCase.param);
                         });

TEST(TimeWordPreview, AtAPlaceTheWordsAreThatPlacesSunTimes) {
  test::ScopedManualClock clock{DateTime::utc(2024, 6, 1, 4, 0)};
  const auto settings = settingsIn("Asia/Shanghai", 31.23, 121.47);
  const DateTime now = model::nowInZone("Asia/Shanghai");
  const auto* zone = model::findZone("Asia/Shanghai");
  // The sun times are worked out here directly, from the same day, place and zone, so the preview
  // is compared with a computed sunset and not with a written constant.
  const infer::SunTimes sun =
      infer::sunTimes(infer::CivilDate{2024, 6, 1}, infer::GeoLocation{31.23, 121.47}, zone);
  ASSERT_TRUE(sun.sunset.has_value());
  const auto sunset = model::timeOnDate(now, *sun.sunset, "Asia/Shanghai");
  const TimeWordPreview preview = previewTimeWord("sunset+30m", settings, now);
  ASSERT_EQ(preview.kind, TimeWordPreview::Kind::time);
  // Compared as instants in microseconds, so a difference that rounding to the minute would hide
  // still fails.
  EXPECT_EQ(preview.at->microsSinceEpoch() - sunset->microsSinceEpoch(),
            std::chrono::microseconds(minutes(30)).count());
  EXPECT_NE(model::formatHm(*preview.at), "18:38") << "not the sample time";

  // Near the pole in midsummer the sun does not set: the word does not happen that day.
  const auto polar = settingsIn("Europe/Oslo", 78.22, 15.65);
  // A known word that has no time on this day gets a kind of its own, neither invalid nor without
  // a clock time.
  EXPECT_EQ(previewTimeWord("sunset", polar, model::nowInZone("Europe/Oslo")).kind,
            TimeWordPreview::Kind::absentToday);
}

// ---- Durations ------------------------------------------------------------------------------

struct SplitCase {
  std::string name;
  model::Duration duration;
  // Hours, minutes and seconds, in that order, as the three wheels show them.
  DurationParts parts;
  friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }
};

class SplitDuration : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitDuration, IntoTheWheelsNumbers) {
  EXPECT_EQ(splitDuration(GetParam().duration), GetParam().parts);
}

// Ninety minutes carry over into 1 hour and 30 minutes, but hours do not carry into days: 30 hours
// stay 30. Parts of a second are cut, not rounded, so 1500 ms is 1 second. A negative duration
// becomes zero in all three parts, and one that is too long stops at the last hour of the picker.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitDuration,
    ::testing::Values(
        SplitCase{"HoursMinutesSeconds", hours(1) + minutes(10) + seconds(5), {1, 10, 5}},
        SplitCase{"NinetyMinutes", minutes(90), {1, 30, 0}},
        SplitCase{"PartsOfASecondDropped", milliseconds(1500), {0, 0, 1}},
        SplitCase{"ADayAndMore", hours(30) + minutes(2), {30, 2, 0}},
        SplitCase{"BelowZeroOpensAtZero", -minutes(5), {0, 0, 0}},
        SplitCase{"BeyondTheLastHour", hours(20000), {kMaxPickerHours, 0, 0}}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(DurationPickerDialog, AQuickButtonSetsTheMinutesAndKeepsTheRest) {
  test::PageFixture fixture;
  std::vector<model::Duration> picked;
  DurationPickerDialog::open(fixture.dialogs, fixture.texts, hours(1) + minutes(10) + seconds(5),
                             [&](model::Duration d) { picked.push_back(d); });
  const auto& sheet = fixture.dialogs.last();
  EXPECT_EQ(sheet.placement, DialogPlacement::bottomSheet);
  auto* panel = qobject_cast<DurationPickerDialog*>(sheet.content.data());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parts(), (DurationParts{1, 10, 5}));
  // Moves the minutes away from 10 first, so that the quick button has to replace a number the
  // user has just set: 20 becomes 15, not 35.
  turnTo(panel->minuteWheel(), 20);
  child<QPushButton>(panel, "durationQuick15")->click();
  EXPECT_EQ(panel->minuteWheel()->currentIndex(), 15) << "the wheels show the new numbers";
  EXPECT_EQ(panel->hourWheel()->currentIndex(), 1);
  EXPECT_EQ(panel->secondWheel()->currentIndex(), 5);
  EXPECT_EQ(child<QPushButton>(panel, "durationQuick45")->text(), QStringLiteral("45min"));
  // The sheet has its own confirm button, so the test clicks that and does not answer through the
  // presenter.
  child<QPushButton>(panel, "durationPickerConfirm")->click();
  EXPECT_EQ(picked, (std::vector<model::Duration>{hours(1) + minutes(15) + seconds(5)}));
}

TEST(DurationPickerDialog, TheHourWheelReachesTheHoursItOpensWith) {
  test::PageFixture fixture;
  // Built directly, without a presenter, and with an empty callback, since this test never
  // confirms.
  DurationPickerDialog small(fixture.texts, minutes(90), {});
  EXPECT_EQ(small.hourWheel()->texts().size(), 24) << "0 to 23";
  EXPECT_EQ(small.minuteWheel()->currentIndex(), 30);
  DurationPickerDialog stored(fixture.texts, hours(30), {});
  EXPECT_EQ(stored.hourWheel()->texts().size(), 31) << "0 to 30: a stored 30 h is not cut";
  EXPECT_EQ(stored.hourWheel()->currentIndex(), 30);
  // Opening and reading back loses nothing; with a wheel that ended at 23, confirming unchanged
  // would shorten the stored duration.
  EXPECT_EQ(stored.duration(), hours(30));
  // Few hours do not shorten the wheel: 23 is the least last row, and a longer duration extends
  // it.
  EXPECT_EQ(lastPickerHour(5), 23);
}

TEST(DurationField, ShowsTheCompactTextAndTakesAConfirmedDurationOnly) {
  test::PageFixture fixture;
  std::vector<model::Duration> changes;
  DurationField field(fixture.context(), hours(1) + minutes(10) + seconds(5),
                      [&](model::Duration d) { changes.push_back(d); });
  EXPECT_EQ(field.titleLabel()->text(), QStringLiteral("Duration"));
  EXPECT_EQ(field.subtitle(), QStringLiteral("1h10m5s"));
  field.activate();
  // Closes the first picker without a report, so the second one opens with the same 1h10m5s.
  child<QPushButton>(fixture.dialogs.last().content, "durationPickerCancel")->click();
  EXPECT_TRUE(changes.empty()) << "cancelled";
  field.activate();
  // Sets the minutes to 0 and leaves the hour and the seconds alone, which gives 1 hour and 5
  // seconds.
  child<QPushButton>(fixture.dialogs.last().content, "durationQuick0")->click();
  child<QPushButton>(fixture.dialogs.last().content, "durationPickerConfirm")->click();
  EXPECT_EQ(changes, (std::vector<model::Duration>{hours(1) + seconds(5)}));
  field.setDuration(minutes(90));
  // A part that is zero is left out of the compact text, here the seconds.
  EXPECT_EQ(field.subtitle(), QStringLiteral("1h30m"));

  DurationField readOnly(fixture.context(), seconds(45), {});
  readOnly.activate();
  // The two records are the pickers opened by the first field; activating the read-only one adds
  // none.
  EXPECT_EQ(fixture.dialogs.records().size(), 2U) << "no picker without onChanged";
}

}  // namespace
}  // namespace qm::pages
