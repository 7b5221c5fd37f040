#pragma once

#include <QObject>
#include <vector>

#include "engine/connectivity.h"
#include "model/stream.h"

namespace qm::app {

// The network-connectivity changes of Qt's network information (over the system's network
// manager). Made on the UI thread; when the system offers no backend nothing is emitted.
class QtConnectivitySource final : public QObject, public engine::ConnectivitySource {
 public:
  explicit QtConnectivitySource(QObject* parent = nullptr);

  model::Stream<std::vector<engine::ConnectivityResult>> changes() override {
    return m_changes.stream();
  }
  // The kinds of connection now (none when the system gives no backend).
  std::vector<engine::ConnectivityResult> current() const;

 private:
  void emitCurrent();

  model::StreamController<std::vector<engine::ConnectivityResult>> m_changes;
};

}  // namespace qm::app
