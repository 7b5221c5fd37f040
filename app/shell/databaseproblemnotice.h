#pragma once

#include <string>

#include "app/shell/problemnotice.h"
#include "engine/databaseopening.h"

namespace qm::services {
class AppLocalizations;
}

namespace qm::app {

// The words of a refused database file in the active language: which file, what is wrong with
// it, that it was left untouched, and what the user can do (what fixes the cause).
using DatabaseProblemText = ProblemNoticeText;
DatabaseProblemText databaseProblemText(const services::AppLocalizations& texts,
                                        const engine::DatabaseRefusal& refusal);

// What the window shows in place of its pages when the database file is refused, at start or
// when a later query finds it damaged: nothing of the program can work without it, and no page
// may write to it.
class DatabaseProblemNotice final : public ProblemNotice {
  Q_OBJECT

 public:
  DatabaseProblemNotice(engine::DatabaseRefusal refusal, const services::AppLocalizations& texts,
                        QWidget* parent = nullptr);

  const engine::DatabaseRefusal& refusal() const { return m_refusal; }

 protected:
  ProblemNoticeText words(const services::AppLocalizations& texts) const override;

 private:
  engine::DatabaseRefusal m_refusal;
};

}  // namespace qm::app
