/*
 * Turns a row action into its entry, the label picked from a Chinese and English pair.
 */
#include "engine/rowactions.h"

namespace qm::engine {

RowActionEntry rowActionEntry(RowAction action, const services::AppLocalizations& l10n) {
  switch (action) {
    case RowAction::remove:
      return {action, l10n.pick("删除", "Delete"), true};
    case RowAction::copy:
      return {action, l10n.pick("复制", "Copy"), false};
    case RowAction::purge:
      return {action, l10n.pick("永久删除", "Del Forever"), true};
    case RowAction::restore:
      return {action, l10n.pick("恢复", "Restore"), false};
  }
  // Reached only by a value outside the enumerators; its label is empty.
  return {action, {}, false};
}

}  // namespace qm::engine
