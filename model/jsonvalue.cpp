/*
 * Compares, hashes and prints JSON values by the rules of value records, and holds such values
 * behind a shared pointer to constant JSON. The hash must follow the equality: whatever
 * jsonDeepEqual treats as equal, such as reordered keys or 1 and 1.0, has to take the same path to
 * the same number in hashAt. Equality works through a list of pending pairs, while hashing and
 * printing recurse and stop descending at kMaxDescent. The default values are built once and
 * shared by all holders.
 */
#include "model/jsonvalue.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "model/valuerecord.h"

namespace qm::model {
namespace {

using Json = nlohmann::ordered_json;

// Values parsed from outside may nest deeply; below this depth the hash only looks at the kind
// and size (still consistent with equality), and the text form elides the rest.
constexpr int kMaxDescent = 128;

// Holds pointers to the keys and values instead of copies, so the object must outlive the result
// and stay unchanged. The argument must be an object, as only its iterators have keys.
std::vector<std::pair<const std::string*, const Json*>> sortedEntries(const Json& object) {
  std::vector<std::pair<const std::string*, const Json*>> entries;
  entries.reserve(object.size());
  for (auto it = object.begin(); it != object.end(); ++it) {
    entries.emplace_back(&it.key(), &it.value());
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return *a.first < *b.first; });
  return entries;
}

bool numbersEqual(const Json& a, const Json& b) {
  // is_number_integer() is true for signed and unsigned storage alike, so a 5 stored either way
  // gets here and compares equal.
  if (a.is_number_integer() && b.is_number_integer()) {
    const bool aNegative = !a.is_number_unsigned() && a.get<std::int64_t>() < 0;
    const bool bNegative = !b.is_number_unsigned() && b.get<std::int64_t>() < 0;
    // Signs are compared before the bits: read as unsigned, -1 would be 18446744073709551615 and
    // would match that number.
    if (aNegative != bNegative) {
      return false;
    }
    if (aNegative) {
      return a.get<std::int64_t>() == b.get<std::int64_t>();
    }
    return a.get<std::uint64_t>() == b.get<std::uint64_t>();
  }
  return a.get<double>() == b.get<double>();
}

bool scalarsEqual(const Json& a, const Json& b) {
  // Numbers go first because 1 and 1.0 have different types and would fail the type check below.
  if (a.is_number() && b.is_number()) {
    return numbersEqual(a, b);
  }
  if (a.type() != b.type()) {
    return false;
  }
  return a == b;
}

std::size_t hashAt(const Json& value, int depth) {
  switch (value.type()) {
    case Json::value_t::null:
      return 0x9b05688cU;
    case Json::value_t::boolean:
      return hashOf(value.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      // Through the real value, so 1 and 1.0 (equal) hash alike.
      return hashDouble(value.get<double>());
    case Json::value_t::string:
      return hashOf(value.get_ref<const std::string&>());
    case Json::value_t::array: {
      std::size_t seed = hashCombine(0x1f83d9abU, value.size());
      if (depth < kMaxDescent) {
        for (const auto& element : value) {
          seed = hashCombine(seed, hashAt(element, depth + 1));
        }
      }
      return seed;
    }
    case Json::value_t::object: {
      // The entries are added up because a sum does not depend on order: {a: 1, b: 2} and {b: 2,
      // a: 1} add the same two terms. Each key is combined with its value first, which ties the
      // value to that key. Overflow just wraps, as the type is unsigned.
      std::size_t sum = 0;
      if (depth < kMaxDescent) {
        for (auto it = value.begin(); it != value.end(); ++it) {
          sum += hashCombine(hashOf(it.key()), hashAt(it.value(), depth + 1));
        }
      }
      return hashCombine(hashCombine(0x5be0cd19U, value.size()), sum);
    }
    // Binary and discarded values share one constant, which keeps equal ones alike.
    default:
      return 0;
  }
}

// Meant for reading, not for parsing back: as texts carry no quotes, the list holding the one text
// "a, b" and the list of "a" and "b" both print as [a, b].
void appendText(std::string& out, const Json& value, int depth) {
  switch (value.type()) {
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      out += formatDouble(value.get<double>());
      return;
    case Json::value_t::string:
      out += value.get_ref<const std::string&>();
      return;
    case Json::value_t::array: {
      out.push_back('[');
      // At the depth limit a list with elements prints as [...], while an empty one still prints
      // as []. Objects below do the same with braces.
      if (depth >= kMaxDescent && !value.empty()) {
        out += "...";
      } else {
        bool first = true;
        for (const auto& element : value) {
          if (!first) {
            out += ", ";
          }
          first = false;
          appendText(out, element, depth + 1);
        }
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      out.push_back('{');
      if (depth >= kMaxDescent && !value.empty()) {
        out += "...";
      } else {
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
          if (!first) {
            out += ", ";
          }
          first = false;
          out += it.key();
          out += ": ";
          appendText(out, it.value(), depth + 1);
        }
      }
      out.push_back('}');
      return;
    }
    default:
      out += value.dump();
      return;
  }
}

}  // namespace

bool jsonDeepEqual(const Json& a, const Json& b) {
  // An explicit work list instead of recursion: parsed values can nest arbitrarily deep.
  std::vector<std::pair<const Json*, const Json*>> pending{{&a, &b}};
  while (!pending.empty()) {
    // Takes a copy of the pair, since pop_back() destroys the one in the list. Working from the
    // back changes only which difference is met first, not the answer.
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (x->is_object() && y->is_object()) {
      // Equal sizes are needed before the loop, which indexes both sorted lists by the length of
      // the left one.
      if (x->size() != y->size()) {
        return false;
      }
      const auto left = sortedEntries(*x);
      const auto right = sortedEntries(*y);
      for (std::size_t i = 0; i < left.size(); ++i) {
        if (*left[i].first != *right[i].first) {
          return false;
        }
        pending.emplace_back(left[i].second, right[i].second);
      }
    } else if (x->is_array() && y->is_array()) {
      if (x->size() != y->size()) {
        return false;
      }
      for (std::size_t i = 0; i < x->size(); ++i) {
        // Only pointers are queued, so neither value is copied however large it is.
        pending.emplace_back(&(*x)[i], &(*y)[i]);
      }
    } else if (x->is_structured() || y->is_structured()) {
      // One side is a list or object and the other is of a different kind, so they cannot be
      // equal.
      return false;
    } else if (!scalarsEqual(*x, *y)) {
      return false;
    }
  }
  return true;
}

std::size_t jsonHash(const Json& value) {
  return hashAt(value, 0);
}

std::string jsonText(const Json& value) {
  std::string out;
  appendText(out, value, 0);
  return out;
}

// The one place where a given value gets its own allocation; copies of the JsonValue made later
// share it.
JsonValue::JsonValue(Json value) : m_value(std::make_shared<const Json>(std::move(value))) {}

JsonValue JsonValue::emptyText() {
  // A local static is built on first use, once even with several threads, so it is also ready for
  // values made while other statics are being set up. Holders of the same pointer compare equal
  // without a deep comparison.
  static const std::shared_ptr<const Json> value = std::make_shared<const Json>("");
  return JsonValue(value);
}

JsonValue JsonValue::emptyObject() {
  static const std::shared_ptr<const Json> value = std::make_shared<const Json>(Json::object());
  return JsonValue(value);
}

// Gives the default constructor a real JSON null to share, which keeps m_value from being empty.
const std::shared_ptr<const Json>& JsonValue::null() {
  static const std::shared_ptr<const Json> value = std::make_shared<const Json>();
  return value;
}

}  // namespace qm::model
