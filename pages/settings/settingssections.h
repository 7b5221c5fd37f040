#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/subscription.h"
#include "pages/common/pagecontext.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qm::pages {
struct RouteContext;
}
namespace qm::engine {
class SettingsEditController;
}

namespace qm::pages {

class BackgroundImageStore;
class ColorSwatch;
class IntegerField;
class ListRow;
class SegmentedControl;

// Runs the choice of a setting that is saved at once; a failure to store it is shown as an error
// snackbar (the choice stays in force for this run).
void reportSettingFailure(const PageContext& context, std::string_view what,
                          const std::function<void()>& action);

// What every section of the settings page works with: the page's route context and its draft.
struct SettingsSectionInput {
  RouteContext& context;
  engine::SettingsEditController& controller;
};

// "Language & Region": the language (saved at once), the time zone (saved at once), latitude and
// longitude (in the draft, each field marked "Invalid" while it does not read as a coordinate)
// and the day's start time (saved at once).
class LanguageRegionSection final : public QWidget {
  Q_OBJECT

 public:
  explicit LanguageRegionSection(SettingsSectionInput input, QWidget* parent = nullptr);

  SegmentedControl* language() const { return m_language; }
  ListRow* timezoneRow() const { return m_timezone; }
  IntegerField* latitude() const { return m_latitude; }
  IntegerField* longitude() const { return m_longitude; }
  ListRow* dayStartRow() const { return m_dayStart; }

  void openTimezonePicker();
  void openDayStartPicker();

 private:
  void refresh();

  SettingsSectionInput m_input;
  SegmentedControl* m_language;
  ListRow* m_timezone;
  IntegerField* m_latitude;
  IntegerField* m_longitude;
  ListRow* m_dayStart;
  model::Subscription m_listening;
};

// The six theme colours, in their order.
const std::vector<std::uint32_t>& themePalette();

// The image address field: "Image URL" above the field, a check button at its end; the button
// and Enter pass the text on. It shows the setting's value and follows it when it changes.
class ImageUrlField final : public QWidget {
  Q_OBJECT

 public:
  ImageUrlField(const std::string& current, const std::string& namePrefix, const QString& label,
                const QString& confirmText, std::function<void(const std::string&)> onConfirm,
                QWidget* parent = nullptr);

  void setCurrent(const std::string& current);
  void setBusy(bool busy);
  QLineEdit* edit() const { return m_edit; }
  QToolButton* confirmButton() const { return m_confirm; }

 private:
  std::string m_current;
  QLineEdit* m_edit;
  QToolButton* m_confirm;
  std::function<void(const std::string&)> m_onConfirm;
};

// A background image across the width, 100 high with rounded corners: a file, or a web address
// fetched through the store; a placeholder with a broken-image mark when it cannot be shown.
class BackgroundPreview final : public QWidget {
  Q_OBJECT

 public:
  BackgroundPreview(std::shared_ptr<BackgroundImageStore> store, QWidget* parent = nullptr);

  void setValue(const std::string& value);
  bool showsImage() const { return !m_image.isNull(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<BackgroundImageStore> m_store;
  std::string m_value;
  QImage m_image;
  std::uint64_t m_generation = 0;
};

// One background image setting, light or dark: heading, the address field, "Gallery", the clear
// button while an image is set, and its preview. Every change is saved at once; the file of the
// image it replaces is deleted once the new one is in place, and only when it is one of the
// program's own files in the cache folder.
class BackgroundImageSetting final : public QWidget {
  Q_OBJECT

 public:
  BackgroundImageSetting(SettingsSectionInput input, std::shared_ptr<BackgroundImageStore> store,
                         bool dark, QWidget* parent = nullptr);

  ImageUrlField* urlField() const { return m_url; }
  QPushButton* galleryButton() const { return m_gallery; }
  QToolButton* clearButton() const { return m_clear; }
  BackgroundPreview* preview() const { return m_preview; }
  bool isBusy() const { return m_busy; }

  void confirm(const std::string& text);
  void pickFromGallery();
  void clear();

 private:
  std::string current() const;
  void setImage(std::optional<std::string> path);
  void refresh();
  void setBusy(bool busy);
  void fail(std::exception_ptr error);

  SettingsSectionInput m_input;
  std::shared_ptr<BackgroundImageStore> m_store;
  bool m_dark;
  bool m_busy = false;
  ImageUrlField* m_url;
  QPushButton* m_gallery;
  QToolButton* m_clear;
  BackgroundPreview* m_preview;
  model::Subscription m_listening;
};

// "Appearance": the theme mode, the theme colour and the background images (the dark one only
// while a light one is set). Every choice is saved at once and the window follows it.
class AppearanceSection final : public QWidget {
  Q_OBJECT

 public:
  AppearanceSection(SettingsSectionInput input, std::shared_ptr<BackgroundImageStore> store,
                    QWidget* parent = nullptr);

  SegmentedControl* themeMode() const { return m_mode; }
  const std::vector<ColorSwatch*>& swatches() const { return m_swatches; }
  BackgroundImageSetting* lightImage() const { return m_light; }
  BackgroundImageSetting* darkImage() const { return m_darkImage; }

 private:
  void refresh();

  SettingsSectionInput m_input;
  SegmentedControl* m_mode;
  std::vector<ColorSwatch*> m_swatches;
  BackgroundImageSetting* m_light;
  BackgroundImageSetting* m_darkImage;
  model::Subscription m_listening;
};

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

// The product's addresses, each with a copy button.
inline constexpr const char* kWebsiteAddress = "https://quillmor.app";
inline constexpr const char* kForumAddress = "https://forum.quillmor.app";

// "About": the web site and forum addresses with their copy buttons, and the way to the
// open-source licences.
class AboutSection final : public QWidget {
  Q_OBJECT

 public:
  explicit AboutSection(RouteContext& context, QWidget* parent = nullptr);

  ListRow* licensesRow() const { return m_licenses; }

 private:
  QWidget* addressRow(const std::string& label, const std::string& address,
                      const std::string& name);

  RouteContext& m_context;
  ListRow* m_licenses;
};

}  // namespace qm::pages
