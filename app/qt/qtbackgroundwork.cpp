#include "app/qt/qtbackgroundwork.h"

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "model/logger.h"

namespace qm::app {
namespace {

std::atomic<int> runningWorks{0};

}  // namespace

// What the threads share with the object: where done goes, while it is there.
struct QtBackgroundWork::Handover {
  std::mutex mutex;
  // Lives on the object's thread; null once the object is gone.
  QObject* receiver = nullptr;
};

QtBackgroundWork::QtBackgroundWork() : m_handover(std::make_shared<Handover>()) {
  m_handover->receiver = new QObject();
}

QtBackgroundWork::~QtBackgroundWork() {
  QObject* receiver = nullptr;
  {
    const std::lock_guard lock(m_handover->mutex);
    receiver = std::exchange(m_handover->receiver, nullptr);
  }
  // Done events posted to it and not yet delivered go with it.
  delete receiver;
}

void QtBackgroundWork::run(Work work, Done done) {
  ++runningWorks;
  try {
    std::thread([handover = m_handover, work = std::move(work), done = std::move(done)]() mutable {
      std::exception_ptr failure;
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
      // What the work holds goes here, on its own thread.
      work = nullptr;
      {
        const std::lock_guard lock(handover->mutex);
        if (handover->receiver) {
          QMetaObject::invokeMethod(
              handover->receiver,
              [done = std::move(done), failure] {
                try {
                  done(failure);
                } catch (const std::exception& e) {
                  model::logError(std::string("The answer of work off the window's thread "
                                              "failed: ") +
                                  e.what());
                } catch (...) {
                  model::logError("The answer of work off the window's thread failed");
                }
              },
              Qt::QueuedConnection);
        }
      }
      --runningWorks;
    }).detach();
  } catch (...) {
    --runningWorks;
    throw;
  }
}

int QtBackgroundWork::running() {
  return runningWorks.load();
}

int endWithoutWaiting(int code) {
  if (QtBackgroundWork::running() == 0) {
    return code;
  }
  model::logInfo(
      "Ending while an import or an export runs off the window's thread: it is left undone");
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace qm::app
