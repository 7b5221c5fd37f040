#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <string>
#include <vector>

#include "tests/scenarios/scenariofixture.h"

namespace qm::test::scenarios {
namespace {

using Texts = std::vector<std::string>;

class Language : public ScenarioFixture {
 protected:
  // The header title of each page the menu leads to, in the menu's order.
  Texts pageTitles() {
    Texts titles;
    for (const char* entry : {"menuEntry-myDay", "menuEntry-myTask", "menuEntry-progress",
                              "menuEntry-plans", "menuEntry-search", "menuEntry-settings"}) {
      openFromMenu(entry);
      titles.push_back(pageTitle());
      if (std::string(entry) == "menuEntry-search" || std::string(entry) == "menuEntry-settings") {
        // Pushed over the page below: back to it.
        press(Qt::Key_Left, Qt::AltModifier);
      }
    }
    return titles;
  }

  // Qt's own texts: the standard buttons of a button box and the labels of Qt's file dialog.
  static Texts qtTexts() {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QFileDialog files(nullptr, QString(), QString());
    files.setOption(QFileDialog::DontUseNativeDialog);
    Texts texts{box.button(QDialogButtonBox::Ok)->text().toStdString(),
                box.button(QDialogButtonBox::Cancel)->text().toStdString()};
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
      const auto* label = files.findChild<QLabel*>(QString::fromLatin1(name));
      texts.push_back(label ? label->text().toStdString() : std::string("none"));
    }
    return texts;
  }
};

TEST_F(Language, ChineseChosenInTheSettingsRenamesTheWindowMenuPagesAndQtsOwnDialogs) {
  startProgram();
  const Texts englishQt = qtTexts();
  EXPECT_EQ(englishQt, (Texts{"OK", "Cancel", "Look in:", "File &name:", "Files of type:"}));
  EXPECT_EQ(menuTitles(),
            (Texts{"My Day", "My Task", "Progress Tracking", "My Plans", "Search", "Settings"}));

  openFromMenu("menuEntry-settings");
  click("languageSegments-zh");
  ASSERT_TRUE(waitFor([this] { return window().windowTitle() == QString::fromUtf8("墨桐日笺"); }))
      << window().windowTitle().toStdString();
  EXPECT_EQ(profile.preferences->getString("settings_locale"), std::string("zh"));
  // The settings page, made anew in Chinese, stays open.
  EXPECT_EQ(pageName(), "settingsPage");
  EXPECT_EQ(pageTitle(), "设置");
  press(Qt::Key_Left, Qt::AltModifier);

  EXPECT_EQ(menuTitles(), (Texts{"我的一天", "我的任务", "进度追踪", "计划清单", "搜索", "设置"}));
  EXPECT_EQ(pageTitles(), (Texts{"我的一天", "我的任务", "进度追踪", "计划清单", "搜索", "设置"}));
  EXPECT_EQ(qtTexts(), (Texts{"确定", "取消", "查找范围：", "文件名称(&N)：", "文件类型："}));

  // The next start speaks Chinese from the first frame.
  stopProgram();
  startProgram();
  EXPECT_EQ(window().windowTitle(), QString::fromUtf8("墨桐日笺"));
  EXPECT_EQ(labelText("myDayTitle"), "我的一天");

  // And English again brings Qt's texts back too.
  openFromMenu("menuEntry-settings");
  click("languageSegments-en");
  ASSERT_TRUE(waitFor([this] { return window().windowTitle() == QStringLiteral("Quillmor"); }));
  EXPECT_EQ(qtTexts(), englishQt);
}

}  // namespace
}  // namespace qm::test::scenarios
