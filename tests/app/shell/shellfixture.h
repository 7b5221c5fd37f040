#pragma once

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "data/appdatabase.h"
#include "engine/providers.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/routetable.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/fakefilepicker.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"
#include "tests/support/tempdir.h"

namespace qm::test {

// The window of the shell over fakes: a manual scheduler, preferences in memory, a database in
// a temporary folder, a scripted file picker, and a route table the test fills.
struct ShellFixture {
  ShellFixture() { window.resize(1150, 750); }

  // Makes the pages: the window shows the router's stack from now on.
  void attach(std::string_view locale = "en") {
    window.attach(container, routes, router, files, services::lookupAppLocalizations(locale));
  }

  // A route whose page is a label naming the route; every page made is counted.
  void addTestRoute(std::string name, std::string pattern) {
    routes.add(
        name, std::move(pattern),
        [this, name](pages::RouteContext& context, const pages::RouteMatch& match) -> QWidget* {
          made.push_back(name + " " + match.location);
          contexts.push_back(context.isRoot);
          auto* page = new QLabel(QString::fromStdString(name));
          page->setObjectName(QString::fromStdString("testPage-" + name));
          return page;
        });
  }

  QWidget* currentPage() const { return window.pages() ? window.pages()->currentPage() : nullptr; }

  // First: every widget needs it.
  QApplication& application = widgetApplication();
  ManualScheduler scheduler;
  std::shared_ptr<MemoryPreferences> store = std::make_shared<MemoryPreferences>();
  TempDir folder;
  std::unique_ptr<data::AppDatabase> database =
      std::make_unique<data::AppDatabase>(folder.file("quillmor.db"), scheduler);
  state::ProviderContainer container{scheduler,
                                     {services::sharedPreferencesProvider.overrideWithValue(store),
                                      engine::databaseProvider.overrideWithValue(database.get())}};
  pages::RouteTable routes;
  pages::Router router;
  FakeClipboard clipboard;
  FakeFilePicker files;
  std::vector<std::string> made;
  std::vector<bool> contexts;
  app::MainWindow window{scheduler, clipboard};
};

}  // namespace qm::test
