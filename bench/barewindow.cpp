// The baseline of the start-up and memory benchmarks: a bare Qt Widgets window of the program's
// size, started as the program is, that prints "first frame" once it has painted and quits, or
// with --stay stays open. With --text it draws one line of Chinese text in the program's font and
// body size, so that the baseline pays for the font as the program does.
#include <QApplication>
#include <QFont>
#include <QMetaObject>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdio>

#include "pages/common/uimetrics.h"

namespace {

class BareWindow final : public QWidget {
 public:
  BareWindow(bool stay, bool text) : m_stay(stay), m_text(text) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (m_text) {
      QPainter painter(this);
      QFont font(QString::fromUtf8(qm::pages::ui::kFontFamily));
      font.setPixelSize(qm::pages::ui::kBodySize);
      painter.setFont(font);
      painter.drawText(24, 40, QStringLiteral("今天的计划：整理书桌，给花浇水"));
    }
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
  bool m_text;
  bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList options;
  for (int i = 1; i < argc; ++i) {
    options << QString::fromLocal8Bit(argv[i]);
  }
  BareWindow window(options.contains(QStringLiteral("--stay")),
                    options.contains(QStringLiteral("--text")));
  window.resize(1150, 750);
  window.setWindowTitle(QStringLiteral("Quillmor"));
  window.show();
  return QApplication::exec();
}
