#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "model/datetime.h"
#include "model/duration.h"
#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::model {

struct TempItemStateChanges;

// The draft of the new-item form (a new task or a new plan), kept while the form's sheet is
// closed so that reopening it shows what was typed. A selectedDate of emptyDate() means that no
// date was chosen in the form.
struct TempItemState {
  std::string content{};
  std::optional<Duration> timeTaken{};
  std::optional<DateTime> selectedTime{};
  std::optional<DateTime> selectedDate{};
  std::optional<bool> reminder{};
  std::optional<UuidBytes> categoryUuid{};
  std::optional<UuidBytes> progressId{};
  std::optional<std::string> timezone{};
  std::optional<bool> enableSync = true;

  friend bool operator==(const TempItemState&, const TempItemState&) = default;
  std::size_t hash() const;
  std::string toString() const;
  TempItemState copyWith(const TempItemStateChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const TempItemState& value) {
    return out << value.toString();
  }
};

// Fields left out keep their value; std::nullopt clears an optional field.
struct TempItemStateChanges {
  std::optional<std::string> content{};
  Update<Duration> timeTaken{};
  Update<DateTime> selectedTime{};
  Update<DateTime> selectedDate{};
  Update<bool> reminder{};
  Update<UuidBytes> categoryUuid{};
  Update<UuidBytes> progressId{};
  Update<std::string> timezone{};
  Update<bool> enableSync{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::TempItemState> {
  std::size_t operator()(const qm::model::TempItemState& value) const noexcept {
    return value.hash();
  }
};
