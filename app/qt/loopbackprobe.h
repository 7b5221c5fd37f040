#pragma once

#include "engine/serveraddress.h"

namespace qm::app {

// Whether something accepts a TCP connection at the endpoint on this machine ("localhost" tries
// 127.0.0.1, then ::1). A refused connection answers at once; one that neither succeeds nor fails
// within a tenth of a second counts as listening, so that the caller goes on to ask for real.
bool loopbackListening(const engine::LoopbackEndpoint& endpoint);

}  // namespace qm::app
