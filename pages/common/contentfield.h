#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;

namespace qm::pages {

// The content of an item: an outlined text field of as many lines as the text needs, with its
// label above it. Enter starts a new line and Tab moves on. Every edit goes to onChanged; the
// page owns the text (it is the field's own) and gives a new one with setText.
class ContentField final : public QWidget {
  Q_OBJECT

 public:
  ContentField(const std::string& label, const std::string& text,
               std::function<void(const std::string&)> onChanged, QWidget* parent = nullptr);

  QPlainTextEdit* editor() const { return m_editor; }
  // The label above the field; an owner that heads the field itself hides it.
  QLabel* label() const { return m_label; }
  std::string text() const;
  // Replaces the text when it differs, without calling onChanged.
  void setText(const std::string& text);

 private:
  void fitHeight();

  QLabel* m_label;
  QPlainTextEdit* m_editor;
  std::function<void(const std::string&)> m_onChanged;
  bool m_settingText = false;
};

}  // namespace qm::pages
