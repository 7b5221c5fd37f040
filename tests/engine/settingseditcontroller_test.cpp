/*
 * Checks how edits to a settings draft are parsed, validated, warned about and stored. The fixture
 * gives the controller its starting settings and a callback that applies a transform to the
 * fixture's own settings, so a test can tell the draft from what was stored. Typed setters change
 * the draft alone, while a setter such as setThemeColor also runs the callback at once. The
 * parameterized controller suites apply one edit to a new controller and then read hasChanges or
 * validate. The parsers and field checks are plain functions and are tested without a controller.
 */
#include "engine/settingseditcontroller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/applocalizations.h"

namespace qm::engine {
namespace {

using model::SettingsModel;

// The stored settings the immediate-save setters change, as the settings notifier would.
class SettingsEditControllerTest : public ::testing::Test {
 protected:
  // Must stay above controller: members are initialized in declaration order, and the controller
  // is constructed from this value.
  SettingsModel stored{};
  int stores = 0;
  // The transform is applied to the stored settings of that moment, not to the draft, so a change
  // made to them by something else survives. The counter goes up for each call, even when the
  // transform leaves the settings equal.
  SettingsEditController controller{stored, [this](const SettingsEditController::Transform& t) {
                                      stored = t(stored);
                                      ++stores;
                                    }};
  int notified = 0;
  // Held as a member so that it lasts for the whole test. Being declared last, it is destroyed
  // first, before the controller and the counter its callback changes.
  model::Subscription listening = controller.addListener([this] { ++notified; });
};

struct DraftCase {
  std::string name;
  std::function<void(SettingsEditController&)> edit;
  bool changed;
  // gtest finds this by argument-dependent lookup and prints the case's name in failure output,
  // instead of the bytes of the struct.
  friend void PrintTo(const DraftCase& c, std::ostream* out) { *out << c.name; }
};

class SettingsHasChanges : public SettingsEditControllerTest,
                           public ::testing::WithParamInterface<DraftCase> {};

TEST_P(SettingsHasChanges, CountsOnlyTheTypedFieldsAndTheServerConfiguration) {
  // gtest builds a new fixture for each case, so the edit meets default settings and no earlier
  // case can have left a change behind.
  GetParam().edit(controller);
  EXPECT_EQ(controller.hasChanges(), GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SettingsHasChanges,
    ::testing::Values(
        DraftCase{"Latitude", [](auto& c) { c.setLatitude("31.2"); }, true},
        DraftCase{"Longitude", [](auto& c) { c.setLongitude("121.5"); }, true},
        DraftCase{"ExportMinimum", [](auto& c) { c.setExportTaskMinTimeTakenMinutes("9"); }, true},
        DraftCase{"LogCleanup", [](auto& c) { c.setLogCleanupDays("7"); }, true},
        DraftCase{"TrashCleanup", [](auto& c) { c.setTrashCleanupDays("-5"); }, true},
        DraftCase{"Separator", [](auto& c) { c.setSeparator("|"); }, true},
        DraftCase{"Colon", [](auto& c) { c.setColon("："); }, true},
        DraftCase{"ServerUrl",
                  [](auto& c) {
                    // The URL is edited through the whole value: copy the draft, change one field
                    // and set it back. hasChanges must notice a difference that arrives this way
                    // too.
                    auto next = c.value();
                    next.serverUrl = "http://127.0.0.1:9";
                    c.setValue(next);
                  },
                  true},
        DraftCase{"ServerConfig",
                  [](auto& c) {
                    // Counts as an edit of the server configuration, so the page has something to
                    // save.
                    c.updateServerConfig(model::ServerConfig{.syncServerUrl = "https://sync"});
                  },
                  true},
        DraftCase{"LoadedServerConfig",
                  [](auto& c) {
                    // The same configuration as in the case above, but setServerConfig takes it as
                    // the loaded one. It becomes what later edits are compared with, so there is
                    // nothing to save yet.
                    c.setServerConfig(model::ServerConfig{.syncServerUrl = "https://sync"});
                  },
                  false},
        DraftCase{"ThemeColor", [](auto& c) { c.setThemeColor(0xFF4CAF50); }, false},
        DraftCase{"ThemeMode", [](auto& c) { c.setThemeMode(model::ThemeMode::dark); }, false},
        DraftCase{"Locale", [](auto& c) { c.setLocale("zh"); }, false},
        DraftCase{"Timezone", [](auto& c) { c.setTimezone("Asia/Shanghai"); }, false},
        DraftCase{"BackgroundImage", [](auto& c) { c.setBackgroundImage("/tmp/a.png"); }, false},
        DraftCase{"UnparsableNumber", [](auto& c) { c.setLogCleanupDays("seven"); }, false},
        DraftCase{"UnparsableLatitude", [](auto& c) { c.setLatitude("north"); }, false},
        DraftCase{"DefaultSeparatorCleared", [](auto& c) { c.setSeparator(""); }, false}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(SettingsEditControllerTest, TypedFieldsParseTheirTexts) {
  // The range is left to validate(), not to the setter. That way a wrong coordinate reaches the
  // draft and can be reported, instead of being dropped silently.
  controller.setLatitude("95");
  EXPECT_EQ(controller.value().latitude, 95.0) << "out of range is still taken";
  controller.setLatitude("abc");
  EXPECT_EQ(controller.value().latitude, 95.0) << "a text that does not parse changes nothing";
  // An empty text means unset and clears the field, unlike "abc" above, which leaves 95.0 in
  // place.
  controller.setLatitude("");
  EXPECT_EQ(controller.value().latitude, std::nullopt);
  // Exponents are accepted: -0.5 times 10 is -5.0.
  controller.setLongitude("-0.5e1");
  EXPECT_EQ(controller.value().longitude, -5.0);

  controller.setTrashCleanupDays("-5");
  EXPECT_EQ(controller.value().trashCleanupDays, -5);
  // Twenty digits exceed the 64-bit maximum of 9223372036854775807. The -5 set just before stays,
  // with no wrapping and no clamping to the maximum.
  controller.setTrashCleanupDays("99999999999999999999");
  EXPECT_EQ(controller.value().trashCleanupDays, -5) << "beyond 64 bits does not parse";
  controller.setColon("");
  EXPECT_EQ(controller.value().colon, std::nullopt);
  controller.setColon("=");
  EXPECT_EQ(controller.colonText(), "=");
  EXPECT_EQ(stores, 0) << "typed fields wait for the page's Save";
}

TEST_F(SettingsEditControllerTest, TextGettersGiveTheFieldsStartingTexts) {
  controller.setLatitude("31");
  controller.setLongitude("121.47");
  // A whole number is written with a decimal part, so "31" comes back as "31.0", while 121.47
  // already has one and comes back as typed.
  EXPECT_EQ(controller.latitudeText(), "31.0");
  EXPECT_EQ(controller.longitudeText(), "121.47");
  // This field and the next two were not edited, so their texts show the defaults of
  // SettingsModel. An unset separator gives an empty text, the same text that clears it.
  EXPECT_EQ(controller.logCleanupDaysText(), "30");
  EXPECT_EQ(controller.trashCleanupDaysText(), "180");
  EXPECT_EQ(controller.exportTaskMinTimeTakenMinutesText(), "3");
  EXPECT_EQ(controller.separatorText(), "");
}

TEST_F(SettingsEditControllerTest, ImmediateSettersStoreOnlyTheirOwnFieldOverTheStoredSettings) {
  // Leaves an unsaved latitude in the draft, to show that the immediate save below does not carry
  // it along.
  controller.setLatitude("10");
  stored.logCleanupDays = 12;  // changed elsewhere since the page opened
  // The transform puts the color on the stored settings, which hold 12 days and no latitude.
  // Storing the whole draft instead would bring back the old 30 days and write latitude 10 before
  // the user pressed Save.
  controller.setThemeColor(0xFF9C27B0);
  EXPECT_EQ(controller.value().themeColor, 0xFF9C27B0U);
  EXPECT_EQ(stored.themeColor, 0xFF9C27B0U);
  EXPECT_EQ(stored.latitude, std::nullopt) << "the pending draft is not stored";
  EXPECT_EQ(stored.logCleanupDays, 12) << "the stored settings are the base";
  EXPECT_EQ(stores, 1);

  controller.setThemeColor(0xFF9C27B0);
  EXPECT_EQ(stores, 2) << "the store runs even for an equal choice";
  // One notification comes from setLatitude and one from the first setThemeColor. The repeated
  // color leaves the draft equal and adds none, though the store callback still ran.
  EXPECT_EQ(notified, 2) << "but the equal draft notifies nobody";
}

TEST_F(SettingsEditControllerTest, AFailingStoreThrowsAfterTheDraftChanged) {
  // The draft is changed before the callback runs. When the callback throws, the exception reaches
  // the caller and the new locale stays in the draft: nothing is rolled back, so a caller must
  // expect draft and store to differ.
  SettingsEditController failing(SettingsModel{}, [](const SettingsEditController::Transform&) {
    throw std::runtime_error("disk full");
  });
  EXPECT_THROW(failing.setLocale("zh"), std::runtime_error);
  EXPECT_EQ(failing.value().locale, "zh");
}

struct ValidateCase {
  std::string name;
  std::function<void(SettingsEditController&)> edit;
  // The full list validate() must return, in its order. An empty list means that the draft may be
  // saved.
  std::vector<std::string> messages;
  friend void PrintTo(const ValidateCase& c, std::ostream* out) { *out << c.name; }
};

class SettingsValidate : public SettingsEditControllerTest,
                         public ::testing::WithParamInterface<ValidateCase> {};

TEST_P(SettingsValidate, ReportsInCheckOrder) {
  GetParam().edit(controller);
  EXPECT_EQ(controller.validate(), GetParam().messages);
}

// These texts are compared whole, so a changed word or mark in a validation message must be
// changed here as well.
const std::string kLatitude = "Latitude must be between -90 and 90";
const std::string kLongitude = "Longitude must be between -180 and 180";
const std::string kServer = "Server URL must be a valid URL with scheme (e.g. https://)";
const std::string kSync = "Sync server URL must be a valid URL with scheme (e.g. https://)";
const std::string kAccount = "Account server URL must be a valid URL with scheme (e.g. https://)";

const std::string kLogDays = "Log clean-up days must be between 0 and 36500";
const std::string kTrashDays = "Trash clean-up days must be between 0 and 36500";

// Starts from a copy of the current draft, so fields set earlier in the same edit are kept. The
// case with everything wrong depends on this, as it sets the coordinates first.
void setServerUrl(SettingsEditController& c, const std::string& url) {
  auto next = c.value();
  next.serverUrl = url;
  c.setValue(next);
}

// A coordinate no field can type, as a stored or hand-made draft may hold it.
void setCoordinates(SettingsEditController& c, std::optional<double> latitude,
                    std::optional<double> longitude) {
  auto next = c.value();
  next.latitude = latitude;
  next.longitude = longitude;
  c.setValue(next);
}

INSTANTIATE_TEST_SUITE_P(
    Drafts, SettingsValidate,
    ::testing::Values(
        ValidateCase{"Defaults", [](auto&) {}, {}},
        ValidateCase{"EdgesOfTheRanges",
                     [](auto& c) {
                       // Both limits are inclusive: -90 and 180 pass, while 90.01 and -181 in the
                       // next two cases lie just outside.
                       c.setLatitude("-90");
                       c.setLongitude("180");
                     },
                     {}},
        ValidateCase{"LatitudeAbove", [](auto& c) { c.setLatitude("90.01"); }, {kLatitude}},
        ValidateCase{"LongitudeBelow", [](auto& c) { c.setLongitude("-181"); }, {kLongitude}},
        ValidateCase{"EmptyServerUrl", [](auto& c) { setServerUrl(c, ""); }, {}},
        ValidateCase{"ServerWithoutScheme", [](auto& c) { setServerUrl(c, "//x"); }, {kServer}},
        ValidateCase{"ServerWithSpace", [](auto& c) { setServerUrl(c, "http://a b"); }, {kServer}},
        ValidateCase{"NotANumberCoordinates",
                     [](auto& c) {
                       // Each ordered comparison with NaN is false, so a check that asks whether
                       // the value is below -90 or above 90 would let it through. Validation has
                       // to reject it all the same.
                       setCoordinates(c, std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::quiet_NaN());
                     },
                     {kLatitude, kLongitude}},
        ValidateCase{"InfiniteCoordinates",
                     [](auto& c) {
                       setCoordinates(c, std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity());
                     },
                     {kLatitude, kLongitude}},
        ValidateCase{"BuiltinServer", [](auto& c) { setServerUrl(c, "builtin:"); }, {}},
        ValidateCase{"PlainHttpElsewhereIsOnlyAWarning",
                     [](auto& c) { setServerUrl(c, "http://203.0.113.5:8000"); },
                     {}},
        ValidateCase{
            "OtherScheme", [](auto& c) { setServerUrl(c, "ftp://example.org"); }, {kServer}},
        ValidateCase{"BuiltinWithMore", [](auto& c) { setServerUrl(c, "builtin:x"); }, {kServer}},
        ValidateCase{
            "HttpWithoutHost", [](auto& c) { setServerUrl(c, "http:///infer"); }, {kServer}},
        ValidateCase{
            "PortOutOfRange", [](auto& c) { setServerUrl(c, "https://a:70000"); }, {kServer}},
        ValidateCase{
            "SyncServerWithoutHost",
            [](auto& c) { c.updateServerConfig(model::ServerConfig{.syncServerUrl = "https://"}); },
            {kSync}},
        ValidateCase{"CleanupEdges",
                     [](auto& c) {
                       // 0 and 36500 are both allowed. The cases that follow step outside, with -5
                       // below and 36501 above.
                       c.setLogCleanupDays("0");
                       c.setTrashCleanupDays("36500");
                     },
                     {}},
        ValidateCase{"NegativeLogCleanup", [](auto& c) { c.setLogCleanupDays("-5"); }, {kLogDays}},
        ValidateCase{"TrashCleanupAboveACentury",
                     [](auto& c) { c.setTrashCleanupDays("36501"); },
                     {kTrashDays}},
        ValidateCase{"EverythingWrong",
                     [](auto& c) {
                       c.setLatitude("-91");
                       c.setLongitude("200");
                       setServerUrl(c, "example.org/infer");
                       c.updateServerConfig(model::ServerConfig{.syncServerUrl = "sync",
                                                                .accountServerUrl = "1://x"});
                       c.setLogCleanupDays("-1");
                       c.setTrashCleanupDays("99999");
                     },
                     {kLatitude, kLongitude, kServer, kSync, kAccount, kLogDays, kTrashDays}}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(SettingsTexts, DecimalIntegersAndNumbers) {
  EXPECT_EQ(parseDecimalInteger("42"), 42);
  EXPECT_EQ(parseDecimalInteger("+42"), 42);
  EXPECT_EQ(parseDecimalInteger("-0"), 0);
  // The largest signed 64-bit value still parses. One more, the last entry of the list below, is
  // refused instead of overflowing.
  EXPECT_EQ(parseDecimalInteger("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  // The whole text must be one decimal integer with at most one sign: blanks are not trimmed, and
  // a fraction or a hexadecimal prefix is an error.
  for (const char* bad : {"", "+", "-", "+-1", " 1", "1 ", "1.0", "0x10", "9223372036854775808"}) {
    EXPECT_EQ(parseDecimalInteger(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(parseDecimalNumber("-12.5"), -12.5);
  EXPECT_EQ(parseDecimalNumber("+1e2"), 100.0);
  // A result must be finite. "1e999" is beyond the range of a double, whose maximum is about
  // 1.8e308, and is refused instead of becoming infinity. The words nan and inf are refused as
  // well, though standard parsers accept them.
  for (const char* bad : {"", ".", "nan", "inf", "1e999", "1,5", "12a"}) {
    EXPECT_EQ(parseDecimalNumber(bad), std::nullopt) << bad;
  }
}

TEST(SettingsTexts, UrlSchemes) {
  // Tests the form alone: a letter, then letters, digits, plus, hyphen or dot, up to a colon.
  // "localhost:8080" therefore passes with localhost read as the scheme. Which schemes a server
  // URL may have is decided by validate(), which turns ftp away.
  for (const char* good : {"https://example.org", "builtin:", "localhost:8080", "a+b-c.d:x"}) {
    EXPECT_TRUE(hasUrlScheme(good)) << good;
  }
  // These fail in turn for an empty scheme, a leading digit, a space in the scheme, a missing
  // colon, and a line break after an otherwise good scheme.
  for (const char* bad : {"", ":x", "1http://x", "ht tp://x", "example.org", "http://x\ny"}) {
    EXPECT_FALSE(hasUrlScheme(bad)) << bad;
  }
}

TEST(ValidateNonNegativeInt, MarksTextsThatAreNoCountOfAtLeastZero) {
  const std::string message = "Must be a non-negative integer";
  // An empty text gets no mark, so a field that was left blank or has just been cleared shows no
  // error.
  EXPECT_EQ(validateNonNegativeInt(""), std::nullopt);
  EXPECT_EQ(validateNonNegativeInt("0"), std::nullopt);
  EXPECT_EQ(validateNonNegativeInt("180"), std::nullopt);
  EXPECT_EQ(validateNonNegativeInt("-5"), message);
  EXPECT_EQ(validateNonNegativeInt("5 days"), message);
  EXPECT_EQ(validateNonNegativeInt("1.5"), message);
}

TEST_F(SettingsEditControllerTest, WarnsOfPlainHttpToAnotherComputerOnly) {
  setServerUrl(controller, "http://127.0.0.1:8000");
  controller.updateServerConfig(model::ServerConfig{.syncServerUrl = "https://sync.example.org",
                                                    .accountServerUrl = "http://accounts.example"});
  EXPECT_EQ(controller.warnings(),
            std::vector<std::string>{"Account server URL uses plain http to another computer: "
                                     "what is sent to it is not encrypted"});
  // The account server from the step above is still in place, so a remote http address here raises
  // the count from one to two.
  setServerUrl(controller, "http://example.org");
  EXPECT_EQ(controller.warnings().size(), 2U);
  EXPECT_TRUE(controller.validate().empty()) << "a warning stops no save";
}

struct FieldErrorCase {
  std::string name;
  // Takes nothing but the text, so that checks with and without localizations fit in one table.
  // The lambdas below supply the localizations.
  std::function<std::optional<std::string>(std::string_view)> check;
  std::string text;
  std::optional<std::string> error;
  friend void PrintTo(const FieldErrorCase& c, std::ostream* out) { *out << c.name; }
};

class SettingsFieldErrors : public ::testing::TestWithParam<FieldErrorCase> {};

TEST_P(SettingsFieldErrors, MarkTheFieldAsTyped) {
  // The setters silently ignore a text that does not parse, so these checks are what can tell the
  // user. They read the raw text, and nullopt means that the field gets no mark.
  EXPECT_EQ(GetParam().check(GetParam().text), GetParam().error);
}

// Has static storage duration, so the lambdas below can use it without a capture.
const services::AppLocalizations& fieldTexts = services::lookupAppLocalizations("en");
const auto latitudeCheck = [](std::string_view t) { return latitudeFieldError(t, fieldTexts); };
const auto longitudeCheck = [](std::string_view t) { return longitudeFieldError(t, fieldTexts); };
const auto countCheck = [](std::string_view t) { return validateNonNegativeInt(t); };
// Gives two different messages. 36501 parses but is above the limit, so the text names 36500.
// 99999999999999999999 does not fit in 64 bits, so it is reported as no count at all, not as too
// large.
const auto cleanupCheck = [](std::string_view t) { return validateCleanupDays(t, fieldTexts); };
const std::optional<std::string> kInvalid = "Invalid";
const std::optional<std::string> kNotCount = "Must be a non-negative integer";

INSTANTIATE_TEST_SUITE_P(
    Fields, SettingsFieldErrors,
    ::testing::Values(FieldErrorCase{"LatitudeEmpty", latitudeCheck, "", std::nullopt},
                      FieldErrorCase{"LatitudeEdge", latitudeCheck, "-90", std::nullopt},
                      FieldErrorCase{"LatitudeAbove", latitudeCheck, "91", kInvalid},
                      FieldErrorCase{"LatitudeLetters", latitudeCheck, "north", kInvalid},
                      FieldErrorCase{"LatitudeNaN", latitudeCheck, "nan", kInvalid},
                      FieldErrorCase{"LatitudeInfinite", latitudeCheck, "inf", kInvalid},
                      FieldErrorCase{"LatitudeHuge", latitudeCheck, "1e999", kInvalid},
                      FieldErrorCase{"LongitudeEdge", longitudeCheck, "180", std::nullopt},
                      FieldErrorCase{"LongitudeAbove", longitudeCheck, "180.5", kInvalid},
                      FieldErrorCase{"LongitudeNaN", longitudeCheck, "NaN", kInvalid},
                      FieldErrorCase{"MinimumNegative", countCheck, "-1", kNotCount},
                      FieldErrorCase{"MinimumLetters", countCheck, "abc", kNotCount},
                      FieldErrorCase{"MinimumLarge", countCheck, "100000", std::nullopt},
                      FieldErrorCase{"CleanupZero", cleanupCheck, "0", std::nullopt},
                      FieldErrorCase{"CleanupCentury", cleanupCheck, "36500", std::nullopt},
                      FieldErrorCase{"CleanupAboveACentury", cleanupCheck, "36501",
                                     std::optional<std::string>("Must be at most 36500")},
                      FieldErrorCase{"CleanupNegative", cleanupCheck, "-5", kNotCount},
                      FieldErrorCase{"CleanupBeyond64Bits", cleanupCheck, "99999999999999999999",
                                     kNotCount}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(SettingsFieldErrorTexts, TheMarksTheProgramAddsReadInChineseToo) {
  const services::AppLocalizations& chinese = services::lookupAppLocalizations("zh");
  EXPECT_EQ(latitudeFieldError("91", chinese), std::optional<std::string>("无效"));
  EXPECT_EQ(longitudeFieldError("east", chinese), std::optional<std::string>("无效"));
  // The limit message follows the localizations passed in and keeps the number 36500, the same
  // limit as in the English text.
  EXPECT_EQ(validateCleanupDays("36501", chinese), std::optional<std::string>("不能超过 36500"));
  // The Parts give this one the same in both languages.
  EXPECT_EQ(validateCleanupDays("-1", chinese),
            std::optional<std::string>("Must be a non-negative integer"));
}

}  // namespace
}  // namespace qm::engine
