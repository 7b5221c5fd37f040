// The baseline of the start-up and memory benchmarks: a bare Qt Widgets window of the program's
// size, started as the program is, that prints "first frame" once it has painted and quits, or
// with --stay stays open.
#include <QApplication>
#include <QMetaObject>
#include <QString>
#include <QWidget>
#include <cstdio>

namespace {

class BareWindow final : public QWidget {
 public:
  explicit BareWindow(bool stay) : m_stay(stay) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (m_painted || m_stay) {
      return;
    }
    m_painted = true;
    // Queued, as the program's own watcher does: after the frame has been handed on.
    QMetaObject::invokeMethod(
        this,
        [] {
          std::puts("first frame");
          std::fflush(stdout);
          QApplication::quit();
        },
        Qt::QueuedConnection);
  }

 private:
  bool m_stay;
  bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  BareWindow window(argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--stay"));
  window.resize(1150, 750);
  window.setWindowTitle(QStringLiteral("Quillmor"));
  window.show();
  return QApplication::exec();
}
