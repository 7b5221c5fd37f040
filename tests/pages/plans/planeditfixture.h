/*
 * Gives the plan editor tests stored plans and categories, an open editor page and answers for its
 * dialogs. Plans are written and read through the DAOs of one database, so page and test see the
 * same rows. A test adds its plans, calls open(), acts on the page and compares the draft or
 * stored() with what it expects.
 */
#pragma once

#include <QLabel>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "model/planmodel.h"
#include "pages/common/entityeditor.h"
#include "pages/common/routepaths.h"
#include "pages/common/tageditor.h"
#include "pages/plans/planeditpage.h"
#include "tests/pages/common/dayfixture.h"

namespace qm::test::plans {

// The plan editor over a database in a temporary folder, with scripted dialogs, as the route
// opens it: pushed over the plans page.
struct PlanEditFixture {
  explicit PlanEditFixture(std::string_view locale = "en") : day(locale) {}

  data::PlanInfosDao plans() { return data::PlanInfosDao(*day.database); }

  model::UuidBytes addCategory(const std::string& name) {
    model::PlanCatg category = model::PlanCatg::empty();
    category.name = name;
    return data::PlanCategoriesDao(*day.database).insertCategory(category);
  }

  // A plan of the definition's keys over the defaults (no triggers, nothing else set).
  model::UuidBytes addPlan(const nlohmann::ordered_json& keys,
                           std::optional<model::UuidBytes> category = std::nullopt,
                           std::optional<model::UuidBytes> parent = std::nullopt,
                           std::int64_t seq = 0) {
    nlohmann::ordered_json json = {{"desc", "Read a chapter"},
                                   {"trigger", nlohmann::ordered_json::array()},
                                   {"tag", nlohmann::ordered_json::array()},
                                   {"off", false},
                                   {"comment", ""}};
    // Given keys replace the defaults of the same name and others are added: {"desc", "child"}
    // changes the text and leaves the trigger list empty.
    for (const auto& [key, value] : keys.items()) {
      json[key] = value;
    }
    model::Plan plan = model::Plan::create(model::PlanModel::fromJson(json));
    // Order, category and parent are fields of the plan, not keys of its JSON definition, so they
    // are set after create().
    plan.seq = seq;
    plan.category = category;
    plan.link.parentId = parent;
    return plans().insertPlan(plan);
  }

  // The uuid must be in the database, as the optional is dereferenced unchecked. After a purge,
  // ask plans().getPlanByUuid() instead.
  model::Plan stored(const model::UuidBytes& uuid) { return *plans().getPlanByUuid(uuid); }

  std::unique_ptr<pages::PlanEditPage> open(const model::UuidBytes& uuid) {
    // The editor's route lies over the plans page, so closing the editor leads back to /plans.
    day.router.go("/plans");
    day.router.push(pages::routes::planEditLocation(uuid));
    day.context.isRoot = false;
    auto page = std::make_unique<pages::PlanEditPage>(day.context, stored(uuid));
    page->resize(1150, 750);
    page->show();
    day.settle();
    return page;
  }

  // The tag dialogs answered as the user would: a typed tag, or Delete on a tag's chip.
  void addTag(pages::TagEditor* editor, const std::string& text) {
    // Queued first, because the editor's question takes its answer from this queue.
    day.dialogs.queue(pages::ScriptedDialogPresenter::Scripted::typed(text));
    editor->askForNewTag();
    day.settle();
  }
  void removeTag(pages::TagEditor* editor, const std::string& text) {
    day.dialogs.queue(pages::ScriptedDialogPresenter::Scripted::button("delete"));
    editor->askCopyOrDelete(text);
    day.settle();
  }

  static nlohmann::ordered_json dailyTrigger() { return {{"pattern", "DateRP"}, {"every", "day"}}; }

  static std::string title(const pages::PlanEditPage& page) {
    return page.editor()->findChild<QLabel*>(QStringLiteral("editorTitle"))->text().toStdString();
  }

  day::DayPageFixture day;
};

}  // namespace qm::test::plans
