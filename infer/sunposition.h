#pragma once

#include <cstdint>

namespace qm::infer {

// Astronomy for the solar terms and the sun times. Times are Julian days: "UT" ones follow the
// Earth's rotation (civil time, to within a second), "TT" ones (Julian ephemeris days) run
// uniformly; the two differ by Delta-T.

// A double Julian day resolves about 40 microseconds, far below what the events need.
double julianDayFromMicros(std::int64_t microsSinceEpoch);
// Throws std::out_of_range outside the years 0 to 10000 (NaN included).
std::int64_t microsFromJulianDay(double julianDay);

// TT minus UT in seconds at a fractional Gregorian year: measured values reproduced by
// polynomials up to now and the usual parabola for the future (Espenak and Meeus).
double deltaTSeconds(double year);
double terrestrialFromUniversal(double julianDayUt);

// The Sun's apparent geocentric ecliptic longitude, of date, in degrees 0 to 360: the Earth's
// heliocentric position from a truncated VSOP87 series, converted to FK5, with nutation in
// longitude and annual aberration. Good to about a second of arc for several centuries around
// 2000, so the instant at which the Sun reaches a given longitude is good to well under a minute.
double apparentSolarLongitude(double julianEphemerisDay);

// The Sun's apparent right ascension and declination in degrees from the low-precision formulae
// (about 0.01 degree), and Greenwich mean sidereal time: enough for rise and set times to a few
// seconds.
struct SunEquatorial {
  double rightAscension = 0;
  double declination = 0;
};
SunEquatorial approximateSunEquatorial(double julianDayUt);
double greenwichSiderealDegrees(double julianDayUt);

}  // namespace qm::infer
