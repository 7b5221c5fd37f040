#include "infer/tool/inferhttpserver.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "infer/inferservice.h"

namespace qm::infer {
namespace {

constexpr const char* kJson = "application/json";

// Each accepted connection runs on a thread of its own from the moment it is accepted. The
// library's fixed pool gives a connection its thread before its request arrives, and the thread
// waits out the keep-alive time (5 s) for it: a few connections that send nothing (or that a
// client keeps open after its answer) held every thread and each real request waited behind
// them. Here a connection that waits holds only its own thread; a new one is started whenever
// none is free, up to `most` at once (beyond that connections wait their turn), and a thread
// that has had nothing to do for a while ends.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(std::size_t most) : m_most(most) {}
  ~ConnectionThreads() override { shutdown(); }
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  void enqueue(std::function<void()> job) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(std::move(job));
    if (m_jobs.size() <= m_idle) {
      m_wake.notify_one();
    } else if (m_threads < m_most) {
      try {
        std::thread([this] { work(); }).detach();
        ++m_threads;
      } catch (const std::system_error&) {
        // No thread to be had now: the connection waits for one that finishes.
      }
    }
  }

  // Serves the connections still queued, then waits until every thread has ended.
  void shutdown() override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_wake.notify_all();
    m_ended.wait(lock, [this] { return m_threads == 0; });
  }

 private:
  static constexpr std::chrono::seconds kIdleEnd{30};

  void work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      ++m_idle;
      const bool woken =
          m_wake.wait_for(lock, kIdleEnd, [this] { return !m_jobs.empty() || m_stopping; });
      --m_idle;
      if (m_jobs.empty()) {
        if (m_stopping || !woken) {
          break;
        }
        continue;
      }
      std::function<void()> job = std::move(m_jobs.front());
      m_jobs.pop_front();
      lock.unlock();
      try {
        job();
      } catch (...) {
        // The library answers a handler's failure itself; nothing may end the thread early.
      }
      job = nullptr;
      lock.lock();
    }
    --m_threads;
    // Told under the lock: shutdown() cannot go on, and the queue cannot go, before the unlock
    // that is this thread's last touch of it.
    m_ended.notify_all();
  }

  const std::size_t m_most;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_ended;
  std::deque<std::function<void()>> m_jobs;
  std::size_t m_threads = 0;
  std::size_t m_idle = 0;
  bool m_stopping = false;
};

}  // namespace

// The library listens with a backlog of 5: a burst of connections beyond it overflows the
// system's queue of accepted connections, and those requests fail or wait a second for the
// handshake to be sent again. The listening socket is the library's own, reached from here.
class InferHttpServer::Server final : public httplib::Server {
 public:
  bool widenBacklog() { return ::listen(svr_sock_, SOMAXCONN) == 0; }
};

InferHttpServer::InferHttpServer(std::size_t bodyCap) : m_server(std::make_unique<Server>()) {
  m_server->new_task_queue = [] { return new ConnectionThreads(kMostConnections); };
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
  int bound = -1;
  if (port == 0) {
    bound = m_server->bind_to_any_port("127.0.0.1");
  } else if (m_server->bind_to_port("127.0.0.1", port)) {
    bound = port;
  }
  return bound >= 0 && m_server->widenBacklog() ? bound : -1;
}

bool InferHttpServer::listen() {
  return m_server->listen_after_bind();
}

void InferHttpServer::stop() {
  m_server->stop();
}

}  // namespace qm::infer
