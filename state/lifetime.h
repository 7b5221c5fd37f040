#pragma once

namespace qm::state {

// How long a provider's state lives once created. A kept provider stays until its container
// goes; an auto-dispose one is dropped on a later scheduler turn once nothing listens to it and no
// other provider watches it, and is built afresh on the next read.
enum class Lifetime { keepAlive, autoDispose };

}  // namespace qm::state
