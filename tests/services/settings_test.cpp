/*
 * Checks that settings survive the trip from the model to the preferences store and back. A save
 * writes each field under its own key and type and removes keys whose field has no value; a load
 * reads the keys one by one, and a bad value costs only its own field, which falls back to the
 * default with one logged warning. The tests look at both ends, the raw stored values and the
 * loaded model, because a matching error in reading and writing would cancel out in a round trip.
 * The settingsKeys table ties each key to its model field.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "model/datetime.h"
#include "model/logger.h"
#include "model/settingsmodel.h"
#include "services/settingskeys.h"
#include "services/settingsrepository.h"
#include "tests/support/memorypreferences.h"

namespace qm::services {
namespace {

using model::DateTime;
using model::SettingsModel;
using model::ThemeMode;
using Value = test::MemoryPreferences::Value;

// Collects the warnings logged while it lives.
class WarningLog {
 public:
  // The callback captures this, so the object has to stay at its address while the sink is
  // installed. The message arrives as a view and is copied into a string to outlast the call.
  WarningLog()
      : m_sink([this](model::LogLevel level, std::string_view message) {
          if (level == model::LogLevel::warning) {
            m_warnings.emplace_back(message);
          }
        }) {}
  const std::vector<std::string>& warnings() const { return m_warnings; }

 private:
  // Declared before the sink on purpose: the list exists before the first message can arrive, and
  // it is destroyed only after the sink is gone.
  std::vector<std::string> m_warnings;
  model::ScopedLogSink m_sink;
};

class SettingsRepositoryTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::MemoryPreferences> store = std::make_shared<test::MemoryPreferences>();
  // Shares the store with the fixture, so values a test puts in directly are seen by the next
  // load. It must be declared after the store it is built from.
  SettingsRepository repository{store};
};

// Every field differs from its default here, so a key that is skipped on save or load shows up as
// a difference. The values 0, -5 and a single space also check that unusual but valid values are
// not taken for missing ones.
SettingsModel everyFieldSet() {
  return SettingsModel{}.copyWith({
      .themeMode = ThemeMode::dark,
      .themeColor = 0x80123456U,
      .backgroundImage = std::string("/pictures/light.png"),
      .backgroundImageDark = std::string("/图片/dark.png"),
      .locale = "zh",
      .timezone = std::string("Asia/Shanghai"),
      .latitude = 31.2304,
      .longitude = -121.4737,
      .serverUrl = "https://infer.example.org/",
      .exportTaskMinTimeTakenMinutes = 0,
      .logCleanupDays = -5,
      .trashCleanupDays = 3650,
      .separator = std::string("，"),
      .colon = std::string(" "),
      .dayStartTime = DateTime::local(0, 1, 1, 4, 30),
  });
}

TEST_F(SettingsRepositoryTest, AnEmptyStoreLoadsTheDefaults) {
  // The default record's values are pinned with the model; here only that a load gives it.
  EXPECT_EQ(repository.load(), SettingsModel{});
  EXPECT_EQ(loadSettings(*store), SettingsModel{});
}

TEST_F(SettingsRepositoryTest, EveryKeyIsWrittenWithItsTypeAndReadsBack) {
  const SettingsModel settings = everyFieldSet();
  repository.save(settings);

  // Comparing the whole map also catches extra keys, and the variant makes the type count: an
  // integer stored as a double would not be equal. The colour 0x80123456 is above the largest
  // signed 32-bit number and must be stored as a positive 64-bit one.
  const std::map<std::string, Value, std::less<>> expected{
      {"settings_theme_mode", std::int64_t{2}},
      {"settings_theme_color", std::int64_t{0x80123456}},
      {"settings_background_image", std::string("/pictures/light.png")},
      {"settings_background_image_dark", std::string("/图片/dark.png")},
      {"settings_locale", std::string("zh")},
      {"settings_timezone", std::string("Asia/Shanghai")},
      {"settings_location_lat", 31.2304},
      {"settings_location_lng", -121.4737},
      {"settings_server_url", std::string("https://infer.example.org/")},
      {"settings_export_task_min_time_taken_minutes", std::int64_t{0}},
      {"settings_log_cleanup_days", std::int64_t{-5}},
      {"settings_trash_cleanup_days", std::int64_t{3650}},
      {"settings_separator", std::string("，")},
      {"settings_colon", std::string(" ")},
      {"settings_day_start_time", std::string("04:30")},
  };
  EXPECT_EQ(store->values(), expected);
  EXPECT_EQ(repository.load(), settings);
  EXPECT_EQ(loadSettings(*store), settings);
}

TEST_F(SettingsRepositoryTest, TheDefaultsStoreOnlyTheKeysWithAValue) {
  // Fills all 15 keys first, so that the second save has to remove the eight whose field is empty
  // by default. Starting from an empty store would not show whether old values are cleared.
  repository.save(everyFieldSet());
  repository.save(SettingsModel{});
  const std::map<std::string, Value, std::less<>> expected{
      {"settings_theme_mode", std::int64_t{0}},
      {"settings_theme_color", std::int64_t{0xFF2196F3}},
      {"settings_locale", std::string("")},
      {"settings_server_url", std::string("builtin:")},
      {"settings_export_task_min_time_taken_minutes", std::int64_t{3}},
      {"settings_log_cleanup_days", std::int64_t{30}},
      {"settings_trash_cleanup_days", std::int64_t{180}},
  };
  EXPECT_EQ(store->values(), expected);
  EXPECT_EQ(repository.load(), SettingsModel{});
}

// The member pointer lets one loop check a different optional text field for each key.
struct EmptyTextCase {
  const char* key;
  std::optional<std::string> SettingsModel::*field;
  bool readsAsNone;
};

TEST_F(SettingsRepositoryTest, AStoredEmptyTextIsNoneOrStaysEmptyPerKey) {
  const EmptyTextCase cases[] = {
      {"settings_timezone", &SettingsModel::timezone, true},
      {"settings_background_image", &SettingsModel::backgroundImage, true},
      {"settings_background_image_dark", &SettingsModel::backgroundImageDark, true},
      {"settings_separator", &SettingsModel::separator, false},
      {"settings_colon", &SettingsModel::colon, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // A new store for each case keeps the save of one case from filling the keys of the next.
    auto emptyStore = std::make_shared<test::MemoryPreferences>();
    emptyStore->setString(c.key, "");
    SettingsRepository emptyRepository(emptyStore);
    const SettingsModel loaded = emptyRepository.load();
    // Saving the unchanged record shows what the load made of the empty text: a field without a
    // value removes its key, an empty string is written back.
    emptyRepository.save(loaded);
    if (c.readsAsNone) {
      EXPECT_EQ(loaded.*c.field, std::nullopt);
      EXPECT_FALSE(emptyStore->contains(c.key)) << "the next save removes it";
    } else {
      // For the separator and the colon, empty text is a choice of its own, distinct from having
      // no value.
      EXPECT_EQ(loaded.*c.field, std::optional<std::string>(""));
      EXPECT_EQ(emptyStore->value(c.key), std::optional<Value>(std::string("")));
    }
  }
  // The locale is a plain text: empty means "follow the operating system" and is still written.
  store->setString("settings_locale", "");
  EXPECT_EQ(repository.load().locale, "");
  repository.save(repository.load());
  EXPECT_EQ(store->value("settings_locale"), std::optional<Value>(std::string("")));
}

TEST_F(SettingsRepositoryTest, ADayStartWithOneDigitPartsLoadsAndIsWrittenWithTwo) {
  // "7:5" means five past seven, not ten to eight: the minute is read as a number, and the save
  // pads both parts to "07:05".
  store->setString("settings_day_start_time", "7:5");
  const SettingsModel loaded = repository.load();
  ASSERT_TRUE(loaded.dayStartTime.has_value());
  EXPECT_EQ(loaded.dayStartTime->hour(), 7);
  EXPECT_EQ(loaded.dayStartTime->minute(), 5);
  EXPECT_EQ(*loaded.dayStartTime, DateTime::local(0, 1, 1, 7, 5));
  repository.save(loaded);
  EXPECT_EQ(store->value("settings_day_start_time"), std::optional<Value>(std::string("07:05")));

  // Seconds are read but not written.
  store->setString("settings_day_start_time", "07:05:30");
  EXPECT_EQ(repository.load().dayStartTime, DateTime::local(0, 1, 1, 7, 5, 30));
  // Saving drops the 30 seconds, so loading once more would give 07:05:00.
  repository.save(repository.load());
  EXPECT_EQ(store->value("settings_day_start_time"), std::optional<Value>(std::string("07:05")));
}

struct BadValueCase {
  const char* name;
  const char* key;
  Value stored;
};

// Makes GoogleTest show the case name instead of the bytes of the struct.
void PrintTo(const BadValueCase& c, std::ostream* out) {
  *out << c.name;
}

class BadStoredValueTest : public ::testing::TestWithParam<BadValueCase> {};

// Only a change from outside the program stores such values; each one must cost only its own
// setting, never the start of the program.
TEST_P(BadStoredValueTest, LoadsAsTheDefaultWithAWarning) {
  const BadValueCase& c = GetParam();
  auto store = std::make_shared<test::MemoryPreferences>();
  SettingsRepository repository(store);
  // Starts from a store in which every key is valid and differs from its default, so a load that
  // gave up and returned all defaults would fail the comparison below.
  repository.save(everyFieldSet());
  // Picks the setter by the type held in the variant, so that the value lands in the store with
  // exactly that type. A wrong type is what many of the cases are about.
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
          store->setString(c.key, value);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          store->setInt(c.key, value);
        } else if constexpr (std::is_same_v<T, double>) {
          store->setDouble(c.key, value);
        } else {
          // What is left after text, integer and double is the boolean.
          store->setBool(c.key, value);
        }
      },
      c.stored);

  // Created only after the store is prepared, so the warnings counted below come from the load
  // alone.
  WarningLog log;
  const SettingsModel loaded = repository.load();

  // Exactly the bad key falls back: the expected value is every field set, with that one field
  // at its default.
  SettingsModel expected = everyFieldSet();
  const SettingsModel defaults;
  // Finds the model field through the same table as the repository, so a case needs only the key.
  // The field is itself a variant of member pointers, because the fields differ in type, and the
  // visit copies the default for whichever one it is.
  for (const auto& row : settingsKeys) {
    if (row.key == c.key) {
      std::visit([&](auto field) { expected.*field = defaults.*field; }, row.field);
    }
  }
  EXPECT_EQ(loaded, expected);
  // Stops here on a wrong count, as front() on an empty list would be undefined.
  ASSERT_EQ(log.warnings().size(), 1U);
  EXPECT_NE(log.warnings().front().find(c.key), std::string::npos) << log.warnings().front();
}

// The cases cover a wrong type, a number out of range and text that does not parse. Types are not
// converted, so the integer 31 is refused as a latitude. 0x1FF2196F3 needs 33 bits and must not be
// cut down to a valid colour. "-0:30" is there because a plain integer parse would turn "-0" into
// hour 0 and accept it. The text with a NUL byte gives its length explicitly, since it would
// otherwise end at "zh", a good locale.
INSTANTIATE_TEST_SUITE_P(
    Settings, BadStoredValueTest,
    ::testing::Values(
        BadValueCase{"ThemeModeSeven", "settings_theme_mode", std::int64_t{7}},
        BadValueCase{"ThemeModeNegative", "settings_theme_mode", std::int64_t{-1}},
        BadValueCase{"ThemeModeAsText", "settings_theme_mode", std::string("1")},
        BadValueCase{"ThemeColorAsText", "settings_theme_color", std::string("blue")},
        BadValueCase{"ThemeColorWiderThan32Bits", "settings_theme_color",
                     std::int64_t{0x1FF2196F3}},
        BadValueCase{"ThemeColorNegative", "settings_theme_color", std::int64_t{-1}},
        BadValueCase{"LocaleAsInt", "settings_locale", std::int64_t{5}},
        BadValueCase{"LocaleC", "settings_locale", std::string("C")},
        BadValueCase{"LocaleOfOneLetter", "settings_locale", std::string("e")},
        BadValueCase{"LocaleWithANulByte", "settings_locale", std::string("zh\0", 3)},
        BadValueCase{"TimezoneAsBool", "settings_timezone", true},
        BadValueCase{"TimezoneUnknown", "settings_timezone", std::string("No/Such_Zone")},
        BadValueCase{"LatitudeAsText", "settings_location_lat", std::string("31.2")},
        BadValueCase{"LatitudeAsInt", "settings_location_lat", std::int64_t{31}},
        BadValueCase{"LatitudeBeyondThePole", "settings_location_lat", 95.0},
        BadValueCase{"LatitudeNotANumber", "settings_location_lat", std::nan("")},
        BadValueCase{"LongitudeInfinite", "settings_location_lng",
                     std::numeric_limits<double>::infinity()},
        BadValueCase{"LongitudeBeyond180", "settings_location_lng", -180.5},
        BadValueCase{"ServerUrlAsInt", "settings_server_url", std::int64_t{8080}},
        BadValueCase{"LogCleanupAsDouble", "settings_log_cleanup_days", 3.5},
        BadValueCase{"TrashCleanupAsText", "settings_trash_cleanup_days", std::string("180")},
        BadValueCase{"SeparatorAsInt", "settings_separator", std::int64_t{0}},
        BadValueCase{"DayStartWithOnePart", "settings_day_start_time", std::string("7")},
        BadValueCase{"DayStartWithATextMinute", "settings_day_start_time", std::string("7:x")},
        BadValueCase{"DayStartAtHour24", "settings_day_start_time", std::string("24:00")},
        BadValueCase{"DayStartWithASign", "settings_day_start_time", std::string("-0:30")},
        BadValueCase{"DayStartAsInt", "settings_day_start_time", std::int64_t{6}}),
    [](const ::testing::TestParamInfo<BadValueCase>& param) {
      // The names double as test names, so they must be unique and hold only letters and digits.
      return std::string(param.param.name);
    });

// The limits themselves belong to the valid ranges, so none of these values may fall back or log a
// warning.
TEST_F(SettingsRepositoryTest, ValuesAtTheEdgesOfTheirRangesLoad) {
  store->setInt("settings_theme_mode", 2);
  store->setInt("settings_theme_color", 0xFFFFFFFF);
  store->setDouble("settings_location_lat", -90);
  store->setDouble("settings_location_lng", 180);
  WarningLog log;
  const SettingsModel loaded = repository.load();
  EXPECT_EQ(loaded.themeMode, ThemeMode::dark);
  EXPECT_EQ(loaded.themeColor, 0xFFFFFFFFU);
  // Both numbers are exact in a double, so plain equality is enough here.
  EXPECT_EQ(loaded.location(), (std::array<double, 2>{-90, 180}));
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(SettingsRepositoryTest, AFailedWriteDoesNotStopTheOtherKeysAndIsRethrown) {
  // From here on the store refuses writes but still counts the attempts.
  store->setFailing(true);
  const int before = store->writeCount();
  EXPECT_THROW(repository.save(everyFieldSet()), model::PreferencesError);
  // One attempt per key proves that the first failure did not end the loop; the error is thrown
  // only after the last key was tried.
  EXPECT_EQ(store->writeCount() - before, static_cast<int>(settingsKeys.size()));
}

TEST(SettingsRepositoryNullTest, RefusesANullStore) {
  // The refusal comes from the constructor, so a missing store shows at once and not at the first
  // load.
  EXPECT_THROW(SettingsRepository(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace qm::services
