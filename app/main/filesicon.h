#pragma once

#include <QString>
#include <utility>
#include <vector>

class QIcon;

namespace qm::app {

// An icon drawn from one image file per square size, each read the first time it is drawn. A
// QIcon given the files directly reads and decodes every one of them at once (and loads image
// format plugins to tell their formats), although a window on most platforms never draws its
// icon itself. The sizes are known without reading anything.
QIcon filesIcon(std::vector<std::pair<int, QString>> sizedFiles);

}  // namespace qm::app
