#pragma once

#include "exchange/fullexport.h"
#include "state/provider.h"
#include "state/ref.h"

namespace qm::exchange {

// Where whole-data exports too large for the clipboard go. It has no folder of its own: start-up
// gives the desktop's downloads folder; without it such an export says that no folder is known.
inline const state::Provider<DownloadsFolder> downloadsFolderProvider{
    "downloadsFolderProvider", [](state::Ref&) { return DownloadsFolder(); }};

}  // namespace qm::exchange
