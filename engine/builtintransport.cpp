#include "engine/builtintransport.h"

#include "infer/inferservice.h"

namespace qm::engine {

model::Future<HttpResponse> BuiltinInferTransport::send(const HttpRequest& request) {
  model::Promise<HttpResponse> promise(m_scheduler);
  m_scheduler.post([promise, body = request.body] {
    try {
      const infer::InferResponse response = infer::handleInferRequest(body);
      promise.setValue(HttpResponse{response.status, response.body});
    } catch (...) {
      promise.setError(std::current_exception());
    }
  });
  return promise.future();
}

}  // namespace qm::engine
