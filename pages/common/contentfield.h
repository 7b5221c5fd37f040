#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "pages/common/boundedtextedit.h"

class QLabel;

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

// The content of an item: an outlined text field of as many lines as the text needs, with its
// label above it. Enter starts a new line and Tab moves on. Every edit goes to onChanged; the
// page owns the text (it is the field's own) and gives a new one with setText. The field holds at
// most 100,000 characters; an input past that is refused and a line under the field says so.
class ContentField final : public QWidget {
  Q_OBJECT

 public:
  ContentField(const services::AppLocalizations& texts, const std::string& label,
               const std::string& text, std::function<void(const std::string&)> onChanged,
               QWidget* parent = nullptr);

  QPlainTextEdit* editor() const { return m_editor; }
  // The label above the field; an owner that heads the field itself hides it.
  QLabel* label() const { return m_label; }
  // The line that says why an input was refused; hidden until one is.
  QLabel* overlongNotice() const { return m_overlong; }
  std::string text() const;
  // Replaces the text when it differs, without calling onChanged.
  void setText(const std::string& text);

 private:
  void fitHeight();

  QLabel* m_label;
  BoundedTextEdit* m_editor;
  QLabel* m_overlong;
  std::function<void(const std::string&)> m_onChanged;
  bool m_settingText = false;
};

}  // namespace qm::pages
