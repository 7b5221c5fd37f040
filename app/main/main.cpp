// quillmor: the desktop program. The composition root makes everything; this file only starts
// Qt and the root, in the order of the start-up sequence.
//
// `quillmor --help` and `--version` print and end; an option the program does not know ends the
// start with its name on standard error.
// `quillmor --background` starts without a window, keeps the stored reminders and ends when none
// is left; a start while the program runs hands over to it (which shows its window) and ends.
//
// QUILLMOR_EXIT_AFTER_FIRST_FRAME=1 makes the program print "first frame" on standard output
// once its window has drawn its first frame, and quit: the start-time benchmark runs it so.
// QUILLMOR_EXIT_AFTER_MY_DAY=1 makes it print "my day listed" and the number of task rows once
// My Day shows its first list, and quit: the ten-year benchmark runs it so.
// QUILLMOR_CLOSE_AFTER_FIRST_FRAME=1 closes the window then, as the user's close would: the
// process tests run it so on the offscreen platform, where nobody can close a window.
#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "app/main/applicationicon.h"
#include "app/main/commandline.h"
#include "app/main/compositionroot.h"
#include "app/main/mydaylisted.h"
#include "app/main/singleinstance.h"
#include "app/main/startupprefetch.h"
#include "app/main/windowlessrun.h"
#include "app/qt/qtbackgroundwork.h"
#include "app/shell/firstframe.h"
#include "app/shell/mainwindow.h"
#include "model/logger.h"
#include "pages/common/typography.h"

namespace {

// The memory written before the first frame, with room for a larger first page: the back buffer
// of the window (3.5 MB at its first size), the text face and the style.
constexpr std::size_t kStartupHeapBytes = std::size_t{12} << 20;

// How long a start waits for a running program that is still starting to take its request.
constexpr std::chrono::milliseconds kHandOverPatience{10000};

QStringList argumentsOf(int argc, char** argv) {
  QStringList arguments;
  arguments.reserve(argc);
  for (int i = 0; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  return arguments;
}

bool storedDataExists(const qm::app::Platform& platform) {
  std::error_code error;
  try {
    // A file that cannot even be looked at is left to the start, which names the problem.
    return std::filesystem::exists(platform.databaseFile(), error) || error;
  } catch (const std::exception&) {
    // No documents folder: the start goes on and shows the failure as it always does.
    return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else: the help, the version and a refused option need no display, touch no
  // file of the profile, and never reach a running program.
  const qm::app::CommandLine commandLine(argumentsOf(argc, argv));
  switch (commandLine.action()) {
    case qm::app::CommandLine::Action::run:
      break;
    case qm::app::CommandLine::Action::showHelp: {
      // Only for the program's name in the usage line, as the parser takes it from there.
      const QCoreApplication named(argc, argv);
      std::fputs(commandLine.helpText().toLocal8Bit().constData(), stdout);
      return 0;
    }
    case qm::app::CommandLine::Action::showVersion:
      std::fputs(qm::app::CommandLine::versionText().toLocal8Bit().constData(), stdout);
      return 0;
    case qm::app::CommandLine::Action::refuse:
      std::fputs(commandLine.error().toLocal8Bit().constData(), stderr);
      return qm::app::CommandLine::kRefusedExitCode;
  }
  // A start that hands over needs nothing of the toolkit.
  const bool background = commandLine.background();
  qm::app::SingleInstance instance(qm::app::SingleInstance::runtimeFolder());
  switch (instance.claim(kHandOverPatience)) {
    case qm::app::SingleInstance::Claim::first:
      break;
    case qm::app::SingleInstance::Claim::handedOver:
      return 0;
    case qm::app::SingleInstance::Claim::failed:
      std::fprintf(stderr, "quillmor: %s\n", instance.failure().toLocal8Bit().constData());
      return 1;
  }
  // First: the written memory is ready the sooner, for the toolkit's start already.
  qm::app::StartupPrefetch heapPrefetch(qm::app::prefaultHeap(kStartupHeapBytes));
  // The font configuration and the zone database are read while the toolkit starts.
  qm::app::StartupPrefetch fontPrefetch(&qm::app::prefetchFontConfiguration);
  qm::app::StartupPrefetch zonePrefetch(&qm::app::prefetchZoneDatabase);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillmor"));
  // Until the window knows the language; it then sets the product title of that language.
  QApplication::setApplicationDisplayName(QStringLiteral("Quillmor"));
  // The window's close decides that itself: reminders may keep the program.
  QApplication::setQuitOnLastWindowClosed(false);
  // The desktop matches the window to the installed entry and its icon by this id.
  QApplication::setDesktopFileName(QStringLiteral(QUILLMOR_DESKTOP_ID));
  QApplication::setWindowIcon(qm::app::applicationIcon());
  fontPrefetch.join();
  zonePrefetch.join();
  // While the window and the theme are made.
  qm::app::StartupPrefetch fontListPrefetch(&qm::app::prefetchFontDatabase);
  qm::pages::loadApplicationFonts();
  int exitCode = 0;
  try {
    qm::app::Platform platform = qm::app::desktopPlatform();
    if (background && !storedDataExists(platform)) {
      // A start at login before the program was ever used: nothing can be pending, and no empty
      // database is made in the user's documents.
      return 0;
    }
    qm::app::CompositionRoot root(std::move(platform));
    root.start(background ? qm::app::WindowStart::hidden : qm::app::WindowStart::shown);
    if (!root.runs()) {
      // The window holds only the notice of the preferences it could not open: no reminder can
      // be kept, and closing it ends the program. A start at login shows nothing.
      if (background) {
        return 1;
      }
      QApplication::setQuitOnLastWindowClosed(true);
      instance.serve([&root] { root.showWindow(); });
      return QApplication::exec();
    }
    qm::app::WindowlessRun windowless(root, background);
    instance.serve([&windowless] {
      qm::model::logInfo("A later start asked for the window");
      windowless.showWindow();
    });
    // The start-up's spare heap is not kept once the first frame is out.
    const qm::app::FirstFrameWatcher releaseHeap(root.window(), &qm::app::releaseStartupHeap);
    std::unique_ptr<qm::app::FirstFrameWatcher> exitAfterFirstFrame;
    if (std::getenv("QUILLMOR_EXIT_AFTER_FIRST_FRAME") != nullptr) {
      exitAfterFirstFrame = std::make_unique<qm::app::FirstFrameWatcher>(root.window(), [] {
        std::puts("first frame");
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    if (std::getenv("QUILLMOR_EXIT_AFTER_MY_DAY") != nullptr &&
        !qm::app::callWhenMyDayListed(root.window(), [](int taskRows) {
          std::printf("my day listed %d\n", taskRows);
          std::fflush(stdout);
          QApplication::quit();
        })) {
      std::fputs("quillmor: the window shows no My Day page\n", stderr);
      return 1;
    }
    std::unique_ptr<qm::app::FirstFrameWatcher> closeAfterFirstFrame;
    if (std::getenv("QUILLMOR_CLOSE_AFTER_FIRST_FRAME") != nullptr) {
      closeAfterFirstFrame = std::make_unique<qm::app::FirstFrameWatcher>(
          root.window(), [&root] { root.window().close(); });
    }
    exitCode = QApplication::exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmor: %s\n", e.what());
    return 1;
  }
  // The root is gone and its files are stored: an import or an export still running off the
  // window's thread is not waited for.
  return qm::app::endWithoutWaiting(exitCode);
}
