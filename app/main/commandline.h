#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace qm::app {

// The program's options, read before anything else is made: `--help` and `--version` answer
// without a display and without touching the profile, and a refused command line ends the start
// before it could hand over to a running program. The toolkit's own options (-platform, -style,
// ...) are accepted unlisted and left to the QApplication, which takes them from argv itself.
// Needs no QCoreApplication; the texts are English, as the parser's own are.
class CommandLine {
 public:
  enum class Action {
    // Start the program (in the background with `--background`).
    run,
    // Print helpText() on standard output and end with 0.
    showHelp,
    // Print versionText() on standard output and end with 0.
    showVersion,
    // Print error() on standard error and end with kRefusedExitCode.
    refuse,
  };

  static constexpr int kRefusedExitCode = 1;

  // The arguments as main got them, the program's name first.
  explicit CommandLine(const QStringList& arguments);
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  Action action() const { return m_action; }
  bool background() const { return m_background; }
  // What is wrong, naming the option, and where to look: for `refuse`.
  const QString& error() const { return m_error; }
  // The usage line names the program as QCoreApplication::arguments() does when there is an
  // application object, so main makes one for it.
  QString helpText() const;
  // "Quillmor" and the project's version, on one line.
  static QString versionText();

 private:
  QCommandLineParser m_parser;
  Action m_action = Action::run;
  bool m_background = false;
  QString m_error;
};

}  // namespace qm::app
