/*
 * Tests a preferences store that keeps its values in an INI file through QSettings, from plain
 * round trips to failing disks and killed writes. Each test works in its own temporary folder,
 * writes through one store and reads the result through another opened on a copy of the file,
 * which shows what is on the disk and not what Qt remembers. The store has a view in memory and a
 * file, and much of the testing is about when the two may differ: while writes are held or
 * grouped, and after a write has failed. Faults are injected through replaceable write and sync
 * calls, or by putting folders, links and permissions in the way.
 */
#include "app/qt/qsettingspreferencesstore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/datetime.h"
#include "model/errors.h"
#include "model/logger.h"
#include "model/settingsmodel.h"
#include "services/settingsrepository.h"
#include "tests/app/qt/qtapplication.h"

namespace qm::app {
namespace {

using model::SettingsModel;

class QSettingsPreferencesStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qtApplication();
    ASSERT_TRUE(folder.isValid());
  }

  // In folders that do not exist yet, as on a first start.
  QString path() const {
    return folder.filePath(QStringLiteral("config/quillmor/preferences.ini"));
  }
  // Each call makes a separate store. In a statement such as open()->setString(...) it is
  // destroyed at the end of that statement.
  std::unique_ptr<QSettingsPreferencesStore> open() const {
    return std::make_unique<QSettingsPreferencesStore>(path());
  }
  // As after a restart: Qt shares the parsed file between the objects of one process, so the file
  // is read under another name, which makes Qt parse it afresh.
  std::unique_ptr<QSettingsPreferencesStore> reopen() {
    // The counter gives each copy a new name, since QFile::copy does not overwrite and a repeated
    // name could meet Qt's cached content. The preferences file must exist by now.
    const QString copy = folder.filePath(QStringLiteral("restart-%1.ini").arg(++m_restarts));
    EXPECT_TRUE(QFile::copy(path(), copy));
    // This store is bound to the copy, so writing through it would not change the file at path().
    return std::make_unique<QSettingsPreferencesStore>(copy);
  }
  // As the user would edit it, in folders made for it if need be.
  void writeFile(const QByteArray& content) const {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Nothing is flushed here; the QFile's destructor closes the file and so completes the write.
    file.write(content);
  }

  QTemporaryDir folder;

 private:
  int m_restarts = 0;
};

TEST_F(QSettingsPreferencesStoreTest, EverySettingSurvivesARestart) {
  // The values sit at the edges: a colour above the signed 32-bit range, the smallest and largest
  // 64-bit integers, backslashes, commas and non-ASCII text. The colon is an empty text, which
  // must come back as a text and not as "no value".
  const SettingsModel settings = SettingsModel{}.copyWith({
      .themeMode = model::ThemeMode::light,
      .themeColor = 0xFFFFFFFFU,
      .backgroundImage = std::string("C:\\Users\\me\\Pictures\\light, bright.png"),
      .backgroundImageDark = std::string("/图片/暗.png"),
      .locale = "zh",
      .timezone = std::string("America/Argentina/Buenos_Aires"),
      .latitude = 31.2304,
      .longitude = -0.1,
      .serverUrl = "http://127.0.0.1:8080/infer/?a=1&b=2",
      .exportTaskMinTimeTakenMinutes = std::numeric_limits<std::int64_t>::min(),
      .logCleanupDays = -5,
      .trashCleanupDays = std::numeric_limits<std::int64_t>::max(),
      .separator = std::string(" ; "),
      .colon = std::string(""),
      .dayStartTime = model::DateTime::local(0, 1, 1, 23, 59),
  });
  {
    // The block ends this store before the file is copied for the second comparison.
    services::SettingsRepository repository{std::shared_ptr<services::PreferencesStore>(open())};
    repository.save(settings);
    EXPECT_EQ(repository.load(), settings) << "within the run";
  }
  services::SettingsRepository reopened{std::shared_ptr<services::PreferencesStore>(reopen())};
  EXPECT_EQ(reopened.load(), settings) << "after a restart";

  // And the defaults remove what has no value.
  services::SettingsRepository(std::shared_ptr<services::PreferencesStore>(open()))
      .save(SettingsModel{});
  const auto store = reopen();
  // A setting without a value must lose its key. An empty entry would read as an empty text, which
  // is a different setting.
  EXPECT_FALSE(store->contains("settings_timezone"));
  EXPECT_FALSE(store->contains("settings_location_lat"));
  EXPECT_FALSE(store->contains("settings_colon"));
  EXPECT_EQ(store->getString("settings_locale"), std::optional<std::string>(""));
  EXPECT_EQ(store->getString("settings_server_url"), std::optional<std::string>("builtin:"));
  EXPECT_EQ(services::loadSettings(*store), SettingsModel{});
}

TEST_F(QSettingsPreferencesStoreTest, TextsThatIniFilesTreatSpeciallyComeBackUnchanged) {
  // Each text meets something INI files or QSettings give a meaning to: commas make lists, a
  // leading @ marks a typed value, semicolons start comments, outer blanks are trimmed. The text
  // with a NUL needs its length of 8, or it would end after "nul". "\x01" is split from "fe"
  // because the hex escape would otherwise take in those letters too.
  const std::vector<std::string> texts{"",
                                       " ",
                                       "  padded  ",
                                       "a, b",
                                       "a,b",
                                       "\"quoted\"",
                                       "@Variant(x)",
                                       "@",
                                       "key=value; # not a comment",
                                       "[section]",
                                       "back\\slash",
                                       "two\nlines",
                                       "tab\there",
                                       "早餐：面包，牛奶",
                                       "\xF0\x9F\x98\x80",
                                       "true",
                                       "12",
                                       std::string("nul\0byte", 8),
                                       "\x01"
                                       "fe",
                                       "bell\a\r\v"};
  {
    const auto store = open();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      store->setString("text_" + std::to_string(i), texts[i]);
    }
    // Keys in a group and keys QSettings escapes.
    store->setString("group/inner", "in a group");
    // QSettings writes keys without a group under [General], so a real group of that name must be
    // told apart from them.
    store->setString("General/x", "a group named General");
    // QSettings writes such characters in a key as percent escapes, a blank as %20, and has to
    // turn them back on reading.
    store->setString("key with space, 键", "escaped key");
  }
  const auto store = reopen();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(store->getString("text_" + std::to_string(i)), std::optional<std::string>(texts[i]))
        << i;
  }
  EXPECT_EQ(store->getString("group/inner"), "in a group");
  EXPECT_EQ(store->getString("General/x"), "a group named General");
  EXPECT_EQ(store->getString("key with space, 键"), "escaped key");
}

TEST_F(QSettingsPreferencesStoreTest, ValuesOfOtherTypesInAHandEditedFileSurviveTheNextWrite) {
  open();
  // Three values that are not plain texts: an unquoted comma makes a list, @Invalid() is an empty
  // value, and @ByteArray holds raw bytes. The doubled backslash is C++ escaping; the file
  // contains \x1.
  writeFile(
      "[General]\n"
      "list=a, b\n"
      "empty_list=@Invalid()\n"
      "bytes=@ByteArray(raw\\x1)\n");
  // Setting an unrelated key rewrites the whole file, so the values above have to be carried over.
  open()->setString("settings_locale", "en");
  const auto store = reopen();
  // Read with plain QSettings, which shows the stored types. The path is that of the copy reopen()
  // made.
  const QSettings settings(store->filePath(), QSettings::IniFormat);
  EXPECT_EQ(settings.value(QStringLiteral("list")).toStringList(),
            QStringList({QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(settings.value(QStringLiteral("bytes")).toByteArray(), QByteArray("raw\x01"));
  // An invalid value has no content to compare, so only the presence of its key is checked.
  EXPECT_TRUE(settings.contains(QStringLiteral("empty_list")));
  EXPECT_EQ(store->getString("settings_locale"), "en");
}

TEST_F(QSettingsPreferencesStoreTest, NumbersAndBooleansComeBackExactly) {
  // 0.1 + 0.2 is 0.30000000000000004 and needs 17 significant digits to come back as the same
  // number. 5e-324 is the smallest positive double, and the last entry is the largest.
  const std::vector<double> doubles{
      31.2304, -121.4737, 0.1 + 0.2, 1e-300, -0.0, 90, 5e-324, std::numeric_limits<double>::max()};
  // 0xFF2196F3 is 4279342835, which is more than a signed 32-bit integer holds.
  const std::vector<std::int64_t> ints{0, -1, 0xFF2196F3, std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max()};
  {
    const auto store = open();
    for (std::size_t i = 0; i < doubles.size(); ++i) {
      store->setDouble("double_" + std::to_string(i), doubles[i]);
    }
    for (std::size_t i = 0; i < ints.size(); ++i) {
      store->setInt("int_" + std::to_string(i), ints[i]);
    }
    store->setBool("yes", true);
    store->setBool("no", false);
  }
  const auto store = reopen();
  for (std::size_t i = 0; i < doubles.size(); ++i) {
    EXPECT_EQ(store->getDouble("double_" + std::to_string(i)), std::optional<double>(doubles[i]))
        << i;
  }
  for (std::size_t i = 0; i < ints.size(); ++i) {
    EXPECT_EQ(store->getInt("int_" + std::to_string(i)), std::optional<std::int64_t>(ints[i])) << i;
  }
  EXPECT_EQ(store->getBool("yes"), std::optional<bool>(true));
  EXPECT_EQ(store->getBool("no"), std::optional<bool>(false));
  EXPECT_EQ(store->getInt("absent"), std::nullopt);
}

TEST_F(QSettingsPreferencesStoreTest, ATextOfAnotherTypeIsATypeErrorWithinARunAndAfterIt) {
  {
    const auto store = open();
    store->setString("word", "abc");
    store->setDouble("half", 0.5);
    store->setString("spaced", " 7");
    // Neither a word nor a fraction passes as an integer or a boolean: 0.5 is refused, not rounded
    // to 0 or taken as true.
    for (const char* key : {"word", "half"}) {
      EXPECT_THROW(store->getInt(key), model::TypeError) << key;
      EXPECT_THROW(store->getBool(key), model::TypeError) << key;
    }
    EXPECT_THROW(store->getDouble("word"), model::TypeError);
  }
  // In the first store the values still had the types they were set with; from here on they are
  // texts parsed from the file, and the same requests must be refused.
  const auto store = reopen();
  EXPECT_THROW(store->getInt("word"), model::TypeError);
  EXPECT_THROW(store->getInt("half"), model::TypeError);
  EXPECT_EQ(store->getDouble("half"), std::optional<double>(0.5));
  // The file keeps no types: a number written as such is also its text.
  EXPECT_EQ(store->getString("half"), std::optional<std::string>("0.5"));
}

TEST_F(QSettingsPreferencesStoreTest, AHandEditedFileWithBadValuesStillLoadsWithDefaults) {
  open();
  // Four lines are unusable: a theme mode out of range, a colour that is no number, a latitude
  // that is not a number, and a separator that parses as a list. The other three are good and must
  // survive beside them.
  writeFile(
      "[General]\n"
      "settings_theme_mode=7\n"
      "settings_theme_color=blue\n"
      "settings_location_lat=nan\n"
      "settings_location_lng=121.5\n"
      "settings_separator=a, b\n"
      "settings_log_cleanup_days=12\n"
      "settings_day_start_time=7:5\n");
  std::vector<std::string> warnings;
  // Installed before the load, because the warnings are raised while the settings are read.
  model::ScopedLogSink sink([&](model::LogLevel level, std::string_view message) {
    if (level == model::LogLevel::warning) {
      warnings.emplace_back(message);
    }
  });
  const SettingsModel loaded = services::loadSettings(*open());
  EXPECT_EQ(loaded.themeMode, model::ThemeMode::system);
  EXPECT_EQ(loaded.themeColor, SettingsModel::defaultThemeColor);
  EXPECT_EQ(loaded.latitude, std::nullopt);
  EXPECT_EQ(loaded.longitude, std::optional<double>(121.5));
  EXPECT_EQ(loaded.separator, std::nullopt) << "an unquoted comma makes a list, not a text";
  EXPECT_EQ(loaded.logCleanupDays, 12);
  // "7:5" needs no leading zeros and is read as 07:05; the date part is only a carrier for the
  // time.
  EXPECT_EQ(loaded.dayStartTime, model::DateTime::local(0, 1, 1, 7, 5));
  // One warning for each unusable line, so a bad value is reported and does not stop the others.
  EXPECT_EQ(warnings.size(), 4U);
}

TEST_F(QSettingsPreferencesStoreTest, AFirstStartThatOnlyReadsLeavesNothingBehind) {
  const auto store = open();
  EXPECT_EQ(services::loadSettings(*store), SettingsModel{}) << "a missing file reads as empty";
  EXPECT_FALSE(store->contains("settings_locale"));
  // Start-up holds its writes until the first frame: still nothing on the disk.
  store->holdWrites();
  // Held in memory: the next line reads it back although there is no file yet.
  store->setString("settings_timezone", "Asia/Shanghai");
  EXPECT_EQ(store->getString("settings_timezone"), "Asia/Shanghai");
  // The check is on the outermost folder, so not even an empty directory may have been made.
  EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("config"))));

  // The first write to the disk happens here and has to create both folders on the way.
  store->releaseWrites();
  ASSERT_TRUE(QFileInfo::exists(path()));
  EXPECT_EQ(reopen()->getString("settings_timezone"), "Asia/Shanghai");
  // The hold is over, so this is on the disk by the time reopen() copies the file, with the store
  // still open.
  store->setString("settings_locale", "zh");
  const auto restarted = reopen();
  EXPECT_EQ(restarted->getString("settings_timezone"), "Asia/Shanghai");
  EXPECT_EQ(restarted->getString("settings_locale"), "zh");
}

TEST_F(QSettingsPreferencesStoreTest, TheFileAndItsFoldersAreTheOwnersOnly) {
  const auto store = open();
  store->setString("settings_locale", "en");
  // Read and write for the owner, 0600 in octal. A folder also needs the execute bit to be
  // entered, which makes 0700.
  constexpr auto ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  constexpr auto ownerFolder = ownerFile | QFileDevice::ExeOwner;
  // Qt reports the owner's rights twice (as owner and as user); compare the owner, group and
  // other bits only.
  constexpr auto bits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFileInfo(path()).permissions() & bits, ownerFile);
  EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("config/quillmor"))).permissions() & bits,
            ownerFolder);
  // The outer folder is checked too, since the store creates both levels and each needs the narrow
  // rights.
  EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("config"))).permissions() & bits, ownerFolder);
}

// Each statement opens and ends its own store, so the removal works on a key that came from the
// file. Removing a key that does not exist must pass without an error.
TEST_F(QSettingsPreferencesStoreTest, RemoveTakesTheKeyOutOfTheFile) {
  open()->setInt("settings_log_cleanup_days", 5);
  open()->remove("settings_log_cleanup_days");
  open()->remove("never_there");
  EXPECT_FALSE(reopen()->contains("settings_log_cleanup_days"));
}

TEST_F(QSettingsPreferencesStoreTest, WritesMadeTogetherReachTheFileOnceAtTheEnd) {
  // Shared, because the repository further down takes the same store.
  const std::shared_ptr<QSettingsPreferencesStore> store = open();
  store->setString("settings_locale", "en");
  // Changes made inside the callback count at once for this store, while the file keeps its
  // earlier content until the callback has returned.
  store->writeTogether([&] {
    store->setString("settings_locale", "zh");
    store->setInt("settings_log_cleanup_days", 9);
    // The last change to a key decides: "zh" was set a moment ago, yet what reaches the file is
    // the removal.
    store->remove("settings_locale");
    EXPECT_EQ(store->getInt("settings_log_cleanup_days"), std::optional<std::int64_t>(9));
    // Copies the file in the middle of the group, so it still has "en" and no clean-up entry.
    const auto meanwhile = reopen();
    EXPECT_EQ(meanwhile->getString("settings_locale"), std::optional<std::string>("en"));
    EXPECT_FALSE(meanwhile->contains("settings_log_cleanup_days"));
  });
  const auto after = reopen();
  EXPECT_FALSE(after->contains("settings_locale"));
  EXPECT_EQ(after->getInt("settings_log_cleanup_days"), std::optional<std::int64_t>(9));

  // A group that cannot be kept fails as a whole.
  ASSERT_TRUE(QFile::remove(path()));
  ASSERT_TRUE(QDir().mkdir(path()));
  services::SettingsRepository repository{store};
  // The folder now standing at the file's path cannot be replaced by a file, so the write at the
  // end of the group fails and the error comes out of save.
  EXPECT_THROW(repository.save(SettingsModel{}), model::PreferencesError);
}

TEST_F(QSettingsPreferencesStoreTest, HeldWritesAreReadableAtOnceAndReachTheFileOnRelease) {
  auto store = open();
  store->setString("kept", "before");
  store->holdWrites();
  store->setString("held", "value");
  // A group that ends during a hold does not write either; its values wait for the release with
  // the others.
  store->writeTogether([&] { store->setBool("grouped", true); });
  EXPECT_EQ(store->getString("held"), "value");
  // QSettings would write them on its own at the event loop's next turn.
  QCoreApplication::sendPostedEvents();
  // Delivers the delayed write that QSettings schedules for itself. Without these two calls the
  // checks below could pass only because the event loop had not turned yet.
  QCoreApplication::processEvents();
  EXPECT_EQ(reopen()->getString("held"), std::nullopt);
  EXPECT_EQ(reopen()->getBool("grouped"), std::nullopt);

  store->releaseWrites();
  const auto restarted = reopen();
  EXPECT_EQ(restarted->getString("kept"), "before");
  EXPECT_EQ(restarted->getString("held"), "value");
  EXPECT_EQ(restarted->getBool("grouped"), true);
  // The release ends the hold for good, so this needs no second call to reach the file.
  store->setString("after", "x");
  EXPECT_EQ(reopen()->getString("after"), "x") << "writes after the release are kept at once";
}

TEST_F(QSettingsPreferencesStoreTest, AWriteThatCannotBeKeptFailsItsCall) {
  const auto store = open();
  store->setString("settings_locale", "en");
  // A folder where the file was: no rename can replace it, whoever runs the test.
  ASSERT_TRUE(QFile::remove(path()));
  ASSERT_TRUE(QDir().mkdir(path()));

  // The error comes from the very call that could not be kept, not from a later one.
  EXPECT_THROW(store->setString("settings_locale", "zh"), model::PreferencesError);
  EXPECT_EQ(store->getString("settings_locale"), std::optional<std::string>("zh"))
      << "the value stays in the run's view";
  // The removal is taken over in memory before the write fails, just as the value was.
  EXPECT_THROW(store->remove("settings_locale"), model::PreferencesError);

  // Once the file can be written again, so can the next value.
  ASSERT_TRUE(QDir().rmdir(path()));
  // Writing one key also brings the file up to date with the earlier changes that failed, here the
  // removal of the locale.
  store->setString("settings_colon", ":");
  const auto restarted = reopen();
  EXPECT_EQ(restarted->getString("settings_colon"), std::optional<std::string>(":"));
  EXPECT_EQ(restarted->getString("settings_locale"), std::nullopt)
      << "the removal failed to be kept, then was";
}

// A disk that fills up while the new content is written, or that fails to keep it.
struct FailingDisk {
  // Without a value the disk has no limit; 0 makes each write fail.
  std::optional<std::size_t> bytesLeft;
  bool syncFails = false;

  // The returned functions point back to this object. It must therefore outlive the store using
  // them, and changing its fields later changes how that store's writes go.
  PreferencesFileCalls calls() {
    return {.write = [this](int fd, const char* data, std::size_t size) -> long {
              // Takes what still fits and reports a short count, as a real disk does. With 20
              // bytes left, a write of 60 returns 20 and the attempt for the rest fails with
              // ENOSPC.
              if (bytesLeft && *bytesLeft == 0) {
                errno = ENOSPC;
                return -1;
              }
              const std::size_t now = bytesLeft ? std::min(size, *bytesLeft) : size;
              if (bytesLeft) {
                *bytesLeft -= now;
              }
              return static_cast<long>(::write(fd, data, now));
            },
            .sync =
                [this](int fd) {
                  // All bytes were accepted by then, so this is the case where only the sync
                  // reveals the loss.
                  if (syncFails) {
                    errno = EIO;
                    return -1;
                  }
                  return ::fsync(fd);
                }};
  }
};

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  // A function that returns a value cannot use ASSERT, so a failed open is recorded and the result
  // is empty.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

TEST_F(QSettingsPreferencesStoreTest, AWriteThatFailsHalfWayLeavesTheFileAsItWas) {
  struct Fault {
    const char* name;
    std::optional<std::size_t> bytesLeft;
    bool syncFails;
  };
  // 20 bytes cover "[General]" and its line end, which are 10, and only part of the first entry,
  // so the new content is cut in its middle.
  for (const Fault& fault :
       {Fault{"the disk fills up half way", 20, false}, Fault{"no byte can be written", 0, false},
        Fault{"the content does not reach the disk", std::nullopt, true}}) {
    SCOPED_TRACE(fault.name);
    // The cases share one folder, so the file left by the case before is removed first.
    ASSERT_TRUE(!QFileInfo::exists(path()) || QFile::remove(path()));
    // Declared before the store, which calls into it up to and including its destructor.
    FailingDisk disk;
    auto store = std::make_unique<QSettingsPreferencesStore>(path(), disk.calls());
    store->setString("settings_locale", "en");
    store->setInt("maintenance_marker", 42);
    // Taken after two good writes; this is the content each failed write must leave in place, byte
    // for byte.
    const QByteArray before = fileBytes(path());

    disk.bytesLeft = fault.bytesLeft;
    disk.syncFails = fault.syncFails;
    EXPECT_THROW(store->setString("settings_locale", "zh-CN, a longer value"),
                 model::PreferencesError);
    // A second failure on top of the first: in the half-way case the 20 bytes are used up by now,
    // so here the first byte is refused.
    EXPECT_THROW(store->remove("maintenance_marker"), model::PreferencesError);
    EXPECT_EQ(fileBytes(path()), before) << "the file is not replaced by a part of the new one";
    // The listing must hold the preferences file alone, so a failed write has to delete its
    // temporary file itself.
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("preferences.ini")})
        << "no temporary file is left behind";
    EXPECT_EQ(store->getString("settings_locale"), "zh-CN, a longer value") << "kept in memory";
    EXPECT_FALSE(store->contains("maintenance_marker"));

    // Once the disk takes writes again, the store's end keeps what the failed writes left.
    disk.bytesLeft.reset();
    disk.syncFails = false;
    // Destroying the store makes one more attempt to write, which brings both the changed locale
    // and the removed marker to the disk.
    store.reset();
    const auto restarted = reopen();
    EXPECT_EQ(restarted->getString("settings_locale"), "zh-CN, a longer value");
    EXPECT_FALSE(restarted->contains("maintenance_marker"));
  }
}

// Renaming a new file over the link would replace the link with an ordinary file and leave the
// real one stale. The write therefore has to go to the file the link leads to.
TEST_F(QSettingsPreferencesStoreTest, ALinkedFileIsWrittenWhereItIsAndStaysLinked) {
  const QString real = folder.filePath(QStringLiteral("dotfiles/preferences.ini"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(real).absolutePath()));
  QFile kept(real);
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("[General]\nsettings_colon=:\n");
  kept.close();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
  ASSERT_TRUE(QFile::link(real, path()));
  open()->setString("settings_locale", "zh");
  EXPECT_TRUE(QFileInfo(path()).isSymLink());
  EXPECT_TRUE(fileBytes(real).contains("settings_locale=zh"));
  // The entry that was there before must be carried into the new content.
  EXPECT_TRUE(fileBytes(real).contains("settings_colon=:"));
}

TEST_F(QSettingsPreferencesStoreTest, AFileThatCannotBeReadFailsTheOpening) {
  // Makes a directory at the very path where the file should be.
  ASSERT_TRUE(QDir().mkpath(path()));
  // Caught by hand and not with EXPECT_THROW, because the problem and the file name inside the
  // error are checked too.
  try {
    open();
    ADD_FAILURE() << "a folder opened as the file";
  } catch (const model::PreferencesFileError& refusal) {
    EXPECT_EQ(refusal.problem(), model::PreferencesFileProblem::notAFile);
    EXPECT_EQ(QString::fromStdString(refusal.file()), path());
  }
  EXPECT_TRUE(QFileInfo(path()).isDir()) << "left as it was";
}

// Permission bits do not stop root: the opening runs as "nobody" then.
TEST_F(QSettingsPreferencesStoreTest, AFileItsUserMayNotReadFailsTheOpeningUntouched) {
  open()->setString("settings_locale", "zh");
  const QByteArray before = fileBytes(path());
  // 0200 leaves the owner the right to write but not to read. The store could replace such a file,
  // and would then lose its content unseen.
  ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0200), 0);
  // Opens each folder from the file's up to the temporary one, here config/quillmor, config and
  // the folder itself, so that another user can reach the file. The climb stops at the first
  // parent outside the temporary folder.
  for (QString at = QFileInfo(path()).absolutePath(); at.startsWith(folder.path());
       at = QFileInfo(at).absolutePath()) {
    ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0777), 0);
  }
  // The change of user cannot be undone, so it happens in a child process that reports through its
  // exit code.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is changed first, since a process that has given up root may no longer change it.
    // Code 90 says that the change of user failed.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(90);
    }
    // Each path ends in _exit, which skips destructors and exit handlers. Otherwise the child
    // would delete the temporary folder and go on running tests of its own.
    try {
      QSettingsPreferencesStore store(path());
      ::_exit(1);
    } catch (const model::PreferencesFileError& refusal) {
      ::_exit(refusal.problem() == model::PreferencesFileProblem::unreadable ? 0 : 2);
    } catch (...) {
      ::_exit(3);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "0: refused as unreadable, 1: opened, 2 and 3: otherwise";
  // Gives the owner the right to read again, which the comparison below needs when the test does
  // not run as root.
  ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0600), 0);
  EXPECT_EQ(fileBytes(path()), before);
}

TEST_F(QSettingsPreferencesStoreTest, AFolderThatCannotBeMadeFailsTheOpeningWithTheFileNamed) {
  // A file where the folder of the preferences should be.
  QFile blocker(folder.filePath(QStringLiteral("config")));
  // An ordinary file now has the name "config", so no folder config/quillmor can be made under it.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.write("in the way");
  blocker.close();
  try {
    open();
    ADD_FAILURE() << "the file was made";
  } catch (const model::PreferencesFileError& refusal) {
    EXPECT_EQ(refusal.problem(), model::PreferencesFileProblem::cannotCreate);
    // The error names the preferences file that was asked for, not the file in the way.
    EXPECT_EQ(QString::fromStdString(refusal.file()), path());
  }
  EXPECT_EQ(fileBytes(blocker.fileName()), QByteArray("in the way"));
}

TEST_F(QSettingsPreferencesStoreTest, ALinkToAMissingFileFailsTheOpeningAndStaysALink) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
  // The folder "moved" does not exist either, so the link's target could not be created without
  // making a folder somewhere else.
  const QString nowhere = folder.filePath(QStringLiteral("moved/preferences.ini"));
  ASSERT_TRUE(QFile::link(nowhere, path()));
  try {
    open();
    ADD_FAILURE() << "the link was opened";
  } catch (const model::PreferencesFileError& refusal) {
    EXPECT_EQ(refusal.problem(), model::PreferencesFileProblem::cannotCreate);
  }
  EXPECT_TRUE(QFileInfo(path()).isSymLink());
  // The opening must not create the target, nor turn the link into a file.
  EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// ---- What an interrupted write leaves behind ---------------------------------------------

// The names in the folder that begin with the file's name and a dot.
QStringList temporaryNames(const QString& file) {
  const QFileInfo info(file);
  // The System flag brings in links whose target is missing, and Hidden the hidden names. Sorting
  // by name makes two results comparable as lists.
  return QDir(info.absolutePath())
      .entryList({info.fileName() + QStringLiteral(".*")},
                 QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A write killed between its temporary file and the rename leaves that file for good; the next
// store removes it, and only such files of its own, when it may first write.
TEST_F(QSettingsPreferencesStoreTest, TheLeftoversOfAKilledWriteGoWhenTheStoreMayFirstWrite) {
  open()->setString("settings_locale", "en");
  const QByteArray kept = fileBytes(path());
  const pid_t child = ::fork();
  if (child == 0) {
    // Killed once the new content is on the disk, before it takes the file's place.
    QSettingsPreferencesStore store(path(), {.write = {}, .sync = [](int) -> int { ::_exit(0); }});
    // The replaced sync ends the process with code 0 in the middle of this write, with the
    // temporary file complete but not yet renamed. Code 1 would mean that the write finished
    // without a sync.
    store.setString("settings_locale", "zh");
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const QStringList killed = temporaryNames(path());
  ASSERT_EQ(killed.size(), 1) << "the write left its temporary file";
  // The killed write must not have touched the file itself.
  EXPECT_EQ(fileBytes(path()), kept);

  // Beside it, what only looks like one, or is not this store's to remove.
  const QString dir = QFileInfo(path()).absolutePath() + QStringLiteral("/");
  // Lies outside the preferences folder and is reached through a link inside it, to show that
  // clearing up does not follow links.
  const QString victim = folder.filePath(QStringLiteral("victim.ini"));
  writeBytes(victim, "[General]\nmine=yes\n");
  // The file's name, a dot and six letters or digits: the form of a real leftover, so this one has
  // to go.
  writeBytes(dir + QStringLiteral("preferences.ini.q1W2e3"), "killed earlier");
  // Each name misses the pattern in one way: three characters or seven instead of six, a hyphen
  // among them, or a different file name in front. The last two fit it, but become a link and a
  // folder, which are not ordinary files.
  const QStringList others = {
      QStringLiteral("preferences.ini.bak"),    QStringLiteral("preferences.ini.abc1234"),
      QStringLiteral("preferences.ini.ab-12c"), QStringLiteral("preferences.inix.abc123"),
      QStringLiteral("other.ini.abc123"),       QStringLiteral("preferences.ini.LINK01"),
      QStringLiteral("preferences.ini.FOLDER"),
  };
  for (const QString& name : others) {
    if (name.endsWith(QStringLiteral("LINK01"))) {
      ASSERT_TRUE(QFile::link(victim, dir + name));
    } else if (name.endsWith(QStringLiteral("FOLDER"))) {
      ASSERT_TRUE(QDir().mkdir(dir + name));
      // Content inside the folder would show a removal that works its way down.
      writeBytes(dir + name + QStringLiteral("/inside"), "in a folder");
    } else {
      writeBytes(dir + name, "not a leftover");
    }
  }
  // The same name in the folder above is another folder's.
  const QString above =
      QFileInfo(dir).absolutePath() + QStringLiteral("/../preferences.ini.abc123");
  // The path resolves to config/preferences.ini.abc123, one level above the store's folder. The
  // name fits the pattern, so only its place protects it.
  writeBytes(above, "elsewhere");

  // Taken with both leftovers still present, as the state that reading and held writes must not
  // change.
  const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  {
    // A store that only reads, or whose writes are held (a start before its first frame),
    // changes nothing.
    EXPECT_EQ(open()->getString("settings_locale"), "en");
    const auto held = open();
    held->holdWrites();
    // A write is pending now, yet the listing below has to be the same as before.
    held->setString("settings_colon", ":");
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The first write this store may make, and so the moment at which the leftovers are cleared.
    held->releaseWrites();
  }
  // Built from the earlier listing by taking out just the two leftovers, so a file too many or too
  // few makes the comparison fail.
  QStringList expected = before;
  expected.removeAll(killed.front());
  expected.removeAll(QStringLiteral("preferences.ini.q1W2e3"));
  EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), expected);
  EXPECT_TRUE(QFileInfo(dir + QStringLiteral("preferences.ini.LINK01")).isSymLink());
  EXPECT_EQ(fileBytes(victim), QByteArray("[General]\nmine=yes\n")) << "a link's file is left";
  EXPECT_EQ(fileBytes(dir + QStringLiteral("preferences.ini.FOLDER/inside")),
            QByteArray("in a folder"));
  EXPECT_EQ(fileBytes(above), QByteArray("elsewhere"));
  // The locale is still the one from before the kill, and the held colon has been written beside
  // it.
  const auto restarted = reopen();
  EXPECT_EQ(restarted->getString("settings_locale"), "en") << "the killed write never landed";
  EXPECT_EQ(restarted->getString("settings_colon"), ":");
}

// A write under way in another process (or another store) holds its temporary file: a store
// that starts meanwhile leaves it alone, and the write lands.
TEST_F(QSettingsPreferencesStoreTest, ATemporaryFileThatAWriterHoldsIsLeftToIt) {
  open()->setString("settings_locale", "en");
  bool tidiedMeanwhile = false;
  QStringList during;
  PreferencesFileCalls calls{.write = {}, .sync = [&](int fd) {
                               // Sync is called when the temporary file is written but not yet
                               // renamed, so this records the writer's own name for it.
                               during = temporaryNames(path());
                               // Another start's store, whose first write looks for leftovers while
                               // this one is written.
                               QSettingsPreferencesStore other(path());
                               other.setString("settings_colon", ":");
                               // The other store's write has come and gone by now. Equal lists
                               // mean that it removed its own temporary file and left the
                               // writer's.
                               tidiedMeanwhile = temporaryNames(path()) == during;
                               // The real sync follows, so the interrupted write can go on to its
                               // rename.
                               return ::fsync(fd);
                             }};
  // The sync function refers to local variables of this test, which are declared earlier and so
  // outlive the writer.
  QSettingsPreferencesStore writer(path(), calls);
  EXPECT_NO_THROW(writer.setString("settings_locale", "zh"));
  EXPECT_EQ(during.size(), 1);
  EXPECT_TRUE(tidiedMeanwhile) << "the writer's temporary file was left to it";
  // The writer renames last, so its locale is the one in the file although another store wrote in
  // between.
  EXPECT_EQ(reopen()->getString("settings_locale"), "zh");
  EXPECT_TRUE(temporaryNames(path()).isEmpty());

  // A leftover that a process still holds goes only once nobody does.
  const QString held = QFileInfo(path()).absolutePath() + QStringLiteral("/preferences.ini.Held01");
  writeBytes(held, "being written");
  // flock belongs to an opened file, not to the process, so this lock stands in the way of a store
  // in the same process that opens the file itself.
  const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // A new store, whose first write meets the locked leftover and has to pass it by without
  // failing.
  open()->setString("settings_colon", ";");
  EXPECT_TRUE(QFileInfo::exists(held));
  ::close(fd);
  // Closing the descriptor has released the lock. This is again a new store, so its first write
  // looks for leftovers once more and now removes the file.
  open()->setString("settings_colon", ",");
  EXPECT_FALSE(QFileInfo::exists(held));
}

}  // namespace
}  // namespace qm::app
