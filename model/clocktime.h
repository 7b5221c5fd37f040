#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm::model {

// A time of day read from a clock text.
struct ClockTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// The one reader of clock texts: "H:M" or "H:M:S", each part ASCII digits with white space
// around them allowed ("7:5" is 07:05, " 7 : 30 " is 07:30), hours 0 to 23, minutes and seconds
// 0 to 59. Anything else is none: a sign, a part out of range (never rolled over into the next
// unit), an unreadable or empty part, a fourth part.
std::optional<ClockTime> readClockTime(std::string_view text);

// Whether the text is meant as a clock time: a number, signed or not, before a ":". Such a
// text that readClockTime refuses is a wrong clock time, not some other kind of value (a time
// word, "after_TAG").
bool looksLikeClockTime(std::string_view text);

// The message of a refused clock text, the same wherever one is refused.
struct ClockTimeMessage {
  std::string english;
  std::string chinese;
};
ClockTimeMessage refusedClockTimeMessage(std::string_view text);

// The message for a text meant as a clock time that is not one; none for a clock time that
// reads and for a text that is not meant as one.
std::optional<ClockTimeMessage> clockTimeProblem(std::string_view text);

}  // namespace qm::model
