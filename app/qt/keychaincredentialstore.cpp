/*
 * Turns each read, write or removal of a secret into one qtkeychain job and hands the caller a
 * future for its outcome. The three methods take the same path: make a promise on the scheduler,
 * set up and start the job through run, and return the future at once. When the job finishes, its
 * callback settles the promise with a value or with the error that failureOf builds.
 */
#include "app/qt/keychaincredentialstore.h"

#include <qt6keychain/keychain.h>

#include <QByteArray>
#include <QObject>
#include <exception>
#include <utility>

#include "model/logger.h"

namespace qm::app {
namespace {

using engine::CredentialStoreError;

// The job's failure as the core reads it; the texts name the key at most, never a secret.
CredentialStoreError failureOf(const QKeychain::Job& job) {
  const std::string reason = job.errorString().toStdString();
  switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    // What the Secret Service's library reports when the bus or the service is missing.
    case QKeychain::OtherError:
      // Callers can tell a missing service from a refusal by the kind; the reason text is only for
      // people.
      return CredentialStoreError(CredentialStoreError::Kind::unavailable,
                                  "The credential store is not available: " + reason);
    // A denied access, for one, ends here: the service is there but did not do what was asked.
    default:
      return CredentialStoreError(CredentialStoreError::Kind::other,
                                  "The credential store refused the request: " + reason);
  }
}

// Starts the job and calls `done` with it once it has finished. The job deletes itself after.
template <class Job, class Done>
void run(Job* job, const std::string& name, Done done) {
  job->setAutoDelete(true);
  // Never a plain file beside the program.
  job->setInsecureFallback(false);
  job->setKey(QString::fromStdString(name));
  // The job is also the context object, so the connection goes when the job does. The lambda owns
  // `done`, and with it the copy of the promise that must outlive the method that made it.
  QObject::connect(job, &QKeychain::Job::finished, job,
                   [done = std::move(done)](QKeychain::Job* finished) {
                     // Exceptions never leave the job's signal.
                     try {
                       // The signal carries the base class; the cast holds because this job,
                       // created as a Job, is the only sender connected here.
                       done(static_cast<Job&>(*finished));
                     } catch (const std::exception& e) {
                       model::logError(std::string("A credential store call failed: ") + e.what());
                     }
                   });
  job->start();
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(model::Scheduler& scheduler, QString service)
    : m_scheduler(scheduler), m_service(std::move(service)) {}

model::Future<std::optional<std::string>> KeychainCredentialStore::read(const std::string& name) {
  model::Promise<std::optional<std::string>> promise(m_scheduler);
  run(new QKeychain::ReadPasswordJob(m_service), name, [promise](QKeychain::ReadPasswordJob& job) {
    if (job.error() == QKeychain::NoError) {
      promise.setValue(job.binaryData().toStdString());
    } else if (job.error() == QKeychain::EntryNotFound) {
      // A missing entry is an answer, not a failure: an empty optional, distinct from an entry
      // that holds an empty secret.
      promise.setValue(std::nullopt);
    } else {
      promise.setException(failureOf(job));
    }
  });
  return promise.future();
}

model::Future<std::monostate> KeychainCredentialStore::write(const std::string& name,
                                                             const std::string& secret) {
  model::Promise<std::monostate> promise(m_scheduler);
  auto* job = new QKeychain::WritePasswordJob(m_service);
  job->setBinaryData(QByteArray::fromStdString(secret));
  run(job, name, [promise](QKeychain::WritePasswordJob& done) {
    if (done.error() == QKeychain::NoError) {
      promise.setValue({});
    } else {
      promise.setException(failureOf(done));
    }
  });
  return promise.future();
}

model::Future<std::monostate> KeychainCredentialStore::remove(const std::string& name) {
  model::Promise<std::monostate> promise(m_scheduler);
  run(new QKeychain::DeletePasswordJob(m_service), name,
      [promise](QKeychain::DeletePasswordJob& job) {
        // Removing a name that is not stored counts as done, so a removal can be repeated.
        if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound) {
          promise.setValue({});
        } else {
          promise.setException(failureOf(job));
        }
      });
  return promise.future();
}

}  // namespace qm::app
