#pragma once

#include <string>
#include <string_view>

#include "model/jsonread.h"

namespace qm::engine {

using model::Json;

// Task texts may hold placeholders ("{{name}}", "{{{name}}}") and condition blocks
// ("{% if name %}...{% else %}...{% endif %}") over a JSON object of values.

// The text with its condition blocks resolved and its known placeholders replaced by their
// values as plain text (task texts are not HTML: "Tom & Jerry" stays as it is). Placeholders of
// names that are not keys stay as written. An empty map leaves the text unchanged.
std::string renderTemplate(std::string_view text, const Json& values);

// Resolves every if block, nested ones included; an else splits only the block at its own level.
// An if without its endif leaves the rest of the text, from that tag on, unchanged.
std::string evaluateTemplateConditions(std::string_view text, const Json& values);

// "{{ name }}" becomes "{{name}}" for names of word characters; nothing else changes.
std::string normalizeTemplateTags(std::string_view text);

// Missing and null are false; a boolean is itself; texts, lists and maps are true when not empty;
// numbers when not zero.
bool isTemplateTruthy(const Json* value);

}  // namespace qm::engine
