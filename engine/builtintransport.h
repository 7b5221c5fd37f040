#pragma once

#include "engine/httptransport.h"
#include "model/scheduler.h"

namespace qm::engine {

// The built-in inference service behind the transport interface: the request body is answered
// in-process on a later scheduler turn, exactly as a server on the network would answer it.
class BuiltinInferTransport final : public HttpTransport {
 public:
  explicit BuiltinInferTransport(model::Scheduler& scheduler) : m_scheduler(scheduler) {}
  model::Future<HttpResponse> send(const HttpRequest& request) override;

 private:
  model::Scheduler& m_scheduler;
};

}  // namespace qm::engine
