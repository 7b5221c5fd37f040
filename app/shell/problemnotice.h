#pragma once

#include <QWidget>
#include <string>

class QLabel;

namespace qm::services {
class AppLocalizations;
}

namespace qm::app {

// The words of a file the program will not use, in the active language: which file, what is
// wrong with it, that it was left untouched, and what the user can do.
struct ProblemNoticeText {
  std::string title;
  std::string file;
  std::string problem;
  std::string untouched;
  std::string nextStep;
};

// What the window shows in place of its pages when a file it stands on cannot be used: a column
// of the words above, the file's name selectable. Its labels are named after `labels`
// ("<labels>Title", "<labels>File", "<labels>Text", "<labels>Untouched", "<labels>NextStep").
class ProblemNotice : public QWidget {
  Q_OBJECT

 public:
  void setLocalizations(const services::AppLocalizations& texts);

 protected:
  ProblemNotice(const QString& name, const std::string& labels, QWidget* parent);
  virtual ProblemNoticeText words(const services::AppLocalizations& texts) const = 0;

 private:
  QLabel* m_title;
  QLabel* m_file;
  QLabel* m_problem;
  QLabel* m_untouched;
  QLabel* m_nextStep;
};

}  // namespace qm::app
