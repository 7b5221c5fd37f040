/*
 * Words the notice for a preferences file that cannot be opened, choosing the explanation and the
 * advice by the kind of problem. The notice keeps the problem itself rather than finished
 * sentences, so the base class can ask for the words again through words() whenever the language
 * changes.
 */
#include "app/shell/preferencesproblemnotice.h"

#include <utility>

#include "app/shell/localization.h"
#include "services/applocalizations.h"

namespace qm::app {

using model::PreferencesFileProblem;

ProblemNoticeText preferencesProblemText(const services::AppLocalizations& texts,
                                         const PreferencesProblem& problem) {
  const std::string app = appTitle(texts);
  ProblemNoticeText out;
  out.title = texts.pick("无法打开设置文件", "The preferences file cannot be opened");
  out.file = problem.file;
  // The kind decides the problem and the next step; title, file and the assurance at the end are
  // common to the kinds.
  switch (problem.kind) {
    case PreferencesFileProblem::cannotCreate:
      out.problem = texts.pick("无法创建设置文件（" + problem.detail + "）。",
                               "The preferences file cannot be made (" + problem.detail + ").");
      out.nextStep = texts.pick(
          "请确保该文件及其文件夹可以创建（可能有同名的文件挡在文件夹的位置上），然后重新启动" +
              app + "。",
          "Make sure the file and its folder can be made (a file may stand where a folder "
          "should be), then start " +
              app + " again.");
      break;
    case PreferencesFileProblem::notAFile:
      // The detail is left out here, unlike in the other two cases, so a detail given with this
      // kind is not shown.
      out.problem = texts.pick("设置文件的位置上是一个文件夹或其他不是文件的项目。",
                               "A folder or something else that is not a file stands where the "
                               "preferences file should be.");
      out.nextStep = texts.pick("请把它移到别处，然后重新启动" + app + "。",
                                "Move it elsewhere, then start " + app + " again.");
      break;
    case PreferencesFileProblem::unreadable:
      out.problem = texts.pick("无法读取设置文件（" + problem.detail + "）。",
                               "The preferences file cannot be read (" + problem.detail + ").");
      out.nextStep =
          texts.pick("请允许读写该文件，然后重新启动" + app + "。",
                     "Allow reading and writing the file, then start " + app + " again.");
      break;
  }
  out.untouched = texts.pick(app + "没有改动它，也没有写入任何内容覆盖它。",
                             app + " has left it untouched and has written nothing over it.");
  return out;
}

PreferencesProblemNotice::PreferencesProblemNotice(PreferencesProblem problem,
                                                   const services::AppLocalizations& texts,
                                                   QWidget* parent)
    : ProblemNotice(QStringLiteral("preferencesProblemNotice"), "preferencesProblem", parent),
      m_problem(std::move(problem)) {
  // This has to run in this constructor and not in the base's: setLocalizations calls the virtual
  // words(), which is pure while the base is being built, and words() reads m_problem, which is
  // set by now.
  setLocalizations(texts);
}

ProblemNoticeText PreferencesProblemNotice::words(const services::AppLocalizations& texts) const {
  return preferencesProblemText(texts, m_problem);
}

}  // namespace qm::app
