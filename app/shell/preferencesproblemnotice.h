#pragma once

#include <string>

#include "app/shell/problemnotice.h"
#include "model/errors.h"

namespace qm::app {

// A preferences file the program cannot open: why, which file, and the system's own words.
struct PreferencesProblem {
  model::PreferencesFileProblem kind = model::PreferencesFileProblem::unreadable;
  std::string file{};
  std::string detail{};

  friend bool operator==(const PreferencesProblem&, const PreferencesProblem&) = default;
};

ProblemNoticeText preferencesProblemText(const services::AppLocalizations& texts,
                                         const PreferencesProblem& problem);

// What the window shows in place of its pages when the preferences file cannot be opened: the
// program does not start on settings it could not keep, and the file is not written over.
class PreferencesProblemNotice final : public ProblemNotice {
  Q_OBJECT

 public:
  PreferencesProblemNotice(PreferencesProblem problem, const services::AppLocalizations& texts,
                           QWidget* parent = nullptr);

  const PreferencesProblem& problem() const { return m_problem; }

 protected:
  ProblemNoticeText words(const services::AppLocalizations& texts) const override;

 private:
  PreferencesProblem m_problem;
};

}  // namespace qm::app
