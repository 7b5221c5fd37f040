#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/serverconfig.h"
#include "model/subscription.h"
#include "pages/common/backaction.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace qm::pages {
struct RouteContext;
}
namespace qm::engine {
class SettingsEditController;
}

namespace qm::pages {

class AboutSection;
class AppearanceSection;
class BackgroundImageStore;
class ExportSettingsSection;
class LanguageRegionSection;
struct SettingsPagePlace;

struct SettingsPageInput {
  // Where background images are written: the application's cache folder.
  std::filesystem::path cacheFolder;
  // Loads the sync and account server configuration and answers it later; without one the
  // page keeps the empty configuration.
  std::function<void(std::function<void(const model::ServerConfig&)>)> loadServerConfig;
};

// "/settings": a draft of the settings in four cards (language and region, appearance, export
// and clean-up, about) and the version. The choices of language, zone, day start, theme and
// background images are saved the moment they are made; the typed fields wait for "Save",
// which checks the draft first: its messages show under the list and nothing is saved while
// there are any. Cancel and Save appear while the draft has unsaved changes. Going back (the
// arrow, Escape, Alt+Left) with unsaved changes asks first; "Save" there saves only a draft
// that passes the check and otherwise stays with the messages, "Discard" leaves without saving.
class SettingsPage final : public QWidget, public BackActionHandler {
  Q_OBJECT

 public:
  SettingsPage(RouteContext& context, SettingsPageInput input, QWidget* parent = nullptr);
  ~SettingsPage() override;

  engine::SettingsEditController& controller() const { return *m_controller; }
  // The check's messages or the failure of a save, none when nothing is shown.
  const std::optional<std::string>& errorText() const { return m_errorText; }
  bool isClosed() const { return m_closed; }

  QToolButton* backButton() const { return m_back; }
  QPushButton* cancelButton() const { return m_cancel; }
  QPushButton* saveButton() const { return m_save; }
  QLabel* errorLabel() const { return m_error; }
  QLabel* warningLabel() const { return m_warning; }
  QLabel* versionLabel() const { return m_version; }
  LanguageRegionSection* languageRegion() const { return m_languageRegion; }
  AppearanceSection* appearance() const { return m_appearance; }
  ExportSettingsSection* exportSettings() const { return m_export; }
  AboutSection* about() const { return m_about; }

  void save();
  void cancel();
  // The back arrow, Escape and the window's back key.
  void handleBack() override;
  bool hasUnsavedChanges() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();
  SettingsPagePlace place() const;
  void goBackTo(const SettingsPagePlace& place);
  // The check before every save: false (with the messages shown) when the draft has problems.
  bool check();
  // Stores the whole draft; false (with the failure shown) when the store failed.
  bool store();
  void close();
  void showError(std::optional<std::string> text);
  void guarded(void (SettingsPage::*action)());

  RouteContext& m_context;
  std::unique_ptr<engine::SettingsEditController> m_controller;
  std::shared_ptr<BackgroundImageStore> m_images;
  std::optional<std::string> m_errorText;
  bool m_closed = false;
  bool m_asking = false;
  model::Subscription m_listening;

  QToolButton* m_back;
  QPushButton* m_cancel;
  QPushButton* m_save;
  QLabel* m_error;
  QLabel* m_warning;
  QLabel* m_version;
  QScrollArea* m_scroll;
  LanguageRegionSection* m_languageRegion;
  AppearanceSection* m_appearance;
  ExportSettingsSection* m_export;
  AboutSection* m_about;
};

}  // namespace qm::pages
