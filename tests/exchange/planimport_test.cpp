/*
 * Checks that plans travel as JSON text into the database and out again. The import answers with a
 * message instead of throwing: "success", an empty answer for empty text, or the reason for a
 * refusal, and a refused list must leave nothing stored, not even its valid plans. Most tests
 * build the text from definitions, import it through the fixture and read the plans back. The
 * limits on text size, plan count, text length and definition size are each tried around their
 * edges. The export is finally fed back into the import, up to the largest category there may be.
 */
#include "exchange/planimport.h"

#include <gtest/gtest.h>

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/planinfosdao.h"
#include "exchange/importcaps.h"
#include "model/plan.h"
#include "model/planbounds.h"
#include "model/planmodel.h"
#include "services/applocalizations.h"
#include "tests/support/clocktexts.h"
#include "tests/support/engine/daylistfixture.h"
#include "tests/support/largeplans.h"

namespace qm::exchange {
namespace {

using model::Json;
using model::Plan;
using model::PlanModel;
using model::UuidBytes;

const services::AppLocalizations& en() {
  return services::lookupAppLocalizations("en");
}
const services::AppLocalizations& zh() {
  return services::lookupAppLocalizations("zh");
}

// A definition in its stored JSON form, with a daily trigger.
std::string definition(const std::string& desc) {
  PlanModel model = PlanModel::create(Json(desc));
  model.trigger = {model::TriggerModel::dateRP(std::vector<std::string>{"day"})};
  // Uses the model's own writer, the same form the export tests expect, so the inputs do not
  // depend on handwritten JSON.
  return model.toJsonString();
}

class PlanImportTest : public test::DayListFixture {
 protected:
  data::PlanInfosDao plans() { return data::PlanInfosDao(db); }
  // Defaults to no category and English, so a test names only what it varies.
  std::string import(const std::string& text, std::optional<UuidBytes> category = std::nullopt,
                     const services::AppLocalizations& l10n = en()) {
    return importPlansFromText(db, text, category, l10n);
  }
  // Gives the descriptions alone, enough to tell which plans arrived.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const Plan& plan : plans().getPlans()) {
      out.push_back(plan.behavior());
    }
    return out;
  }
  // Inserts through the DAO, so the plans that use up the limit do not pass through the import
  // under test.
  void fill(int count) {
    for (int i = 0; i < count; ++i) {
      plans().insertPlan(Plan::create(PlanModel::create(Json("stored " + std::to_string(i)))));
    }
  }
};

TEST_F(PlanImportTest, OneObjectOrAListLandsInTheShownCategory) {
  const UuidBytes work = UuidBytes::random();
  EXPECT_EQ(import(definition("alone"), work), "success");
  EXPECT_EQ(import("[" + definition("first") + "," + definition("second") + "]"), "success");
  std::vector<Plan> all = plans().getPlans();
  ASSERT_EQ(all.size(), 3U);
  for (const Plan& plan : all) {
    // Only the plan imported with a category carries it; the two from the list were imported
    // without one.
    EXPECT_EQ(plan.category,
              plan.behavior() == "alone" ? std::optional<UuidBytes>(work) : std::nullopt)
        << plan.behavior();
    EXPECT_FALSE(plan.link.parentId.has_value());
  }
  // No category means the plans that have none, not the whole table, so two of the three are
  // expected.
  const std::vector<Plan> overview = plans().getPlansOfCategory(std::nullopt);
  ASSERT_EQ(overview.size(), 2U);
  EXPECT_EQ(overview[0].behavior(), "first") << "a list keeps its order";
}

TEST_F(PlanImportTest, TheAnswersOfTextThatIsNoPlanList) {
  struct Case {
    const char* name;
    std::string text;
    std::string en;
    std::string zh;
  };
  // "success" and the empty answer are the same in both languages; only the refusals are
  // translated. The list ending in a number starts with a valid plan, which must not be stored
  // either.
  const Case cases[] = {
      {"empty text", "", "", ""},
      {"empty list", "[]", "success", "success"},
      {"a number", "42", "Invalid JSON format", "JSON 格式错误"},
      {"a string", "\"walk\"", "Invalid JSON format", "JSON 格式错误"},
      {"not JSON", "{oops", "Invalid JSON format", "JSON 格式错误"},
      {"a list holding a number", "[" + definition("a") + ",3]", "Invalid JSON format",
       "JSON 格式错误"},
      {"bytes that are no UTF-8", "[\xff]", "Import failed: The text is not valid UTF-8",
       "导入失败: 文本不是有效的 UTF-8"},
      // Beyond the largest export of a category; refused before it is read.
      {"more than the largest export", std::string(kMaxPlanImportTextBytes + 1, ' '),
       "Import failed: The text is larger than 104,857,701 bytes, the most a plan import reads",
       "导入失败: 文本大于 104,857,701 字节，计划导入最多读取 104,857,701 字节"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(import(c.text), c.en) << c.name;
    EXPECT_EQ(import(c.text, std::nullopt, zh()), c.zh) << c.name;
  }
  // A value of the wrong type inside a plan gives the type error's own text.
  const std::string typeError = import(R"({"desc":"a","off":"yes"})");
  // A result of 0 from rfind with position 0 means the text starts with this prefix.
  EXPECT_EQ(typeError.rfind("Import failed: ", 0), 0U) << typeError;
  // Only asks that something follows the prefix, since the rest is the JSON library's own wording.
  EXPECT_GT(typeError.size(), std::string("Import failed: ").size());
  // Holds for the cases above together, including the two "success" answers for the empty list,
  // which store nothing.
  EXPECT_TRUE(stored().empty());
}

TEST_F(PlanImportTest, OneInvalidPlanRefusesTheWholeListNamingIt) {
  Json bad = Json::parse(definition("second"));
  // Breaks one rule of an otherwise valid plan. It sits between two valid ones, so storing plans
  // one at a time up to the error would leave "first" behind.
  bad["sleep"] = 0;
  const std::string text =
      "[" + definition("first") + "," + bad.dump() + "," + definition("third") + "]";
  EXPECT_EQ(import(text),
            "Import failed: Exception: Invalid plan \"second\": sleep must be a positive number");
  EXPECT_TRUE(stored().empty());
}

// Runs the import once for each shared clock text, with the fixture's helpers at hand.
class PlanImportOfClockTexts : public PlanImportTest,
                               public testing::WithParamInterface<test::ClockTextCase> {};

TEST_P(PlanImportOfClockTexts, TakesTheTimesAsWrittenAndRefusesTheRestWithTheClockMessage) {
  const test::ClockTextCase& c = GetParam();
  Json timed = Json::parse(definition("timed"));
  timed["at"] = c.text;
  // The valid plan comes first, so a refusal of the timed one has to undo or prevent its storing
  // as well.
  const std::string text = "[" + definition("first") + "," + timed.dump() + "]";
  if (c.kind == test::ClockTextCase::Kind::refused) {
    // The reason stays in English under both localizations; only the prefix in front of it is
    // translated.
    const std::string reason =
        "Exception: Invalid plan \"timed\": at: " + test::refusedClockTextEnglish(c.text);
    EXPECT_EQ(import(text), "Import failed: " + reason);
    EXPECT_EQ(import(text, std::nullopt, zh()), "导入失败: " + reason);
    EXPECT_TRUE(stored().empty());
    return;
  }
  EXPECT_EQ(import(text), "success");
  EXPECT_EQ(stored().size(), 2U);
  for (const Plan& plan : plans().getPlans()) {
    // The time must come back exactly as it was written, not in a normalised form, and the plan
    // without a time must not gain one.
    EXPECT_EQ(plan.model.at,
              plan.behavior() == "timed" ? std::optional<std::string>(c.text) : std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanImportOfClockTexts, testing::ValuesIn(test::clockTextCases()),
                         [](const auto& testCase) { return testCase.param.name; });

TEST_F(PlanImportTest, ThePlanLimitTakesOneMoreButRefusesTwoWhole) {
  // One below the limit of 100: two more would make 101 and are refused together, although the
  // first alone would fit.
  fill(99);
  const std::string two = "[" + definition("a") + "," + definition("b") + "]";
  EXPECT_EQ(import(two), "Import failed: PlanLimitExceededException: exceeded limit");
  EXPECT_EQ(import(two, std::nullopt, zh()),
            "导入失败: PlanLimitExceededException: exceeded limit");
  // Still 99, so the first of the two plans was not kept.
  EXPECT_EQ(stored().size(), 99U);
  // Reaching exactly 100 is allowed; the next import, which would make 101, is refused.
  EXPECT_EQ(import(definition("last")), "success");
  EXPECT_EQ(stored().size(), 100U);
  EXPECT_EQ(import(definition("over")),
            "Import failed: PlanLimitExceededException: exceeded limit");
}

TEST_F(PlanImportTest, TheCallbackAnswersOnALaterTurn) {
  std::vector<std::string> answers;
  const ImportCallback callback = planImportCallback(importWork(), std::nullopt, en());
  // The handler writes to a local by reference, so the answer has to arrive before the test ends;
  // settle() below sees to that.
  callback(definition("later"), [&](const std::string& message, std::exception_ptr failure) {
    EXPECT_FALSE(failure);
    answers.push_back(message);
  });
  // Shows that the answer is not given from within the call itself.
  EXPECT_TRUE(answers.empty());
  settle();
  EXPECT_EQ(answers, (std::vector<std::string>{"success"}));
  EXPECT_EQ(stored(), (std::vector<std::string>{"later"}));
}

TEST_F(PlanImportTest, ExportGivesTheStoredDefinitionsOfTheCategoryOnly) {
  const UuidBytes work = UuidBytes::random();
  // Sits in the exported category and carries a progress link, which the copies imported at the
  // end must not have.
  Plan first =
      Plan::create(PlanModel::fromJson(Json::parse(definition("first"))), UuidBytes::zero(), 10,
                   std::nullopt, UuidBytes::random(), model::DateTime(), work);
  const UuidBytes parent = plans().insertPlan(first);
  // A child in the same category with a later position, so the export has to list it after its
  // parent, as a plain entry.
  Plan child = Plan::create(PlanModel::create(Json("child")), UuidBytes::zero(), 20, parent,
                            std::nullopt, model::DateTime(), work);
  plans().insertPlan(child);
  Plan gone = Plan::create(PlanModel::create(Json("gone")), UuidBytes::zero(), 30, std::nullopt,
                           std::nullopt, model::DateTime(), work);
  // Inserted and then deleted, so it belongs to the category but must not appear in the export.
  plans().deletePlan(plans().insertPlan(gone));
  plans().insertPlan(Plan::create(PlanModel::create(Json("elsewhere"))));

  const std::string text = exportPlansOfCategory(db, work);
  // The exact text expected: the definitions in order of position, joined by a comma with no
  // spaces, and without links, category or position.
  const std::string expected = "[" + plans().getPlanByUuid(parent)->model.toJsonString() + "," +
                               child.model.toJsonString() + "]";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(exportPlansOfCategory(db, std::nullopt),
            "[" + PlanModel::create(Json("elsewhere")).toJsonString() + "]");

  // The text imports again as copies with no links of their own.
  EXPECT_EQ(import(text), "success");
  const std::vector<Plan> copies = plans().getPlansOfCategory(std::nullopt);
  // The two copies arrive without a category and join "elsewhere", which makes three.
  ASSERT_EQ(copies.size(), 3U);
  for (const Plan& copy : copies) {
    EXPECT_FALSE(copy.link.parentId.has_value());
    EXPECT_FALSE(copy.link.progressId.has_value());
  }
}

TEST_F(PlanImportTest, APlanWithATextLongerThan100000CharactersIsRefusedWhole) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  PlanModel commented = PlanModel::create(Json("fine"));
  // One character past the limit of 100,000.
  commented.comment = std::string(100'001, 'c');
  const std::string tooLong = " is longer than 100,000 characters";
  // The first two cases put the long text into different fields. The third shows that the limit
  // applies to each item of a description list as well.
  const Case cases[] = {
      // A 40 MB description once froze the program at import and at every start after it; one
      // of 7 MB is within the size a plan import reads, and refused for its length.
      {"a 7 MB description", definition(std::string(7'000'000, 'd')),
       "Import failed: \"desc\"" + tooLong},
      {"a comment in the second plan",
       "[" + definition("first") + "," + commented.toJsonString() + "]",
       "Import failed: \"comment\"" + tooLong},
      {"one item of a description list",
       PlanModel::create(Json::array({"a", std::string(100'001, 'i')})).toJsonString(),
       "Import failed: \"desc\"" + tooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(import(c.text), c.message);
  }
  EXPECT_EQ(import(definition(std::string(100'001, 'd')), std::nullopt, zh()),
            "导入失败: “desc”超过 100,000 个字符");
  EXPECT_EQ(import("\"" + std::string(100'001, 's') + "\""), "Invalid JSON format")
      << "a text alone is no plan list, whatever its length";
  EXPECT_TRUE(stored().empty());
  // Exactly 100,000 characters are accepted, which puts the edge between this and the 100,001
  // above.
  EXPECT_EQ(import(definition(std::string(100'000, 'd'))), "success");
}

TEST_F(PlanImportTest, APlanHoldingMoreThanAPlanMayIsRefusedNamingTheCounts) {
  // One description more than the 1,000 allowed, placed second so that the valid plan before it
  // must be refused too.
  const PlanModel many = test::dailyPlanOf(Json(std::vector<std::string>(1'001, "walk")));
  EXPECT_EQ(import("[" + definition("first") + "," + many.toJsonString() + "]"),
            "Import failed: Exception: Invalid plan \"walk\": desc holds 1,001 descriptions, more "
            "than the 1,000 a plan may hold");
  // One byte past the largest definition, while the length limit for single texts must not be what
  // refuses it.
  const PlanModel large = test::planOfLongChineseText(model::kMaxPlanDefinitionBytes + 1);
  // Compares only the 40 characters up to and including the opening quote (15 for "Import failed:
  // ", 11 for "Exception: ", 14 for the rest), because the plan's long description follows.
  EXPECT_EQ(import(large.toJsonString()).substr(0, 40),
            "Import failed: Exception: Invalid plan \"");
  EXPECT_TRUE(stored().empty());
}

// The largest export there is: a category of as many plans as there may be, each of them as
// large as a plan may be, half by many descriptions, half by long Chinese texts. It imports into
// an empty profile again, row for row. (About 100 MB each way: one case.)
TEST_F(PlanImportTest, AFullCategoryOfTheLargestPlansImportsAgainAsCopies) {
  const PlanModel kinds[] = {
      test::planOfManyDescriptions(model::kMaxPlanDescriptions, model::kMaxPlanDefinitionBytes),
      test::planOfLongChineseText(model::kMaxPlanDefinitionBytes)};
  // Numbered below without a change of size: the import refuses any plan past the bound.
  ASSERT_TRUE(kinds[0].validate().empty() && kinds[1].validate().empty());
  for (std::size_t i = 0; i < model::kMaxPlans; ++i) {
    // Each its own, the size kept: its number over the end of the first description's padding,
    // or over the comment's first character.
    PlanModel definition = kinds[i % 2];
    // Gives two digits for indexes up to 99: 7 becomes "107" and then "07". A fixed width is what
    // lets the number replace text without changing the size.
    const std::string number = std::to_string(100 + i).substr(1);
    if (i % 2 == 0) {
      Json desc = definition.desc.json();
      std::string first = desc[0].get<std::string>();
      // Overwrites the last two characters of the first description, so its length stays the same.
      desc[0] = first.replace(first.size() - number.size(), number.size(), number);
      definition.desc = std::move(desc);
    } else {
      // Swaps three bytes for three: a Chinese character of this kind takes three bytes in UTF-8,
      // and two digits with an "a" fill them. Replacing fewer would cut the character and leave
      // invalid UTF-8.
      definition.comment.replace(0, number.size() + 1, number + "a");
    }
    // The index is the position, so the export and the queries by seq below run in the same order.
    plans().insertPlan(Plan::create(definition, UuidBytes::zero(), static_cast<std::int64_t>(i)));
  }
  // Held in an optional so that about 100 MB can be released once the import is done.
  std::optional<std::string> text = exportPlansOfCategory(db, std::nullopt);
  // With 100 plans the brackets and commas take 2 + 99 = 101 bytes, which leaves 104,857,600 of
  // the 104,857,701 for the definitions, or 1,048,576 each.
  EXPECT_EQ(text->size(), kMaxPlanImportTextBytes) << "the cap is exactly the largest export";

  // A second database file, because the first already holds as many plans as the limit allows.
  data::AppDatabase empty(dir.file("empty.db"), scheduler);
  EXPECT_EQ(importPlansFromText(empty, *text, std::nullopt, en()), "success");
  text.reset();
  // Row by row, each definition read alone: the rows hold 100 MB.
  const auto rows = [](data::AppDatabase& database) {
    // Fetches only the row ids, ordered by position, so source and copy pair up by index.
    return database.queryAs("SELECT rowid FROM plan_infos ORDER BY seq",
                            [](const data::RowView& row) { return row.integer(0); });
  };
  const auto definition = [](data::AppDatabase& database, std::int64_t row) {
    return database.queryScalar<std::string>("SELECT json FROM plan_infos WHERE rowid = ?", row);
  };
  const std::vector<std::int64_t> sources = rows(db);
  const std::vector<std::int64_t> copies = rows(empty);
  ASSERT_EQ(copies.size(), sources.size());
  for (std::size_t i = 0; i < copies.size(); ++i) {
    // Compares inside EXPECT_TRUE, since EXPECT_EQ would print both definitions, about 1 MB each,
    // on a mismatch.
    EXPECT_TRUE(definition(empty, copies[i]) == definition(db, sources[i])) << "row " << i;
  }
}

}  // namespace
}  // namespace qm::exchange
