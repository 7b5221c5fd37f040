/*
 * Supplies the Chinese wording of the shared labels; its literals need the file's encoding kept.
 */
#pragma once

#include <string>

#include "services/applocalizations.h"

namespace qm::services {

class AppLocalizationsZh final : public AppLocalizations {
 public:
  AppLocalizationsZh() : AppLocalizations("zh", AppLanguage::chinese) {}

  std::string clear() const override { return "清除"; }
};

}  // namespace qm::services
