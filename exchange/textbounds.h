#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "model/jsonread.h"

namespace qm::services {
class AppLocalizations;
}

namespace qm::exchange {

// Imports refuse a single text value longer than services::kMaxTextChars: one such text, once
// stored, makes every list that shows it and every editor that opens it crawl.

// A refused text value: the field it stood under (a JSON key such as "desc", "content",
// "comment" or "tag"), and where in the document, when the caller says so ("planInfos[2]: ").
class OverlongTextError : public std::runtime_error {
 public:
  explicit OverlongTextError(std::string field);
  const std::string& field() const { return m_field; }
  const std::string& place() const { return m_place; }
  void setPlace(std::string place) { m_place = std::move(place); }
  // The place and the message in the active language.
  std::string message(const services::AppLocalizations& texts) const;

 private:
  std::string m_field;
  std::string m_place;
};

// Throws OverlongTextError naming field when text is too long.
void checkTextLength(std::string_view field, std::string_view text);

// Every string in the JSON value, members and items at any depth; a string is named by the key
// it stands under (an array's items by the array's key), one at the top by `field`.
void checkJsonTexts(const model::Json& value, std::string_view field);

// The texts of one stored column of an imported row, measured as the program bounds them: the
// joined tags tag by tag, a column of JSON text (a plan's definition, a task's assignment or
// style) by the texts inside it when it reads as JSON, any other text whole.
void checkColumnTexts(std::string_view column, std::string_view text);

}  // namespace qm::exchange
