#include "pages/common/importdialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/pages/common/pagefixture.h"
#include "tests/support/fakefilepicker.h"

namespace qm::pages {
namespace {

using test::child;

// The page over a caller whose answers the test gives: every text handed to the import is kept
// with its completion until the test answers it.
class ImportDialogTest : public ::testing::Test {
 protected:
  ImportDialogInput input(bool allowFile = true) {
    return ImportDialogInput{
        .title = "Import Tasks",
        .hint = "Paste task JSON or one task per line",
        .confirmLabel = "Import",
        .initialText = "first line",
        .onImport =
            [this](const std::string& text, ImportCompletion done) {
              imported.push_back(text);
              pending.push_back(std::move(done));
            },
        .textStyle = TypeRole::monospace,
        .allowFile = allowFile,
        .onClose = [this](std::optional<std::string> result) { closed.push_back(result); },
    };
  }
  void make(bool allowFile = true) {
    page = std::make_unique<ImportDialog>(fixture.context(), &files, input(allowFile));
  }
  void answer(const std::string& message) {
    ASSERT_FALSE(pending.empty());
    ImportCompletion done = std::move(pending.front());
    pending.erase(pending.begin());
    done(message, nullptr);
  }
  void fail(const std::string& what) {
    ASSERT_FALSE(pending.empty());
    ImportCompletion done = std::move(pending.front());
    pending.erase(pending.begin());
    done(std::string(), std::make_exception_ptr(std::runtime_error(what)));
  }
  std::filesystem::path writeFile(const char* name, const QByteArray& bytes) {
    const QString path = folder.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return std::filesystem::path(path.toStdString());
  }
  QPushButton* button(const char* name) const { return child<QPushButton>(page.get(), name); }
  QPlainTextEdit* field() const { return child<QPlainTextEdit>(page.get(), "importTextField"); }
  QLabel* errorLine() const { return child<QLabel>(page.get(), "importErrorText"); }
  QWidget* busyRow() const { return child<QWidget>(page.get(), "importBusyRow"); }
  void expectBusy(bool busy) const {
    EXPECT_EQ(page->isBusy(), busy);
    EXPECT_EQ(button("importConfirmButton")->isEnabled(), !busy);
    if (auto* file = button("importFileButton")) {
      EXPECT_EQ(file->isEnabled(), !busy);
    }
    EXPECT_EQ(field()->isReadOnly(), busy);
    EXPECT_EQ(field()->property("qmBusy").toBool(), busy);
    EXPECT_EQ(busyRow()->isVisibleTo(page.get()), busy);
  }

  test::PageFixture fixture;
  test::FakeFilePicker files;
  QTemporaryDir folder;
  std::unique_ptr<ImportDialog> page;
  std::vector<std::string> imported;
  std::vector<ImportCompletion> pending;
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

  make(false);
  EXPECT_EQ(button("importFileButton"), nullptr);
}

TEST_F(ImportDialogTest, ShowsChineseLabels) {
  test::PageFixture chinese("zh");
  ImportDialog zh(chinese.context(), &files, input());
  EXPECT_EQ(child<QPushButton>(&zh, "importFileButton")->text(), QStringLiteral("从文件"));
}

TEST_F(ImportDialogTest, TheTextPathHandsOverTheFieldAndFollowsTheAnswer) {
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
      continue;
    }
    EXPECT_TRUE(closed.empty());
    expectBusy(false);
    EXPECT_EQ(page->errorText(), c.error);
    EXPECT_TRUE(errorLine()->isVisibleTo(page.get()));
    EXPECT_EQ(errorLine()->text().toStdString(), *c.error);
    EXPECT_EQ(field()->toPlainText().toStdString(), c.typed);
  }
}

TEST_F(ImportDialogTest, AnImportThatThrowsIsShownLikeAFailure) {
  ImportDialogInput in = input();
  in.onImport = [](const std::string&, ImportCompletion) { throw std::runtime_error("not ready"); };
  ImportDialog throwing(fixture.context(), &files, std::move(in));
  throwing.importText();
  EXPECT_FALSE(throwing.isBusy());
  EXPECT_EQ(throwing.errorText(), std::optional<std::string>("Error: not ready"));
}

TEST_F(ImportDialogTest, TheFilePathReadsTheChosenFileAndLeavesTheFieldAlone) {
  make();
  files.queue(writeFile("tasks.json", "[{\"content\": \"茶\"}]"));
  button("importFileButton")->click();

  ASSERT_EQ(files.asked.size(), 1U);
  EXPECT_FALSE(files.asked[0].save);
  ASSERT_EQ(files.asked[0].request.filters.size(), 1U);
  EXPECT_EQ(files.asked[0].request.filters[0].patterns, (std::vector<std::string>{"*.json"}));
  EXPECT_EQ(imported, (std::vector<std::string>{"[{\"content\": \"茶\"}]"}));
  expectBusy(true);
  answer("success");
  EXPECT_EQ(closed, (std::vector<std::optional<std::string>>{"success"}));
  EXPECT_EQ(field()->toPlainText(), QStringLiteral("first line"));
}

TEST_F(ImportDialogTest, AFileThatCannotBeReadShowsWhyAndCallsNoImport) {
  struct Case {
    const char* what;
    std::filesystem::path path;
    std::string errorStart;
  };
  const Case cases[] = {
      {"a missing file",
       std::filesystem::path(folder.filePath(QStringLiteral("gone.json")).toStdString()),
       "Cannot read the file: "},
      {"bytes that are not UTF-8", writeFile("latin1.json", QByteArray("caf\xe9")),
       "The file is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make();
    files.queue(c.path);
    page->importFile();
    EXPECT_TRUE(imported.empty());
    expectBusy(false);
    ASSERT_TRUE(page->errorText());
    EXPECT_EQ(page->errorText()->rfind(c.errorStart, 0), 0U) << *page->errorText();
  }
}

TEST_F(ImportDialogTest, CancellingThePickerKeepsThePageAsItWas) {
  make();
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

TEST_F(ImportDialogTest, AnAnswerAfterThePageIsGoneIsIgnored) {
  make();
  page->importText();
  page.reset();
  answer("success");
  EXPECT_TRUE(closed.empty());
}

TEST_F(ImportDialogTest, TheKeyboardImportsAndLeaves) {
  QWidget window;
  window.resize(800, 600);
  auto* keyed = new ImportDialog(fixture.context(), &files, input(), &window);
  keyed->resize(window.size());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* text = child<QPlainTextEdit>(keyed, "importTextField");
  ASSERT_EQ(QApplication::focusWidget(), text);

  QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(imported, (std::vector<std::string>{"first line"}));
  answer("Not yet");
  EXPECT_EQ(text->toPlainText(), QStringLiteral("first line"));

  QTest::keyClick(text, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(files.openCount(), 1U);
  files.answerOpen(std::nullopt);

  QTest::keyClick(text, Qt::Key_Escape);
  EXPECT_EQ(closed, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(ImportDialogTest, APasteOver64MiBIsRefusedBeforeItIsInserted) {
  constexpr qsizetype kCap = qsizetype{64} * 1024 * 1024;
  struct Case {
    const char* what;
    QString pasted;
    bool refused;
  };
  const Case cases[] = {
      {"one byte over in ASCII", QString(kCap + 1, QLatin1Char('a')), true},
      // Fewer UTF-16 units than the cap, but three UTF-8 bytes each.
      {"Chinese characters over in UTF-8", QString(kCap / 3 + 1, QChar(0x5B57)), true},
      {"a paste of ordinary size", QStringLiteral(" and more"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make();
    QGuiApplication::clipboard()->setText(c.pasted);
    field()->moveCursor(QTextCursor::End);
    field()->paste();
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(imported.empty());
    expectBusy(false);
    if (c.refused) {
      EXPECT_EQ(field()->toPlainText(), QStringLiteral("first line"));
      EXPECT_EQ(page->errorText(), std::optional<std::string>("The text is larger than 64 MiB"));
    } else {
      EXPECT_EQ(field()->toPlainText(), QStringLiteral("first line and more"));
      EXPECT_EQ(page->errorText(), std::nullopt);
    }
  }
  test::PageFixture chinese("zh");
  ImportDialog zh(chinese.context(), &files, input());
  QGuiApplication::clipboard()->setText(QString(kCap + 1, QLatin1Char('a')));
  child<QPlainTextEdit>(&zh, "importTextField")->paste();
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(zh.errorText(), std::optional<std::string>("文本大于 64 MiB"));
}

TEST_F(ImportDialogTest, AVeryLongMessageIsCutInTheErrorLineOnly) {
  make();
  page->importText();
  const std::string message(1'000'000, 'm');
  answer(message);
  EXPECT_EQ(page->errorText(), std::optional<std::string>(message));
  EXPECT_EQ(errorLine()->text(), QString(2000, QLatin1Char('m')) + QStringLiteral("…"));
}

TEST_F(ImportDialogTest, TheBusyRowIsDrawnBeforeTheImportRuns) {
  // An import that holds the event loop (the whole-data import does) must find the busy row on
  // the screen already.
  struct PaintCounter final : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      paints += event->type() == QEvent::Paint ? 1 : 0;
      return false;
    }
  };
  ImportDialogInput in = input();
  int paintsWhenRun = -1;
  int heightWhenRun = -1;
  PaintCounter counter;
  QWidget* row = nullptr;
  in.onImport = [&](const std::string&, ImportCompletion done) {
    paintsWhenRun = counter.paints;
    heightWhenRun = row->height();
    done("Not yet", nullptr);
  };
  ImportDialog shown(fixture.context(), &files, std::move(in));
  shown.resize(800, 600);
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  row = child<QWidget>(&shown, "importBusyRow");
  row->installEventFilter(&counter);

  shown.importText();
  EXPECT_GT(paintsWhenRun, 0);
  EXPECT_GT(heightWhenRun, 0);
  EXPECT_FALSE(shown.isBusy());
}

}  // namespace
}  // namespace qm::pages
