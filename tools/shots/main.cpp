// quillmor-shots DIR: renders every page and dialog that exists, in English and in Chinese, at
// 1150 by 750 on the offscreen platform, from a seeded temporary database, into PNG files. Each
// page adds its shots to the list below.
#include <QApplication>
#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>

#include "app/qt/qtscheduler.h"
#include "pages/common/typography.h"
#include "tools/shots/commonshots.h"
#include "tools/shots/databaseproblemshots.h"
#include "tools/shots/dayshots.h"
#include "tools/shots/importshots.h"
#include "tools/shots/newitemshots.h"
#include "tools/shots/planeditshots.h"
#include "tools/shots/planshots.h"
#include "tools/shots/progressshots.h"
#include "tools/shots/searchshots.h"
#include "tools/shots/sectionshots.h"
#include "tools/shots/settingsshots.h"
#include "tools/shots/shellshots.h"
#include "tools/shots/shotdatabase.h"
#include "tools/shots/shotrunner.h"
#include "tools/shots/shrunkshots.h"
#include "tools/shots/stateshots.h"
#include "tools/shots/taskdetailshots.h"
#include "tools/shots/triggershots.h"

namespace {

// The offscreen platform says for every window that it cannot pass size hints on; nothing else
// of Qt's is dropped.
QtMessageHandler qtDefault = nullptr;
// Matches on the message text alone, whatever its type or category. The rest goes to the handler
// that was in place before, which main keeps in qtDefault.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("propagateSizeHints"))) {
    return;
  }
  qtDefault(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  // The flag counts only as the second argument: "DIR --background" is accepted, while
  // "--background DIR" also makes argc 3 but fails the comparison and ends with the usage text and
  // code 2.
  const bool background = argc == 3 && std::string_view(argv[2]) == "--background";
  if (argc != 2 && !background) {
    std::cerr << "usage: quillmor-shots DIR [--background]\n";
    return 2;
  }
  // QApplication picks its platform plugin while it is constructed, so this has to come first. A
  // platform the caller has already chosen is kept.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  try {
    const std::filesystem::path folder(argv[1]);
    // An existing folder is fine; a failure throws and ends in the catch below with code 1.
    std::filesystem::create_directories(folder);
    qtDefault = qInstallMessageHandler(quietHandler);
    qm::pages::leaveOutWebFontFiles();
    QApplication app(argc, argv);
    // A missing font costs the icons but not the run: the shots are still taken and the exit code
    // can still be 0.
    if (!qm::pages::loadApplicationFonts()) {
      std::cerr << "warning: the icon font is missing; icons will be blank\n";
    }
    // Locals are destroyed in reverse order, so the database goes before the scheduler it was
    // given, and both go before the application.
    qm::app::QtScheduler scheduler;
    qm::shots::ShotDatabase database(scheduler);

    std::vector<qm::shots::Shot> shots = qm::shots::commonShots();
    // The returned list lives until its loop ends, so its shots can be moved out instead of
    // copied. The order of these loops is the order of the list handed to takeShots.
    for (auto& shot : qm::shots::sectionShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::shellShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::databaseProblemShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::importShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::dayShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::newItemShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::taskDetailShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::searchShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::planShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::planEditShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::progressShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::settingsShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::triggerShots()) {
      shots.push_back(std::move(shot));
    }
    for (qm::shots::Shot& shot : qm::shots::stateShots()) {
      shots.push_back(std::move(shot));
    }

    // Works from the shots gathered so far, so a new group belongs above this loop if shrunkShots
    // is to be given it. The call runs once, before the first push, and so does not see its own
    // results.
    for (qm::shots::Shot& shot : qm::shots::shrunkShots(shots)) {
      shots.push_back(std::move(shot));
    }

    const auto written = qm::shots::takeShots(shots, folder, database, {.background = background});
    // Paths and the count go to standard output; the font warning and errors go to standard error.
    for (const auto& file : written) {
      std::cout << file.string() << "\n";
    }
    std::cout << written.size() << " shots written\n";
  } catch (const std::exception& e) {
    std::cerr << "quillmor-shots: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
