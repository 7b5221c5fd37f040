/*
 * Sends key, mouse and context menu events to controls in an active window and checks which
 * clicks, form Enters and menu choices result. The fixture puts seven buttons and a text field in
 * one form; each click appends the button's object name to one list, so order and repeats both
 * show, while the form counts the Enters that travel up to it. A table of keys runs over that
 * fixture, followed by tests for check states, key repeat and successive presses. The last two
 * tests stand alone, one with a dialog that has a default button, the other with a widget that
 * opens a popup menu.
 */
#include "pages/common/keyboardpaths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "pages/common/icons.h"
#include "pages/common/popupmenu.h"
#include "pages/common/widgets.h"
#include "tests/pages/common/widgetapplication.h"

namespace qm::pages {
namespace {

// A form that counts the Enter presses its controls leave to it.
class Form final : public QWidget {
 public:
  int enters = 0;

 protected:
  // Qt passes a key event on to the parent when the focused child ignores it, so an Enter sent to
  // a child is counted here only if that child left it alone.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      ++enters;
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }
};

// A button that takes Enter itself, as a few of ours do.
class OwnEnterButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;
  int ownEnters = 0;

 protected:
  // Returning before the base class runs leaves click() as the only press made here, and the
  // accepted event does not travel on to the form.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      ++ownEnters;
      event->accept();
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

// One of every kind of control, in a form in an active window.
struct KeyboardPathsTest : testing::Test {
  KeyboardPathsTest() {
    auto* column = new QVBoxLayout(&form);
    push = makeButton(QStringLiteral("Cancel"), "text", "push", &form);
    tool = makeIconButton(Icon::add, QStringLiteral("Add"), "tool", "", 24, &form);
    link = makeButton(QStringLiteral("Convert"), "link", "link", &form);
    choice = makeButton(QStringLiteral("Match all"), "choiceChip", "choice", &form);
    choice->setCheckable(true);
    segment = makeButton(QStringLiteral("Count"), "tonal", "segment", &form);
    segment->setCheckable(true);
    // The toggle below is checkable too but is not marked this way: Enter is expected to press the
    // segment and to pass the toggle by.
    markChoice(segment);
    toggle = makeButton(QStringLiteral("Mon"), "chip", "toggle", &form);
    toggle->setCheckable(true);
    own = new OwnEnterButton(QStringLiteral("Own"), &form);
    own->setObjectName(QStringLiteral("own"));
    field = new QLineEdit(&form);
    for (QWidget* w :
         std::vector<QWidget*>{push, tool, link, choice, segment, toggle, own, field}) {
      w->setFocusPolicy(Qt::StrongFocus);
      column->addWidget(w);
    }
    // The text field is not in this list; its Return is counted apart in returns, so it never adds
    // to pressed.
    for (QAbstractButton* button : buttons()) {
      QObject::connect(button, &QAbstractButton::clicked, &form,
                       [this, button] { pressed.push_back(button->objectName().toStdString()); });
    }
    QObject::connect(field, &QLineEdit::returnPressed, &form, [this] { ++returns; });
    form.show();
    form.activateWindow();
    // EXPECT, because an ASSERT cannot return out of a constructor. Without an active window
    // setFocus would not take effect, and the tests would fail at their focus checks.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  std::vector<QAbstractButton*> buttons() const {
    return {push, tool, link, choice, segment, toggle, own};
  }

  // Finds a control by object name, or gives null. The text field is given no object name, so it
  // cannot be found this way.
  QWidget* named(const std::string& name) const {
    return form.findChild<QWidget*>(QString::fromStdString(name));
  }

  // First: every widget needs it.
  QApplication& application = qm::test::widgetApplication();
  // Owns the controls pointed to below, which are its children and die with it. Declared after the
  // application so that it is built later and destroyed earlier.
  Form form;
  QPushButton* push;
  QToolButton* tool;
  QPushButton* link;
  QPushButton* choice;
  QPushButton* segment;
  QPushButton* toggle;
  OwnEnterButton* own;
  QLineEdit* field;
  std::vector<std::string> pressed;
  int returns = 0;
};

struct EnterCase {
  const char* name;
  // The object name of the control that gets focus, or "field" for the text field.
  const char* focused;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // The buttons pressed, in order, and whether the form saw the key.
  std::vector<std::string> pressed;
  bool formSawIt;
};

// Lets a failing case print its name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const EnterCase& c) {
  return out << c.name;
}

class EnterOnAFocusedControl : public KeyboardPathsTest,
                               public testing::WithParamInterface<EnterCase> {};

// Each case gets a fresh fixture, so the list and the count start empty. Comparing the whole list
// catches a double press: {"push", "push"} is not {"push"}.
TEST_P(EnterOnAFocusedControl, PressesItOnceOrLeavesItToTheForm) {
  const EnterCase& c = GetParam();
  // The std::string makes this compare the text; two plain char pointers would be compared by
  // address.
  QWidget* target = c.focused == std::string("field") ? field : named(c.focused);
  ASSERT_NE(target, nullptr);
  target->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), target);
  QTest::keyClick(target, c.key, c.modifiers);
  EXPECT_EQ(pressed, c.pressed);
  EXPECT_EQ(form.enters, c.formSawIt ? 1 : 0);
}

// An empty list with true means that nothing was clicked and the key reached the form. In the
// Space row false says little, as the form counts only Return and Enter.
const EnterCase kEnterCases[] = {
    {"a push button", "push", Qt::Key_Return, Qt::NoModifier, {"push"}, false},
    {"a tool button", "tool", Qt::Key_Return, Qt::NoModifier, {"tool"}, false},
    {"a link", "link", Qt::Key_Return, Qt::NoModifier, {"link"}, false},
    {"the keypad's Enter", "push", Qt::Key_Enter, Qt::KeypadModifier, {"push"}, false},
    {"a choice chip", "choice", Qt::Key_Return, Qt::NoModifier, {"choice"}, false},
    {"a segment", "segment", Qt::Key_Return, Qt::NoModifier, {"segment"}, false},
    {"Space still presses", "tool", Qt::Key_Space, Qt::NoModifier, {"tool"}, false},
    {"a toggle leaves Enter to its form", "toggle", Qt::Key_Return, Qt::NoModifier, {}, true},
    {"Ctrl+Enter is the form's", "push", Qt::Key_Return, Qt::ControlModifier, {}, true},
    {"a button that takes Enter itself fires once",
     "own",
     Qt::Key_Return,
     Qt::NoModifier,
     {"own"},
     false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, EnterOnAFocusedControl, testing::ValuesIn(kEnterCases),
                         [](const testing::TestParamInfo<EnterCase>& param) {
                           // Test names may not hold spaces or punctuation, so only letters and
                           // digits stay: "Ctrl+Enter is the form's" becomes
                           // "CtrlEnteristheforms". Two cases must still differ after this.
                           std::string name;
                           for (const char ch : std::string(param.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(ch)) != 0) {
                               name += ch;
                             }
                           }
                           return name;
                         });

TEST_F(KeyboardPathsTest, TheChosenSegmentIsCheckedAndATextFieldKeepsItsReturn) {
  segment->setFocus(Qt::TabFocusReason);
  QTest::keyClick(segment, Qt::Key_Return);
  EXPECT_TRUE(segment->isChecked());
  toggle->setFocus(Qt::TabFocusReason);
  QTest::keyClick(toggle, Qt::Key_Return);
  EXPECT_FALSE(toggle->isChecked()) << "Space toggles a toggle, Enter does not";

  field->setFocus(Qt::TabFocusReason);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(returns, 1);
  // Neither the toggle's Return nor the field's was recorded as a click.
  EXPECT_EQ(pressed, (std::vector<std::string>{"segment"}));
}

TEST_F(KeyboardPathsTest, HeldDownEnterPressesOnce) {
  push->setFocus(Qt::TabFocusReason);
  QTest::keyPress(push, Qt::Key_Return);
  for (int i = 0; i < 3; ++i) {
    // The last argument marks the press as an auto-repeat. One real press and three repeats would
    // give four entries if repeats counted.
    QTest::simulateEvent(push, true, Qt::Key_Return, Qt::NoModifier, QString(), true);
  }
  QTest::keyRelease(push, Qt::Key_Return);
  EXPECT_EQ(pressed, (std::vector<std::string>{"push"}));
}

TEST_F(KeyboardPathsTest, ALaterEnterToTheFormPressesNoButtonTheEarlierOneReached) {
  // The button took its Enter itself; the next one goes to the form alone.
  own->setFocus(Qt::TabFocusReason);
  QTest::keyClick(own, Qt::Key_Return);
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_EQ(pressed, (std::vector<std::string>{"own"}));
  // A count of 2 would mean that the button's own Enter had also travelled up to the form.
  EXPECT_EQ(form.enters, 1);
}

TEST(KeyboardPathsDialog, TheDefaultButtonFiresOnceAndAFocusedContentButtonIsPressedInstead) {
  qm::test::widgetApplication();
  QDialog dialog;
  auto* column = new QVBoxLayout(&dialog);
  auto* content = makeIconButton(Icon::add, QStringLiteral("Add"), "content", "", 24, &dialog);
  auto* save = new QPushButton(QStringLiteral("Save"), &dialog);
  save->setObjectName(QStringLiteral("save"));
  save->setAutoDefault(true);
  save->setDefault(true);
  column->addWidget(content);
  column->addWidget(save);
  std::vector<std::string> pressed;
  for (QAbstractButton* button : std::vector<QAbstractButton*>{content, save}) {
    QObject::connect(button, &QAbstractButton::clicked, &dialog,
                     [&pressed, button] { pressed.push_back(button->objectName().toStdString()); });
  }
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

  // Save has the focus and is also the default, so the key could reach it by two ways; one entry
  // shows that only one fired.
  save->setFocus(Qt::TabFocusReason);
  QTest::keyClick(save, Qt::Key_Return);
  EXPECT_EQ(pressed, (std::vector<std::string>{"save"}));
  content->setFocus(Qt::TabFocusReason);
  QTest::keyClick(content, Qt::Key_Return);
  EXPECT_EQ(pressed, (std::vector<std::string>{"save", "content"}));
  // The buttons are connected only to the recorder, so neither Enter should have closed the
  // dialog.
  EXPECT_TRUE(dialog.isVisible());
}

// Opens a menu of three entries, the first one disabled, on a key or a mouse press.
class MenuOwner final : public QWidget {
 public:
  // Turns null once the menu is destroyed, which lets a test wait for that.
  QPointer<QMenu> menu;
  std::vector<std::size_t> chosen;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Menu) {
      event->accept();
      open();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    open();
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    event->accept();
    open();
  }

 private:
  // All three handlers end here and pass on nothing about what opened the menu. The index recorded
  // is zero-based: choosing Copy adds 0.
  void open() {
    popupMenu(this, menu, QStringLiteral("menu"),
              {{QStringLiteral("Copy"), QStringLiteral("menu-copy")},
               {QStringLiteral("Delete"), QStringLiteral("menu-delete")}},
              mapToGlobal(QPoint(0, 0)), [this](std::size_t index) { chosen.push_back(index); });
  }
};

TEST(KeyboardPathsMenu, AMenuOpenedByAKeyStartsOnItsFirstEntryAndOneByTheMouseOnNone) {
  qm::test::widgetApplication();
  MenuOwner owner;
  owner.setFocusPolicy(Qt::StrongFocus);
  owner.resize(200, 200);
  owner.show();
  owner.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
  owner.setFocus();

  QTest::keyClick(&owner, Qt::Key_Menu);
  ASSERT_NE(owner.menu, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.menu));
  EXPECT_EQ(owner.menu->activeAction(), owner.menu->actions().value(0));
  QTest::keyClick(owner.menu, Qt::Key_Return);
  EXPECT_EQ(owner.chosen, (std::vector<std::size_t>{0}));
  // The menu may outlive its closing until the event loop runs, so this waits. The null pointer
  // then makes the next check prove that the mouse opened a new menu.
  QTRY_VERIFY(!owner.menu);

  QTest::mousePress(&owner, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  ASSERT_NE(owner.menu, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.menu));
  EXPECT_EQ(owner.menu->activeAction(), nullptr) << "under the pointer, nothing is chosen yet";
  owner.menu->close();

  // The Menu key's own context menu event, which X11 sends before the key press itself.
  QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(10, 10),
                          owner.mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(&owner, &byKey);
  ASSERT_NE(owner.menu, nullptr);
  EXPECT_EQ(owner.menu->activeAction(), owner.menu->actions().value(0));
  owner.menu->close();
  QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(10, 10),
                            owner.mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(&owner, &byMouse);
  ASSERT_NE(owner.menu, nullptr);
  EXPECT_EQ(owner.menu->activeAction(), nullptr);
  owner.menu->close();

  // The first entry that can be chosen: a disabled or hidden one is passed over.
  QTest::keyClick(&owner, Qt::Key_Menu);
  ASSERT_NE(owner.menu, nullptr);
  owner.menu->close();
  // Built directly rather than through popupMenu, so the starting entry is checked on a plain
  // QMenu as well.
  auto* menu = new QMenu(&owner);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(QStringLiteral("Hidden"))->setVisible(false);
  menu->addAction(QStringLiteral("Off"))->setEnabled(false);
  menu->addSeparator();
  QAction* first = menu->addAction(QStringLiteral("Import"));
  // Makes a key the latest input before the popup; MenuOwner opens nothing on Shift.
  QTest::keyClick(&owner, Qt::Key_Shift);
  menu->popup(owner.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  // The hidden entry, the disabled one and the separator come before Import, so the fourth action
  // is the one expected.
  EXPECT_EQ(menu->activeAction(), first);
  menu->close();
}

}  // namespace
}  // namespace qm::pages
