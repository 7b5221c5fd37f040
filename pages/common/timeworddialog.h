#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "model/datetime.h"
#include "model/settingsmodel.h"
#include "pages/common/pagecontext.h"

class QLabel;
class QLineEdit;

namespace qm::pages {

// The body of the "Start Time" dialog of the word form: a field for a time word, what the text
// means today at the settings' place (or that it is no time at all), and a chip per time word of
// the table, which replaces the field's text.
class TimeWordDialog final : public QWidget {
  Q_OBJECT

 public:
  TimeWordDialog(const services::AppLocalizations& texts, const std::string& word,
                 model::SettingsModel settings, model::DateTime now, QWidget* parent = nullptr);

  QLineEdit* field() const { return m_field; }
  QLabel* preview() const { return m_preview; }
  QString text() const;

  // Opens the dialog. Confirm closes it and then hands on the text as typed (not checked, not
  // trimmed), none when it is empty; Cancel and Escape hand on nothing.
  static void open(PageContext context, const model::SettingsModel& settings,
                   const model::DateTime& now, const std::string& word,
                   std::function<void(std::optional<std::string>)> onTimeWordSelected);

 private:
  void describe();

  const services::AppLocalizations& m_texts;
  model::SettingsModel m_settings;
  model::DateTime m_now;
  QLineEdit* m_field;
  QLabel* m_preview;
};

}  // namespace qm::pages
