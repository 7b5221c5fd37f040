/*
 * Computes the Sun's apparent longitude from fixed series tables and converts between epoch
 * microseconds, Julian days in UT and Julian days in TT. An instant passes through
 * julianDayFromMicros and terrestrialFromUniversal before apparentSolarLongitude;
 * microsFromJulianDay leads back once Delta-T is subtracted. UT and TT days are both plain
 * doubles, so the caller must keep the two scales apart. A shorter closed formula gives the Sun's
 * equatorial position, and the sidereal angle depends on UT alone. The tables are constants and
 * the functions keep no state, so calls are independent of each other.
 */
#include "infer/sunposition.h"

#include <cmath>
#include <numbers>
#include <span>
#include <stdexcept>

#include "infer/angles.h"

namespace qm::infer {
namespace {

constexpr double kJ2000 = 2'451'545.0;
// Midnight at the start of 1970-01-01; the half is there because Julian days begin at noon.
constexpr double kUnixEpochJulianDay = 2'440'587.5;
constexpr double kMicrosPerDayAsDouble = 86'400'000'000.0;
constexpr double kArcSecond = 1.0 / 3600.0;

// std::fmod keeps the sign of its input, so a negative remainder needs one more turn: -30 becomes
// 330 and -390 also becomes 330.
double normalizeDegrees(double degrees) {
  const double reduced = std::fmod(degrees, 360.0);
  return reduced < 0 ? reduced + 360.0 : reduced;
}

// A VSOP87 term: amplitude, phase and frequency of A cos(B + C tau), tau in Julian millennia
// from J2000.
struct Term {
  // In units of 1e-8; evaluate applies that scale once for the whole series.
  double a;
  double b;
  // Radians per millennium: 6283.07585 is about 1000 turns, a yearly cycle. A frequency of 0 makes
  // the term a constant.
  double c;
};

// The Earth's series of VSOP87D (heliocentric, ecliptic and equinox of date), truncated as in
// Meeus, "Astronomical Algorithms", appendix III; units of 1e-8 radian (astronomical unit).
constexpr Term kL0[] = {
    {175347046, 0, 0},
    {3341656, 4.6692568, 6283.0758500},
    {34894, 4.62610, 12566.15170},
    {3497, 2.7441, 5753.3849},
    {3418, 2.8289, 3.5231},
    {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},
    {2343, 6.1352, 3930.2097},
    {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.6910},
    {1199, 1.1096, 1577.3435},
    {990, 5.233, 5884.927},
    {902, 2.045, 26.298},
    {857, 3.508, 398.149},
    {780, 1.179, 5223.694},
    {753, 2.533, 5507.553},
    {505, 4.583, 18849.228},
    {492, 4.205, 775.523},
    {357, 2.920, 0.067},
    {317, 5.849, 11790.629},
    {284, 1.899, 796.298},
    {271, 0.315, 10977.079},
    {243, 0.345, 5486.778},
    {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},
    {202, 2.458, 6069.777},
    {156, 0.833, 213.299},
    {132, 3.411, 2942.463},
    {126, 1.083, 20.775},
    {115, 0.645, 0.980},
    {103, 0.636, 4694.003},
    {102, 0.976, 15720.839},
    {102, 4.267, 7.114},
    {99, 6.21, 2146.17},
    {98, 0.68, 155.42},
    {86, 5.98, 161000.69},
    {85, 1.30, 6275.96},
    {85, 3.67, 71430.70},
    {80, 1.81, 17260.15},
    {79, 3.04, 12036.46},
    {75, 1.76, 5088.63},
    {74, 3.50, 3154.69},
    {74, 4.68, 801.82},
    {70, 0.83, 9437.76},
    {62, 3.98, 8827.39},
    {61, 1.82, 7084.90},
    {57, 2.78, 6286.60},
    {56, 4.39, 14143.50},
    {56, 3.47, 6279.55},
    {52, 0.19, 12139.55},
    {52, 1.33, 1748.02},
    {51, 0.28, 5856.48},
    {49, 0.49, 1194.45},
    {41, 5.37, 8429.24},
    {41, 2.40, 19651.05},
    {39, 6.17, 10447.39},
    {37, 6.04, 10213.29},
    {37, 2.57, 1059.38},
    {36, 1.71, 2352.87},
    {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},
    {30, 0.44, 83996.85},
    {30, 2.74, 1349.87},
    {25, 3.16, 4690.48},
};
// The first term is the steady motion, about 6283.32 radians per millennium once scaled, so the
// summed longitude runs through many turns and needs reducing at the end.
constexpr Term kL1[] = {
    {628331966747, 0, 0},       {206059, 2.678235, 6283.075850},
    {4303, 2.6351, 12566.1517}, {425, 1.590, 3.523},
    {119, 5.796, 26.298},       {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},       {72, 1.14, 529.69},
    {68, 1.87, 398.15},         {67, 4.41, 5507.55},
    {59, 2.89, 5223.69},        {56, 2.17, 155.42},
    {45, 0.40, 796.30},         {36, 0.47, 775.52},
    {29, 2.65, 7.11},           {21, 5.34, 0.98},
    {19, 1.85, 5486.78},        {19, 4.97, 213.30},
    {17, 2.99, 6275.96},        {16, 0.03, 2544.31},
    {16, 1.43, 2146.17},        {15, 1.21, 10977.08},
    {12, 2.83, 1748.02},        {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},        {12, 2.08, 4694.00},
    {11, 0.77, 553.57},         {10, 1.30, 6286.60},
    {10, 4.24, 1349.87},        {9, 2.70, 242.73},
    {9, 5.64, 951.72},          {8, 5.30, 2352.87},
    {6, 2.65, 9437.76},         {6, 4.67, 4690.48},
};
constexpr Term kL2[] = {
    {52919, 0, 0},     {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},
    {16, 5.19, 26.30}, {16, 3.68, 155.42},        {10, 0.76, 18849.23},    {9, 2.06, 77713.77},
    {7, 0.83, 775.52}, {5, 4.66, 1577.34},        {4, 1.03, 7.11},         {4, 3.44, 5573.14},
    {3, 5.14, 796.30}, {3, 6.05, 5507.55},        {3, 1.19, 242.73},       {3, 6.12, 529.69},
    {3, 0.31, 398.15}, {3, 2.28, 553.57},         {2, 4.38, 5223.69},      {2, 3.75, 0.98},
};
constexpr Term kL3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0},          {17, 5.49, 12566.15}, {3, 5.20, 155.42},
    {1, 4.72, 3.52},        {1, 5.30, 18849.23}, {1, 5.97, 242.73},
};
// A phase of pi with frequency 0 carries a minus sign: {114, 3.142, 0} contributes about -114.
constexpr Term kL4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
constexpr Term kL5[] = {{1, 3.14, 0}};
// Distance rather than angle: the constant term is 1.00013989 astronomical units and the second
// term swings it by about 0.0167 over the year.
constexpr Term kR0[] = {
    {100013989, 0, 0},
    {1670700, 3.0984635, 6283.0758500},
    {13956, 3.05525, 12566.15170},
    {3084, 5.1985, 77713.7715},
    {1628, 1.1739, 5753.3849},
    {1576, 2.8469, 7860.4194},
    {925, 5.453, 11506.770},
    {542, 4.564, 3930.210},
    {472, 3.661, 5884.927},
    {346, 0.964, 5507.553},
    {329, 5.900, 5223.694},
    {307, 0.299, 5573.143},
    {243, 4.273, 11790.629},
    {212, 5.847, 1577.344},
    {186, 5.022, 10977.079},
    {175, 3.012, 18849.228},
    {110, 5.055, 5486.778},
    {98, 0.89, 6069.78},
    {86, 5.69, 15720.84},
    {86, 1.27, 161000.69},
    {65, 0.27, 17260.15},
    {63, 0.92, 529.69},
    {57, 2.01, 83996.85},
    {56, 5.24, 71430.70},
    {49, 3.25, 2544.31},
    {47, 2.58, 775.52},
    {45, 5.54, 9437.76},
    {43, 6.01, 6275.96},
    {39, 5.36, 4694.00},
    {38, 2.39, 8827.39},
    {37, 0.83, 19651.05},
    {37, 4.90, 12139.55},
    {36, 1.67, 12036.46},
    {35, 1.84, 2942.46},
    {33, 0.24, 7084.90},
    {32, 0.18, 5088.63},
    {32, 1.78, 398.15},
    {28, 1.21, 6286.60},
    {28, 1.90, 6279.55},
    {26, 4.59, 10447.39},
};
constexpr Term kR1[] = {
    {103019, 1.107490, 6283.075850},
    {1721, 1.0644, 12566.1517},
    {702, 3.142, 0},
    {32, 1.02, 18849.23},
    {31, 2.84, 5507.55},
    {25, 1.32, 5223.69},
    {18, 1.42, 1577.34},
    {10, 5.91, 10977.08},
    {9, 1.42, 6275.96},
    {9, 0.27, 5486.78},
};
constexpr Term kR2[] = {
    {4359, 5.7846, 6283.0758}, {124, 5.579, 12566.152}, {12, 3.14, 0},
    {9, 3.63, 77713.77},       {6, 1.87, 5573.14},      {3, 5.47, 18849.23},
};
constexpr Term kR3[] = {{145, 4.273, 6283.076}, {7, 3.92, 12566.15}};
constexpr Term kR4[] = {{4, 2.56, 6283.08}};
constexpr Term kB0[] = {
    {280, 3.199, 84334.662}, {102, 5.422, 5507.553}, {80, 3.88, 5223.69},
    {44, 3.70, 2352.87},     {32, 4.00, 1577.34},
};
constexpr Term kB1[] = {{9, 3.90, 5507.55}, {6, 1.73, 5223.69}};

double sumSeries(std::span<const Term> terms, double tau) {
  double sum = 0;
  for (const Term& t : terms) {
    sum += t.a * std::cos(t.b + t.c * tau);
  }
  return sum;
}

// Sum of series S0 + S1 tau + S2 tau^2 + ..., in units of 1e-8.
double evaluate(std::initializer_list<std::span<const Term>> series, double tau) {
  double sum = 0;
  // Starts at 1 so that the first series counts unscaled. A series' place in the list is its power
  // of tau, so the tables must be passed in order with none left out.
  double power = 1;
  for (const auto& s : series) {
    sum += sumSeries(s, tau) * power;
    power *= tau;
  }
  // Gives radians for the L tables and astronomical units for the R tables.
  return sum * 1e-8;
}

// The IAU 1980 theory of nutation in longitude as Meeus tabulates it (terms of 0.0003" and
// more), in units of 0.0001": multipliers of D, M, M', F and Omega, then the coefficient of the
// sine and its rate per Julian century.
struct NutationTerm {
  signed char d;
  signed char m;
  signed char mp;
  signed char f;
  signed char om;
  // The first row's -171996 means -17.1996", by far the largest effect in the table.
  double s0;
  double s1;
};
constexpr NutationTerm kNutation[] = {
    {0, 0, 0, 0, 1, -171996, -174.2},
    {-2, 0, 0, 2, 2, -13187, -1.6},
    {0, 0, 0, 2, 2, -2274, -0.2},
    {0, 0, 0, 0, 2, 2062, 0.2},
    {0, 1, 0, 0, 0, 1426, -3.4},
    {0, 0, 1, 0, 0, 712, 0.1},
    {-2, 1, 0, 2, 2, -517, 1.2},
    {0, 0, 0, 2, 1, -386, -0.4},
    {0, 0, 1, 2, 2, -301, 0},
    {-2, -1, 0, 2, 2, 217, -0.5},
    {-2, 0, 1, 0, 0, -158, 0},
    {-2, 0, 0, 2, 1, 129, 0.1},
    {0, 0, -1, 2, 2, 123, 0},
    {2, 0, 0, 0, 0, 63, 0},
    {0, 0, 1, 0, 1, 63, 0.1},
    {2, 0, -1, 2, 2, -59, 0},
    {0, 0, -1, 0, 1, -58, -0.1},
    {0, 0, 1, 2, 1, -51, 0},
    {-2, 0, 2, 0, 0, 48, 0},
    {0, 0, -2, 2, 1, 46, 0},
    {2, 0, 0, 2, 2, -38, 0},
    {0, 0, 2, 2, 2, -31, 0},
    {0, 0, 2, 0, 0, 29, 0},
    {-2, 0, 1, 2, 2, 29, 0},
    {0, 0, 0, 2, 0, 26, 0},
    {-2, 0, 0, 2, 0, -22, 0},
    {0, 0, -1, 2, 1, 21, 0},
    {0, 2, 0, 0, 0, 17, -0.1},
    {2, 0, -1, 0, 1, 16, 0},
    {-2, 2, 0, 2, 2, -16, 0.1},
    {0, 1, 0, 0, 1, -15, 0},
    {-2, 0, 1, 0, 1, -13, 0},
    {0, -1, 0, 0, 1, -12, 0},
    {0, 0, 2, -2, 0, 11, 0},
    {2, 0, -1, 2, 1, -10, 0},
    {2, 0, 1, 2, 2, -8, 0},
    {0, 1, 0, 2, 2, 7, 0},
    {-2, 1, 1, 0, 0, -7, 0},
    {0, -1, 0, 2, 2, -7, 0},
    {2, 0, 0, 2, 1, -7, 0},
    {2, 0, 1, 0, 0, 6, 0},
    {-2, 0, 2, 2, 2, 6, 0},
    {-2, 0, 1, 2, 1, 6, 0},
    {2, 0, -2, 0, 1, -6, 0},
    {2, 0, 0, 0, 1, -6, 0},
    {0, -1, 1, 0, 0, 5, 0},
    {-2, -1, 0, 2, 1, -5, 0},
    {-2, 0, 0, 0, 1, -5, 0},
    {0, 0, 2, 2, 1, -5, 0},
    {-2, 0, 2, 0, 1, 4, 0},
    {-2, 1, 0, 2, 1, 4, 0},
    {0, 0, 1, -2, 0, 4, 0},
    {-1, 0, 1, 0, 0, -4, 0},
    {-2, 1, 0, 0, 0, -4, 0},
    {1, 0, 0, 0, 0, -4, 0},
    {0, 0, 1, 2, 0, 3, 0},
    {0, 0, -2, 2, 2, -3, 0},
    {-1, -1, 1, 0, 0, -3, 0},
    {0, 1, 1, 0, 0, -3, 0},
    {0, -1, 1, 2, 2, -3, 0},
    {2, -1, -1, 2, 2, -3, 0},
    {0, 0, 3, 2, 2, -3, 0},
    {2, -1, 0, 2, 2, -3, 0},
};

// Nutation in longitude in degrees, T in Julian centuries (TT) from J2000.
double nutationInLongitude(double t) {
  // These five angles are polynomials in degrees, turned into radians for std::sin. They are not
  // reduced to one turn, since the sine is periodic.
  const double d =
      (297.85036 + 445267.111480 * t - 0.0019142 * t * t + t * t * t / 189474) * kRadians;
  const double m =
      (357.52772 + 35999.050340 * t - 0.0001603 * t * t - t * t * t / 300000) * kRadians;
  const double mp =
      (134.96298 + 477198.867398 * t + 0.0086972 * t * t + t * t * t / 56250) * kRadians;
  const double f =
      (93.27191 + 483202.017538 * t - 0.0036825 * t * t + t * t * t / 327270) * kRadians;
  // Falls by about 1934 degrees per century, one turn in some 18.6 years, which is the period of
  // the table's largest row.
  const double om =
      (125.04452 - 1934.136261 * t + 0.0020708 * t * t + t * t * t / 450000) * kRadians;
  double sum = 0;
  for (const NutationTerm& n : kNutation) {
    // The row {-2, 0, 0, 2, 2, ...} gives -2d + 2f + 2om.
    const double argument = n.d * d + n.m * m + n.mp * mp + n.f * f + n.om * om;
    sum += (n.s0 + n.s1 * t) * std::sin(argument);
  }
  // From 0.0001" to arcseconds, then to degrees: the first row alone reaches about 0.00478
  // degrees.
  return sum * 0.0001 * kArcSecond;
}

}  // namespace

double julianDayFromMicros(std::int64_t microsSinceEpoch) {
  // Whole days and the rest apart, so that the fraction keeps its microseconds.
  const std::int64_t days = microsSinceEpoch / 86'400'000'000;
  // Division truncates toward zero, so before 1970 both parts are zero or negative and still add
  // up: -1 gives 0 days and a rest of -1.
  const std::int64_t rest = microsSinceEpoch % 86'400'000'000;
  return kUnixEpochJulianDay + static_cast<double>(days) +
         static_cast<double>(rest) / kMicrosPerDayAsDouble;
}

// Throws std::out_of_range outside the years below. A double of this size steps by tens of
// microseconds, so a value made by julianDayFromMicros comes back close to the original but not
// always equal.
std::int64_t microsFromJulianDay(double julianDay) {
  // 0000-01-01 to 10001-01-01.
  if (!(julianDay >= 1'721'059.5 && julianDay <= 5'373'850.5)) {
    // The negated test also catches NaN, for which both comparisons are false. Checking first
    // keeps the casts below within the range of std::int64_t.
    throw std::out_of_range("Julian day out of range");
  }
  const double offset = julianDay - kUnixEpochJulianDay;
  // Floor, not truncation, keeps the rest non-negative before 1970: an offset of -0.25 becomes day
  // -1 plus 0.75 of a day.
  const double wholeDays = std::floor(offset);
  const double rest = std::round((offset - wholeDays) * kMicrosPerDayAsDouble);
  return static_cast<std::int64_t>(wholeDays) * 86'400'000'000 + static_cast<std::int64_t>(rest);
}

// TT minus UT in seconds for a decimal year. The first bound above y picks the polynomial, so the
// tests must stay in ascending order; a year equal to a bound belongs to the next piece. Each
// piece measures time from its own nearby origin, and its coefficients are valid only with that
// origin and unit.
double deltaTSeconds(double y) {
  if (y < -500) {
    const double u = (y - 1820) / 100;
    return -20 + 32 * u * u;
  }
  if (y < 500) {
    const double u = y / 100;
    return 10583.6 +
           u * (-1014.41 +
                u * (33.78311 +
                     u * (-5.952053 + u * (-0.1798452 + u * (0.022174192 + u * 0.0090316521)))));
  }
  // Here u counts centuries, while the pieces from 1600 to 2050 count years in t. The year 1000
  // gives u = 0 and so 1574.2 seconds, about 26 minutes.
  if (y < 1600) {
    const double u = (y - 1000) / 100;
    return 1574.2 +
           u * (-556.01 +
                u * (71.23472 +
                     u * (0.319781 + u * (-0.8503463 + u * (-0.005050998 + u * 0.0083572073)))));
  }
  if (y < 1700) {
    const double t = y - 1600;
    return 120 + t * (-0.9808 + t * (-0.01532 + t / 7129));
  }
  if (y < 1800) {
    const double t = y - 1700;
    return 8.83 + t * (0.1603 + t * (-0.0059285 + t * (0.00013336 - t / 1174000)));
  }
  if (y < 1860) {
    const double t = y - 1800;
    return 13.72 +
           t * (-0.332447 +
                t * (0.0068612 +
                     t * (0.0041116 +
                          t * (-0.00037436 +
                               t * (0.0000121272 + t * (-0.0000001699 + t * 0.000000000875))))));
  }
  if (y < 1900) {
    const double t = y - 1860;
    return 7.62 +
           t * (0.5737 + t * (-0.251754 + t * (0.01680668 + t * (-0.0004473624 + t / 233174))));
  }
  // The result can be negative: 1900 gives -2.79, with TT behind UT.
  if (y < 1920) {
    const double t = y - 1900;
    return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 - t * 0.000197)));
  }
  if (y < 1941) {
    const double t = y - 1920;
    return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
  }
  if (y < 1961) {
    const double t = y - 1950;
    // The origin lies inside the piece, so t runs from -9 to 11. Writing 1.0 matters: -1 / 233 in
    // integers would be 0.
    return 29.07 + t * (0.407 + t * (-1.0 / 233 + t / 2547));
  }
  if (y < 1986) {
    const double t = y - 1975;
    return 45.45 + t * (1.067 + t * (-1.0 / 260 - t / 718));
  }
  if (y < 2005) {
    const double t = y - 2000;
    return 63.86 +
           t * (0.3345 + t * (-0.060374 + t * (0.0017275 + t * (0.000651814 + t * 0.00002373599))));
  }
  // For 2005, t = 5 gives 62.92 + 1.611 + 0.140, about 64.67 seconds.
  if (y < 2050) {
    const double t = y - 2000;
    return 62.92 + t * (0.32217 + t * 0.005589);
  }
  const double u = (y - 1820) / 100;
  // The linear part joins the neighbours: at 2050 this gives 93.00, as the piece before does, and
  // at 2150 it vanishes, leaving the final parabola's 328.48.
  if (y < 2150) {
    return -20 + 32 * u * u - 0.5628 * (2150 - y);
  }
  return -20 + 32 * u * u;
}

// The year is only approximate, which is enough because Delta-T changes slowly. For 2451545.0 the
// year is 2000, Delta-T is 63.86 seconds and the day grows by about 0.00074.
double terrestrialFromUniversal(double julianDayUt) {
  const double year = 2000.0 + (julianDayUt - kJ2000) / 365.25;
  return julianDayUt + deltaTSeconds(year) / 86'400.0;
}

// Expects TT; a UT day would put the Sun slightly behind, by about 0.0007 degrees for a Delta-T of
// 64 seconds. The result is in degrees, reduced to one turn.
double apparentSolarLongitude(double julianEphemerisDay) {
  const double tau = (julianEphemerisDay - kJ2000) / 365'250.0;
  // The series take millennia but nutation takes centuries, so the two variables must not be
  // swapped.
  const double t = tau * 10;
  const double l = evaluate({kL0, kL1, kL2, kL3, kL4, kL5}, tau);
  const double r = evaluate({kR0, kR1, kR2, kR3, kR4}, tau);
  // Geocentric: the opposite direction. Then the FK5 frame (-0.09033"), nutation, and
  // aberration (20.4898" at one astronomical unit). The latitude (under 1") does not matter.
  double longitude = l * kDegrees + 180.0;
  longitude += -0.09033 * kArcSecond;
  longitude += nutationInLongitude(t);
  // Dividing by the distance strengthens the shift when the Earth is nearer: at 0.983 units it is
  // about -20.84".
  longitude += -20.4898 * kArcSecond / r;
  return normalizeDegrees(longitude);
}

// Takes UT and converts to TT itself, unlike apparentSolarLongitude. Uses none of the tables,
// trading accuracy for a few sines, and returns right ascension and then declination in degrees.
SunEquatorial approximateSunEquatorial(double julianDayUt) {
  const double t = (terrestrialFromUniversal(julianDayUt) - kJ2000) / 36'525.0;
  const double l0 = 280.46646 + t * (36000.76983 + t * 0.0003032);
  const double m = (357.52911 + t * (35999.05029 - t * 0.0001537)) * kRadians;
  // The difference between the true and the mean longitude, at most about 1.9 degrees, caused by
  // the uneven speed along the elliptical orbit.
  const double c = (1.914602 - t * (0.004817 + t * 0.000014)) * std::sin(m) +
                   (0.019993 - t * 0.000101) * std::sin(2 * m) + 0.000289 * std::sin(3 * m);
  const double omega = (125.04 - 1934.136 * t) * kRadians;
  // The constant 0.00569 is the aberration of about 20.49" without the distance factor, and the
  // sine term keeps only the largest nutation row.
  const double lambda = (l0 + c - 0.00569 - 0.00478 * std::sin(omega)) * kRadians;
  // Nested degrees, minutes and seconds: at t = 0 this is 23 degrees 26' 21.448", about 23.4393
  // degrees.
  const double epsilon0 =
      23.0 + (26.0 + (21.448 - t * (46.8150 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
  const double epsilon = (epsilon0 + 0.00256 * std::cos(omega)) * kRadians;
  // std::atan2 keeps the quadrant that a plain arctangent would lose. It answers -90 degrees for a
  // longitude of 270, which normalizeDegrees turns into 270.
  const double ra = std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda));
  const double dec = std::asin(std::sin(epsilon) * std::sin(lambda));
  return {normalizeDegrees(ra * kDegrees), dec * kDegrees};
}

double greenwichSiderealDegrees(double julianDayUt) {
  const double d = julianDayUt - kJ2000;
  const double t = d / 36'525.0;
  return normalizeDegrees(280.46061837 + 360.98564736629 * d +
                          t * t * (0.000387933 - t / 38'710'000));
}

}  // namespace qm::infer
