/*
 * Reads clock texts strictly and words the refusal of bad ones. readClockTime splits at the colons
 * and has readPart check each piece against its limit. clockTimeProblem combines it with the
 * looser looksLikeClockTime, so only texts that were meant as a time get a message.
 */
#include "model/clocktime.h"

#include "model/textmatch.h"

namespace qm::model {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits only, at most `limit`; leading zeros are fine ("007").
std::optional<int> readPart(std::string_view text, int limit) {
  text = trimAsciiSpace(text);
  if (text.empty()) {
    return std::nullopt;
  }
  int value = 0;
  for (const char c : text) {
    if (!isDigit(c)) {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
    // Checking after each digit also keeps a very long run of digits from overflowing the int.
    if (value > limit) {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

std::optional<ClockTime> readClockTime(std::string_view text) {
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view rest = text.substr(first + 1);
  const std::size_t second = rest.find(':');
  // Without a second colon the count is npos, and substr then takes all that is left.
  const std::string_view minuteText = rest.substr(0, second);
  const std::string_view secondText =
      second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  if (secondText.find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  const auto hour = readPart(text.substr(0, first), 23);
  const auto minute = readPart(minuteText, 59);
  // A missing seconds part means 0, but an empty one is refused: "7:5" reads, "7:5:" does not.
  const auto seconds =
      second == std::string_view::npos ? std::optional<int>(0) : readPart(secondText, 59);
  if (!hour || !minute || !seconds) {
    return std::nullopt;
  }
  return ClockTime{*hour, *minute, *seconds};
}

bool looksLikeClockTime(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  std::string_view head = trimAsciiSpace(text.substr(0, colon));
  // The sign is skipped so that "-1:30" still counts as an attempted clock time, which
  // readClockTime then refuses.
  if (!head.empty() && (head.front() == '+' || head.front() == '-')) {
    head.remove_prefix(1);
  }
  if (head.empty()) {
    return false;
  }
  for (const char c : head) {
    if (!isDigit(c)) {
      return false;
    }
  }
  return true;
}

ClockTimeMessage refusedClockTimeMessage(std::string_view text) {
  const std::string written(text);
  return ClockTimeMessage{
      .english = "\"" + written +
                 "\" is not a clock time: hours 0 to 23, minutes and seconds 0 to 59, "
                 "without + or -",
      .chinese = "“" + written + "”不是有效的时刻：小时 0 到 23，分钟和秒 0 到 59，不带 + 或 -"};
}

std::optional<ClockTimeMessage> clockTimeProblem(std::string_view text) {
  // "7:30" reads and "after_TAG" has no colon, so neither gets a message; "25:00" looks right but
  // does not read, so it does.
  if (!looksLikeClockTime(text) || readClockTime(text)) {
    return std::nullopt;
  }
  return refusedClockTimeMessage(text);
}

}  // namespace qm::model
