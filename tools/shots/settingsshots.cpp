#include "tools/shots/settingsshots.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "engine/settingseditcontroller.h"
#include "model/settingsmodel.h"
#include "pages/common/integerfield.h"
#include "pages/common/listrow.h"
#include "pages/common/qtdialogpresenter.h"
#include "pages/common/routepaths.h"
#include "pages/common/uimetrics.h"
#include "pages/settings/aboutsection.h"
#include "pages/settings/appearancesection.h"
#include "pages/settings/exportsettingssection.h"
#include "pages/settings/languageregionsection.h"
#include "pages/settings/settingspage.h"
#include "pages/settings/timezonepicker.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"
#include "tools/shots/shellshots.h"

namespace qm::shots {
namespace {

pages::SettingsPage* settingsPage(const ShellStage& shell) {
  return qobject_cast<pages::SettingsPage*>(shell.window.pages()->currentPage());
}

// Scrolls the settings so that the widget's top is in view, once the page has its size.
void scrollTo(pages::SettingsPage* page, QWidget* (*target)(pages::SettingsPage&)) {
  QPointer<pages::SettingsPage> guard(page);
  QTimer::singleShot(0, page, [guard, target] {
    auto* scroll =
        guard ? guard->findChild<QScrollArea*>(QStringLiteral("settingsScroll")) : nullptr;
    if (!scroll) {
      return;
    }
    QWidget* widget = target(*guard);
    const int top = widget->mapTo(scroll->widget(), QPoint(0, 0)).y() - pages::ui::kPageMargin;
    scroll->verticalScrollBar()->setValue(top);
  });
}

// The settings page with the card in view.
pages::SettingsPage* showSettings(Stage& stage, QWidget* (*card)(pages::SettingsPage&)) {
  ShellStage shell = showShell(stage, std::string(pages::routes::kSettings));
  pages::SettingsPage* page = settingsPage(shell);
  if (page && card) {
    scrollTo(page, card);
  }
  return page;
}

QWidget* appearanceCard(pages::SettingsPage& page) {
  return page.appearance();
}
QWidget* exportCard(pages::SettingsPage& page) {
  return page.exportSettings();
}
QWidget* aboutCard(pages::SettingsPage& page) {
  return page.about();
}

// A picture for the background: a dusk sky over hills, drawn here so no file is shipped.
std::string backgroundFile(Stage& stage) {
  auto& folder = stage.hold(std::make_shared<QTemporaryDir>());
  QImage image(pages::ui::kShotWidth, pages::ui::kShotHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, image.height());
  sky.setColorAt(0, QColor(22, 28, 64));
  sky.setColorAt(0.6, QColor(120, 66, 110));
  sky.setColorAt(1, QColor(236, 150, 96));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(18, 24, 36));
  QPolygon hills;
  hills << QPoint(0, image.height()) << QPoint(0, 560) << QPoint(260, 470) << QPoint(520, 560)
        << QPoint(800, 430) << QPoint(image.width(), 540) << QPoint(image.width(), image.height());
  painter.drawPolygon(hills);
  painter.end();
  const QString path = QDir(folder.path()).filePath(QStringLiteral("background_1.png"));
  image.save(path, "PNG");
  return path.toStdString();
}

}  // namespace

std::vector<Shot> settingsShots() {
  std::vector<Shot> shots;
  shots.push_back(
      {"settings-language-region", [](Stage& stage) { showSettings(stage, nullptr); }, true});
  shots.push_back(
      {"settings-appearance", [](Stage& stage) { showSettings(stage, &appearanceCard); }, false});
  shots.push_back(
      {"settings-export", [](Stage& stage) { showSettings(stage, &exportCard); }, false});
  shots.push_back({"settings-about", [](Stage& stage) { showSettings(stage, &aboutCard); }, false});
  shots.push_back({"settings-messages",
                   [](Stage& stage) {
                     pages::SettingsPage* page = showSettings(stage, nullptr);
                     if (!page) {
                       return;
                     }
                     page->languageRegion()->latitude()->lineEdit()->setText(QStringLiteral("95"));
                     page->controller().setLatitude("95");
                     page->controller().setLogCleanupDays("-5");
                     page->save();
                   },
                   false});
  shots.push_back({"settings-timezone-picker",
                   [](Stage& stage) {
                     // Through the stage's presenter, whose open dialog the picture shows.
                     showSettings(stage, nullptr);
                     pages::showTimezonePicker(stage.dialogs, stage.texts,
                                               std::string("Asia/Shanghai"),
                                               [](std::optional<std::string>) {});
                   },
                   false});
  shots.push_back({"settings-background",
                   [](Stage& stage) {
                     const std::string file = backgroundFile(stage);
                     ShellStage shell = showShell(stage, std::string(pages::routes::kSettings));
                     shell.container.notifier(services::settingsProvider)
                         .update([file](model::SettingsModel settings) {
                           settings.backgroundImage = file;
                           settings.backgroundImageDark = file;
                           settings.themeMode = model::ThemeMode::dark;
                           return settings;
                         });
                     // The page as it opens over these settings.
                     shell.window.pages()->rebuild();
                     if (pages::SettingsPage* page = settingsPage(shell)) {
                       scrollTo(page, &appearanceCard);
                     }
                   },
                   true});
  return shots;
}

}  // namespace qm::shots
