/*
 * Stages the pictures of the settings page and returns them as named entries whose callbacks run
 * later, one stage at a time. A callback puts up the whole program window at the settings
 * location, then scrolls to a card, provokes messages, opens a dialog or alters the stored
 * settings. Scrolling is only queued here: it happens when the event loop runs after the callback
 * has returned.
 */
#include "tools/shots/settingsshots.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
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

// Gives null when the current page is of another type, so callers test the result.
pages::SettingsPage* settingsPage(const ShellStage& shell) {
  return qobject_cast<pages::SettingsPage*>(shell.window.pages()->currentPage());
}

// Scrolls the settings so that the widget's top is in view, once the page has its size.
void scrollTo(pages::SettingsPage* page, QWidget* (*target)(pages::SettingsPage&)) {
  // The page may be gone before the queued call runs, so the call holds a guarded pointer. The
  // page is also the timer's context, which cancels the call with it.
  QPointer<pages::SettingsPage> guard(page);
  QTimer::singleShot(0, page, [guard, target] {
    auto* scroll =
        guard ? guard->findChild<QScrollArea*>(QStringLiteral("settingsScroll")) : nullptr;
    if (!scroll) {
      return;
    }
    QWidget* widget = target(*guard);
    // The widget may sit several layouts deep, so its top is mapped into the scrolled content. A
    // top at 500 with a margin of 20 would scroll to 480; the scroll bar clamps a value outside
    // its range.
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

// A plain function, so that the section can be named by the function pointer scrollTo takes and
// looked up when the timer fires.
QWidget* appearanceCard(pages::SettingsPage& page) {
  return page.appearance();
}
QWidget* exportCard(pages::SettingsPage& page) {
  return page.exportSettings();
}
QWidget* aboutCard(pages::SettingsPage& page) {
  return page.about();
}

std::string backgroundFile(Stage& stage) {
  // The temporary folder deletes itself with its object, so the stage holds it; a local one would
  // take the picture away before the window could draw it.
  auto& folder = stage.hold(std::make_shared<QTemporaryDir>());
  return drawBackgroundPicture(folder.path().toStdString());
}

}  // namespace

// The last value of an entry asks for the dark theme as well: settings-export gives four pictures,
// light and dark in two languages, and settings-about gives two, unless the run has a background.
std::vector<Shot> settingsShots() {
  std::vector<Shot> shots;
  shots.push_back(
      {"settings-language-region", [](Stage& stage) { showSettings(stage, nullptr); }, true});
  shots.push_back(
      {"settings-appearance", [](Stage& stage) { showSettings(stage, &appearanceCard); }, false});
  shots.push_back(
      {"settings-export", [](Stage& stage) { showSettings(stage, &exportCard); }, true});
  shots.push_back({"settings-about", [](Stage& stage) { showSettings(stage, &aboutCard); }, false});
  shots.push_back({"settings-messages",
                   [](Stage& stage) {
                     pages::SettingsPage* page = showSettings(stage, nullptr);
                     if (!page) {
                       return;
                     }
                     // Latitudes run from -90 to 90, so 95 cannot be one. Field and controller
                     // both get it before the save.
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
                     // Looked up after the rebuild, because a page fetched earlier could be one
                     // that the rebuild replaced.
                     if (pages::SettingsPage* page = settingsPage(shell)) {
                       scrollTo(page, &appearanceCard);
                     }
                   },
                   true});
  return shots;
}

}  // namespace qm::shots
