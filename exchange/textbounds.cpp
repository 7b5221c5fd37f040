/*
 * Refuses text values too long to import by throwing OverlongTextError, which carries the field's
 * name and any place a caller sets on it. The column check chooses by column name how to split the
 * text, then relies on the plain and JSON checks. A normal return means the text passed.
 */
#include "exchange/textbounds.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "model/jsondepth.h"
#include "services/textlimits.h"

namespace qm::exchange {

OverlongTextError::OverlongTextError(std::string field)
    : std::runtime_error(services::overlongTextSentence(field)), m_field(std::move(field)) {}

std::string OverlongTextError::message(const services::AppLocalizations& texts) const {
  return m_place + services::overlongTextMessage(texts, m_field);
}

void checkTextLength(std::string_view field, std::string_view text) {
  if (services::isOverlongText(text)) {
    throw OverlongTextError(std::string(field));
  }
}

void checkJsonTexts(const model::Json& value, std::string_view field) {
  if (auto name = services::firstOverlongJsonText(value, field)) {
    throw OverlongTextError(std::move(*name));
  }
}

void checkColumnTexts(std::string_view column, std::string_view text) {
  if (!services::isOverlongText(text)) {
    return;
  }
  if (column == "tags_joined") {
    // Each tag is bounded, not the list of them.
    std::size_t begin = 0;
    while (true) {
      const std::size_t comma = text.find(',', begin);
      // After the last comma, npos minus begin is a huge count, which substr cuts to the end of
      // the text.
      checkTextLength("tag", text.substr(begin, comma - begin));
      if (comma == std::string_view::npos) {
        return;
      }
      begin = comma + 1;
    }
  }
  if (column == "json" || column == "assign" || column == "style") {
    // Text nested too deep or not readable as JSON falls through and, being overlong already, is
    // refused whole under the column's name.
    if (!model::jsonNestsDeeperThan(text)) {
      const model::Json value = model::Json::parse(text, nullptr, false);
      if (!value.is_discarded()) {
        checkJsonTexts(value, column);
        return;
      }
    }
  }
  checkTextLength(column, text);
}

}  // namespace qm::exchange
