/*
 * Builds one notice with a conversion callback and one with an empty callback: the first has a
 * link whose single click runs the callback once, while the second has no link at all, just the
 * explanatory text.
 */
#include "pages/tasks/convertnotice.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "tests/pages/common/pagefixture.h"

namespace qm::pages {
namespace {

using test::child;

TEST(ConvertNotice, OffersTheLinkOnlyWithAConversion) {
  test::PageFixture fixture("zh");
  int converted = 0;
  ConvertNotice with(fixture.texts, [&] { ++converted; });
  ConvertNotice without(fixture.texts, {});
  ASSERT_NE(with.convertLink(), nullptr);
  EXPECT_EQ(with.convertLink()->text(), QStringLiteral("转换为实任务"));
  with.convertLink()->click();
  EXPECT_EQ(converted, 1);
  EXPECT_EQ(without.convertLink(), nullptr);
  EXPECT_EQ(child<QLabel>(&without, "convertNoticeText")->text(),
            QStringLiteral("虚任务的可以修改的项较少，转换为实任务后可以修改所有项"));
}

}  // namespace
}  // namespace qm::pages
