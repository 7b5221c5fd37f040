#include "app/qt/qtfilepicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "model/logger.h"
#include "tests/app/qt/qtapplication.h"

namespace qm::app {
namespace {

class QtFilePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(800, 600);
    window.show();
  }

  QFileDialog* openDialog() const { return window.findChild<QFileDialog*>(); }

  QApplication& app = test::qtApplication();
  QWidget window;
  QtFilePicker picker{&window};
  int answers = 0;
  std::optional<std::filesystem::path> answered;
  services::FilePicker::Answer record = [this](std::optional<std::filesystem::path> path) {
    ++answers;
    answered = std::move(path);
  };
};

TEST_F(QtFilePickerTest, OpensAWindowModalDialogAndAnswersLaterWithTheChosenFile) {
  QTemporaryDir folder;
  const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "a.json";
  std::ofstream(file) << "{}";

  picker.pickFileToOpen(
      {.title = "Import", .filters = {{"JSON files", {"*.json"}}}, .start = file.parent_path()},
      record);
  EXPECT_EQ(answers, 0) << "the call returns before the user answers";
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("JSON files (*.json)")});
  dialog->selectFile(QString::fromStdString(file.string()));
  QMetaObject::invokeMethod(dialog, "accept");
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answered, file);
}

TEST_F(QtFilePickerTest, ACancelledDialogAnswersNoneAndAFailingAnswerStaysInside) {
  std::vector<std::string> logged;
  model::ScopedLogSink sink(
      [&](model::LogLevel, std::string_view message) { logged.emplace_back(message); });
  picker.pickFileToSave({.title = "Export", .filters = {}, .start = std::nullopt},
                        [&](std::optional<std::filesystem::path> path) {
                          record(std::move(path));
                          throw std::runtime_error("disk full");
                        });
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answered, std::nullopt);
  ASSERT_FALSE(logged.empty());
  EXPECT_NE(logged.back().find("disk full"), std::string::npos);
}

}  // namespace
}  // namespace qm::app
