/*
 * Turns pasted JSON into stored plans and writes a category's plans back out as the same kind of
 * list. An import passes through ordered stages: size, UTF-8, nesting, parsing, text lengths,
 * validation of every plan, and only then the database, so a refused text has written nothing.
 * Failures inside the parsing and storing stages are thrown and turned into the page's message in
 * one place. The callback runs that same import over a separate connection off the window's
 * thread.
 */
#include "exchange/planimport.h"

#include <cstddef>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "data/appdatabase.h"
#include "data/planinfosdao.h"
#include "exchange/importcaps.h"
#include "exchange/importedtext.h"
#include "exchange/textbounds.h"
#include "model/decimaltext.h"
#include "model/errors.h"
#include "model/jsondepth.h"
#include "model/plan.h"
#include "model/planlistjson.h"
#include "services/errormessage.h"

namespace qm::exchange {
namespace {

std::string joined(const std::vector<std::string>& messages) {
  std::string out;
  for (const std::string& message : messages) {
    out += (out.empty() ? "" : "; ") + message;
  }
  return out;
}

}  // namespace

std::string importPlansFromText(data::AppDatabase& database, const std::string& text,
                                const std::optional<model::UuidBytes>& category,
                                const services::AppLocalizations& l10n) {
  if (text.empty()) {
    return "";
  }
  const std::string failed = l10n.pick("导入失败", "Import failed") + ": ";
  // Comes before the UTF-8 check, which would otherwise walk through all of an oversized text.
  if (text.size() > kMaxPlanImportTextBytes) {
    // The largest export of a category, so that every export imports again.
    const std::string most = model::formatGroupedCount(kMaxPlanImportTextBytes);
    return failed +
           l10n.pick("文本大于 " + most + " 字节，计划导入最多读取 " + most + " 字节",
                     "The text is larger than " + most + " bytes, the most a plan import reads");
  }
  if (const std::optional<std::string> problem = utf8Problem(text, l10n)) {
    return failed + *problem;
  }
  try {
    // Read once (a full category is a hundred megabytes): text that is no JSON, nests too deep
    // or is no plan list is refused, and so is, whole, a definition with one overlong text,
    // before any plan is made of it.
    std::vector<model::Plan> plans;
    {
      // The inner block frees the parsed document before the plans are validated and stored, so
      // both are not held in memory longer than needed.
      if (model::jsonNestsDeeperThan(text)) {
        throw model::FormatException("Invalid JSON: it nests too deep");
      }
      // With exceptions turned off, a syntax error gives a discarded value, which must be tested
      // before the value is used.
      const model::Json parsed = model::Json::parse(text, nullptr, false);
      if (parsed.is_discarded()) {
        throw model::FormatException("Invalid JSON");
      }
      // A bare number or string skips the length check and is left to plansOfJson to judge.
      if (parsed.is_object() || parsed.is_array()) {
        checkJsonTexts(parsed, "");
      }
      plans = model::plansOfJson(parsed, category);
    }
    for (const model::Plan& plan : plans) {
      // The first plan with messages ends the import; all its messages are joined, as in "a; b".
      const std::vector<std::string> messages = plan.model.validate();
      if (!messages.empty()) {
        throw model::MessageException("Invalid plan \"" + plan.behavior() +
                                      "\": " + joined(messages));
      }
    }
    const data::PlanInfosDao dao(database);
    // An empty list matches neither branch: nothing is written and the answer is still "success".
    if (plans.size() == 1) {
      dao.insertPlan(plans.front());
    } else if (plans.size() > 1) {
      dao.insertPlans(plans);
    }
    return "success";
  } catch (const model::FormatException&) {
    // Format errors are caught ahead of the general handler, so they show this fixed text without
    // the "Import failed" prefix or the thrown reason.
    return l10n.pick("JSON 格式错误", "Invalid JSON format");
  } catch (const OverlongTextError& e) {
    return failed + e.message(l10n);
  } catch (...) {
    // A full disk's words exist in both languages.
    return failed + services::errorMessage(std::current_exception(), l10n);
  }
}

ImportCallback planImportCallback(const ImportWork& work, std::optional<model::UuidBytes> category,
                                  const services::AppLocalizations& l10n) {
  // The category is copied into each run, so the callback can be called again; the text is moved
  // along, as it may be large.
  return [work, &l10n, category = std::move(category)](std::string text, ImportCompletion done) {
    runImportOffThread(
        work, l10n,
        [&l10n, category, text = std::move(text)](data::AppDatabase& connection,
                                                  engine::ReminderScheduler&) {
          // The reminder scheduler goes unused, since storing plans asks for no reminders.
          return importPlansFromText(connection, text, category, l10n);
        },
        std::move(done));
  };
}

std::string exportPlansOfCategory(data::AppDatabase& database,
                                  const std::optional<model::UuidBytes>& category) {
  // The ordered type keeps keys in the order they were inserted instead of sorting them. A
  // category without plans gives "[]".
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const model::Plan& plan : data::PlanInfosDao(database).getPlansOfCategory(category)) {
    list.push_back(plan.model.toJson());
  }
  return list.dump();
}

}  // namespace qm::exchange
