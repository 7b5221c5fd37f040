#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/subscription.h"
#include "pages/common/colorscheme.h"
#include "pages/settings/settingssectioninput.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace qm::pages {

class BackgroundImageStore;
class ColorSwatch;
class SegmentedControl;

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

}  // namespace qm::pages
