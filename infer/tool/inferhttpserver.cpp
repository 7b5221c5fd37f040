#include "infer/tool/inferhttpserver.h"

#include <httplib.h>

#include <string>

#include "infer/inferservice.h"

namespace qm::infer {
namespace {

constexpr const char* kJson = "application/json";

}  // namespace

InferHttpServer::InferHttpServer(std::size_t bodyCap)
    : m_server(std::make_unique<httplib::Server>()) {
  m_server->set_payload_max_length(bodyCap);
  m_server->Post("/infer/", [](const httplib::Request& request, httplib::Response& response) {
    const InferResponse answer = handleInferRequest(request.body);
    response.status = answer.status;
    response.set_content(answer.body, kJson);
  });
  // Every answer that no handler wrote (unknown paths, bodies over the cap) still says why.
  m_server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty()) {
      return;
    }
    std::string detail;
    switch (response.status) {
      case 404:
        detail = "Not found: the service answers POST /infer/";
        break;
      case 413:
        detail = "The request body is too large";
        break;
      default:
        detail = "The request failed with status " + std::to_string(response.status);
        break;
    }
    response.set_content(inferErrorBody(detail), kJson);
  });
}

InferHttpServer::~InferHttpServer() = default;

int InferHttpServer::bind(int port) {
  if (port == 0) {
    return m_server->bind_to_any_port("127.0.0.1");
  }
  return m_server->bind_to_port("127.0.0.1", port) ? port : -1;
}

bool InferHttpServer::listen() {
  return m_server->listen_after_bind();
}

void InferHttpServer::stop() {
  m_server->stop();
}

}  // namespace qm::infer
