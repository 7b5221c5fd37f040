/*
 * Resolves a text in three passes: condition blocks first, then the spacing inside placeholders,
 * then the values. Each pass walks the text by position and copies markup it cannot read as it
 * stands, so a malformed tag never raises an error. Values go in last, into an output that is not
 * scanned again, so braces or tags inside a value stay plain text.
 */
#include "engine/templates.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "model/jsonvalue.h"
#include "model/textmatch.h"

namespace qm::engine {
namespace {

// The explicit ASCII ranges do not depend on the C locale and are well defined for negative char
// values. The bytes of a non-ASCII UTF-8 letter therefore end a name.
bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

enum class TagKind { ifTag, elseTag, endifTag };

struct Tag {
  TagKind kind;
  std::size_t begin;  // position of "{%"
  std::size_t end;    // position after "%}"
  std::string name;   // the condition of an if tag
};

// Reads a "{% ... %}" tag starting at pos, if it is one of the three we know.
std::optional<Tag> readTag(std::string_view text, std::size_t pos) {
  if (text.substr(pos, 2) != "{%") {
    return std::nullopt;
  }
  std::size_t i = pos + 2;
  while (i < text.size() && model::isAsciiSpace(text[i])) {
    ++i;
  }
  std::size_t wordEnd = i;
  // The whole word is read before it is compared, so "iffy" or "endif2" is not taken for the
  // shorter keyword.
  while (wordEnd < text.size() && isWordChar(text[wordEnd])) {
    ++wordEnd;
  }
  const std::string_view keyword = text.substr(i, wordEnd - i);
  std::size_t j = wordEnd;
  std::string name;
  TagKind kind;
  if (keyword == "if") {
    const std::size_t spaceStart = j;
    while (j < text.size() && model::isAsciiSpace(text[j])) {
      ++j;
    }
    // The name must be set off by a space: "{% if(x) %}" is no tag.
    if (j == spaceStart) {
      return std::nullopt;
    }
    const std::size_t nameStart = j;
    while (j < text.size() && isWordChar(text[j])) {
      ++j;
    }
    if (j == nameStart) {
      return std::nullopt;
    }
    name = std::string(text.substr(nameStart, j - nameStart));
    kind = TagKind::ifTag;
  } else if (keyword == "else") {
    kind = TagKind::elseTag;
  } else if (keyword == "endif") {
    kind = TagKind::endifTag;
  } else {
    return std::nullopt;
  }
  while (j < text.size() && model::isAsciiSpace(text[j])) {
    ++j;
  }
  // Only spaces may come before the closer, so "{% if a b %}" and "{% else x %}" are no tags. In
  // "a{% if x %}" the tag gets begin 1 and end 11.
  if (text.substr(j, 2) != "%}") {
    return std::nullopt;
  }
  return Tag{kind, pos, j + 2, std::move(name)};
}

std::optional<Tag> nextTag(std::string_view text, std::size_t from) {
  std::size_t pos = text.find("{%", from);
  while (pos != std::string_view::npos) {
    if (auto tag = readTag(text, pos)) {
      return tag;
    }
    // Moves on by one character only, so in "{% {% if x %}" the unreadable start at 0 does not
    // hide the tag at 3.
    pos = text.find("{%", pos + 1);
  }
  return std::nullopt;
}

std::string valueText(const Json& value) {
  if (value.is_null()) {
    return {};
  }
  if (value.is_string()) {
    return value.get<std::string>();
  }
  return model::jsonText(value);
}

// The pointer goes into `values` and is good only while that object is unchanged. A key holding
// null still gives a pointer, which is how a null value (replaced by nothing) differs from a
// missing key (placeholder kept).
const Json* lookup(const Json& values, std::string_view name) {
  if (!values.is_object()) {
    return nullptr;
  }
  const auto it = values.find(name);
  return it == values.end() ? nullptr : &*it;
}

}  // namespace

bool isTemplateTruthy(const Json* value) {
  if (!value || value->is_null()) {
    return false;
  }
  if (value->is_boolean()) {
    return value->get<bool>();
  }
  // Only the length counts, so the texts "0" and "false" are true.
  if (value->is_string()) {
    return !value->get_ref<const std::string&>().empty();
  }
  if (value->is_array() || value->is_object()) {
    return !value->empty();
  }
  if (value->is_number()) {
    return value->get<double>() != 0.0;
  }
  return true;
}

std::string evaluateTemplateConditions(std::string_view text, const Json& values) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    std::optional<Tag> open = nextTag(text, pos);
    // An else or endif outside a block is passed over but not dropped: pos stays put, so it is
    // copied with the text before the next if.
    while (open && open->kind != TagKind::ifTag) {
      open = nextTag(text, open->end);
    }
    if (!open) {
      break;
    }
    out.append(text.substr(pos, open->begin - pos));
    // Find the matching endif and the else of this block's own level.
    int depth = 1;
    std::optional<Tag> elseTag;
    std::optional<Tag> endTag;
    for (std::optional<Tag> tag = nextTag(text, open->end); tag; tag = nextTag(text, tag->end)) {
      if (tag->kind == TagKind::ifTag) {
        ++depth;
      } else if (tag->kind == TagKind::endifTag) {
        if (--depth == 0) {
          endTag = tag;
          break;
        }
      } else if (depth == 1 && !elseTag) {
        elseTag = tag;
      }
    }
    if (!endTag) {
      out.append(text.substr(open->begin));
      return out;
    }
    const std::string_view thenPart =
        text.substr(open->end, (elseTag ? elseTag->begin : endTag->begin) - open->end);
    const std::string_view elsePart =
        elseTag ? text.substr(elseTag->end, endTag->begin - elseTag->end) : std::string_view{};
    // Only the chosen part is evaluated further. With a true and b missing, "{% if a %}x{% if b
    // %}y{% endif %}{% else %}z{% endif %}" first yields "x{% if b %}y{% endif %}", and the
    // recursion makes that "x".
    out += evaluateTemplateConditions(
        isTemplateTruthy(lookup(values, open->name)) ? thenPart : elsePart, values);
    pos = endTag->end;
  }
  out.append(text.substr(pos));
  return out;
}

std::string normalizeTemplateTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find("{{", pos);
    if (open == std::string_view::npos) {
      break;
    }
    std::size_t i = open + 2;
    while (i < text.size() && model::isAsciiSpace(text[i])) {
      ++i;
    }
    const std::size_t nameStart = i;
    while (i < text.size() && isWordChar(text[i])) {
      ++i;
    }
    const std::size_t nameEnd = i;
    while (i < text.size() && model::isAsciiSpace(text[i])) {
      ++i;
    }
    if (nameEnd > nameStart && text.substr(i, 2) == "}}") {
      out.append(text.substr(pos, open - pos));
      out += "{{";
      out.append(text.substr(nameStart, nameEnd - nameStart));
      out += "}}";
      pos = i + 2;
    } else {
      // Steps over one brace, not two, so the inner pair of "{{{ name }}}" is found at the next
      // position and the result is "{{{name}}}".
      out.append(text.substr(pos, open + 1 - pos));
      pos = open + 1;
    }
  }
  out.append(text.substr(pos));
  return out;
}

std::string renderTemplate(std::string_view text, const Json& values) {
  // This comes before any pass, so condition tags stay in the text too.
  if (!values.is_object() || values.empty()) {
    return std::string(text);
  }
  const std::string pre = normalizeTemplateTags(evaluateTemplateConditions(text, values));
  std::string out;
  out.reserve(pre.size());
  std::size_t pos = 0;
  const std::string_view view(pre);
  while (pos < view.size()) {
    const std::size_t open = view.find("{{", pos);
    if (open == std::string_view::npos) {
      break;
    }
    // If a triple opener has no triple closer, the scan moves on one brace and tries again as a
    // double: "{{{name}}" becomes "{" followed by the value.
    const bool triple = view.substr(open, 3) == "{{{";
    const std::size_t innerStart = open + (triple ? 3 : 2);
    const std::string_view closer = triple ? "}}}" : "}}";
    // A placeholder's name holds no braces, so the first brace after it must start the closer;
    // looking no further keeps the scan linear on text full of unmatched braces.
    const std::size_t brace = view.find_first_of("{}", innerStart);
    const bool closed =
        brace != std::string_view::npos && view.substr(brace, closer.size()) == closer;
    const std::size_t close = closed ? brace : std::string_view::npos;
    const std::string_view inner =
        closed ? view.substr(innerStart, close - innerStart) : std::string_view{};
    const bool plainInner = closed && !inner.empty();
    // Trimming still matters after the normalizing pass, which leaves names with other characters
    // alone: "{{ first name }}" looks up the key "first name".
    const Json* value = plainInner ? lookup(values, model::trimAsciiSpace(inner)) : nullptr;
    if (!value) {
      // Not a placeholder of a known name: it stays exactly as written.
      out.append(view.substr(pos, open + 1 - pos));
      pos = open + 1;
      continue;
    }
    out.append(view.substr(pos, open - pos));
    out += valueText(*value);
    pos = close + closer.size();
  }
  out.append(view.substr(pos));
  return out;
}

}  // namespace qm::engine
