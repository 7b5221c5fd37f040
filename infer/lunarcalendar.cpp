#include "infer/lunarcalendar.h"

#include <array>
#include <stdexcept>

namespace qm::infer {
namespace {

// One entry per lunar year from 1899 to 2100:
//   bits 0-12   month lengths in calendar order, the leap month in its place (1: 30 days, 0: 29)
//   bits 13-16  the leap month, 0 for none
//   bits 17-21  the new year's day, in days after 21 January (it falls from 21 January to
//               20 February)
// Computed from new moons and principal solar terms on China time (Beijing mean time before
// 1929, UTC+8 since) by the rules in use since 1645: a month starts on the day of its new moon,
// the winter solstice falls in month 11, and in a year of 13 months the first month without a
// principal term is the leap month. Two months follow the published calendars instead of the
// computation: month 4 of 1906 starts on 24 April (a calendar made before modern ephemerides),
// and month 9 of 2057 on 29 September (the new moon 10 seconds before midnight, well inside the
// uncertainty of the Earth's rotation then). Month 6 of 1933 starts on 23 July as computed (the
// new moon 3 minutes after midnight), where some older tables give 22 July. Made by the `table`
// command of tests/infer/fixtures/make_fixtures.py; the tests check every day against an
// independent implementation.
constexpr std::array<std::uint32_t, 202> kYears = {
    0x280ad5, 0x1516d2, 0x3a0752, 0x240ea5, 0x10b64a, 0x34064b, 0x1c0a9b, 0x089556, 0x2e056a,
    0x180b59, 0x025752, 0x280752, 0x12db25, 0x380b25, 0x200a4b, 0x0ab4ab, 0x3002ad, 0x1a056b,
    0x044b69, 0x2a0da9, 0x16fd92, 0x3c0e92, 0x240d25, 0x0eba4d, 0x340a56, 0x1e02b6, 0x0695b5,
    0x2e06d4, 0x180ea9, 0x045e92, 0x280e92, 0x12cd26, 0x36052b, 0x200a57, 0x0ab2b6, 0x300b5a,
    0x1c06d4, 0x066ec9, 0x2a0749, 0x14f693, 0x3a0a93, 0x24052b, 0x0cca5b, 0x320aad, 0x1e056a,
    0x089b55, 0x2e0ba4, 0x180b49, 0x025a93, 0x280a95, 0x10f52d, 0x360536, 0x200aad, 0x0cb5aa,
    0x3005b2, 0x1a0da5, 0x067d4a, 0x2c0d4a, 0x150a95, 0x380a97, 0x240556, 0x0ecab5, 0x320ad5,
    0x1e06d2, 0x088ea5, 0x2e0ea5, 0x18064a, 0x006c97, 0x260a9b, 0x12f55a, 0x36056a, 0x200b69,
    0x0cb752, 0x320b52, 0x1a0b25, 0x04964b, 0x2a0a4b, 0x1514ab, 0x3802ad, 0x22056d, 0x0ecb69,
    0x340da9, 0x1e0d92, 0x089d25, 0x2e0d25, 0x195a4d, 0x3c0a56, 0x2602b6, 0x10c5b5, 0x3606d5,
    0x200ea9, 0x0cbe92, 0x320e92, 0x1c0d26, 0x046a56, 0x280a57, 0x1514d6, 0x3a035a, 0x2206d5,
    0x0eb6c9, 0x340749, 0x1e0693, 0x06952b, 0x2c052b, 0x160a5b, 0x02555a, 0x26056a, 0x10fb55,
    0x380ba4, 0x220b49, 0x0aba93, 0x300a95, 0x1a052d, 0x048aad, 0x280ab5, 0x1535aa, 0x3a05d2,
    0x240da5, 0x0edd4a, 0x340d4a, 0x1e0c95, 0x08952e, 0x2c0556, 0x160ab5, 0x0255b2, 0x2806d2,
    0x10cea5, 0x360725, 0x20064b, 0x0aac97, 0x2e0cab, 0x1a055a, 0x046ad6, 0x2a0b69, 0x157752,
    0x3a0b52, 0x240b25, 0x0eda4b, 0x320a4b, 0x1c04ab, 0x06a55b, 0x2c05ad, 0x160b6a, 0x025b52,
    0x280d92, 0x12fd25, 0x360d25, 0x200a55, 0x0ab4ad, 0x3004b6, 0x1805b5, 0x046daa, 0x2a0ec9,
    0x171e92, 0x3a0e92, 0x240d26, 0x0eca56, 0x320a57, 0x1c04d6, 0x0686d5, 0x2c0755, 0x180749,
    0x006e93, 0x260693, 0x10f52b, 0x36052b, 0x1e0a5b, 0x0ab55a, 0x30056a, 0x1a0b65, 0x04974a,
    0x2a0b4a, 0x151a95, 0x3a0a95, 0x22052d, 0x0ccaad, 0x320ab5, 0x1e05aa, 0x068ba5, 0x2c0da5,
    0x180d4a, 0x027c95, 0x260c96, 0x10f94e, 0x360556, 0x200ab5, 0x0ab5b2, 0x3006d2, 0x1a0ea5,
    0x068e4a, 0x28068b, 0x130c97, 0x3804ab, 0x22055b, 0x0ccad6, 0x320b6a, 0x1e0752, 0x089725,
    0x2c0b45, 0x160a8b, 0x00549b, 0x2604ab,
};

std::uint32_t entry(int year) {
  return kYears[static_cast<std::size_t>(year - kLunarFirstYear)];
}

bool knownYear(int year) {
  return year >= kLunarFirstYear && year <= kLunarLastYear;
}

int leapOf(std::uint32_t e) {
  return static_cast<int>((e >> 13) & 0xf);
}

std::int64_t newYearOf(int year) {
  return daysFromCivil(year, 1, 21) + static_cast<std::int64_t>(entry(year) >> 17);
}

// The position of a month in the year's order (0-based): after a leap month everything moves one
// along.
int positionOf(int leap, int month, bool isLeap) {
  return month - 1 + ((leap != 0 && (month > leap || (month == leap && isLeap))) ? 1 : 0);
}

int lengthAt(std::uint32_t e, int position) {
  return ((e >> position) & 1) != 0 ? 30 : 29;
}

const std::int64_t kFirstDay = daysFromCivil(kLunarFirstCivilDate);
const std::int64_t kLastDay = daysFromCivil(kLunarLastCivilDate);

}  // namespace

std::optional<LunarDate> lunarFromDays(std::int64_t days) {
  if (days < kFirstDay || days > kLastDay) {
    return std::nullopt;
  }
  int year = civilFromDays(days).year;
  if (days < newYearOf(year)) {
    --year;
  }
  const std::uint32_t e = entry(year);
  const int leap = leapOf(e);
  const int months = leap != 0 ? 13 : 12;
  std::int64_t offset = days - newYearOf(year);
  for (int position = 0; position < months; ++position) {
    const int length = lengthAt(e, position);
    if (offset < length) {
      const bool isLeap = leap != 0 && position == leap;
      const int month = position + 1 - ((leap != 0 && position >= leap) ? 1 : 0);
      return LunarDate{year, month, static_cast<int>(offset) + 1, isLeap};
    }
    offset -= length;
  }
  // The next new year comes first: the table's years join without gaps.
  throw std::logic_error("Lunar year table is inconsistent");
}

std::optional<LunarDate> lunarFromCivil(const CivilDate& date) {
  if (!isValidCivilDate(date)) {
    return std::nullopt;
  }
  return lunarFromDays(daysFromCivil(date));
}

std::optional<std::int64_t> daysFromLunar(const LunarDate& date) {
  if (!knownYear(date.year) || date.month < 1 || date.month > 12 || date.day < 1) {
    return std::nullopt;
  }
  const std::uint32_t e = entry(date.year);
  const int leap = leapOf(e);
  if (date.isLeap && leap != date.month) {
    return std::nullopt;
  }
  const int position = positionOf(leap, date.month, date.isLeap);
  if (date.day > lengthAt(e, position)) {
    return std::nullopt;
  }
  std::int64_t days = newYearOf(date.year);
  for (int p = 0; p < position; ++p) {
    days += lengthAt(e, p);
  }
  days += date.day - 1;
  if (days < kFirstDay || days > kLastDay) {
    return std::nullopt;
  }
  return days;
}

std::optional<CivilDate> civilFromLunar(const LunarDate& date) {
  const auto days = daysFromLunar(date);
  if (!days) {
    return std::nullopt;
  }
  return civilFromDays(*days);
}

std::optional<int> lunarLeapMonth(int year) {
  if (!knownYear(year)) {
    return std::nullopt;
  }
  return leapOf(entry(year));
}

std::optional<int> lunarMonthLength(int year, int month, bool isLeap) {
  if (!knownYear(year) || month < 1 || month > 12) {
    return std::nullopt;
  }
  const std::uint32_t e = entry(year);
  const int leap = leapOf(e);
  if (isLeap && leap != month) {
    return std::nullopt;
  }
  return lengthAt(e, positionOf(leap, month, isLeap));
}

std::optional<std::int64_t> lunarNewYearDays(int year) {
  if (!knownYear(year)) {
    return std::nullopt;
  }
  return newYearOf(year);
}

std::string lunarMonthName(int month, bool isLeap) {
  static constexpr std::array<std::string_view, 12> kNames = {"一月", "二月", "三月",   "四月",
                                                              "五月", "六月", "七月",   "八月",
                                                              "九月", "十月", "十一月", "十二月"};
  if (month < 1 || month > 12) {
    throw std::out_of_range("Lunar month out of range: " + std::to_string(month));
  }
  std::string name = isLeap ? "闰" : "";
  name += kNames[static_cast<std::size_t>(month - 1)];
  return name;
}

std::string_view lunarDayName(int day) {
  static constexpr std::array<std::string_view, 30> kNames = {
      "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
      "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
      "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
  if (day < 1 || day > 30) {
    throw std::out_of_range("Lunar day out of range: " + std::to_string(day));
  }
  return kNames[static_cast<std::size_t>(day - 1)];
}

std::string lunarDateText(const LunarDate& date) {
  std::string text = "农历";
  text += lunarMonthName(date.month, date.isLeap);
  text += lunarDayName(date.day);
  return text;
}

}  // namespace qm::infer
