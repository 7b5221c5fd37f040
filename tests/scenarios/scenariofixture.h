#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/compositionroot.h"
#include "app/shell/mainwindow.h"
#include "model/datetime.h"
#include "pages/common/router.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/fakefilepicker.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"
#include "tests/support/tempdir.h"

namespace qm::data {
class AppDatabase;
}
namespace qm::model {
struct Task;
}

namespace qm::test::scenarios {

// The desktop's notifications, recorded.
class RecordedNotifications;

// What a user's machine keeps between two starts of the program: the data folder with its
// database file, the preferences, and the clipboard and file dialog they share with other
// programs.
struct Profile {
  Profile();
  ~Profile();

  TempDir folder;
  std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
  std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
  // The answers of the file dialogs, queued by the test before the action that asks.
  std::shared_ptr<FakeFilePicker> files = std::make_shared<FakeFilePicker>();
  // The desktop's downloads folder; none unless a test gives one.
  std::function<std::optional<std::filesystem::path>()> downloadsFolder;
};

// The whole program as its composition root builds it, over a profile in a temporary folder, on
// the offscreen platform, with the built-in inference service, a network that refuses every
// connection (the sync servers of a fresh database are on this machine, where nothing listens)
// and no credentials. The clock stands still at `kFirstMorning` until a test moves it; posted work
// runs when the fixture pumps, delayed work when it lets time pass.
class ScenarioFixture : public testing::Test {
 protected:
  // Tuesday 9 June 2026, 09:00 in Shanghai.
  static model::DateTime firstMorning() { return model::DateTime::utc(2026, 6, 9, 1); }
  static constexpr const char* kSystemZone = "Asia/Shanghai";

  ScenarioFixture();
  ~ScenarioFixture() override;

  // Starts the program over the profile and waits until its first page has loaded.
  void startProgram(Profile& profile);
  void startProgram() { startProgram(profile); }
  // Ends the run as closing the window does.
  void stopProgram();
  // Writes into the profile's data file while no program runs (a file brought from elsewhere).
  void writeDataFile(Profile& target, const std::function<void(data::AppDatabase&)>& write);

  app::CompositionRoot& program() const { return *m_program; }
  app::MainWindow& window() const;
  QWidget* currentPage() const;
  // The object name of the page shown now.
  std::string pageName() const;
  ManualClock& clock() { return m_clock.clock(); }
  data::AppDatabase& database() const;

  // Runs the event loop and the posted work until neither has anything left to do.
  void pump();
  // Moves the clock and the delayed work forward together, then pumps.
  void letTimePass(std::int64_t ms);
  // The titles of the desktop notifications shown so far in this run, oldest first.
  std::vector<std::string> notificationsShown() const;
  // Pumps until the condition holds; false when it still fails after the time limit.
  bool waitFor(const std::function<bool()>& condition, int limitMs = 5000);

  // The widget of the type and object name anywhere in the window (its pages, overlays and
  // dialogs); none when there is none or it is hidden.
  template <class W = QWidget>
  W* find(const QString& name) const {
    for (W* widget : window().findChildren<W*>(name)) {
      if (widget->isVisible()) {
        return widget;
      }
    }
    return nullptr;
  }
  template <class W = QWidget>
  W* find(const char* name) const {
    return find<W>(QString::fromUtf8(name));
  }
  // As find, but fails the test when the widget is missing.
  template <class W = QWidget>
  W* need(const char* name) const {
    W* widget = find<W>(name);
    EXPECT_NE(widget, nullptr) << "no visible " << name;
    return widget;
  }
  // The widget of the name inside another.
  template <class W = QWidget>
  static W* inside(const QObject* parent, const char* name) {
    return parent ? parent->findChild<W*>(QString::fromUtf8(name)) : nullptr;
  }

  // The text of the visible label of the name, empty when there is none.
  std::string labelText(const char* name) const;
  // The title the page shown now has in its header.
  std::string pageTitle() const;
  // The snackbar's text while one shows.
  std::optional<std::string> snackbar() const;
  // Every snackbar shown since the last call (each one as it came up, while it was shown).
  std::vector<std::string> takeSnackbars();
  // The dialog open now, none when there is none.
  QDialog* openDialog() const;
  // The task rows of the day list shown now, top to bottom: their first line, and the second
  // line after " | " when they have one ("Stretch | 08:30").
  std::vector<std::string> dayRows() const;
  // The row of the shown day list whose first line is the text; -1 when there is none.
  int dayRow(const std::string& title) const;

  // The plan rows of the plans page or category shown now, top to bottom.
  std::vector<std::string> planRows() const;
  // Puts the keyboard's current row of the visible list view of the object name on the row whose
  // text is given, and presses the key there (Return opens, Space ticks). False when no such row
  // is shown.
  bool keyOnRow(const char* listName, const std::string& text, int key = Qt::Key_Return);

  // Opens the popup menu with the button of the object name and chooses its entry of the object
  // name, as the mouse does.
  void chooseFromMenu(const char* menuButton, const char* entryName);

  // Clicks a button as the mouse does and pumps.
  void click(QAbstractButton* button);
  void click(const char* name);
  // Clicks a widget that is no button (a row) in its middle and pumps.
  void tap(QWidget* widget);
  void tap(const char* name) { tap(need(name)); }
  // Types into the focused widget or the given one, then pumps.
  void type(QWidget* field, const QString& text);
  void type(const QString& text);
  void key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // A key pressed on the keyboard: it goes to the widget with the focus, in the window or one of
  // its dialogs.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Opens the navigation menu with Ctrl+M and clicks the entry of the object name, or the entry
  // of the title.
  void openFromMenu(const char* entryName);
  void openFromMenuTitled(const QString& title);
  // The entries of the navigation menu, opened and closed again, top to bottom with their titles.
  std::vector<std::string> menuTitles();
  // Answers the open message or list dialog through its button of the object name, or the row.
  void answerDialog(const char* buttonName);
  void chooseListRow(int row);
  void chooseListRow(const std::string& text);

  Profile profile;

 private:
  void watchSnackbars();
  void activateAsTheDesktopDoes();
  // The widget a key pressed now goes to.
  QWidget* keyboardTarget() const;

  ScopedManualClock m_clock{firstMorning()};
  std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>();
  std::shared_ptr<RecordedNotifications> m_notifications;
  Profile* m_profile = nullptr;
  std::unique_ptr<app::CompositionRoot> m_program;
  std::vector<std::string> m_snackbars;
  std::optional<std::string> m_lastSnackbar;
};

}  // namespace qm::test::scenarios
