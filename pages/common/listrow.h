#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>

#include "pages/common/typography.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace qm::pages {

// Before a row opens a picker: a text field that has the keyboard focus gives it up, so that
// what was typed is finished. Other controls keep the focus, so the keyboard path goes on after
// the picker closes.
void releaseTextFocus();

// The row of a form: an optional leading icon, a title, an optional second line cut with "…"
// after its last allowed line, widgets below the title (a text field) and at the end (a clear
// button, a switch). A row given an action is a control of its own: it takes the keyboard focus,
// shows hover and focus, and runs the action on a click, Enter or Space.
class ListRow : public QWidget {
  Q_OBJECT

 public:
  ListRow(std::optional<Icon> icon, const QString& title, std::string_view objectName,
          QWidget* parent = nullptr);

  void setIcon(std::optional<Icon> icon);
  void setTitle(const QString& title);
  // None hides the second line.
  void setSubtitle(const std::optional<QString>& text);
  void setSubtitleLines(int lines);
  void addTrailing(QWidget* widget);
  void addBelow(QWidget* widget);

  // None makes the row plain text again.
  void setAction(std::function<void()> action);
  bool hasAction() const { return static_cast<bool>(m_action); }
  // Runs the action as a click would.
  void activate();

  QLabel* iconLabel() const { return m_icon; }
  QLabel* titleLabel() const { return m_title; }
  QLabel* subtitleLabel() const { return m_subtitle; }
  std::optional<QString> subtitle() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QLabel* m_icon;
  QLabel* m_title;
  QLabel* m_subtitle;
  QVBoxLayout* m_text;
  QHBoxLayout* m_row;
  std::function<void()> m_action;
  bool m_hovered = false;
};

// An on/off switch: a track with a sliding thumb, in the primary colour while on. Space toggles
// it when focused.
class ToggleSwitch final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ToggleSwitch(std::string_view objectName, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A row with a switch at its end; the whole row flips it. onChanged hears only the user's
// changes, not setChecked.
class SwitchRow : public ListRow {
  Q_OBJECT

 public:
  SwitchRow(std::optional<Icon> icon, const QString& title, bool checked,
            std::function<void(bool)> onChanged, std::string_view objectName,
            QWidget* parent = nullptr);

  bool isChecked() const;
  void setChecked(bool checked);
  ToggleSwitch* toggle() const { return m_switch; }

 private:
  ToggleSwitch* m_switch;
  std::function<void(bool)> m_onChanged;
};

}  // namespace qm::pages
