/*
 * Keeps one decoded image and one scaled copy of it, and paints them over the theme's surface
 * colour. Settings changes arrive through follow and theme changes through changeEvent; both lead
 * to choose, which loads a file only when the chosen path differs from the last one tried. The
 * scaled copy is made later, in paintEvent.
 */
#include "app/shell/appbackground.h"

#include <QEvent>
#include <QPainter>
#include <exception>

#include "model/logger.h"
#include "model/settingsmodel.h"
#include "pages/common/qtext.h"
#include "pages/common/theme.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::app {

std::optional<std::string> backgroundImageFor(const model::SettingsModel& settings, bool dark) {
  if (dark && settings.backgroundImageDark) {
    return settings.backgroundImageDark;
  }
  return settings.backgroundImage;
}

AppBackground::AppBackground(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("appBackground"));
  // Tells Qt not to clear the widget first, so paintEvent must fill the whole area itself, image
  // or not.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_settings = container.listen(services::settingsProvider,
                                [this](const model::SettingsModel& next) { follow(next); });
  follow(container.read(services::settingsProvider));
}

std::optional<std::string> AppBackground::shownImage() const {
  // m_loadedPath also keeps a path that failed to load, so the image decides.
  if (m_image.isNull()) {
    return std::nullopt;
  }
  return m_loadedPath;
}

void AppBackground::follow(const model::SettingsModel& settings) {
  m_light = settings.backgroundImage;
  m_dark = settings.backgroundImageDark;
  choose();
}

void AppBackground::choose() {
  model::SettingsModel images;
  images.backgroundImage = m_light;
  images.backgroundImageDark = m_dark;
  const std::optional<std::string> path =
      backgroundImageFor(images, pages::activeColorScheme().dark);
  if (path == m_loadedPath && (path || m_image.isNull())) {
    return;
  }
  m_loadedPath = path;
  m_image = QImage();
  // paintEvent compares only sizes, so an old copy of the same size would be drawn in place of the
  // new image.
  m_scaled = QPixmap();
  if (path && !path->empty()) {
    if (!m_image.load(pages::qs(*path))) {
      model::logWarning("The background image could not be loaded: " + *path);
      m_image = QImage();
    }
  }
  update();
}

void AppBackground::changeEvent(QEvent* event) {
  // The theme went from light to dark or back: another image may be the one to show.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    choose();
    // choose returns early when the path is unchanged, but the surface colour may still be
    // another.
    update();
  }
  QWidget::changeEvent(event);
}

void AppBackground::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), pages::toQColor(pages::activeColorScheme().surface));
  if (m_image.isNull() || width() <= 0 || height() <= 0) {
    return;
  }
  // A 400x200 image in an 800x600 widget is scaled to 1200x600 and drawn at x = -200, which cuts
  // 200 pixels off each side.
  const QSize covered = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
  if (m_scaled.size() != covered) {
    m_scaled = QPixmap::fromImage(
        m_image.scaled(covered, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  painter.drawPixmap((width() - covered.width()) / 2, (height() - covered.height()) / 2, m_scaled);
}

}  // namespace qm::app
