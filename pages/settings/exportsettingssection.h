#pragma once

#include <QWidget>

#include "pages/settings/settingssectioninput.h"

class QPushButton;

namespace qm::pages {

class IntegerField;

// "Export Task Settings": the summary's minimum time, the two clean-up periods, the separator
// and the colon, all in the draft; "Full Export" (busy while it runs) and "Full Import".
class ExportSettingsSection final : public QWidget {
  Q_OBJECT

 public:
  explicit ExportSettingsSection(SettingsSectionInput input, QWidget* parent = nullptr);

  IntegerField* minimumField() const { return m_minimum; }
  IntegerField* logCleanupField() const { return m_logCleanup; }
  IntegerField* trashCleanupField() const { return m_trashCleanup; }
  IntegerField* separatorField() const { return m_separator; }
  IntegerField* colonField() const { return m_colon; }
  QPushButton* exportButton() const { return m_export; }
  QPushButton* importButton() const { return m_import; }
  bool isBusy() const { return m_busy; }

  void fullExport();
  void openFullImport();

 private:
  void setBusy(bool busy);

  SettingsSectionInput m_input;
  bool m_busy = false;
  IntegerField* m_minimum;
  IntegerField* m_logCleanup;
  IntegerField* m_trashCleanup;
  IntegerField* m_separator;
  IntegerField* m_colon;
  QPushButton* m_export;
  QPushButton* m_import;
};

}  // namespace qm::pages
