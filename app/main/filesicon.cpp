/*
 * Makes an icon that opens its image files only on first need. The engine keeps the list of sizes
 * and paths; painting, pixmap and actual-size requests go through an inner QIcon built from that
 * list once, while the null check, the size list and cloning use the list alone.
 */
#include "app/main/filesicon.h"

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>

namespace qm::app {
namespace {

class FilesIconEngine final : public QIconEngine {
 public:
  explicit FilesIconEngine(std::vector<std::pair<int, QString>> sizedFiles)
      : m_files(std::move(sizedFiles)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return loaded().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return loaded().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return loaded().pixmap(size, scale, mode, state);
  }
  // As the toolkit's own engine answers for files added in the normal mode and off state.
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    // Files of sides 16 and 32 give 16x16 and 32x32 here; another mode or state gets an empty
    // list.
    if (mode == QIcon::Normal && state == QIcon::Off) {
      for (const auto& [side, file] : m_files) {
        sizes.append(QSize(side, side));
      }
    }
    return sizes;
  }
  // Judged by the list, so a path that cannot be read still counts as an icon.
  bool isNull() override { return m_files.empty(); }
  QString key() const override { return QStringLiteral("QuillmorFilesIconEngine"); }
  // The copy starts without the inner icon and builds its own when first drawn.
  QIconEngine* clone() const override { return new FilesIconEngine(m_files); }

 private:
  // The toolkit's engine over the same files: it reads each one and keeps its pixmap.
  QIcon& loaded() {
    if (!m_icon) {
      // Set before the loop, so an empty list also counts as loaded and draws nothing.
      m_icon.emplace();
      for (const auto& [side, file] : m_files) {
        m_icon->addFile(file, QSize(side, side));
      }
    }
    return *m_icon;
  }

  std::vector<std::pair<int, QString>> m_files;
  std::optional<QIcon> m_icon;
};

}  // namespace

QIcon filesIcon(std::vector<std::pair<int, QString>> sizedFiles) {
  // The QIcon owns the engine and deletes it.
  return QIcon(new FilesIconEngine(std::move(sizedFiles)));
}

}  // namespace qm::app
