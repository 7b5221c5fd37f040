#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace qm::model {

// The small family of failures the core raises. Each carries the system's own message text;
// callers that show a failure prefix it themselves.

// Text that does not have the expected shape (base64, JSON, date texts).
class FormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An operation called on a value that cannot support it (a schedule without a date asked for
// its day bounds).
class StateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A value of the wrong type where a reader required another (JSON fields).
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An operation asked of a kind of item that does not offer it (copying a potential task's
// draft).
class UnsupportedOperation : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A time-zone name that the zone database does not know.
class UnknownZoneError : public std::invalid_argument {
 public:
  explicit UnknownZoneError(const std::string& name)
      : std::invalid_argument("Unknown time zone: " + name) {}
};

// A failure told by a plain message (an invalid imported plan, a plan that is gone): its text
// is "Exception: " followed by the message wherever it is shown.
class MessageException : public std::runtime_error {
 public:
  explicit MessageException(const std::string& message)
      : std::runtime_error("Exception: " + message) {}
};

// Adding plans would make more than 100 that are not deleted; raised before anything is written.
class PlanLimitExceededException : public std::runtime_error {
 public:
  PlanLimitExceededException() : std::runtime_error("PlanLimitExceededException: exceeded limit") {}
};

// Adding a progress account would make more than 10 that are not deleted; raised before anything
// is written.
class ProgressLimitExceededException : public std::runtime_error {
 public:
  ProgressLimitExceededException()
      : std::runtime_error("ProgressLimitExceededException: exceeded limit") {}
};

// A preferences store that could not keep a write (or could not be opened). The value written
// may still be in the store's in-memory view for this run.
class PreferencesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why the preferences file cannot be used at all. The file is then left as it is: nothing is
// written over it.
enum class PreferencesFileProblem {
  // The file, or a folder on its way, cannot be made.
  cannotCreate,
  // Something other than a file (a folder) stands where the file should be.
  notAFile,
  // The file is there but cannot be read.
  unreadable,
};

// A preferences file that cannot be opened: which file, why, and the system's own words.
class PreferencesFileError : public PreferencesError {
 public:
  PreferencesFileError(PreferencesFileProblem problem, std::string file, std::string detail,
                       const std::string& message)
      : PreferencesError(message),
        m_problem(problem),
        m_file(std::move(file)),
        m_detail(std::move(detail)) {}

  PreferencesFileProblem problem() const { return m_problem; }
  const std::string& file() const { return m_file; }
  const std::string& detail() const { return m_detail; }

 private:
  PreferencesFileProblem m_problem;
  std::string m_file;
  std::string m_detail;
};

}  // namespace qm::model
