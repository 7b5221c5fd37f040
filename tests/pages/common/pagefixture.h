#pragma once

#include <QObject>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "pages/common/pagecontext.h"
#include "pages/common/scripteddialogpresenter.h"
#include "pages/common/snackbarsink.h"
#include "services/applocalizations.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/manualscheduler.h"

namespace qm::test {

// Remembers every snackbar a component asked for.
class RecordingSnackbars final : public pages::SnackbarSink {
 public:
  void showSnackbar(const std::string& text, pages::SnackbarKind kind) override {
    shown.push_back(text);
    kinds.push_back(kind);
  }
  void setBottomOffset(int pixels) override { bottomOffset = pixels; }
  std::vector<std::string> shown;
  std::vector<pages::SnackbarKind> kinds;
  int bottomOffset = 0;
};

// What a component of the pages is handed, with scripted dialogs and fakes, in English or in
// Chinese. Posted work (futures, scripted answers) runs only when the test says so.
struct PageFixture {
  explicit PageFixture(std::string_view locale = "en")
      : texts(services::lookupAppLocalizations(locale)) {
    widgetApplication();
  }

  pages::PageContext context() {
    return pages::PageContext{texts, dialogs, clipboard, snackbars, scheduler};
  }
  void run() { scheduler.runPending(); }

  ManualScheduler scheduler;
  const services::AppLocalizations& texts;
  pages::ScriptedDialogPresenter dialogs{scheduler};
  FakeClipboard clipboard;
  RecordingSnackbars snackbars;
};

// The child of the given type and name; fails the test's expectations when there is none.
template <class W>
W* child(const QObject* parent, const char* name) {
  return parent->findChild<W*>(QString::fromUtf8(name));
}

}  // namespace qm::test
