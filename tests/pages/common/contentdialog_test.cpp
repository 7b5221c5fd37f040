/*
 * Drives the dialog presenters with requests whose content is a real widget, and checks how a
 * button, the content itself or a dismissal answers them. Probe supplies the request and records
 * each answer, reading its text field at that moment to show that the content still exists. The Qt
 * presenter is tested over a real window, both as a dialog and as a bottom sheet. The scripted
 * presenter gets the same requests and is answered by the content, by a queued script or directly
 * by the test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pages/common/dialogpresenter.h"
#include "pages/common/overlays.h"
#include "pages/common/qtdialogpresenter.h"
#include "state/asyncvalue.h"
#include "tests/pages/common/pagefixture.h"

namespace qm::pages {
namespace {

using test::child;
using Scripted = ScriptedDialogPresenter::Scripted;
using Answers = std::vector<std::optional<std::string>>;

// A content of a field and a button that closes the dialog with its own answer; the answer
// reads the field, so it shows whether the content still exists when the answer runs.
struct Probe {
  // A QPointer becomes null when its widget is deleted, so a late answer records "<gone>" instead
  // of reading freed memory. Each new content replaces the field it points to.
  QPointer<QLineEdit> field;
  Answers answers;
  std::vector<std::string> fieldWhenAnswered;

  ContentDialogRequest request(DialogPlacement placement = DialogPlacement::centred) {
    ContentDialogRequest r;
    r.objectName = "probeDialog";
    // The sheet request has no title, which lets a test check that no heading is made for it.
    r.title = placement == DialogPlacement::centred ? "Probe" : "";
    r.placement = placement;
    // The function captures the probe, so the probe must outlive the requests made from it. Each
    // call builds a new content widget, with the field and the button as its children so that they
    // go with it.
    r.content = [this](DialogFinish finish) {
      auto* content = new QWidget;
      content->setObjectName(QStringLiteral("probeContent"));
      field = new QLineEdit(content);
      field->setObjectName(QStringLiteral("probeField"));
      auto* own = new QPushButton(QStringLiteral("Own"), content);
      own->setObjectName(QStringLiteral("probeOwn"));
      own->move(0, 40);
      // finish is captured by value because the click comes long after this function has returned.
      // Naming content as the context ends the connection when the content is destroyed.
      QObject::connect(own, &QPushButton::clicked, content, [finish] { finish("own"); });
      return content;
    };
    r.buttons = {DialogButton{.label = "Cancel", .value = "", .objectName = "probeCancel"},
                 DialogButton{.label = "OK", .value = "ok", .objectName = "probeOk"}};
    return r;
  }
  DialogPresenter::Answer<std::string> answer() {
    return [this](std::optional<std::string> value) {
      answers.push_back(value);
      fieldWhenAnswered.push_back(field ? field->text().toStdString() : "<gone>");
    };
  }
};

class QtContentDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(800, 600);
    window.show();
  }
  // A dialog that has been closed but is still known to the presenter counts as none, so a null
  // result means that nothing is showing.
  QDialog* open() const {
    QDialog* dialog = presenter.currentDialog();
    return dialog && dialog->isVisible() ? dialog : nullptr;
  }

  // The presenter is given the window's address, so it is declared after the window; members are
  // destroyed in reverse order, which removes the presenter first.
  test::PageFixture fixture;
  QWidget window;
  QtDialogPresenter presenter{&window};
  Probe probe;
};

TEST_F(QtContentDialogTest, ButtonsAnswerTheirValueAnEmptyValueAndEscapeAnswerNone) {
  presenter.showContent(probe.request(), probe.answer());
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(child<QLabel>(open(), "dialogTitle")->text(), QStringLiteral("Probe"));
  EXPECT_EQ(open()->focusWidget(), child<QLineEdit>(open(), "probeField"))
      << "the content's first control takes the focus";
  // The text is typed before OK is pressed, so the first recorded field value can be compared with
  // it at the end.
  QTest::keyClicks(probe.field, QStringLiteral("typed"));
  child<QPushButton>(open(), "probeOk")->click();

  presenter.showContent(probe.request(), probe.answer());
  child<QPushButton>(open(), "probeCancel")->click();
  presenter.showContent(probe.request(), probe.answer());
  QTest::keyClick(open(), Qt::Key_Escape);
  EXPECT_EQ(probe.answers, (Answers{"ok", std::nullopt, std::nullopt}));
  EXPECT_EQ(probe.fieldWhenAnswered.front(), "typed") << "the answer can read the content";
}

TEST_F(QtContentDialogTest, TheContentClosesTheDialogWithItsOwnAnswerOnce) {
  presenter.showContent(probe.request(), probe.answer());
  auto* own = child<QPushButton>(open(), "probeOwn");
  own->click();
  // The second click reaches the button of a dialog that has already closed, and must not add a
  // second answer.
  own->click();
  EXPECT_EQ(probe.answers, (Answers{"own"}));
  EXPECT_EQ(open(), nullptr);
}

TEST_F(QtContentDialogTest, ABottomSheetPlacementOpensInTheWindowsSheet) {
  // The same request differs only in its placement, so the buttons and the content's own answer
  // are expected to work as they do in a dialog.
  presenter.showContent(probe.request(DialogPlacement::bottomSheet), probe.answer());
  EXPECT_EQ(open(), nullptr) << "no dialog window";
  BottomSheet* sheet = presenter.bottomSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isOpen());
  EXPECT_EQ(sheet->parentWidget(), &window);
  EXPECT_EQ(child<QLabel>(sheet, "dialogTitle"), nullptr) << "no heading without a title";
  QTest::keyClicks(probe.field, QStringLiteral("x"));
  child<QPushButton>(sheet, "probeOk")->click();
  EXPECT_FALSE(sheet->isOpen());

  presenter.showContent(probe.request(DialogPlacement::bottomSheet), probe.answer());
  EXPECT_EQ(presenter.bottomSheet(), sheet) << "one sheet serves every request";
  child<QPushButton>(sheet, "probeOwn")->click();
  presenter.showContent(probe.request(DialogPlacement::bottomSheet), probe.answer());
  // Dismissing the sheet answers none, just as Escape does for a dialog.
  sheet->dismiss();
  presenter.showContent(probe.request(DialogPlacement::bottomSheet), probe.answer());
  child<QPushButton>(sheet, "probeCancel")->click();
  // In order: the OK button, the content's own button, the dismissal and the Cancel button.
  EXPECT_EQ(probe.answers, (Answers{"ok", "own", std::nullopt, std::nullopt}));
  EXPECT_EQ(probe.fieldWhenAnswered.front(), "x");
}

TEST_F(QtContentDialogTest, ADialogOpenedFromAnActiveDialogGoesOverItAndTakesTheKeyboard) {
  window.activateWindow();
  // Activation arrives through the event loop, so the test waits for it; the next dialog is meant
  // to be opened from a window that is really active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  presenter.showContent(probe.request(), probe.answer());
  QDialog* first = open();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(first));

  std::vector<std::optional<std::string>> picked;
  presenter.showMessage(
      MessageDialogRequest{.objectName = "inner",
                           .title = "Inner",
                           .message = "",
                           .buttons = {{"OK", "ok", ButtonStyle::text, "innerOk"}},
                           .defaultValue = {}},
      [&](std::optional<std::string> value) { picked.push_back(value); });
  QDialog* inner = open();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->parentWidget(), first) << "over the dialog it was opened from";
  ASSERT_NE(inner->focusWidget(), nullptr);
  // The key goes to the widget that holds the focus in the inner dialog, without naming a button.
  // The answer "ok" therefore shows that the default button can be reached from the keyboard
  // straight away.
  QTest::keyClick(inner->focusWidget(), Qt::Key_Return);
  EXPECT_EQ(picked, (std::vector<std::optional<std::string>>{"ok"}));

  // A sheet asked for from the dialog cannot lie in the blocked window's sheet.
  ASSERT_TRUE(QTest::qWaitForWindowActive(first));
  presenter.showContent(probe.request(DialogPlacement::bottomSheet), probe.answer());
  // The sheet request falls back to a dialog over the first one, so open() finds it and the
  // window's own sheet stays closed.
  QDialog* sheetDialog = open();
  ASSERT_NE(sheetDialog, nullptr);
  EXPECT_EQ(sheetDialog->parentWidget(), first);
  EXPECT_TRUE(presenter.bottomSheet() == nullptr || !presenter.bottomSheet()->isOpen());
  QTest::keyClick(sheetDialog, Qt::Key_Escape);
  first->reject();
  // Lets the work queued by closing the dialogs finish before the next request looks for a dialog
  // to lie over.
  QApplication::processEvents();

  presenter.showContent(probe.request(), probe.answer());
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(open()->parentWidget(), &window) << "with no dialog open, over the window";
  open()->reject();
}

TEST_F(QtContentDialogTest, AFailingAnswerGoesToTheFailureHandler) {
  std::vector<std::string> failures;
  // Qt does not support exceptions thrown out of a slot through its signal code, so the presenter
  // has to catch what the answer throws and pass it to this handler.
  QtDialogPresenter guarded(
      &window, [&](std::exception_ptr error) { failures.push_back(state::exceptionText(error)); });
  guarded.showContent(probe.request(), [](std::optional<std::string>) {
    throw std::runtime_error("the answer failed");
  });
  child<QPushButton>(guarded.currentDialog(), "probeOk")->click();
  EXPECT_EQ(failures, (std::vector<std::string>{"the answer failed"}));
}

TEST(ScriptedContentDialog, MakesTheContentAtOnceAndAnswersFromItTheScriptOrTheTest) {
  test::PageFixture fixture;
  Probe probe;
  fixture.dialogs.showContent(probe.request(), probe.answer());
  const auto& record = fixture.dialogs.last();
  EXPECT_EQ(record.kind, ScriptedDialogPresenter::Kind::content);
  EXPECT_EQ(record.title, "Probe");
  // The content is there before the event loop has run, so a test can type into it right after
  // showContent.
  ASSERT_NE(record.content, nullptr);
  EXPECT_EQ(fixture.dialogs.openCount(), 1U);
  QTest::keyClicks(child<QLineEdit>(record.content, "probeField"), QStringLiteral("abc"));
  child<QPushButton>(record.content, "probeOwn")->click();
  EXPECT_EQ(fixture.dialogs.openCount(), 0U) << "the content's answer closes it";
  EXPECT_EQ(probe.fieldWhenAnswered, (std::vector<std::string>{"abc"}));

  fixture.dialogs.showContent(probe.request(), probe.answer());
  // answerOpen answers a request that is already waiting, while queue stores a reply for a later
  // showContent.
  fixture.dialogs.answerOpen(Scripted::button("ok"));
  fixture.dialogs.queue(Scripted::button(""));
  fixture.dialogs.showContent(probe.request(), probe.answer());
  fixture.dialogs.queue(Scripted::dismiss());
  fixture.dialogs.showContent(probe.request(), probe.answer());
  // The answers are compared only after this call, so a queued reply need not arrive inside
  // showContent itself.
  fixture.run();
  EXPECT_EQ(probe.answers, (Answers{"own", "ok", std::nullopt, std::nullopt}));
  // The queue is empty by now, so the request stays open until answerOpen. A typed text does not
  // fit a content dialog and is refused with a logic_error.
  EXPECT_THROW(
      {
        fixture.dialogs.showContent(probe.request(), probe.answer());
        fixture.dialogs.answerOpen(Scripted::typed("text"));
      },
      std::logic_error);
}

}  // namespace
}  // namespace qm::pages
