/*
 * Drives the whole program in-process for scenario tests: it builds the composition root over a
 * profile with substitutes for network, credentials, notifications and file picker, then operates
 * the real widgets with simulated mouse and key events. Input helpers look a widget up, send it
 * the event and end in pump, which alternates Qt's event loop with the manual scheduler until both
 * settle, so a test can read the result at once. The program and the fixture share that scheduler,
 * and waitFor repeats the pumping for results that need more than one round. startProgram has to
 * come before helpers that reach for the window, and stopProgram replaces the scheduler but leaves
 * the profile alone, so a second start finds the data of the first.
 */
#include "tests/scenarios/scenariofixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <exception>
#include <stdexcept>
#include <utility>

#include "app/main/approutes.h"
#include "app/shell/mainwindow.h"
#include "app/shell/navigationmenu.h"
#include "app/shell/pagestack.h"
#include "data/appdatabase.h"
#include "engine/connectivity.h"
#include "engine/credentialstore.h"
#include "engine/daytaskrows.h"
#include "engine/httptransport.h"
#include "engine/notificationbackend.h"
#include "model/task.h"
#include "pages/common/overlays.h"
#include "pages/common/qtdialogpresenter.h"
#include "pages/tasks/daylistmodel.h"
#include "tests/pages/common/widgetapplication.h"

namespace qm::test::scenarios {

// Stands outside the unnamed namespace because the header forward-declares this name for the
// fixture's shared pointer; inside it, this would be a different type.
class RecordedNotifications final : public engine::NotificationBackend {
 public:
  bool initialize() override { return true; }
  void show(std::int64_t, const std::string& title, const std::string&) override {
    shown.push_back(title);
  }
  void close(std::int64_t) override {}
  // Titles in the order of the calls; bodies and ids are dropped. notificationsShown hands out a
  // copy.
  std::vector<std::string> shown;
};

namespace {

// Refuses every connection, as this machine does where nothing listens.
class RefusingNetwork final : public engine::HttpTransport {
 public:
  explicit RefusingNetwork(model::Scheduler& scheduler) : m_scheduler(scheduler) {}
  model::Future<engine::HttpResponse> send(const engine::HttpRequest&) override {
    // The refusal travels in the future instead of being thrown from send, so the caller meets it
    // where it handles the outcome of a request.
    return model::Future<engine::HttpResponse>::failed(
        m_scheduler, std::make_exception_ptr(engine::HttpTransportError(
                         engine::HttpTransportError::Kind::connection, "Connection refused")));
  }

 private:
  model::Scheduler& m_scheduler;
};

// A credential store that holds nothing yet.
class NoCredentials final : public engine::CredentialStore {
 public:
  explicit NoCredentials(model::Scheduler& scheduler) : m_scheduler(scheduler) {}
  model::Future<std::optional<std::string>> read(const std::string&) override {
    return model::Future<std::optional<std::string>>::ready(m_scheduler, std::nullopt);
  }
  model::Future<std::monostate> write(const std::string&, const std::string&) override {
    // Reports success without keeping the value, so a later read still finds nothing.
    return model::Future<std::monostate>::ready(m_scheduler, {});
  }
  model::Future<std::monostate> remove(const std::string&) override {
    return model::Future<std::monostate>::ready(m_scheduler, {});
  }

 private:
  model::Scheduler& m_scheduler;
};

}  // namespace

Profile::Profile() = default;
Profile::~Profile() = default;

ScenarioFixture::ScenarioFixture() {
  // Qt needs its application object before the first widget exists, so this runs before a test
  // body can start the program.
  widgetApplication();
}

ScenarioFixture::~ScenarioFixture() {
  // A test that leaves early through a failed ASSERT still has its program closed here, while the
  // scheduler and the profile are alive.
  stopProgram();
}

void ScenarioFixture::startProgram(Profile& chosen) {
  // Ends a run still going, so tests may call startProgram twice in a row. It must come before the
  // next line, because stopProgram sets m_profile back to null.
  stopProgram();
  m_profile = &chosen;
  m_notifications = std::make_shared<RecordedNotifications>();
  app::Platform platform;
  // Sharing the scheduler is what lets pump and letTimePass decide when the program's posted and
  // delayed work runs.
  platform.scheduler = m_scheduler;
  // The lambda holds the profile's own store, not a copy of its contents, so what one run saves is
  // there for the next run over the same profile.
  platform.preferences = [store = chosen.preferences] {
    return std::shared_ptr<services::PreferencesStore>(store);
  };
  platform.systemTimeZone = [] { return std::optional<std::string>(kSystemZone); };
  platform.systemLocale = [] { return std::string("en-US"); };
  platform.transport = std::make_shared<RefusingNetwork>(*m_scheduler);
  // The path is worked out now and captured by value. The fixed file name is also the one
  // writeDataFile opens, and the two must stay the same.
  platform.databaseFile = [file = chosen.folder.file("quillmor.db")] { return file; };
  platform.clipboard = chosen.clipboard;
  platform.downloadsFolder = chosen.downloadsFolder;
  platform.filePicker = [files = chosen.files](QWidget&) {
    // The picker the window owns hands every question to the profile's one.
    struct Forward final : services::FilePicker {
      explicit Forward(std::shared_ptr<FakeFilePicker> to) : target(std::move(to)) {}
      void pickFileToOpen(const services::FilePickRequest& request, Answer answer) override {
        target->pickFileToOpen(request, std::move(answer));
      }
      void pickFileToSave(const services::FilePickRequest& request, Answer answer) override {
        target->pickFileToSave(request, std::move(answer));
      }
      std::shared_ptr<FakeFilePicker> target;
    };
    // The caller owns the forwarder, while the fake behind it stays shared with the profile, so
    // answers a test queues there reach whichever window asks.
    return std::make_unique<Forward>(files);
  };
  platform.notifications = m_notifications;
  platform.credentials = std::make_shared<NoCredentials>(*m_scheduler);
  platform.registerRoutes = &app::registerAppRoutes;
  m_program = std::make_unique<app::CompositionRoot>(std::move(platform));
  m_program->start();
  // The first frame, the database it opens and the first page's lists.
  ASSERT_TRUE(waitFor([this] { return window().isVisible() && currentPage() != nullptr; }));
  // The condition can hold while the new page still has work queued; this settles it before the
  // test's first step.
  pump();
}

void ScenarioFixture::stopProgram() {
  if (!m_program) {
    return;
  }
  m_program->window().close();
  // Lets the events and work caused by closing run while the program still exists; after the reset
  // below they would have nothing to act on.
  pump();
  m_program.reset();
  // What the run posted and never ran dies with its process.
  while (m_scheduler->pendingCount() > 0) {
    // Moves the scheduler on by 86,400,000 ms a turn until its pending count is zero. The
    // fixture's clock is not touched, so a test that restarts the program decides for itself what
    // time it is then.
    m_scheduler->advance(24 * 60 * 60 * 1000);
  }
  // Replaced only after the program is gone, because the transport and the credential store hold
  // plain references to the old scheduler.
  m_scheduler = std::make_shared<ManualScheduler>();
  m_profile = nullptr;
  // Both are reset so that the next run neither returns old texts nor skips its first snackbar for
  // matching the last one of this run.
  m_snackbars.clear();
  m_lastSnackbar.reset();
}

void ScenarioFixture::writeDataFile(Profile& target,
                                    const std::function<void(data::AppDatabase&)>& write) {
  // Only the profile in use is refused. With no program running m_profile is null and every target
  // passes; a second profile may be written while the program runs over the first.
  ASSERT_NE(m_profile, &target) << "the program runs over this profile";
  // A scheduler of its own keeps this work apart from the program's. It is declared before the
  // database so that it is destroyed after it.
  ManualScheduler scheduler;
  data::AppDatabase file(target.folder.file("quillmor.db"), scheduler);
  write(file);
  // Runs what the callback's writes posted while the database object is still open.
  scheduler.runPending();
}

data::AppDatabase& ScenarioFixture::database() const {
  if (!m_program) {
    // Throws because GoogleTest's ASSERT macros work only in functions returning void, and there
    // is no reference to return here. GoogleTest reports the exception as a failure of the test.
    throw std::logic_error("the program is not running");
  }
  return m_program->database();
}

app::MainWindow& ScenarioFixture::window() const {
  if (!m_program) {
    throw std::logic_error("the program is not running");
  }
  return m_program->window();
}

QWidget* ScenarioFixture::currentPage() const {
  return window().pages() ? window().pages()->currentPage() : nullptr;
}

std::string ScenarioFixture::pageName() const {
  QWidget* page = currentPage();
  return page ? page->objectName().toStdString() : std::string();
}

void ScenarioFixture::watchSnackbars() {
  if (!m_program) {
    return;
  }
  const std::optional<std::string> now = window().snackbars().currentText();
  // Records a text only when it differs from the one seen last. Seen as "Saved", "Saved", none,
  // "Saved", it is recorded twice: the second sighting is skipped, and the gap clears
  // m_lastSnackbar so the last one counts again.
  if (now && now != m_lastSnackbar) {
    m_snackbars.push_back(*now);
  }
  m_lastSnackbar = now;
}

void ScenarioFixture::pump() {
  // Quiet twice in a row: a turn of the event loop may post work, and that work may post events.
  int quiet = 0;
  // If the scheduler runs 3, 0 and 0 pieces of work in successive turns, quiet goes 0, 1, 2 and
  // the loop ends after the third. The limit of 200 turns makes pump return even when work keeps
  // posting more work.
  for (int turn = 0; turn < 200 && quiet < 2; ++turn) {
    QApplication::processEvents();
    // processEvents leaves deferred deletions waiting when called outside a running event loop.
    // Sending them here makes widgets closed through deleteLater really go, so lookups no longer
    // meet them.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int ran = m_scheduler->runPending();
    // Looks on every turn, so a snackbar that is replaced by another within one pump is still
    // recorded.
    watchSnackbars();
    activateAsTheDesktopDoes();
    quiet = ran == 0 ? quiet + 1 : 0;
  }
}

void ScenarioFixture::letTimePass(std::int64_t ms) {
  // The clock moves first and by the whole span, so work that comes due within it already reads
  // the end time.
  clock().advanceMillis(ms);
  m_scheduler->advance(ms);
  pump();
}

std::vector<std::string> ScenarioFixture::notificationsShown() const {
  // m_notifications outlives stopProgram, so the titles of an ended run can be read until the next
  // start. Before the first start the list is empty.
  return m_notifications ? m_notifications->shown : std::vector<std::string>{};
}

void ScenarioFixture::activateAsTheDesktopDoes() {
  // A window manager hands the activation back to the window when its dialog or menu closes;
  // the offscreen platform leaves no window active (or the closed menu of a tool button), and the
  // window's shortcuts then do nothing.
  const QWidget* active = QApplication::activeWindow();
  // An active window that has been hidden counts as none. While a modal dialog or a popup is open
  // the activation is left alone, since keys belong there.
  if (m_program && window().isVisible() && (active == nullptr || !active->isVisible()) &&
      QApplication::activeModalWidget() == nullptr &&
      QApplication::activePopupWidget() == nullptr) {
    window().activateWindow();
  }
}

bool ScenarioFixture::waitFor(const std::function<bool()>& condition, int limitMs) {
  // Measures real time, not the fixture's manual clock: waiting here does not bring delayed work
  // due, which takes letTimePass. The condition is tested at least once, whatever the limit.
  QElapsedTimer timer;
  timer.start();
  while (true) {
    pump();
    if (condition()) {
      return true;
    }
    if (timer.elapsed() > limitMs) {
      return false;
    }
    // Painting and exposure come from the platform's own timers; give them a moment.
    QTest::qWait(1);
  }
}

std::string ScenarioFixture::labelText(const char* name) const {
  const QLabel* label = find<QLabel>(name);
  return label ? label->text().toStdString() : std::string();
}

std::string ScenarioFixture::pageTitle() const {
  QWidget* page = currentPage();
  if (!page) {
    return {};
  }
  // The routed pages' header, My Day's own, or the title bar of an editor or a pushed page.
  for (QLabel* label : page->findChildren<QLabel*>()) {
    const QString name = label->objectName();
    // Labels found below the page are its descendants and so have a parent widget, which makes the
    // unchecked parentWidget call valid.
    const bool inTitleBar =
        name.endsWith(QStringLiteral("Title")) &&
        label->parentWidget()->objectName().endsWith(QStringLiteral("TitleBar"));
    if (label->isVisible() && (name == QStringLiteral("pageTitle") ||
                               name == QStringLiteral("myDayTitle") || inTitleBar)) {
      return label->text().toStdString();
    }
  }
  return {};
}

std::optional<std::string> ScenarioFixture::snackbar() const {
  return window().snackbars().currentText();
}

std::vector<std::string> ScenarioFixture::takeSnackbars() {
  // Catches a snackbar that came up after the last pump. m_lastSnackbar is kept when the list is
  // emptied, so one still showing is not returned again by the next call.
  watchSnackbars();
  return std::exchange(m_snackbars, {});
}

QDialog* ScenarioFixture::openDialog() const {
  QDialog* dialog = window().dialogs().currentDialog();
  // A dialog the presenter still holds but has already hidden counts as closed.
  return dialog && dialog->isVisible() ? dialog : nullptr;
}

std::vector<std::string> ScenarioFixture::dayRows() const {
  std::vector<std::string> rows;
  const auto* view = find<QListView>("dayTaskListView");
  if (!view) {
    return rows;
  }
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    // Rows of other kinds are left out, so positions in the result are not model rows.
    if (index.data(pages::DayListModel::KindRole).toInt() !=
        static_cast<int>(engine::DayListRowKind::task)) {
      continue;
    }
    std::string shown = index.data(Qt::DisplayRole).toString().toStdString();
    const QString second = index.data(pages::DayListModel::SubtitleRole).toString();
    if (!second.isEmpty()) {
      shown += " | " + second.toStdString();
    }
    rows.push_back(shown);
  }
  return rows;
}

int ScenarioFixture::dayRow(const std::string& title) const {
  const auto* view = find<QListView>("dayTaskListView");
  if (!view) {
    return -1;
  }
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    if (index.data(pages::DayListModel::KindRole).toInt() ==
            static_cast<int>(engine::DayListRowKind::task) &&
        index.data(Qt::DisplayRole).toString().toStdString() == title) {
      // This is the model's row, with rows of every kind counted. If row 0 is not a task and row 1
      // is the first task, the result is 1, although dayRows lists that task at position 0.
      return row;
    }
  }
  return -1;
}

std::vector<std::string> ScenarioFixture::planRows() const {
  std::vector<std::string> rows;
  QWidget* page = currentPage();
  if (!page) {
    return rows;
  }
  // A page may hold several lists of this name; the rows of the visible ones are joined in the
  // order findChildren gives them.
  for (const QListView* view : page->findChildren<QListView*>(QStringLiteral("planListView"))) {
    if (!view->isVisible()) {
      continue;
    }
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      rows.push_back(view->model()->index(row, 0).data(Qt::DisplayRole).toString().toStdString());
    }
  }
  return rows;
}

bool ScenarioFixture::keyOnRow(const char* listName, const std::string& text, int keyCode) {
  QWidget* page = currentPage();
  if (!page) {
    return false;
  }
  for (QListView* view : page->findChildren<QListView*>(QString::fromUtf8(listName))) {
    if (!view->isVisible()) {
      continue;
    }
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      const QModelIndex index = view->model()->index(row, 0);
      // Compares the first line only: a task that dayRows gives as "Stretch | 08:30" is found here
      // as "Stretch". The first match wins.
      if (index.data(Qt::DisplayRole).toString().toStdString() == text) {
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(index);
        key(view, keyCode);
        // True means that the key was sent, not that it had an effect. The key helper has pumped
        // by now, so the row itself may be gone.
        return true;
      }
    }
  }
  return false;
}

void ScenarioFixture::chooseFromMenu(const char* menuButton, const char* entryName) {
  click(menuButton);
  QMenu* menu = nullptr;
  for (QMenu* candidate : window().findChildren<QMenu*>()) {
    if (candidate->isVisible()) {
      // With several menus visible, the last one found is taken.
      menu = candidate;
    }
  }
  ASSERT_NE(menu, nullptr) << menuButton << " opened no menu";
  QAction* chosen = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->objectName() == QString::fromUtf8(entryName)) {
      chosen = action;
    }
  }
  ASSERT_NE(chosen, nullptr) << menu->objectName().toStdString() << " has no " << entryName;
  ASSERT_TRUE(chosen->isEnabled()) << entryName << " is disabled";
  // actionGeometry is in the menu's own coordinates, so the click goes to the menu widget itself.
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
  pump();
}

void ScenarioFixture::click(QAbstractButton* button) {
  // A failed ASSERT returns from this helper only, before the mouse event is sent; the test body
  // that called it goes on.
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is disabled";
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  pump();
}

void ScenarioFixture::click(const char* name) {
  click(need<QAbstractButton>(name));
}

void ScenarioFixture::tap(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  // Unlike click, this does not check that the widget is enabled.
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  pump();
}

void ScenarioFixture::type(QWidget* field, const QString& text) {
  ASSERT_NE(field, nullptr);
  // QTest types ASCII only; other characters come as the key events an input method sends.
  for (const QChar c : text) {
    // An "a" (0x61) goes through QTest, while an "é" (0xE9) is sent as a press and release with
    // key code 0, carrying only its text. The scheduler's work waits until the last character is
    // in.
    if (c.unicode() < 0x80) {
      QTest::keyClicks(field, QString(c));
    } else {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(field, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(field, &release);
    }
  }
  pump();
}

QWidget* ScenarioFixture::keyboardTarget() const {
  // The focus may be in a dialog the window owns: keys go there, as the desktop sends them to
  // the active window.
  QWidget* focused = QApplication::focusWidget();
  // Climbs from the focused widget's window through its owners. For a field in a dialog owned by
  // the main window, the first step is the dialog and the second the main window, so the field is
  // returned. With no focus, or focus in an unrelated window, the keys go to the main window.
  for (QWidget* top = focused ? focused->window() : nullptr; top;
       top = top->parentWidget() ? top->parentWidget()->window() : nullptr) {
    if (top == &window()) {
      return focused;
    }
  }
  return &window();
}

void ScenarioFixture::type(const QString& text) {
  type(keyboardTarget(), text);
}

void ScenarioFixture::press(int keyCode, Qt::KeyboardModifiers modifiers) {
  key(keyboardTarget(), keyCode, modifiers);
}

void ScenarioFixture::key(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
  ASSERT_NE(target, nullptr);
  QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
  pump();
}

void ScenarioFixture::openFromMenu(const char* entryName) {
  if (!window().isMenuOpen()) {
    press(Qt::Key_M, Qt::ControlModifier);
  }
  ASSERT_TRUE(window().isMenuOpen()) << "Ctrl+M did not open the menu";
  QAbstractButton* entry = nullptr;
  // The lambda stores the button it finds in entry, so the wait both proves that the entry is
  // visible and supplies it for the click.
  ASSERT_TRUE(waitFor([&] { return (entry = find<QAbstractButton>(entryName)) != nullptr; }))
      << "the menu has no " << entryName;
  click(entry);
  // Waits for the menu to close so that the caller's next step meets the page and not the menu.
  ASSERT_TRUE(waitFor([this] { return !window().isMenuOpen(); }));
}

void ScenarioFixture::openFromMenuTitled(const QString& title) {
  if (!window().isMenuOpen()) {
    press(Qt::Key_M, Qt::ControlModifier);
  }
  ASSERT_TRUE(window().isMenuOpen()) << "Ctrl+M did not open the menu";
  QAbstractButton* entry = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QAbstractButton* button : window().findChildren<QAbstractButton*>()) {
      // The name prefix keeps other buttons with the same text out of the search. If two entries
      // share a title, the last one found is clicked.
      if (button->isVisible() && button->objectName().startsWith(QStringLiteral("menuEntry-")) &&
          button->text() == title) {
        entry = button;
      }
    }
    return entry != nullptr;
  })) << "the menu has no entry "
      << title.toStdString();
  click(entry);
  ASSERT_TRUE(waitFor([this] { return !window().isMenuOpen(); }));
}

std::vector<std::string> ScenarioFixture::menuTitles() {
  std::vector<std::string> titles;
  // Sent without asking whether the menu is open, so call this with the menu closed. The checks
  // are EXPECTs because the function returns a value.
  press(Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(window().isMenuOpen());
  if (auto* menu = window().findChild<app::NavigationMenu*>()) {
    for (const std::string& name : menu->entryNames()) {
      // Names without a button are skipped, so the result can be shorter than entryNames.
      // Visibility is not asked for here.
      if (auto* entry = menu->findChild<QAbstractButton*>(QString::fromStdString(name))) {
        titles.push_back(entry->text().toStdString());
      }
    }
  }
  press(Qt::Key_Escape);
  EXPECT_FALSE(window().isMenuOpen());
  return titles;
}

void ScenarioFixture::answerDialog(const char* buttonName) {
  QDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr) << "no dialog is open";
  // Searching inside the dialog keeps a button of the same name elsewhere in the window from being
  // hit.
  auto* button = inside<QAbstractButton>(dialog, buttonName);
  ASSERT_NE(button, nullptr) << dialog->objectName().toStdString() << " has no " << buttonName;
  click(button);
}

void ScenarioFixture::chooseListRow(int row) {
  QDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr) << "no dialog is open";
  auto* list = inside<QListView>(dialog, "dialogList");
  ASSERT_NE(list, nullptr);
  const QModelIndex index = list->model()->index(row, 0);
  ASSERT_TRUE(index.isValid()) << "the list has no row " << row;
  // Item views take mouse events on their viewport, and visualRect is given in its coordinates;
  // the list widget itself would be the wrong target.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualRect(index).center());
  pump();
}

}  // namespace qm::test::scenarios

namespace qm::test::scenarios {

void ScenarioFixture::chooseListRow(const std::string& text) {
  QDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr) << "no dialog is open";
  auto* list = inside<QListView>(dialog, "dialogList");
  ASSERT_NE(list, nullptr);
  std::vector<std::string> rows;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    rows.push_back(list->model()->index(row, 0).data(Qt::DisplayRole).toString().toStdString());
    if (rows.back() == text) {
      // Hands the first match to the row overload: a text found third is clicked as row 2. It
      // returns at once because the click may close the dialog, after which list must not be used.
      chooseListRow(row);
      return;
    }
  }
  // Reached only after the whole list was read, so the message shows every row on offer.
  FAIL() << "the list has no row " << text << " in " << testing::PrintToString(rows);
}

}  // namespace qm::test::scenarios
