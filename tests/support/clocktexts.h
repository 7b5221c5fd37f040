#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qm::test {

// Clock texts as a user types them or an outside file holds them, for every place that reads
// one: each must read them alike.
struct ClockTextCase {
  enum class Kind {
    // A clock time.
    clock,
    // A named time with an offset: an "at" text, but no clock time (a task row's local_time).
    timeWord,
    // Meant as a clock time but none: refused with the clock-time message.
    refused,
  };
  // A test name part.
  std::string name;
  std::string text;
  Kind kind;
  // "HH:MM:SS" on the day it is read, with the sample time words (dawn 06:44, sunrise 07:10,
  // sunset 18:08, dusk 18:35); empty when refused.
  std::string at;

  friend void PrintTo(const ClockTextCase& c, std::ostream* out) { *out << c.name; }
};

inline const std::vector<ClockTextCase>& clockTextCases() {
  using Kind = ClockTextCase::Kind;
  static const std::vector<ClockTextCase> cases{
      {"Midnight", "00:00", Kind::clock, "00:00:00"},
      {"TheLastMinute", "23:59", Kind::clock, "23:59:00"},
      {"TheLastSecond", "23:59:59", Kind::clock, "23:59:59"},
      {"OneDigitParts", "7:5", Kind::clock, "07:05:00"},
      {"WhiteSpaceAroundTheNumbers", " 7 : 30 : 09 ", Kind::clock, "07:30:09"},
      {"SunriseWithAnOffset", "sunrise+30min", Kind::timeWord, "07:40:00"},
      {"SunsetLessAnHour", "sunset-1h", Kind::timeWord, "17:08:00"},
      {"HourTwentyFour", "24:00", Kind::refused, ""},
      {"HourAndMinuteOffTheClock", "25:99", Kind::refused, ""},
      {"MinuteSixty", "12:60", Kind::refused, ""},
      {"SecondNinetyNine", "12:59:99", Kind::refused, ""},
      {"SecondSeventyFive", "12:30:75", Kind::refused, ""},
      {"AMinusSign", "-0:30", Kind::refused, ""},
      {"APlusSign", "+7:30", Kind::refused, ""},
      {"ASignedMinute", "7:-5", Kind::refused, ""},
      {"AnUnreadableSecond", "08:05:xx", Kind::refused, ""},
      {"FourParts", "1:2:3:4", Kind::refused, ""},
      {"AnEmptyMinute", "12:", Kind::refused, ""},
      {"AnHourBeyond64Bits", "99999999999999999999:00", Kind::refused, ""},
  };
  return cases;
}

// The message every place gives for a refused clock text, in English and Chinese.
inline std::string refusedClockTextEnglish(const std::string& text) {
  return "\"" + text +
         "\" is not a clock time: hours 0 to 23, minutes and seconds 0 to 59, without + or -";
}
inline std::string refusedClockTextChinese(const std::string& text) {
  return "“" + text + "”不是有效的时刻：小时 0 到 23，分钟和秒 0 到 59，不带 + 或 -";
}

}  // namespace qm::test
