#include "app/main/applicationicon.h"

#include <QIcon>
#include <QString>

namespace qm::app {

QIcon applicationIcon() {
  QIcon icon;
  // Files only: each is read when a size is first drawn, not at start.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/quillmor-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace qm::app
