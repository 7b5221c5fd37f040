/*
 * Opens plan edit locations through the app's own route table and checks which page comes out. A
 * location is matched first, then the matched route's factory builds the page from the fixture's
 * context. A stored or deleted plan gives the editor, while a purged or malformed id gives the
 * not-found page.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>
#include <optional>
#include <string>

#include "app/main/approutes.h"
#include "app/shell/notfoundpage.h"
#include "engine/planeditcontroller.h"
#include "pages/common/routepaths.h"
#include "pages/common/routetable.h"
#include "tests/pages/plans/planeditfixture.h"

namespace qm::pages {
namespace {

using test::plans::PlanEditFixture;

class PlanEditRouteTest : public ::testing::Test {
 protected:
  PlanEditRouteTest() { app::registerAppRoutes(table); }

  // Returns null when no route matches, which the callers catch as a failed cast. The name check
  // also holds for bad ids: the edit route matches them, and its factory picks the page.
  std::unique_ptr<QWidget> pageAt(const std::string& location) {
    const std::optional<pages::RouteMatch> match = table.match(location);
    if (!match) {
      return nullptr;
    }
    EXPECT_EQ(match->name, pages::routes::kPlanEditName);
    return std::unique_ptr<QWidget>(table.factory(*match)(f.day.context, *match));
  }

  PlanEditFixture f;
  pages::RouteTable table;
};

TEST_F(PlanEditRouteTest, TheRouteOpensTheStoredPlanDeletedOrNot) {
  const model::UuidBytes uuid = f.addPlan({{"desc", "Stretch"}});
  std::unique_ptr<QWidget> page = pageAt(pages::routes::planEditLocation(uuid));
  auto* editor = qobject_cast<PlanEditPage*>(page.get());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->controller().plan().uuid, uuid);
  EXPECT_EQ(editor->controller().value().behavior(), "Stretch");

  f.plans().deletePlan(uuid);
  // The same location is opened again after the delete, so the editor has to find the plan in its
  // deleted state.
  std::unique_ptr<QWidget> trashed = pageAt(pages::routes::planEditLocation(uuid));
  ASSERT_NE(qobject_cast<PlanEditPage*>(trashed.get()), nullptr);
  EXPECT_TRUE(qobject_cast<PlanEditPage*>(trashed.get())->controller().isDeleted());
}

TEST_F(PlanEditRouteTest, AnIdWithoutAPlanShowsTheEnglishNotFoundPage) {
  const model::UuidBytes purged = f.addPlan({{"desc", "Stretch"}});
  f.plans().purgePlan(purged);
  for (const std::string& location :
       {pages::routes::planEditLocation(purged), std::string("/plan/not-an-id/edit")}) {
    std::unique_ptr<QWidget> page = pageAt(location);
    auto* missing = qobject_cast<app::NotFoundPage*>(page.get());
    ASSERT_NE(missing, nullptr) << location;
    EXPECT_EQ(missing->messageLabel()->text(), QStringLiteral("Plan not found")) << location;
  }
}

}  // namespace
}  // namespace qm::pages
