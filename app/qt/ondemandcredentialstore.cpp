/*
 * Forwards each credential call to the network module's store, which store() loads on the first
 * call and keeps. The outcome of that one attempt is remembered in either m_store or m_loadError,
 * and once one is set the module is not asked again. After a failure, unavailable() answers each
 * call with a failed future, so callers see one kind of error path.
 */
#include "app/qt/ondemandcredentialstore.h"

#include <exception>
#include <utility>

#include "app/qt/networkmodule.h"
#include "app/qt/networkmoduleloader.h"
#include "model/logger.h"

namespace qm::app {

OnDemandCredentialStore::OnDemandCredentialStore(model::Scheduler& scheduler,
                                                 std::filesystem::path modulePath)
    : m_scheduler(scheduler), m_modulePath(std::move(modulePath)) {}

OnDemandCredentialStore::~OnDemandCredentialStore() = default;

engine::CredentialStore* OnDemandCredentialStore::store() {
  if (m_store || m_loadError) {
    return m_store.get();
  }
  std::string error;
  const auto entry = reinterpret_cast<CredentialStoreEntry>(  // NOLINT
      resolveNetworkModuleEntry(m_modulePath, kCredentialStoreEntry, error));
  if (entry == nullptr) {
    // Set even if the text were empty: it is the optional having a value that stops another
    // attempt.
    m_loadError = error;
    return nullptr;
  }
  // The created store is handed this scheduler, which must therefore outlive both objects.
  m_store.reset(entry(m_scheduler, &model::log));
  if (!m_store) {
    m_loadError = "The credential store could not be started";
  }
  return m_store.get();
}

template <class T>
model::Future<T> OnDemandCredentialStore::unavailable() const {
  // Call only after store() returned null, which guarantees that m_loadError holds a value to
  // dereference.
  return model::Future<T>::failed(
      m_scheduler, std::make_exception_ptr(engine::CredentialStoreError(
                       engine::CredentialStoreError::Kind::unavailable, *m_loadError)));
}

model::Future<std::optional<std::string>> OnDemandCredentialStore::read(const std::string& name) {
  engine::CredentialStore* loaded = store();
  return loaded ? loaded->read(name) : unavailable<std::optional<std::string>>();
}

model::Future<std::monostate> OnDemandCredentialStore::write(const std::string& name,
                                                             const std::string& secret) {
  engine::CredentialStore* loaded = store();
  return loaded ? loaded->write(name, secret) : unavailable<std::monostate>();
}

model::Future<std::monostate> OnDemandCredentialStore::remove(const std::string& name) {
  engine::CredentialStore* loaded = store();
  return loaded ? loaded->remove(name) : unavailable<std::monostate>();
}

}  // namespace qm::app
