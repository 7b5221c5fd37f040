/*
 * Pairs eight pixel sizes, 16 to 256, with the resource path of each PNG and has filesIcon build
 * one QIcon from them.
 */
#include "app/main/applicationicon.h"

#include <QIcon>
#include <QString>
#include <utility>
#include <vector>

#include "app/main/filesicon.h"

namespace qm::app {

QIcon applicationIcon() {
  std::vector<std::pair<int, QString>> files;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    files.emplace_back(size, QStringLiteral(":/icons/quillmor-%1.png").arg(size));
  }
  return filesIcon(std::move(files));
}

}  // namespace qm::app
