#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "services/applocalizations.h"

namespace qm::engine {

// The texts of a selection page's confirmation dialog.
struct BulkConfirmTexts {
  std::string title;
  std::string message;
  std::string confirm;

  friend bool operator==(const BulkConfirmTexts&, const BulkConfirmTexts&) = default;
  friend std::ostream& operator<<(std::ostream& out, const BulkConfirmTexts& value) {
    return out << "BulkConfirmTexts(title: " << value.title << ", message: " << value.message
               << ", confirm: " << value.confirm << ")";
  }
};

// "1 task" / "1 个任务" for exactly one, else the count and " tasks" / " 个任务" (0 and
// negative counts included).
std::string taskCountPhrase(std::int64_t count, const services::AppLocalizations& l10n);
// The same with "plan" / "计划".
std::string planCountPhrase(std::int64_t count, const services::AppLocalizations& l10n);

// Taking the date away from the selected tasks.
BulkConfirmTexts noDateConfirmTexts(std::int64_t count, const services::AppLocalizations& l10n);
// Deleting the selected tasks.
BulkConfirmTexts deleteTasksConfirmTexts(std::int64_t count,
                                         const services::AppLocalizations& l10n);
// Deleting the selected plans.
BulkConfirmTexts deletePlansConfirmTexts(std::int64_t count,
                                         const services::AppLocalizations& l10n);

}  // namespace qm::engine
