#pragma once

#include "model/errors.h"
#include "model/logger.h"
#include "state/provider.h"
#include "state/ref.h"

namespace qm::services {

// The one logger of the run: the sink that start-up makes and also installs as the core's
// logging hook. It has no value of its own: start-up (and a test that needs it) overrides it.
inline const state::Provider<model::LogSink> loggerProvider{
    "loggerProvider", [](state::Ref&) -> model::LogSink {
      throw model::StateError("loggerProvider must be overridden with the logger made at start-up");
    }};

}  // namespace qm::services
