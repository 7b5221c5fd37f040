#pragma once

#include <QDialog>
#include <QPointer>
#include <optional>
#include <string>

#include "pages/common/dialogpresenter.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListView;
class QVBoxLayout;

namespace qm::pages {

// Enter in a panel that is no dialog window (a bottom sheet): a focused push button of the panel
// is pressed; anywhere else, a check box and a chip included, Enter presses the confirm button.
// Controls that use Enter themselves keep it.
void pressOnEnter(QWidget* panel, QAbstractButton* confirm);

// The frame of every dialog of the program: a title, a body and a row of buttons on the right.
// It remembers the value of the button that closed it; Escape and the window's close leave none.
// It stays as wide as its window allows and centred on it, also when the window is resized or
// moved while it is open.
class ResultDialog : public QDialog {
  Q_OBJECT

 public:
  ResultDialog(const std::string& objectName, const std::string& title, QWidget* parent);

  const std::optional<std::string>& chosenValue() const { return m_result; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  QVBoxLayout* body() const { return m_body; }
  void addButton(const DialogButton& button, bool isDefault, bool accepts = true);
  void finishWith(std::string value);
  // The least width the content asks for in a window wide enough; a narrower window gets a
  // narrower dialog.
  void setWantedMinimumWidth(int width);

 private:
  // The program's window the dialog stands over, through the dialogs it stands on.
  QWidget* outerWindow() const;
  // The bounds of the width from the window's width now.
  void boundWidth();
  // The height that goes with the width, settled before the dialog is placed.
  void settleSize();
  void centre();
  // After the window changed its size or place: as wide as its content wants within the new
  // bounds, and centred again.
  void refit();

  std::optional<std::string> m_result;
  int m_wantedMinWidth;
  QPointer<QWidget> m_watched;
  QVBoxLayout* m_body;
  QWidget* m_buttonRow;
};

class MessageDialog final : public ResultDialog {
  Q_OBJECT

 public:
  MessageDialog(const MessageDialogRequest& request, QWidget* parent);
};

// Answers the field's text when confirmed.
class TextInputDialog final : public ResultDialog {
  Q_OBJECT

 public:
  TextInputDialog(const TextInputDialogRequest& request, QWidget* parent);

  QString text() const;

 private:
  QLineEdit* m_field;
};

// A dialog around content the caller makes (see ContentDialogRequest); the content can close
// it with an answer of its own.
class ContentDialog final : public ResultDialog {
  Q_OBJECT

 public:
  ContentDialog(const ContentDialogRequest& request, QWidget* parent);

  QWidget* content() const { return m_content; }

 private:
  QWidget* m_content = nullptr;
};

// Answers the row picked (as its decimal index).
class ListDialog final : public ResultDialog {
  Q_OBJECT

 public:
  ListDialog(const ListDialogRequest& request, QWidget* parent);

 private:
  QListView* m_list;
};

}  // namespace qm::pages
