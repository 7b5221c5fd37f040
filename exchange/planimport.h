#pragma once

#include <optional>
#include <string>

#include "exchange/importwork.h"
#include "model/uuidbytes.h"
#include "services/applocalizations.h"

namespace qm::data {
class AppDatabase;
}

namespace qm::exchange {

// Plan definitions pasted into the plans page (one JSON object, or a list of them), stored in
// the category (none: without category). All of them or none: every plan is validated before
// anything is written, and the list goes in one transaction that the plan limit refuses whole.
//
// Returns "success"; "" for the empty text; "Invalid JSON format" / "JSON 格式错误" for text
// that is not JSON or JSON that is no object or list of objects; otherwise "Import failed" /
// "导入失败" + ": " + the failure's text: `Exception: Invalid plan "<text>": <messages>` for the
// first invalid plan, the plan limit's text, a type error's text, or why the text was refused
// (larger than kMaxPlanImportTextBytes, not UTF-8).
std::string importPlansFromText(data::AppDatabase& database, const std::string& text,
                                const std::optional<model::UuidBytes>& category,
                                const services::AppLocalizations& l10n);

// The import page's callback over importPlansFromText, run off the window's thread
// (runImportOffThread) and answering on a later turn. The localisation must outlive the
// callback.
ImportCallback planImportCallback(const ImportWork& work, std::optional<model::UuidBytes> category,
                                  const services::AppLocalizations& l10n);

// The definitions of the category's plans that are not deleted (sub-plans included), by order
// key, as one compact JSON list: each plan's definition only, nothing of the stored row.
std::string exportPlansOfCategory(data::AppDatabase& database,
                                  const std::optional<model::UuidBytes>& category);

}  // namespace qm::exchange
