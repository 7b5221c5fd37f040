#include "app/main/commandline.h"

#include <QCommandLineOption>

#include "model/version.h"
#include "pages/common/qtext.h"

namespace qm::app {
namespace {

// What QGuiApplication and QApplication take from argv themselves: with a value, and without.
// Accepted so that a Qt program's usual options keep working; not listed in the help.
constexpr const char* kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",      "display", "qwindowgeometry",
    "geometry", "qwindowtitle",       "title",         "qwindowicon", "icon",    "session",
    "style",    "stylesheet",
};
constexpr const char* kToolkitFlags[] = {"reverse", "widgetcount"};

QString refusal(const QString& what) {
  return QStringLiteral("quillmor: %1\nRun 'quillmor --help' to see its options.\n").arg(what);
}

}  // namespace

CommandLine::CommandLine(const QStringList& arguments) {
  m_parser.setApplicationDescription(
      QStringLiteral("Quillmor: plans that become each day's tasks, with reminders."));
  // The toolkit's options are single-dash words (-platform offscreen), as in every Qt program.
  m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Displays help on commandline options."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Displays version information."));
  const QCommandLineOption background(
      QStringLiteral("background"),
      QStringLiteral("Starts without showing the window, to ring the stored reminders; ends once "
                     "none is left to ring (at once when there is no data yet). A start while "
                     "Quillmor runs shows its window instead."));
  m_parser.addOption(help);
  m_parser.addOption(version);
  m_parser.addOption(background);
  for (const char* name : kToolkitOptionsWithValue) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    m_parser.addOption(option);
  }
  for (const char* name : kToolkitFlags) {
    QCommandLineOption option(QString::fromLatin1(name), QString());
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    m_parser.addOption(option);
  }

  if (!m_parser.parse(arguments)) {
    m_action = Action::refuse;
    m_error = refusal(m_parser.errorText());
    return;
  }
  // Asked for help or the version, the program answers that and nothing else.
  if (m_parser.isSet(help)) {
    m_action = Action::showHelp;
    return;
  }
  if (m_parser.isSet(version)) {
    m_action = Action::showVersion;
    return;
  }
  // The program opens no file named on its command line: a word there is a mistake.
  if (const QStringList words = m_parser.positionalArguments(); !words.isEmpty()) {
    m_action = Action::refuse;
    m_error = refusal(QStringLiteral("Unexpected argument '%1'.").arg(words.first()));
    return;
  }
  m_background = m_parser.isSet(background);
}

QString CommandLine::helpText() const {
  return m_parser.helpText();
}

QString CommandLine::versionText() {
  return QStringLiteral("Quillmor %1\n").arg(pages::qs(model::projectVersion()));
}

}  // namespace qm::app
