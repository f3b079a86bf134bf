#pragma once
// Counts that come from saved data, cloud copies or data files stop at the int limits instead
// of wrapping.
#include <algorithm>
#include <climits>
#include <cmath>

inline int saturated(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// A float turned into an int: NaN gives 0, values beyond the int range the nearest limit.
inline int saturatedInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// The same for unsigned results (negative gives 0).
inline unsigned saturatedUnsigned(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  if (v >= static_cast<double>(UINT_MAX)) return UINT_MAX;
  return static_cast<unsigned>(v);
}
