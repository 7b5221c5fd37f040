#include "app/qt/qtclipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "tests/app/qt/qtapplication.h"

namespace qm::app {
namespace {

TEST(QtClipboardTest, PutsUtf8TextOnTheSystemClipboardAndReadsItBack) {
  test::qtApplication();
  QtClipboard clipboard;
  clipboard.setText("复制 «tag»");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("复制 «tag»"));
  EXPECT_EQ(clipboard.text(), std::optional<std::string>("复制 «tag»"));
}

}  // namespace
}  // namespace qm::app
