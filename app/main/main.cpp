// quillmor: the desktop program. The composition root makes everything; this file only starts
// Qt and the root, in the order of the start-up sequence.
//
// QUILLMOR_EXIT_AFTER_FIRST_FRAME=1 makes the program print "first frame" on standard output
// once its window has drawn its first frame, and quit: the start-time benchmark runs it so.
#include <QApplication>
#include <QString>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/main/applicationicon.h"
#include "app/main/compositionroot.h"
#include "app/main/startupprefetch.h"
#include "app/shell/firstframe.h"
#include "app/shell/mainwindow.h"
#include "pages/common/typography.h"

namespace {

// The memory written before the first frame, with room for a larger first page: the back buffer
// of the window (3.5 MB at its first size), the text face and the style.
constexpr std::size_t kStartupHeapBytes = std::size_t{12} << 20;

}  // namespace

int main(int argc, char** argv) {
  // First: the written memory is ready the sooner, for the toolkit's start already.
  qm::app::StartupPrefetch heapPrefetch(qm::app::prefaultHeap(kStartupHeapBytes));
  // The font configuration and the zone database are read while the toolkit starts.
  qm::app::StartupPrefetch fontPrefetch(&qm::app::prefetchFontConfiguration);
  qm::app::StartupPrefetch zonePrefetch(&qm::app::prefetchZoneDatabase);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillmor"));
  // Until the window knows the language; it then sets the product title of that language.
  QApplication::setApplicationDisplayName(QStringLiteral("Quillmor"));
  // The desktop matches the window to the installed entry and its icon by this id.
  QApplication::setDesktopFileName(QStringLiteral(QUILLMOR_DESKTOP_ID));
  QApplication::setWindowIcon(qm::app::applicationIcon());
  fontPrefetch.join();
  zonePrefetch.join();
  // While the window and the theme are made.
  qm::app::StartupPrefetch fontListPrefetch(&qm::app::prefetchFontDatabase);
  qm::pages::loadApplicationFonts();
  try {
    qm::app::CompositionRoot root(qm::app::desktopPlatform());
    root.start();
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
    return QApplication::exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmor: %s\n", e.what());
    return 1;
  }
}
