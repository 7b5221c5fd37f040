/*
 * Moves the settings between the model and the preferences store, driven by the rows of
 * settingsKeys. Each row holds a pointer to a member, and std::visit picks the Reader or Writer
 * overload for that member's type, so loading and saving are the same loop with a different
 * visitor. Loading starts from a default-made model and lets single rows fail with a warning;
 * saving tries every row and reports the first failure at the end. A new kind of field needs a
 * storedTypeFor, a Reader and a Writer overload before this compiles.
 */
#include "services/settingsrepository.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "model/clocktime.h"
#include "model/datefunctions.h"
#include "model/enums.h"
#include "model/errors.h"
#include "model/logger.h"
#include "model/timezones.h"
#include "services/datelocalenamesbuilder.h"
#include "services/settingskeys.h"

namespace qm::services {

namespace {

using model::SettingsModel;

// The type each kind of field is stored as; the table must agree with it.
constexpr PreferenceType storedTypeFor(model::ThemeMode SettingsModel::*) {
  return PreferenceType::integer;
}
constexpr PreferenceType storedTypeFor(std::uint32_t SettingsModel::*) {
  return PreferenceType::integer;
}
constexpr PreferenceType storedTypeFor(std::int64_t SettingsModel::*) {
  return PreferenceType::integer;
}
constexpr PreferenceType storedTypeFor(std::string SettingsModel::*) {
  return PreferenceType::string;
}
constexpr PreferenceType storedTypeFor(std::optional<std::string> SettingsModel::*) {
  return PreferenceType::string;
}
constexpr PreferenceType storedTypeFor(std::optional<double> SettingsModel::*) {
  return PreferenceType::real;
}
constexpr PreferenceType storedTypeFor(std::optional<model::DateTime> SettingsModel::*) {
  return PreferenceType::string;
}

// Runs at compile time over every row. The overload is chosen by the member pointer's type, so a
// row whose storedAs contradicts its field stops the build instead of making every read of that
// key fail at run time.
constexpr bool tableTypesAgree() {
  for (const auto& row : settingsKeys) {
    if (std::visit([](auto field) { return storedTypeFor(field); }, row.field) != row.storedAs) {
      return false;
    }
  }
  return true;
}
static_assert(tableTypesAgree(), "a settings key is stored as another type than its field needs");

// A stored value of the right type that the settings cannot hold.
class UnusableSetting : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The shortest text that reads back as the same double.
std::string numberText(double value) {
  // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
  // so 32 always suffice and the error code need not be looked at.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

// A locale or zone the program cannot use would break every page that formats a date.
void checkText(const SettingsKey& row, const std::string& text) {
  // An empty text passes for every kind: for the locale it is a value of its own, meaning the
  // operating system's locale, and must not be reported as unusable.
  if (text.empty()) {
    return;
  }
  switch (row.textKind) {
    case TextKind::any:
      return;
    case TextKind::localeTag:
      if (!isUsableLocaleTag(text)) {
        throw UnusableSetting("\"" + text + "\" is not a locale the program can use");
      }
      return;
    case TextKind::timeZone:
      if (model::tryFindZone(text) == nullptr) {
        throw UnusableSetting("\"" + text + "\" is not a known time zone");
      }
      return;
  }
}

// Visitor that loads one row into `settings`. Each overload checks before it assigns and throws
// UnusableSetting for a value out of bounds, so the field still has its default when loadSettings
// catches the failure. An absent key is no failure and gives no warning.
struct Reader {
  const PreferencesStore& store;
  const SettingsKey& row;
  SettingsModel& settings;

  void operator()(model::ThemeMode SettingsModel::*field) const {
    constexpr auto count = model::EnumNames<model::ThemeMode>::names.size();
    if (const auto index = store.getInt(row.key)) {
      // Checked before the cast to the enum, which would accept any number. With the three names
      // system, light and dark, 0 to 2 pass and 3 is refused.
      if (*index < 0 || static_cast<std::uint64_t>(*index) >= count) {
        throw UnusableSetting("theme mode " + std::to_string(*index) + " is not 0 to " +
                              std::to_string(count - 1));
      }
      settings.*field = static_cast<model::ThemeMode>(*index);
    }
  }
  void operator()(std::uint32_t SettingsModel::*field) const {
    if (const auto value = store.getInt(row.key)) {
      // Compared in 64 bits, before narrowing: 4294967296 would otherwise wrap to 0 and load as a
      // transparent black instead of being refused.
      if (*value < 0 || *value > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) {
        throw UnusableSetting("colour " + std::to_string(*value) + " is not 0 to 0xFFFFFFFF");
      }
      settings.*field = static_cast<std::uint32_t>(*value);
    }
  }
  void operator()(std::int64_t SettingsModel::*field) const {
    if (const auto value = store.getInt(row.key)) {
      settings.*field = *value;
    }
  }
  void operator()(std::string SettingsModel::*field) const {
    if (auto value = store.getString(row.key)) {
      checkText(row, *value);
      settings.*field = std::move(*value);
    }
  }
  void operator()(std::optional<std::string> SettingsModel::*field) const {
    auto value = store.getString(row.key);
    // Has to come before checkText and the assignment: for a row with EmptyText::none a stored ""
    // becomes none, while for a row with EmptyText::kept it stays a text that is set but empty.
    if (value && value->empty() && row.emptyText == EmptyText::none) {
      value.reset();
    }
    if (value) {
      checkText(row, *value);
    }
    // Unlike the other overloads this also assigns when the key is absent, which sets the field to
    // none.
    settings.*field = std::move(value);
  }
  void operator()(std::optional<double> SettingsModel::*field) const {
    if (const auto value = store.getDouble(row.key)) {
      // Also refuses NaN, which no comparison admits.
      if (!(*value >= row.minimum && *value <= row.maximum)) {
        throw UnusableSetting(numberText(*value) + " is not " + numberText(row.minimum) + " to " +
                              numberText(row.maximum));
      }
      settings.*field = *value;
    }
  }
  void operator()(std::optional<model::DateTime> SettingsModel::*field) const {
    if (const auto text = store.getString(row.key)) {
      auto time = model::parseClockTime(*text);
      if (!time) {
        throw UnusableSetting(model::refusedClockTimeMessage(*text).english);
      }
      settings.*field = std::move(time);
    }
  }
};

// Visitor that stores one field under its row's key, in the form Reader expects back. A field
// without a value removes its key rather than skipping it; otherwise the older stored value would
// return at the next load.
struct Writer {
  PreferencesStore& store;
  const SettingsKey& row;
  const SettingsModel& settings;

  void operator()(model::ThemeMode SettingsModel::*field) const {
    store.setInt(row.key, static_cast<std::int64_t>(settings.*field));
  }
  void operator()(std::uint32_t SettingsModel::*field) const {
    store.setInt(row.key, std::int64_t{settings.*field});
  }
  void operator()(std::int64_t SettingsModel::*field) const {
    store.setInt(row.key, settings.*field);
  }
  void operator()(std::string SettingsModel::*field) const {
    store.setString(row.key, settings.*field);
  }
  void operator()(std::optional<std::string> SettingsModel::*field) const {
    const auto& value = settings.*field;
    // Mirrors the reading side: an empty text is removed just where Reader would turn it into
    // none, and is stored where empty has a meaning of its own.
    if (!value || (value->empty() && row.emptyText == EmptyText::none)) {
      store.remove(row.key);
    } else {
      store.setString(row.key, *value);
    }
  }
  void operator()(std::optional<double> SettingsModel::*field) const {
    if (const auto& value = settings.*field) {
      store.setDouble(row.key, *value);
    } else {
      store.remove(row.key);
    }
  }
  void operator()(std::optional<model::DateTime> SettingsModel::*field) const {
    if (const auto& value = settings.*field) {
      // Keeps hours and minutes only, so a day start of 06:30:45 loads as 06:30 in the next run.
      store.setString(row.key, model::formatHm(*value));
    } else {
      store.remove(row.key);
    }
  }
};

void warnUnusable(const SettingsKey& row, const std::exception& problem) {
  model::logWarning("Ignoring the stored value of " + std::string(row.key) + " (" + problem.what() +
                    "); using the default");
}

}  // namespace

SettingsRepository::SettingsRepository(std::shared_ptr<PreferencesStore> store)
    : m_store(std::move(store)) {
  // Tests the member, not the parameter, which is null after the move.
  if (!m_store) {
    throw std::invalid_argument("SettingsRepository needs a preferences store");
  }
}

model::SettingsModel SettingsRepository::load() const {
  return loadSettings(*m_store);
}

void SettingsRepository::save(const model::SettingsModel& settings) {
  m_store->writeTogether([&] {
    std::exception_ptr firstFailure;
    for (const auto& row : settingsKeys) {
      try {
        std::visit(Writer{*m_store, row, settings}, row.field);
      } catch (...) {
        // Keeps the first failure only; later ones are dropped so that the loop can go on to the
        // remaining keys.
        if (!firstFailure) {
          firstFailure = std::current_exception();
        }
      }
    }
    // Rethrown inside the callback, after the last row, so the failure passes out through
    // writeTogether to the caller of save.
    if (firstFailure) {
      std::rethrow_exception(firstFailure);
    }
  });
}

model::SettingsModel loadSettings(const PreferencesStore& store) {
  SettingsModel settings;
  for (const auto& row : settingsKeys) {
    // A reader assigns only a usable value, so a refused key keeps its default.
    try {
      // Only the two kinds of failure caught below fall back to the default; any other exception
      // ends the load and reaches the caller.
      std::visit(Reader{store, row, settings}, row.field);
    } catch (const model::TypeError& problem) {
      warnUnusable(row, problem);
    } catch (const UnusableSetting& problem) {
      warnUnusable(row, problem);
    }
  }
  return settings;
}

}  // namespace qm::services
