/*
 * Supplies the English wording of the shared labels and fixes the matching name and language.
 */
#pragma once

#include <string>

#include "services/applocalizations.h"

namespace qm::services {

class AppLocalizationsEn final : public AppLocalizations {
 public:
  AppLocalizationsEn() : AppLocalizations("en", AppLanguage::english) {}

  std::string clear() const override { return "Clear"; }
};

}  // namespace qm::services
