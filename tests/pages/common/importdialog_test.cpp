/*
 * Drives the import page through its buttons, keys, clipboard, picker and drops, with the test
 * itself playing the caller that runs the import. The callbacks from input() record each text or
 * picked file and keep its completion, so the page stays busy until answer() or fail() releases
 * the oldest one. Closing is recorded too, which lets a test tell a page that closed with a result
 * from one that was left or stayed open. The page must exist, through make() or showPage(), before
 * the lookups by object name are used. The later tests paste texts around the size bounds, where
 * the field shows a preview while the import must still get the whole text, and leave the page
 * with and without unsaved typing.
 */
#include "pages/common/importdialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/importcaps.h"
#include "pages/common/scripteddialogpresenter.h"
#include "pages/common/snackbarsink.h"
#include "tests/pages/common/pagefixture.h"
#include "tests/support/fakefilepicker.h"

namespace qm::pages {
namespace {

using test::child;

// The page over a caller whose answers the test gives: every text handed to the import is kept
// with its completion until the test answers it.
class ImportDialogTest : public ::testing::Test {
 protected:
  // The callbacks write into the fixture's lists through this, so a page made from this input, and
  // a completion it hands out, belong to one running test. A test that needs another callback or
  // cap changes the returned input before it makes its page.
  ImportDialogInput input(bool allowFile = true) {
    return ImportDialogInput{
        .title = "Import Tasks",
        .hint = "Paste task JSON or one task per line",
        .confirmLabel = "Import",
        .initialText = "first line",
        .onImport =
            [this](const std::string& text, ImportCompletion done) {
              imported.push_back(text);
              // Keeping the completion instead of calling it is what holds the page busy. Text and
              // file imports share this one queue, so answer() and fail() serve both.
              pending.push_back(std::move(done));
            },
        .textStyle = TypeRole::monospace,
        .allowFile = allowFile,
        .onClose = [this](std::optional<std::string> result) { closed.push_back(result); },
        .onImportFile =
            [this](std::filesystem::path file, ImportCompletion done) {
              picked.push_back(std::move(file));
              pending.push_back(std::move(done));
            },
    };
  }
  // A second call replaces the page and destroys the former one, but leaves the recorded lists as
  // they are. A test that loops over cases has to clear those itself.
  void make(bool allowFile = true) {
    page = std::make_unique<ImportDialog>(fixture.context(), &files, input(allowFile));
  }
  // The page as a window of its own, active, so its shortcuts take keys.
  void showPage() {
    make();
    page->resize(800, 600);
    page->show();
    page->activateWindow();
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  }
  // Ctrl+V in the field, with the text on the clipboard.
  void pasteKeyed(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    // Emptied again so that a large text does not stay on the clipboard for the next paste or
    // test.
    QGuiApplication::clipboard()->clear();
  }
  void importKeyed() { QTest::keyClick(field(), Qt::Key_Return, Qt::ControlModifier); }
  void answer(const std::string& message) {
    ASSERT_FALSE(pending.empty());
    // The completion is taken out of the queue before it runs. Running it may call back into the
    // fixture, and a new import started from there would push onto the same vector.
    ImportCompletion done = std::move(pending.front());
    pending.erase(pending.begin());
    // A null exception means the import came to an answer. A refusal is an answer as well, told by
    // its message; fail() is for an import that broke off.
    done(message, nullptr);
  }
  void fail(const std::string& what) {
    ASSERT_FALSE(pending.empty());
    ImportCompletion done = std::move(pending.front());
    pending.erase(pending.begin());
    done(std::string(), std::make_exception_ptr(std::runtime_error(what)));
  }
  // Gives null for a button the page does not have. expectBusy and the test of a page without
  // files rely on that.
  QPushButton* button(const char* name) const { return child<QPushButton>(page.get(), name); }
  QPlainTextEdit* field() const { return child<QPlainTextEdit>(page.get(), "importTextField"); }
  QLabel* errorLine() const { return child<QLabel>(page.get(), "importErrorText"); }
  QWidget* busyRow() const { return child<QWidget>(page.get(), "importBusyRow"); }
  QLabel* heldNote() const { return child<QLabel>(page.get(), "importHeldNote"); }
  // Whether the page holds a pasted text, the field showing only its start, read-only.
  void expectHolding(bool holding) const {
    EXPECT_EQ(page->isHolding(), holding);
    EXPECT_EQ(field()->isReadOnly(), holding);
    // isVisibleTo asks whether the label would show if the page did, so the check also works on a
    // page from make(), which is never shown.
    EXPECT_EQ(heldNote()->isVisibleTo(page.get()), holding);
  }
  // Not usable with false while a pasted text is held: the field is then read-only without being
  // busy, and the check below would fail. Such a test asks isBusy() and expectHolding() instead.
  void expectBusy(bool busy) const {
    EXPECT_EQ(page->isBusy(), busy);
    EXPECT_EQ(button("importConfirmButton")->isEnabled(), !busy);
    // A page made with allowFile false has no such button.
    if (auto* file = button("importFileButton")) {
      EXPECT_EQ(file->isEnabled(), !busy);
    }
    EXPECT_EQ(field()->isReadOnly(), busy);
    // Read-only alone does not tell busy from holding, so the field's own busy mark is checked as
    // well.
    EXPECT_EQ(field()->property("qmBusy").toBool(), busy);
    EXPECT_EQ(busyRow()->isVisibleTo(page.get()), busy);
  }

  // Declared before the page, as is the picker: members are destroyed in reverse order, so the
  // page goes before the context and the picker it was given.
  test::PageFixture fixture;
  test::FakeFilePicker files;
  std::unique_ptr<ImportDialog> page;
  std::vector<std::string> imported;
  std::vector<std::filesystem::path> picked;
  // Completions not yet answered, oldest first. They can outlive the page they came from, which
  // the tests about leaving make use of.
  std::vector<ImportCompletion> pending;
  // One entry per close: a result, or nullopt when the page was left without one. An empty list
  // means the page never closed.
  std::vector<std::optional<std::string>> closed;
};

TEST_F(ImportDialogTest, ShowsItsTitleHintTextAndButtons) {
  make();
  EXPECT_EQ(child<QLabel>(page.get(), "importTitle")->text(), QStringLiteral("Import Tasks"));
  EXPECT_EQ(field()->placeholderText(), QStringLiteral("Paste task JSON or one task per line"));
  EXPECT_EQ(field()->toPlainText(), QStringLiteral("first line"));
  EXPECT_EQ(field()->property("qmType").toString(), QStringLiteral("monospace"));
  EXPECT_EQ(button("importConfirmButton")->text(), QStringLiteral("Import"));
  EXPECT_EQ(button("importFileButton")->text(), QStringLiteral("From File"));
  EXPECT_NE(child<QToolButton>(page.get(), "importBackButton"), nullptr);
  EXPECT_FALSE(errorLine()->isVisibleTo(page.get()));
  expectBusy(false);

  // The former page is gone after this, with its child widgets; the helpers look widgets up anew
  // on each call, so no stale pointer is kept.
  make(false);
  EXPECT_EQ(button("importFileButton"), nullptr);
}

TEST_F(ImportDialogTest, ShowsChineseLabels) {
  test::PageFixture chinese("zh");
  ImportDialog zh(chinese.context(), &files, input());
  EXPECT_EQ(child<QPushButton>(&zh, "importFileButton")->text(), QStringLiteral("从文件"));
}

TEST_F(ImportDialogTest, TheTextPathHandsOverTheFieldAndFollowsTheAnswer) {
  // The error is an optional so that an empty message differs from none: the empty answer must
  // still make the error line visible, with no text in it.
  struct Case {
    const char* what;
    std::string typed;
    std::optional<std::string> answer;  // none: the import fails
    std::optional<std::string> closedWith;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"success closes the page with success", "Buy milk", "success", "success", std::nullopt},
      {"a message stays open and shows it as it is", "42",
       "Invalid format: expected string, map, or list", std::nullopt,
       "Invalid format: expected string, map, or list"},
      {"the empty field answers an empty message, shown as an empty line", "", "", std::nullopt,
       ""},
      {"a failing import clears busy and shows the failure", "Lost", std::nullopt, std::nullopt,
       "Error: database is locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new page for each case, so that no error line or busy state carries over. The lists belong
    // to the fixture and are cleared by hand.
    make();
    imported.clear();
    closed.clear();
    field()->setPlainText(QString::fromStdString(c.typed));

    button("importConfirmButton")->click();
    ASSERT_EQ(imported, (std::vector<std::string>{c.typed}));
    expectBusy(true);
    // A second press while busy does nothing.
    page->importText();
    EXPECT_EQ(imported.size(), 1U);

    if (c.answer) {
      answer(*c.answer);
    } else {
      fail("database is locked");
    }
    if (c.closedWith) {
      EXPECT_EQ(closed, (std::vector<std::optional<std::string>>{c.closedWith}));
      // The success case has no error, so it must leave here, before *c.error is read below.
      continue;
    }
    EXPECT_TRUE(closed.empty());
    expectBusy(false);
    EXPECT_EQ(page->errorText(), c.error);
    // A message from the import is shown word for word, while a thrown failure gets \"Error: \" in
    // front: \"database is locked\" becomes \"Error: database is locked\".
    EXPECT_TRUE(errorLine()->isVisibleTo(page.get()));
    EXPECT_EQ(errorLine()->text().toStdString(), *c.error);
    EXPECT_EQ(field()->toPlainText().toStdString(), c.typed);
  }
}

TEST_F(ImportDialogTest, AnImportThatThrowsIsShownLikeAFailure) {
  ImportDialogInput in = input();
  // Throws without ever calling the completion, so the page has to end its busy state by itself.
  // No answer() follows, because nothing was queued.
  in.onImport = [](const std::string&, ImportCompletion) { throw std::runtime_error("not ready"); };
  ImportDialog throwing(fixture.context(), &files, std::move(in));
  throwing.importText();
  EXPECT_FALSE(throwing.isBusy());
  EXPECT_EQ(throwing.errorText(), std::optional<std::string>("Error: not ready"));
}

TEST_F(ImportDialogTest, TheFilePathHandsThePickedFileToTheCallerAndLeavesTheFieldAlone) {
  make();
  const std::filesystem::path file = "/backups/quillmor_export.json";
  // Queued before the click, so that the picker has its answer as soon as the page asks and the
  // whole pick is over when click() returns.
  files.queue(file);
  button("importFileButton")->click();

  ASSERT_EQ(files.asked.size(), 1U);
  EXPECT_FALSE(files.asked[0].save);
  ASSERT_EQ(files.asked[0].request.filters.size(), 1U);
  EXPECT_EQ(files.asked[0].request.filters[0].patterns, (std::vector<std::string>{"*.json"}));
  // The caller reads it, off the window's thread: the page reads nothing of it.
  EXPECT_EQ(picked, (std::vector<std::filesystem::path>{file}));
  EXPECT_TRUE(imported.empty());
  expectBusy(true);
  answer("success");
  EXPECT_EQ(closed, (std::vector<std::optional<std::string>>{"success"}));
  EXPECT_EQ(field()->toPlainText(), QStringLiteral("first line"));
}

TEST_F(ImportDialogTest, AFileAllowedWithoutItsImportIsRefusedWhenThePageIsMade) {
  ImportDialogInput in = input();
  // input() allows files by default, so taking the callback away leaves a From File button with
  // nothing behind it. The constructor must refuse that pair at once rather than when the button
  // is pressed.
  in.onImportFile = {};
  EXPECT_THROW(ImportDialog(fixture.context(), &files, std::move(in)), std::invalid_argument);
}

TEST_F(ImportDialogTest, CancellingThePickerKeepsThePageAsItWas) {
  make();
  // A refused import first puts a message in the error line, so the test can see that a cancelled
  // pick does not wipe it. This is also the one entry counted in imported at the end.
  button("importConfirmButton")->click();
  answer("Task 1: Not a valid object");

  page->importFile();
  EXPECT_EQ(files.openCount(), 1U);
  // No second picker while one is open.
  page->importFile();
  EXPECT_EQ(files.asked.size(), 1U);
  files.answerOpen(std::nullopt);

  expectBusy(false);
  EXPECT_EQ(page->errorText(), std::optional<std::string>("Task 1: Not a valid object"));
  EXPECT_EQ(imported.size(), 1U);
}

TEST_F(ImportDialogTest, AnAnswerAfterThePageIsGoneReachesASnackbarNotThePage) {
  make();
  page->importText();
  // The completion is still in pending and now outlives its page. Running it must not touch the
  // page, nor call onClose, yet the user still has to learn how the import ended.
  page.reset();
  answer("success");
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(fixture.snackbars.shown, (std::vector<std::string>{"Import succeeded"}));
}

TEST_F(ImportDialogTest, LeavingWhileAnImportRunsLeavesItsAnswerToASnackbar) {
  struct Case {
    const char* what;
    std::optional<std::string> answer;  // none: the import fails
    std::optional<std::string> snackbar;
    // Compared only where a snackbar text is expected; the row with the empty answer never reads
    // it.
    pages::SnackbarKind kind;
  };
  const Case cases[] = {
      {"an import that lands says so", "success", "Import succeeded", pages::SnackbarKind::info},
      {"a refused import shows its message as an error", "Task 1: Not a valid object",
       "Error: Task 1: Not a valid object", pages::SnackbarKind::error},
      {"a failed import shows the failure", std::nullopt, "Error: database is locked",
       pages::SnackbarKind::error},
      {"the empty answer says nothing", "", std::nullopt, pages::SnackbarKind::info},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    showPage();
    closed.clear();
    fixture.snackbars.shown.clear();
    fixture.snackbars.kinds.clear();
    importKeyed();
    expectBusy(true);
    // The text was not edited, so no question comes up and the close is recorded at once with no
    // result. The fixture still owns the page, so the late answer finds it alive and the page
    // itself must remember that it was left.
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_EQ(closed, (std::vector<std::optional<std::string>>{std::nullopt}));
    if (c.answer) {
      answer(*c.answer);
    } else {
      fail("database is locked");
    }
    // The page was left: it neither closes again nor shows the answer itself.
    EXPECT_EQ(closed.size(), 1U);
    EXPECT_EQ(page->errorText(), std::nullopt);
    if (c.snackbar) {
      // A refusal reads differently here than on the page: the snackbar puts \"Error: \" before
      // the message, which the page's own error line shows bare.
      EXPECT_EQ(fixture.snackbars.shown, (std::vector<std::string>{*c.snackbar}));
      EXPECT_EQ(fixture.snackbars.kinds, (std::vector<pages::SnackbarKind>{c.kind}));
    } else {
      EXPECT_TRUE(fixture.snackbars.shown.empty());
    }
  }
}

TEST_F(ImportDialogTest, TheKeyboardImportsAndLeaves) {
  QWidget window;
  window.resize(800, 600);
  // Owned by the window, which deletes it at the end of the test; the fixture's own page stays
  // null here, so the lookups go through keyed.
  auto* keyed = new ImportDialog(fixture.context(), &files, input(), &window);
  keyed->resize(window.size());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* text = child<QPlainTextEdit>(keyed, "importTextField");
  // The field has the focus without a click, so the keys below work from the moment the page
  // opens.
  ASSERT_EQ(QApplication::focusWidget(), text);

  QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(imported, (std::vector<std::string>{"first line"}));
  // A refusal ends the busy state and keeps the page open for the next shortcut.
  answer("Not yet");
  // Ctrl+Return must not also put a line break into the text.
  EXPECT_EQ(text->toPlainText(), QStringLiteral("first line"));

  QTest::keyClick(text, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(files.openCount(), 1U);
  files.answerOpen(std::nullopt);

  QTest::keyClick(text, Qt::Key_Escape);
  EXPECT_EQ(closed, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(ImportDialogTest, APasteOverTheCallersCapIsRefusedBeforeItIsInserted) {
  constexpr qsizetype kMib = qsizetype{1024} * 1024;
  constexpr qsizetype kCap = 64 * kMib;
  // Each refused paste is over its cap by itself, whatever the field already holds. The cap counts
  // UTF-8 bytes: 64 MiB is 67,108,864, and 22,369,622 characters of three bytes make 67,108,866,
  // two over, though as UTF-16 units they are only a third of the cap. The 1.5 MiB case has a cap
  // of 1,572,865 bytes and a paste of 1,572,866.
  struct Case {
    const char* what;
    std::optional<std::size_t> cap;
    QString pasted;
    // The error line; none when the paste is taken.
    std::optional<std::string> refusal;
    bool allowFile = false;
  };
  const Case cases[] = {
      {"one byte over the task import's 64 MiB in ASCII", exchange::kMaxTaskImportTextBytes,
       QString(kCap + 1, QLatin1Char('a')), "The text is larger than 64 MiB"},
      // Fewer UTF-16 units than the cap, but three UTF-8 bytes each.
      {"Chinese characters over in UTF-8", exchange::kMaxTaskImportTextBytes,
       QString(kCap / 3 + 1, QChar(0x5B57)), "The text is larger than 64 MiB"},
      {"a paste of ordinary size", exchange::kMaxTaskImportTextBytes, QStringLiteral(" and more"),
       std::nullopt},
      {"the caller's own cap", std::size_t{1} << 20, QString(kMib + 1, QLatin1Char('b')),
       "The text is larger than 1 MiB"},
      {"a cap that is no whole number of MiB", std::size_t{1536} * 1024 + 1,
       QString(kMib * 3 / 2 + 2, QLatin1Char('c')), "The text is larger than 1.5 MiB"},
      {"a page that reads files points to From File", std::size_t{1} << 20,
       QString(kMib + 1, QLatin1Char('e')), "The text is larger than 1 MiB: import it From File",
       true},
      {"no cap takes what memory holds", std::nullopt, QString(kCap + 1, QLatin1Char('d')),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportDialogInput in = input(c.allowFile);
    in.maxTextBytes = c.cap;
    // Made here rather than with make(), because the cap has to be in the input before the page is
    // built.
    page = std::make_unique<ImportDialog>(fixture.context(), &files, std::move(in));
    QGuiApplication::clipboard()->setText(c.pasted);
    field()->moveCursor(QTextCursor::End);
    field()->paste();
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(imported.empty());
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(page->errorText(), c.refusal);
    if (c.refusal) {
      EXPECT_EQ(field()->toPlainText(), QStringLiteral("first line"));
    } else if (c.pasted.size() < 100) {
      EXPECT_EQ(field()->toPlainText(), QStringLiteral("first line") + c.pasted);
    } else {
      EXPECT_TRUE(page->isHolding());
    }
  }
  test::PageFixture chinese("zh");
  // input() sets no cap, yet the refusal is expected, so this also fixes the input's default at 64
  // MiB. Only an explicit nullopt, as in the last case above, lifts it.
  ImportDialog zh(chinese.context(), &files, input());
  QGuiApplication::clipboard()->setText(QString(kCap + 1, QLatin1Char('a')));
  child<QPlainTextEdit>(&zh, "importTextField")->paste();
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(zh.errorText(), std::optional<std::string>("文本大于 64 MiB：请用“从文件”导入"));
}

TEST_F(ImportDialogTest, AVeryLongMessageIsCutInTheErrorLineOnly) {
  make();
  page->importText();
  const std::string message(1'000'000, 'm');
  answer(message);
  EXPECT_EQ(page->errorText(), std::optional<std::string>(message));
  // The label gets 2,000 characters and the ellipsis, while errorText() keeps the full million.
  EXPECT_EQ(errorLine()->text(), QString(2000, QLatin1Char('m')) + QStringLiteral("…"));
}

TEST_F(ImportDialogTest, TheBusyRowIsDrawnBeforeTheImportRuns) {
  // The turn that hands a text of many megabytes to the import must find the busy row on the
  // screen already.
  struct PaintCounter final : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      paints += event->type() == QEvent::Paint ? 1 : 0;
      // Lets the event go on to the row; returning true would swallow the paint being counted.
      return false;
    }
  };
  ImportDialogInput in = input();
  // Starts below zero, so an import that never ran fails the checks just like one that ran before
  // the paint.
  int paintsWhenRun = -1;
  int heightWhenRun = -1;
  PaintCounter counter;
  QWidget* row = nullptr;
  in.onImport = [&](const std::string&, ImportCompletion done) {
    paintsWhenRun = counter.paints;
    heightWhenRun = row->height();
    // Answers inside the call, before onImport has returned, so the page must also cope with a
    // completion that comes that early.
    done("Not yet", nullptr);
  };
  ImportDialog shown(fixture.context(), &files, std::move(in));
  shown.resize(800, 600);
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  // The import callback reads row by reference, so it must be set before importText() runs.
  row = child<QWidget>(&shown, "importBusyRow");
  row->installEventFilter(&counter);

  shown.importText();
  EXPECT_GT(paintsWhenRun, 0);
  EXPECT_GT(heightWhenRun, 0);
  EXPECT_FALSE(shown.isBusy());
}

// Lines of 99 units and their line ends, then a line of the rest: units in all.
QString shortLines(qsizetype units, QChar letter) {
  QString text;
  text.reserve(units);
  // Adds a line while 100 more units fit. For 1,000,001 units that gives 10,000 lines and a last
  // line of one letter; a multiple of 100 would end in an empty line.
  while (text.size() + 100 <= units) {
    text += QString(99, letter);
    text += QLatin1Char('\n');
  }
  text += QString(units - text.size(), letter);
  return text;
}

TEST_F(ImportDialogTest, APasteTooLargeToShowIsHeldAndImportedWhole) {
  struct Case {
    const char* what;
    QString before;
    QString pasted;
    // What Import hands over; the field's text after the paste when it is not held.
    QString whole;
    // The first line the field shows; none when the paste is not held.
    std::optional<QString> shownFirstLine;
  };
  // The longest line still shown has 5,000 units, and one of 5,001 makes the paste held. The
  // joined case has 4,991 units, which fit alone, but with the 10 of \"first line\" they come to
  // 5,001. In pairAtCut the emoji's two units are the 1,000th and 1,001st, so a plain cut at 1,000
  // would split them and the preview must stop at 999.
  const QString atLineBound = QString(5000, QLatin1Char('x')) + QStringLiteral("\nshort");
  const QString overUnits = shortLines(1'000'001, QLatin1Char('a'));
  const QString longLine(5001, QLatin1Char('x'));
  const QString joined(4991, QLatin1Char('y'));
  const QString pairAtCut = QString(999, QLatin1Char('s')) + QString::fromUtf16(u"\U0001F600") +
                            QString(5000, QLatin1Char('t'));
  const QString windows = QString(5001, QLatin1Char('w')) + QStringLiteral("\r\nnext\r\n");
  const Case cases[] = {
      {"a short paste goes in at the cursor as ever", QStringLiteral("first line"),
       QStringLiteral(" and more"), QStringLiteral("first line and more"), std::nullopt},
      {"a line as long as the bound is shown", QString(), atLineBound, atLineBound, std::nullopt},
      {"just over the unit bound in short lines", QString(), overUnits, overUnits,
       QString(99, QLatin1Char('a'))},
      {"one line over the line bound", QString(), longLine, longLine,
       QString(1000, QLatin1Char('x')) + QStringLiteral("…")},
      {"a line that fits alone but not joined to the line at the cursor",
       QStringLiteral("first line"), joined, QStringLiteral("first line") + joined,
       QStringLiteral("first line") + QString(990, QLatin1Char('y')) + QStringLiteral("…")},
      {"a surrogate pair at the cut is kept whole or not at all", QString(), pairAtCut, pairAtCut,
       QString(999, QLatin1Char('s')) + QStringLiteral("…")},
      {"Windows line ends reach the import as the field gives them", QString(), windows,
       QString(5001, QLatin1Char('w')) + QStringLiteral("\nnext\n"),
       QString(1000, QLatin1Char('w')) + QStringLiteral("…")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    showPage();
    imported.clear();
    field()->setPlainText(c.before);
    // setPlainText leaves the cursor at the start, and the expected texts have the paste after
    // what was there.
    field()->moveCursor(QTextCursor::End);
    pasteKeyed(c.pasted);

    const bool held = c.shownFirstLine.has_value();
    expectHolding(held);
    const QTextDocument* shown = field()->document();
    if (held) {
      EXPECT_LE(shown->blockCount(), 200);
      // At most 200 lines, each of 1,000 units, the ellipsis and the separator the document counts
      // per block: 1,002.
      EXPECT_LE(shown->characterCount(), 200 * 1002);
      EXPECT_EQ(shown->firstBlock().text(), *c.shownFirstLine);
    } else {
      EXPECT_EQ(field()->toPlainText(), c.whole);
    }

    importKeyed();
    ASSERT_EQ(imported.size(), 1U);
    // Compared inside EXPECT_TRUE so that a mismatch prints the size and not a text of a million
    // characters.
    EXPECT_TRUE(imported[0] == c.whole.toStdString()) << "imported " << imported[0].size();
    expectBusy(true);
    answer("Not yet");
    // The busy state ends with the text still held.
    EXPECT_EQ(page->isBusy(), false);
    expectHolding(held);
  }
}

TEST_F(ImportDialogTest, TheHeldNoteSaysHowLargeTheTextIsAndHowToClearIt) {
  // The size is counted in bytes and rounded to one decimal: 5,001 / 1,024 is 4.88, shown as 4.9
  // KiB, and 1,536 × 1,024 bytes are 1.5 MiB.
  struct Case {
    const char* locale;
    QString pasted;
    const char* note;
  };
  const Case cases[] = {
      {"en", QString(5001, QLatin1Char('x')),
       "The pasted text (4.9 KiB) is too large to show: its start is shown, and Import takes all "
       "of it. Press Delete to clear it, or paste again to replace it."},
      {"zh", shortLines(qsizetype{1536} * 1024, QLatin1Char('z')),
       "粘贴的文本（1.5 MiB）太大，无法全部显示：这里只显示开头，导入时使用全文。按 Delete "
       "清除，或重新粘贴替换。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    test::PageFixture language(c.locale);
    ImportDialog shown(language.context(), &files, input());
    auto* text = child<QPlainTextEdit>(&shown, "importTextField");
    QGuiApplication::clipboard()->setText(c.pasted);
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();
    auto* note = child<QLabel>(&shown, "importHeldNote");
    EXPECT_EQ(note->text().toStdString(), c.note);
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
  }
}

TEST_F(ImportDialogTest, DeleteOrBackspaceClearsAHeldTextAndTheFieldIsEditableAgain) {
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
    SCOPED_TRACE(key == Qt::Key_Delete ? "Delete" : "Backspace");
    showPage();
    imported.clear();
    // One line of 6,000 units is over the bound of 5,000, so the paste is held.
    pasteKeyed(QString(6000, QLatin1Char('x')));
    const QString preview = field()->toPlainText();

    // Typing changes nothing while the text is held.
    QTest::keyClicks(field(), QStringLiteral("abc"));
    expectHolding(true);
    EXPECT_EQ(field()->toPlainText(), preview);

    // One press drops the whole held text, not a single character of the preview.
    QTest::keyClick(field(), key);
    expectHolding(false);
    EXPECT_TRUE(field()->toPlainText().isEmpty());
    QTest::keyClicks(field(), QStringLiteral("typed"));
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("typed"));
    // This import is left unanswered, so its completion stays in pending after the next showPage()
    // replaces the page. An answer() added to this loop would reach that old completion first.
    importKeyed();
    EXPECT_EQ(imported, (std::vector<std::string>{"typed"}));
  }
}

TEST_F(ImportDialogTest, APasteWhileHoldingReplacesTheHeldText) {
  showPage();
  pasteKeyed(QString(6000, QLatin1Char('a')));
  const QString second = shortLines(1'000'001, QLatin1Char('b'));
  pasteKeyed(second);
  expectHolding(true);
  EXPECT_EQ(field()->document()->firstBlock().text(), QString(99, QLatin1Char('b')));
  importKeyed();
  ASSERT_EQ(imported.size(), 1U);
  // The second text alone: it takes the place of the first and is not joined to it or to the
  // preview.
  EXPECT_TRUE(imported[0] == second.toStdString());
  // Ends the busy state, in which the field is read-only, before the next paste.
  answer("Not yet");

  // A paste over 64 MiB is refused and the held text stays.
  pasteKeyed(QString(qsizetype{64} * 1024 * 1024 / 3 + 1, QChar(0x5B57)));
  EXPECT_EQ(page->errorText(),
            std::optional<std::string>("The text is larger than 64 MiB: import it From File"));
  expectHolding(true);
  EXPECT_EQ(field()->document()->firstBlock().text(), QString(99, QLatin1Char('b')));

  // A text the field can show replaces it in the field, editable again.
  pasteKeyed(QStringLiteral("small"));
  expectHolding(false);
  EXPECT_EQ(field()->toPlainText(), QStringLiteral("small"));
  importKeyed();
  // The earlier import of the large text is still the first entry, so the last one is the one to
  // check.
  EXPECT_EQ(imported.back(), "small");
}

TEST_F(ImportDialogTest, ADropTooLargeToShowIsHeldLikeAPaste) {
  showPage();
  QMimeData dragged;
  dragged.setText(QString(6000, QLatin1Char('d')));
  QWidget* viewport = field()->viewport();
  const QPoint at(4, 4);
  // A drop has to be preceded by the enter and move events, as in a real drag, and they go to the
  // viewport, where the field takes its drops.
  QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);

  expectHolding(true);
  importKeyed();
  ASSERT_EQ(imported.size(), 1U);
  // Dropped into the line the field had.
  EXPECT_EQ(imported[0].size(), 6000U + std::string("first line").size());
  // Where in \"first line\" the drop lands depends on the font, so the test asks for the total of
  // 6,010 and one unbroken run of the dropped letters, not for an exact text.
  EXPECT_NE(imported[0].find(std::string(6000, 'd')), std::string::npos);
}

// How a keyboard user leaves the page.
enum class Leaving { escape, backButton };

// One way of leaving the page and what must come of it. The question and the import each have
// their own optional answer, since an import runs only when the question is answered by saving.
struct ImportLeaveCase {
  // Also the suffix of the test's name, so it must be unique and made of letters and digits.
  std::string name;
  // Typed after the text the page starts with; none: the text is left as it was.
  std::string typed;
  Leaving how = Leaving::escape;
  // The answer to the question; none: no question is expected.
  std::optional<ScriptedDialogPresenter::Scripted> answer;
  // The import's answer, when the question's answer hands the text over.
  std::optional<std::string> importAnswer;
  std::vector<std::string> imported;
  // Empty when the page must stay open; one nullopt when it is left without a result.
  std::vector<std::optional<std::string>> closed;
  // Found by GoogleTest through the argument's type, so a failing case is printed by its name.
  friend void PrintTo(const ImportLeaveCase& value, std::ostream* out) { *out << value.name; }
};

// Adds the parameter to the plain fixture, so that TEST_F and TEST_P tests share the same helpers
// and lists.
class ImportDialogLeaveTest : public ImportDialogTest,
                              public ::testing::WithParamInterface<ImportLeaveCase> {};

TEST_P(ImportDialogLeaveTest, AskBeforeATypedTextIsLost) {
  const ImportLeaveCase& c = GetParam();
  showPage();
  // Moves to the end first, so that \" more\" gives \"first line more\". With nothing typed the
  // text stays untouched, which is the case that must not ask.
  QTest::keyClick(field(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(field(), QString::fromStdString(c.typed));
  if (c.answer) {
    // Must be queued before the key that leaves, because that key brings up the question.
    fixture.dialogs.queue(*c.answer);
  }
  if (c.how == Leaving::escape) {
    QTest::keyClick(field(), Qt::Key_Escape);
  } else {
    // Tab from the text comes round to ← at the bar's start.
    QTest::keyClick(field(), Qt::Key_Tab);
    auto* back = child<QToolButton>(page.get(), "importBackButton");
    ASSERT_EQ(QApplication::focusWidget(), back);
    QTest::keyClick(back, Qt::Key_Space);
  }
  fixture.run();
  if (c.answer) {
    ASSERT_EQ(fixture.dialogs.records().size(), 1U);
    EXPECT_EQ(fixture.dialogs.last().objectName, "unsavedChangesDialog");
  } else {
    EXPECT_TRUE(fixture.dialogs.records().empty());
  }
  if (c.importAnswer) {
    // answer() asserts that a completion is waiting, so this also fails if saving did not start
    // the import.
    answer(*c.importAnswer);
  }
  EXPECT_EQ(imported, c.imported);
  EXPECT_EQ(closed, c.closed);
  // The page stayed open, so the typed text must be intact. The error line holds the import's
  // refusal, or nothing when the question was just dismissed.
  if (closed.empty()) {
    EXPECT_EQ(field()->toPlainText().toStdString(), "first line" + c.typed);
    EXPECT_EQ(page->errorText(), c.importAnswer);
  }
}

using Scripted = ScriptedDialogPresenter::Scripted;

// In the question, \"true\" hands the text to the import and \"false\" discards it. Saving does
// not close the page by itself: \"success\" closes it, while \"Invalid JSON format\" leaves it
// open with the text.
INSTANTIATE_TEST_SUITE_P(
    Leaving, ImportDialogLeaveTest,
    ::testing::Values(ImportLeaveCase{"AnUntouchedTextLeavesWithoutAQuestion",
                                      "",
                                      Leaving::escape,
                                      std::nullopt,
                                      std::nullopt,
                                      {},
                                      {std::nullopt}},
                      ImportLeaveCase{"TheBackButtonAsksAndDiscardLeavesWithoutImporting",
                                      " more",
                                      Leaving::backButton,
                                      Scripted::button("false"),
                                      std::nullopt,
                                      {},
                                      {std::nullopt}},
                      ImportLeaveCase{"DismissingTheQuestionStaysWithTheText",
                                      " more",
                                      Leaving::escape,
                                      Scripted::dismiss(),
                                      std::nullopt,
                                      {},
                                      {}},
                      ImportLeaveCase{"SaveImportsTheTextAndTheImportClosesThePage",
                                      " more",
                                      Leaving::escape,
                                      Scripted::button("true"),
                                      "success",
                                      {"first line more"},
                                      {"success"}},
                      ImportLeaveCase{"SaveWithATextTheImportRefusesStaysWithTheText",
                                      " more",
                                      Leaving::backButton,
                                      Scripted::button("true"),
                                      "Invalid JSON format",
                                      {"first line more"},
                                      {}}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace qm::pages
