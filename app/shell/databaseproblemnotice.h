#pragma once

#include <QWidget>
#include <string>

#include "engine/databaseopening.h"

class QLabel;

namespace qm::services {
class AppLocalizations;
}

namespace qm::app {

// The words of a refused database file in the active language: which file, what is wrong with
// it, that it was left untouched, and what the user can do.
struct DatabaseProblemText {
  std::string title;
  std::string file;
  std::string problem;
  std::string untouched;
  std::string nextStep;
};
DatabaseProblemText databaseProblemText(const services::AppLocalizations& texts,
                                        const engine::DatabaseRefusal& refusal);

// What the window shows in place of its pages when the database file is refused at start:
// nothing of the program can work without it, and no page may write to it.
class DatabaseProblemNotice final : public QWidget {
  Q_OBJECT

 public:
  DatabaseProblemNotice(engine::DatabaseRefusal refusal, const services::AppLocalizations& texts,
                        QWidget* parent = nullptr);

  void setLocalizations(const services::AppLocalizations& texts);
  const engine::DatabaseRefusal& refusal() const { return m_refusal; }

 private:
  engine::DatabaseRefusal m_refusal;
  QLabel* m_title;
  QLabel* m_file;
  QLabel* m_problem;
  QLabel* m_untouched;
  QLabel* m_nextStep;
};

}  // namespace qm::app
