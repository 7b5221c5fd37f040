#pragma once

#include <memory>

#include "model/backgroundwork.h"

namespace qm::app {

// Work off the window's thread over the Qt event loop of the thread that made this object: each
// work runs on a thread of its own, and its done is posted back to that event loop. The threads
// are not joined: once this object is gone no done runs, and a program that ends while work
// runs does not wait for it (endWithoutWaiting).
class QtBackgroundWork final : public model::BackgroundWork {
 public:
  QtBackgroundWork();
  ~QtBackgroundWork() override;
  QtBackgroundWork(const QtBackgroundWork&) = delete;
  QtBackgroundWork& operator=(const QtBackgroundWork&) = delete;

  void run(Work work, Done done) override;

  // How many works of the process are still running, on every such object.
  static int running();

 private:
  struct Handover;
  std::shared_ptr<Handover> m_handover;
};

// Ends the process with `code` at once when work of a QtBackgroundWork still runs, after the
// standard streams are flushed: the program's static objects, which the work may still use, are
// then not destroyed under it, and what it was writing is rolled back by SQLite as after any
// end of the process. Returns `code` otherwise.
int endWithoutWaiting(int code);

}  // namespace qm::app
