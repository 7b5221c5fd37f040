/*
 * Drives a settings page made by SettingsFixture with simulated mouse and key input, then checks
 * what reached the store, the router, the dialogs, the clipboard and the snackbars. Choices such
 * as colour, language or zone are written to the store at once, while typed fields wait in the
 * controller's draft until save() has checked them. Parameterised suites cover the error messages
 * and the answers to the question about unsaved changes. Exports, imports and dialog answers given
 * in advance are finished by f.settle(), so their results are read after that call.
 */
#include "pages/settings/settingspage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/settingseditcontroller.h"
#include "model/settingsmodel.h"
#include "pages/common/cardcolors.h"
#include "pages/common/importdialog.h"
#include "pages/common/integerfield.h"
#include "pages/common/listrow.h"
#include "pages/common/routetable.h"
#include "pages/common/theme.h"
#include "pages/settings/aboutsection.h"
#include "pages/settings/appearancesection.h"
#include "pages/settings/exportsettingssection.h"
#include "pages/settings/languageregionsection.h"
#include "pages/settings/settingscontrols.h"
#include "pages/settings/timezonepicker.h"
#include "tests/pages/common/inkpixels.h"
#include "tests/pages/common/overimage.h"
#include "tests/pages/settings/settingsfixture.h"

namespace qm::pages {
namespace {

using Scripted = ScriptedDialogPresenter::Scripted;
using test::settings::SettingsFixture;

// Shared by the range case, the not-a-number case and the first line of the two-error case, so all
// three expect the same wording.
const std::string kLatitudeMessage = "Latitude must be between -90 and 90";

// The fixture must be declared before the page: members are initialised in declaration order and
// the reference is bound to what f.makePage() returns. Every test gets its own pair, so nothing
// typed or stored in one test is seen by the next.
struct SettingsPageTest : ::testing::Test {
  SettingsFixture f;
  SettingsPage& page = f.makePage();

  // Looks at the Save button alone. isVisible() is true only when the ancestors are shown as well,
  // so this relies on the fixture having shown the page.
  bool buttonsShown() const { return page.saveButton()->isVisible(); }
  IntegerField* latitude() const { return page.languageRegion()->latitude(); }
};

TEST_F(SettingsPageTest, ChoicesAreStoredAtOnceAndAskForNoSave) {
  EXPECT_FALSE(buttonsShown());
  ColorSwatch* purple = page.appearance()->swatches().at(1);
  QTest::mouseClick(purple, Qt::LeftButton);
  // The colour is kept as a signed 64-bit integer: with its opaque alpha byte 0xFF9C27B0 is
  // 4288423856, beyond the 32-bit signed maximum of 2147483647. Comparing with an int64 shows that
  // it was not stored as a negative number.
  EXPECT_EQ(f.store->getInt("settings_theme_color"), std::int64_t{0xFF9C27B0});
  EXPECT_EQ(f.container.read(services::settingsProvider).themeColor, 0xFF9C27B0U);
  EXPECT_TRUE(purple->isChecked());
  // The swatches exclude one another, so choosing the second leaves the first unchecked.
  EXPECT_FALSE(page.appearance()->swatches().at(0)->isChecked());

  QTest::mouseClick(page.appearance()->themeMode()->segment("dark"), Qt::LeftButton);
  // The mode is stored as a number, 2 for dark, while the language below is stored as its code.
  EXPECT_EQ(f.store->getInt("settings_theme_mode"), std::int64_t{2});

  QTest::mouseClick(page.languageRegion()->language()->segment("zh"), Qt::LeftButton);
  EXPECT_EQ(f.storedString("settings_locale"), "zh");
  EXPECT_FALSE(buttonsShown()) << "nothing waits for Save";

  // Leaving asks nothing.
  page.handleBack();
  // An empty record list proves that the page left without a question: choices already stored do
  // not count as unsaved changes.
  EXPECT_TRUE(f.dialogs.records().empty());
  EXPECT_EQ(f.router.location(), "/");
}

TEST_F(SettingsPageTest, TypedFieldsWaitInTheDraftUntilSave) {
  SettingsFixture::type(latitude(), "31.5");
  SettingsFixture::type(page.languageRegion()->longitude(), "121.25");
  SettingsFixture::type(page.exportSettings()->logCleanupField(), "7");
  // The blanks around the bar are part of the value. The check after Save would fail if the text
  // were trimmed on its way to the store.
  SettingsFixture::type(page.exportSettings()->separatorField(), " | ");
  EXPECT_FALSE(f.store->contains("settings_location_lat")) << "not before Save";
  EXPECT_TRUE(buttonsShown());

  QTest::mouseClick(page.saveButton(), Qt::LeftButton);
  // 31.5 and 121.25 are exact in binary floating point, so plain equality is enough after the trip
  // through text and store.
  EXPECT_EQ(f.store->getDouble("settings_location_lat"), 31.5);
  EXPECT_EQ(f.store->getDouble("settings_location_lng"), 121.25);
  EXPECT_EQ(f.store->getInt("settings_log_cleanup_days"), std::int64_t{7});
  EXPECT_EQ(f.storedString("settings_separator"), " | ");
  EXPECT_EQ(f.router.location(), "/") << "a save closes the page";
}

TEST_F(SettingsPageTest, ClearingTheSeparatorRemovesItsKey) {
  // Gives the separator a value first. Without one, typing an empty text would be no edit and the
  // test would prove nothing.
  f.container.notifier(services::settingsProvider).update([](model::SettingsModel s) {
    s.separator = "/";
    return s;
  });
  // The fixture's page was built before the separator was set, so a second page is made whose
  // field starts with "/".
  SettingsPage& fresh = f.makePage();
  EXPECT_EQ(fresh.exportSettings()->separatorField()->text().toStdString(), "/");
  SettingsFixture::type(fresh.exportSettings()->separatorField(), "");
  fresh.save();
  // An empty separator is expressed by the missing key and not by a stored empty string.
  EXPECT_FALSE(f.store->contains("settings_separator"));
}

// Cancel differs from the back button: with the same kind of unsaved latitude, back opens the
// dialog, while Cancel drops the draft and leaves without asking.
TEST_F(SettingsPageTest, CancelLeavesWithoutSavingOrAsking) {
  SettingsFixture::type(latitude(), "10");
  QTest::mouseClick(page.cancelButton(), Qt::LeftButton);
  EXPECT_TRUE(f.dialogs.records().empty());
  EXPECT_FALSE(f.store->contains("settings_location_lat"));
  EXPECT_EQ(f.router.location(), "/");
}

// One way to make the draft invalid, with the exact text that save() must then show.
struct MessageCase {
  std::string name;
  // Takes the page as an argument because the cases are listed before any page exists; each test
  // applies the edit to its own page.
  std::function<void(SettingsPage&)> edit;
  std::string message;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
  // object's raw bytes.
  friend void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }
};

class SettingsPageMessages : public SettingsPageTest,
                             public ::testing::WithParamInterface<MessageCase> {};

TEST_P(SettingsPageMessages, SaveShowsTheMessageStoresNothingAndStays) {
  GetParam().edit(page);
  page.save();
  // An assertion that stops the test, since the next line dereferences the optional.
  ASSERT_TRUE(page.errorText().has_value());
  EXPECT_EQ(*page.errorText(), GetParam().message);
  EXPECT_TRUE(page.errorLabel()->isVisible());
  EXPECT_EQ(page.errorLabel()->text().toStdString(), GetParam().message);
  EXPECT_EQ(f.router.location(), "/settings");
  // All five keys are checked in every case, not just the edited one, so a save that wrote the
  // valid fields before failing on another would be noticed.
  for (const char* key : {"settings_location_lat", "settings_location_lng", "settings_server_url",
                          "settings_log_cleanup_days", "settings_trash_cleanup_days"}) {
    EXPECT_FALSE(f.store->contains(key)) << key;
  }
}

// Changes the draft without going through a field: it copies the controller's value, edits the
// copy and hands the whole model back. It serves values that a field would not let through, such
// as NaN, and settings these tests do not type, such as the server URL.
void setDraft(SettingsPage& page, const std::function<void(model::SettingsModel&)>& change) {
  model::SettingsModel draft = page.controller().value();
  change(draft);
  page.controller().setValue(draft);
}

// The lambda at the end turns each case's name into part of the test's name. GoogleTest requires
// these to be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Drafts, SettingsPageMessages,
    ::testing::Values(
        MessageCase{
            "LatitudeTyped",
            [](SettingsPage& p) { SettingsFixture::type(p.languageRegion()->latitude(), "95"); },
            kLatitudeMessage},
        MessageCase{
            "LongitudeTyped",
            [](SettingsPage& p) { SettingsFixture::type(p.languageRegion()->longitude(), "-181"); },
            "Longitude must be between -180 and 180"},
        MessageCase{"NotANumberLatitude",
                    [](SettingsPage& p) {
                      // Typing "nan" never gets this far, so the value is put in directly. NaN
                      // compares false with both bounds, so a check written as "below -90 or above
                      // 90" would accept it.
                      setDraft(p, [](auto& d) {
                        d.latitude = std::numeric_limits<double>::quiet_NaN();
                      });
                    },
                    kLatitudeMessage},
        MessageCase{"ServerWithoutHost",
                    [](SettingsPage& p) { setDraft(p, [](auto& d) { d.serverUrl = "http://"; }); },
                    "Server URL must be a valid URL with scheme (e.g. https://)"},
        MessageCase{"SyncServerOfAnotherScheme",
                    [](SettingsPage& p) {
                      // This address has both a scheme and a host, so the case shows that having
                      // some scheme is not enough.
                      p.controller().updateServerConfig(
                          model::ServerConfig{.syncServerUrl = "ftp://sync.example"});
                    },
                    "Sync server URL must be a valid URL with scheme (e.g. https://)"},
        MessageCase{"AccountServerWithoutScheme",
                    [](SettingsPage& p) {
                      // The designated initialiser leaves the other members at their defaults, so
                      // only the account server's message is expected.
                      p.controller().updateServerConfig(
                          model::ServerConfig{.accountServerUrl = "accounts.example"});
                    },
                    "Account server URL must be a valid URL with scheme (e.g. https://)"},
        MessageCase{"NegativeLogCleanup",
                    [](SettingsPage& p) {
                      // "-5" reads as an integer and so enters the draft; it is save() that
                      // refuses it.
                      SettingsFixture::type(p.exportSettings()->logCleanupField(), "-5");
                    },
                    "Log clean-up days must be between 0 and 36500"},
        MessageCase{"TrashCleanupBeyondACentury",
                    [](SettingsPage& p) {
                      // 40000 lies above the limit of 36500 that the message names.
                      SettingsFixture::type(p.exportSettings()->trashCleanupField(), "40000");
                    },
                    "Trash clean-up days must be between 0 and 36500"},
        MessageCase{"TwoAtOnce",
                    [](SettingsPage& p) {
                      // Both values are just outside their ranges. The expected text fixes the
                      // order and the form: latitude first, then a line break, then the log days.
                      SettingsFixture::type(p.languageRegion()->latitude(), "91");
                      SettingsFixture::type(p.exportSettings()->logCleanupField(), "-1");
                    },
                    kLatitudeMessage + "\nLog clean-up days must be between 0 and 36500"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(SettingsPageTest, FieldsMarkWhatTheyCannotTake) {
  struct Case {
    IntegerField* field;
    std::string text;
    std::optional<std::string> error;
  };
  // The rows run in order on one page and the order matters. Latitude ends at "-90", and because
  // "north" came just before it, that row also shows that a valid text takes the mark away. -90
  // and 0 are allowed limits, while 36501 is one past the upper one.
  const std::vector<Case> cases = {
      {latitude(), "91", "Invalid"},
      {latitude(), "nan", "Invalid"},
      {latitude(), "north", "Invalid"},
      {latitude(), "-90", std::nullopt},
      {page.languageRegion()->longitude(), "inf", "Invalid"},
      {page.exportSettings()->minimumField(), "abc", "Must be a non-negative integer"},
      {page.exportSettings()->minimumField(), "-1", "Must be a non-negative integer"},
      {page.exportSettings()->logCleanupField(), "36501", "Must be at most 36500"},
      {page.exportSettings()->trashCleanupField(), "0", std::nullopt},
  };
  for (const Case& c : cases) {
    SettingsFixture::type(c.field, c.text);
    // nullopt stands for a field without a mark, so the accepted texts are checked by the same
    // comparison.
    EXPECT_EQ(c.field->errorText(), c.error) << c.text;
  }
  // The rejected "nan" and "north" leave the draft alone, and the following "-90" replaces what
  // was there.
  EXPECT_EQ(page.controller().value().latitude, -90.0) << "the last text that read as a number";
  // The mark on the field and the entry into the draft are separate: "-1" is marked as an error,
  // yet it is still taken over because it reads as a number.
  EXPECT_EQ(page.controller().value().exportTaskMinTimeTakenMinutes, -1)
      << "\"abc\" left the draft, \"-1\" reads as an integer";
}

TEST_F(SettingsPageTest, OverABackgroundImageTheVersionAndTheMessagesLieOnPlates) {
  SettingsFixture::type(latitude(), "95");
  page.save();
  // Handles the pending layout and paint events, so that the label has its place before it is
  // looked up and measured.
  QApplication::processEvents();
  auto* error = page.findChild<QLabel*>(QStringLiteral("settingsErrorText"));
  ASSERT_NE(error, nullptr);
  // A hidden message would lie on nothing, and the check at the end would pass without having
  // tested it.
  ASSERT_TRUE(error->isVisible());
  // The version line is the last line of the scrolled list.
  page.findChild<QScrollArea*>(QStringLiteral("settingsScroll"))
      ->verticalScrollBar()
      ->setValue(std::numeric_limits<int>::max());
  // The scroll bar clamps the largest int to its own maximum, which brings the end of the list
  // into view. The events must run before the page is examined in that position.
  QApplication::processEvents();
  // Comparing with an empty vector, instead of asking for emptiness, makes a failure print the
  // texts that lie on the bare image.
  EXPECT_EQ(test::textsOnTheImage(page), std::vector<std::string>());
}

TEST_F(SettingsPageTest, NotANumberNeverReachesTheDraft) {
  SettingsFixture::type(latitude(), "nan");
  // The latitude was unset and stays so. A NaN in the draft would be unequal even to itself, so an
  // equality test for changes could never settle.
  EXPECT_EQ(page.controller().value().latitude, std::nullopt);
  EXPECT_FALSE(page.controller().hasChanges());
}

// One way to leave with the back button: what is typed first, how the dialog is answered and what
// must hold afterwards.
struct BackCase {
  std::string name;
  // Empty means that the field is not touched, so the page has no changes.
  std::string latitude;
  std::optional<Scripted> answer;  // none: no dialog expected
  bool closes;
  // What the store must return for the latitude; nullopt where nothing may have been written.
  std::optional<double> stored;
  bool messageShown;
  friend void PrintTo(const BackCase& c, std::ostream* out) { *out << c.name; }
};

class SettingsPageBack : public SettingsPageTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(SettingsPageBack, AsksBeforeUnsavedChangesAreLost) {
  const BackCase& c = GetParam();
  if (!c.latitude.empty()) {
    SettingsFixture::type(latitude(), c.latitude);
  }
  if (c.answer) {
    // The answer is queued before the click, so that it is ready when the dialog opens.
    f.dialogs.queue(*c.answer);
  }
  QTest::mouseClick(page.backButton(), Qt::LeftButton);
  f.settle();
  // Counting the records also catches a dialog that appears when there is nothing to lose.
  EXPECT_EQ(f.dialogs.records().size(), c.answer ? 1U : 0U);
  if (c.answer) {
    EXPECT_EQ(f.dialogs.last().objectName, "unsavedChangesDialog");
    EXPECT_EQ(f.dialogs.last().title, "Save Changes");
  }
  EXPECT_EQ(f.router.location(), c.closes ? "/" : "/settings");
  EXPECT_EQ(f.store->getDouble("settings_location_lat"), c.stored);
  // Only a failed save leaves a message; dismissing or discarding must not check the draft.
  EXPECT_EQ(page.errorText().has_value(), c.messageShown);
}

// The dialog's button ids are "true" for saving and "false" for discarding. With "12", saving
// stores 12.0 and closes the page; with "95" the same answer fails the check, so the page stays at
// /settings with its message and an empty store.
INSTANTIATE_TEST_SUITE_P(
    Answers, SettingsPageBack,
    ::testing::Values(BackCase{"NoChanges", "", std::nullopt, true, std::nullopt, false},
                      BackCase{"Dismissed", "12", Scripted::dismiss(), false, std::nullopt, false},
                      BackCase{"Discard", "12", Scripted::button("false"), true, std::nullopt,
                               false},
                      BackCase{"SaveValid", "12", Scripted::button("true"), true, 12.0, false},
                      BackCase{"SaveInvalidStaysWithTheMessages", "95", Scripted::button("true"),
                               false, std::nullopt, true}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(SettingsPageTest, EscapeIsTheBackAction) {
  SettingsFixture::type(latitude(), "12");
  QTest::keyClick(&page, Qt::Key_Escape);
  // No answer was queued, so the dialog is still open here and is answered by the next line
  // instead.
  EXPECT_EQ(f.dialogs.openCount(), 1U);
  f.dialogs.answerOpen(Scripted::dismiss());
  EXPECT_EQ(f.router.location(), "/settings");
}

TEST_F(SettingsPageTest, TheMessagesBelowTheListStandInTheSectionsColumn) {
  page.resize(1150, 750);
  SettingsFixture::type(latitude(), "95");
  page.save();
  // Adds the plain-http warning beside the latitude error, so that both labels are visible at
  // once. The failed save has left the page open for it.
  setDraft(page, [](auto& d) { d.serverUrl = "http://192.0.2.10:8000"; });
  QApplication::processEvents();
  auto* sections = page.findChild<QWidget*>(QStringLiteral("settingsSections"));
  ASSERT_NE(sections, nullptr);
  // Column and labels have different parents, so both are mapped to the page's coordinates before
  // they are compared.
  const QRect column(sections->mapTo(&page, QPoint(0, 0)), sections->size());
  // If the column began at the window's edge, a label placed against the window instead of the
  // column would pass unnoticed.
  ASSERT_GT(column.left(), 100) << "the window is wider than the column";
  for (QLabel* label : {page.errorLabel(), page.warningLabel()}) {
    SCOPED_TRACE(label->objectName().toStdString());
    ASSERT_TRUE(label->isVisible());
    const QRect shown(label->mapTo(&page, QPoint(0, 0)), label->size());
    EXPECT_EQ(shown.left(), column.left());
    // The label may be narrower than the column but must not stick out on the right.
    EXPECT_LE(shown.right(), column.right());
  }
}

TEST_F(SettingsPageTest, PlainHttpToAnotherComputerIsSavedWithAWarning) {
  setDraft(page, [](auto& d) { d.serverUrl = "http://192.0.2.10:8000"; });
  // The warning follows the draft and is there before any save. Unlike an error it does not block:
  // the save below stores the address.
  EXPECT_TRUE(page.warningLabel()->isVisible());
  EXPECT_EQ(page.warningLabel()->text().toStdString(),
            "Server URL uses plain http to another computer: what is sent to it is not encrypted");
  page.save();
  EXPECT_EQ(f.storedString("settings_server_url"), "http://192.0.2.10:8000");
}

TEST_F(SettingsPageTest, TheLoadedServerConfigurationIsCheckedButNoChange) {
  // Declared before the page because the loader captures it by reference and fills it while the
  // page is being made.
  std::function<void(const model::ServerConfig&)> deliver;
  SettingsPage& loaded = f.makePage(SettingsPageInput{
      .cacheFolder = f.cache,
      .loadServerConfig = [&](std::function<void(const model::ServerConfig&)> answer) {
        // Keeps the callback instead of calling it, so the test decides when the configuration
        // arrives.
        deliver = std::move(answer);
      }});
  // An empty function here would mean that the page never asked for the configuration.
  ASSERT_TRUE(deliver);
  deliver(model::ServerConfig{.syncServerUrl = "http://sync.example"});
  // What was loaded counts as the starting point and not as an edit, so leaving would not ask. It
  // still goes through the check that raises the warning.
  EXPECT_FALSE(loaded.controller().hasChanges());
  EXPECT_TRUE(loaded.warningLabel()->isVisible());
}

TEST_F(SettingsPageTest, TheZonePickerFiltersAndStoresTheChoiceAtOnce) {
  page.languageRegion()->timezoneRow()->activate();
  ASSERT_EQ(f.dialogs.openCount(), 1U);
  EXPECT_EQ(f.dialogs.last().title, "Select Timezone");
  // The dialog's content is a live widget, so its search field and list can be used before the
  // dialog is answered.
  QWidget* content = f.dialogs.last().content;
  ASSERT_NE(content, nullptr);
  auto* search = content->findChild<QLineEdit*>(QStringLiteral("timezoneSearch"));
  auto* list = content->findChild<QListView*>(QStringLiteral("timezoneList"));
  ASSERT_NE(search, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(search->placeholderText().toStdString(), "Search timezone...");
  QTest::keyClicks(search, QStringLiteral("SHANG"));
  // Stops on an empty result, since the first row is read next.
  ASSERT_GE(list->model()->rowCount(), 1);
  EXPECT_EQ(list->model()->index(0, 0).data().toString().toStdString(), "Asia/Shanghai");
  // Each zone's name serves as the id of its answer, so this stands for picking that row.
  f.dialogs.answerOpen(Scripted::button("Asia/Shanghai"));
  EXPECT_EQ(f.storedString("settings_timezone"), "Asia/Shanghai");
  EXPECT_EQ(page.languageRegion()->timezoneRow()->subtitle().value_or(QString()).toStdString(),
            "Asia/Shanghai");
  EXPECT_FALSE(buttonsShown());

  // Cancelling changes nothing.
  page.languageRegion()->timezoneRow()->activate();
  f.dialogs.answerOpen(Scripted::dismiss());
  // The value chosen before is still there, so dismissing neither clears nor rewrites it.
  EXPECT_EQ(f.storedString("settings_timezone"), "Asia/Shanghai");
}

TEST(ZoneFilter, KeepsNamesContainingTheSearchInAnyCase) {
  const std::vector<std::string> names{"America/New_York", "Asia/Shanghai", "Europe/Berlin", "UTC"};
  struct Case {
    std::string search;
    std::vector<std::string> found;
  };
  // An empty search keeps everything in its order. "a/" matches the end of "America/" and of
  // "Asia/" but not "Europe/", and "er" is found in "America" and in "Berlin", so the match may
  // lie on either side of the slash.
  for (const Case& c : std::vector<Case>{
           {"", names},
           {"shanghai", {"Asia/Shanghai"}},
           {"SHANGHAI", {"Asia/Shanghai"}},
           {"a/", {"America/New_York", "Asia/Shanghai"}},
           {"er", {"America/New_York", "Europe/Berlin"}},
           {"nowhere", {}},
       }) {
    EXPECT_EQ(filterZoneNames(names, c.search), c.found) << c.search;
  }
}

TEST_F(SettingsPageTest, TheZonePickerMarksTheCurrentZone) {
  // The second argument is the zone now in use; only its row answers CurrentRole with true.
  ZoneListModel model({"Asia/Shanghai", "UTC"}, std::string("UTC"));
  EXPECT_FALSE(model.index(0).data(ZoneListModel::CurrentRole).toBool());
  EXPECT_TRUE(model.index(1).data(ZoneListModel::CurrentRole).toBool());
  model.setSearch("asia");
  // "asia" leaves a single row and filters out UTC, although that is the current zone.
  EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(SettingsPageTest, TheDayStartIsPickedAndStoredAtOnce) {
  EXPECT_EQ(page.languageRegion()->dayStartRow()->subtitle().value_or(QString()).toStdString(),
            "06:00");
  page.languageRegion()->dayStartRow()->activate();
  ASSERT_EQ(f.dialogs.openCount(), 1U);
  EXPECT_EQ(f.dialogs.last().title, "Day Start Time");
  QWidget* content = f.dialogs.last().content;
  ASSERT_NE(content, nullptr);
  // The picker is confirmed untouched, so what gets stored is the time it opened with.
  f.dialogs.answerOpen(Scripted::button("confirm"));
  EXPECT_EQ(f.storedString("settings_day_start_time"), "06:00");
}

TEST_F(SettingsPageTest, TheAboutSectionShowsTheVersionCopiesAndLeadsToTheLicences) {
  EXPECT_EQ(page.versionLabel()->text().toStdString(), "v0.6.9");
  auto* copy = page.findChild<QToolButton*>(QStringLiteral("websiteCopy"));
  ASSERT_NE(copy, nullptr);
  QTest::mouseClick(copy, Qt::LeftButton);
  // A second click must copy and announce again, which is why both lists below hold two entries.
  QTest::mouseClick(copy, Qt::LeftButton);
  EXPECT_EQ(f.clipboard.written, (std::vector<std::string>{kWebsiteAddress, kWebsiteAddress}));
  EXPECT_EQ(f.snackbars.shown,
            (std::vector<std::string>{"Copied to clipboard", "Copied to clipboard"}));
  auto* forum = page.findChild<QLabel*>(QStringLiteral("forumAddress"));
  ASSERT_NE(forum, nullptr);
  EXPECT_EQ(forum->text().toStdString(), kForumAddress);

  // Uses the keyboard alone: the row must accept the focus and open on Return.
  page.about()->licensesRow()->setFocus();
  QTest::keyClick(page.about()->licensesRow(), Qt::Key_Return);
  EXPECT_EQ(f.router.location(), "/settings/license");
}

TEST_F(SettingsPageTest, FullExportCopiesAndFullImportOpensTheImportPage) {
  ExportSettingsSection* section = page.exportSettings();
  QTest::mouseClick(section->exportButton(), Qt::LeftButton);
  // The export does not finish within the click; the section stays busy until f.settle() runs the
  // waiting work.
  EXPECT_TRUE(section->isBusy());
  EXPECT_FALSE(section->exportButton()->isEnabled());
  // Calls the method directly because the disabled button would swallow a click. This tests the
  // guard inside fullExport(), and the single clipboard entry below proves that it held.
  section->fullExport();  // a second press while it runs
  f.settle();
  EXPECT_FALSE(section->isBusy());
  ASSERT_EQ(f.clipboard.written.size(), 1U) << "one export";
  EXPECT_NE(f.clipboard.written.front().find("\"eventsInDay\""), std::string::npos);
  EXPECT_EQ(f.snackbars.shown.back(), "Copied to clipboard");

  const std::size_t entries = f.router.entries().size();
  QTest::mouseClick(section->importButton(), Qt::LeftButton);
  // Opening the import page pushes one more route entry; the test compares counts, so it does not
  // depend on the page's address.
  EXPECT_EQ(f.router.entries().size(), entries + 1);
}

TEST_F(SettingsPageTest, TheExchangeButtonsIconsFollowTheThemeModeChosenOnThePage) {
  // Their icons were pictures made in the colours of the mode the page opened in: dark mode
  // showed them at 1.83:1 on their buttons.
  ThemeFollower follower(f.container);
  // The same page goes through both modes, so icons coloured just once would fail in at least one
  // of them.
  for (const char* mode : {"dark", "light"}) {
    SCOPED_TRACE(mode);
    page.appearance()->themeMode()->segment(mode)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.appearance()->themeMode()->segment(mode), Qt::Key_Space);
    f.settle();
    // Stops if the switch did not happen, as the contrast would otherwise be measured in the wrong
    // scheme.
    ASSERT_EQ(activeColorScheme().dark, std::string(mode) == "dark");
    for (QPushButton* button :
         {page.exportSettings()->exportButton(), page.exportSettings()->importButton()}) {
      SCOPED_TRACE(button->objectName().toStdString());
      // The focus scrolls it into view.
      button->setFocus(Qt::TabFocusReason);
      f.settle();
      // Measures the button as it is drawn, taking the first mark on it, which is the icon,
      // against the background behind it.
      const test::Measured icon = test::measureInk(test::asShown(button), test::Ink::firstMark);
      EXPECT_GE(icon.ratio, kNonTextContrast)
          << test::argbText(icon.ink) << " on " << test::argbText(icon.background);
    }
  }
}

// The import page closes when it worked; the user is told so, or a success would look like a
// dismissal.
TEST_F(SettingsPageTest, AWholeDataImportThatWorksSaysSo) {
  ExportSettingsSection* section = page.exportSettings();
  // The program's own export supplies the import text, so the test also covers the round trip
  // between the two.
  section->fullExport();
  f.settle();
  ASSERT_EQ(f.clipboard.written.size(), 1U);
  const std::size_t entries = f.router.entries().size();
  QTest::mouseClick(section->importButton(), Qt::LeftButton);
  ASSERT_EQ(f.router.entries().size(), entries + 1);
  // The fixture's router only records entries, so the test builds the entry's page itself and owns
  // the result.
  std::unique_ptr<QWidget> shown(f.router.entries().back().page(f.context, RouteMatch{}));
  auto* dialog = qobject_cast<ImportDialog*>(shown.get());
  ASSERT_NE(dialog, nullptr);
  dialog->field()->setPlainText(QString::fromStdString(f.clipboard.written.front()));
  auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("importConfirmButton"));
  ASSERT_NE(confirm, nullptr);
  QTest::keyClick(confirm, Qt::Key_Space);
  f.settle();
  // The count is back to what it was before the import page was pushed.
  EXPECT_EQ(f.router.entries().size(), entries) << "the import page closed";
  ASSERT_FALSE(f.snackbars.shown.empty());
  EXPECT_EQ(f.snackbars.shown.back(), "Import succeeded")
      << testing::PrintToString(f.snackbars.shown);
}

TEST_F(SettingsPageTest, AWholeDataImportFromAFileIsReadAndStoredOffTheWindowsThread) {
  const std::filesystem::path file = f.folder.file("backup.json");
  // The stream is a temporary and closes at the end of this statement, so the file is complete on
  // disk before the dialog reads it.
  std::ofstream(file) << R"({"planCategories":[{"name":"From the file","desc":"","seq":1,)"
                      << R"("closed":false}]})";
  const std::size_t entries = f.router.entries().size();
  QTest::mouseClick(page.exportSettings()->importButton(), Qt::LeftButton);
  ASSERT_EQ(f.router.entries().size(), entries + 1);
  std::unique_ptr<QWidget> shown(f.router.entries().back().page(f.context, RouteMatch{}));
  auto* dialog = qobject_cast<ImportDialog*>(shown.get());
  ASSERT_NE(dialog, nullptr);
  dialog->resize(800, 600);
  dialog->show();
  dialog->activateWindow();
  // Qt delivers shortcuts such as Ctrl+O only in the active window, so the key must wait for the
  // activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  // Runs the query anew on each call, so the same lambda gives the count before and after the
  // import.
  const auto categories = [&] {
    return f.database->queryScalar<std::int64_t>(
        "SELECT count(*) FROM plan_categories WHERE name = 'From the file'");
  };

  // Queued before Ctrl+O, so that the request for a file is answered with this path.
  f.files.queue(file);
  QTest::keyClick(dialog->field(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(dialog->isBusy());
  EXPECT_EQ(f.background.waitingCount(), 1U) << "the file is read off the window's thread";
  // Nothing may be written while the job is still waiting; the row appears only once f.settle()
  // has run it.
  EXPECT_EQ(categories(), 0);
  f.settle();
  EXPECT_EQ(f.router.entries().size(), entries) << "the import page closed";
  EXPECT_EQ(f.snackbars.shown.back(), "Import succeeded")
      << testing::PrintToString(f.snackbars.shown);
  EXPECT_EQ(categories(), 1);
}

}  // namespace
}  // namespace qm::pages
