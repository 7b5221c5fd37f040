#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "model/subscription.h"

namespace qm::model {
struct SettingsModel;
}
namespace qm::state {
class ProviderContainer;
}

namespace qm::app {

// The image of the background for the brightness: in the dark, the dark image or, without one,
// the light one; in the light, the light image. None for a plain background.
std::optional<std::string> backgroundImageFor(const model::SettingsModel& settings, bool dark);

// The area behind the pages: the chosen image of the settings filling it (scaled to cover it,
// cut at the edges, centred), or the theme's page colour when there is none or the file cannot
// be loaded. It follows the settings and the theme; pages that leave their own background
// transparent show it.
class AppBackground final : public QWidget {
  Q_OBJECT

 public:
  explicit AppBackground(state::ProviderContainer& container, QWidget* parent = nullptr);

  // The path of the image shown now, none for the plain background (also when the file could
  // not be loaded).
  std::optional<std::string> shownImage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void follow(const model::SettingsModel& settings);
  void choose();

  std::optional<std::string> m_light;
  std::optional<std::string> m_dark;
  std::optional<std::string> m_loadedPath;
  QImage m_image;
  // The image scaled for the size it was last drawn at.
  QPixmap m_scaled;
  model::Subscription m_settings;
};

}  // namespace qm::app
