#pragma once

#include <cstddef>
#include <memory>

namespace qm::infer {

// Serves POST /infer/ on 127.0.0.1 with handleInferRequest. Bodies above the cap get 413,
// other paths 404, each with {"detail": text}. A connection waiting for its request (or for the
// next one) delays no other: each has a thread of its own, up to kMostConnections at once.
class InferHttpServer {
 public:
  static constexpr std::size_t kDefaultBodyCap = 8 * 1024 * 1024;
  static constexpr std::size_t kMostConnections = 512;

  explicit InferHttpServer(std::size_t bodyCap = kDefaultBodyCap);
  ~InferHttpServer();
  InferHttpServer(const InferHttpServer&) = delete;
  InferHttpServer& operator=(const InferHttpServer&) = delete;

  // Binds the loopback address; port 0 picks a free port. The bound port, or -1 on failure.
  int bind(int port);
  // Serves until stop(); false when it could not serve.
  bool listen();
  // From any thread.
  void stop();

 private:
  class Server;
  std::unique_ptr<Server> m_server;
};

}  // namespace qm::infer
