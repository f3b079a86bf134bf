#pragma once
// Value grammars of data files: every text-to-value conversion on the same text, with the
// round trips that must hold.
#include <cmath>
#include <vector>

#include "app/ValueConvert.h"
#include "fuzz/entries/FuzzCommon.h"

namespace fuzzentry {

namespace detail {
// Two decimals are written, so a value read back may differ by half a hundredth (plus the
// float rounding of the decimal text).
inline bool sameWritten(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= 0.0051f + std::fabs(a) * 1e-6f;
}
}  // namespace detail

inline int values(const uint8_t* data, size_t size) {
  const std::string s = text(data, size);
  setDesignResolutionForValues(Size(1136, 640));

  (void)strToBool(s);
  (void)strToInt(s);
  (void)strToColorRGB(s);
  (void)strToColorRGBA(s);
  (void)strToUnitLayer(s);
  (void)strToUnitType(s);
  (void)strToRouteSubType(s);
  (void)strToBodyType(s);
  (void)strTo<unsigned long>(s);

  const float f = strToFloat(s);
  FUZZ_CHECK(detail::sameWritten(strToFloat(floatToStr(f)), f), "values", "float text round trip");
  (void)floatToStr2(f);

  const Point p = strToPoint(s);
  const Point p2 = strToPoint(pointToStr(p));
  FUZZ_CHECK(detail::sameWritten(p2.x, p.x) && detail::sameWritten(p2.y, p.y), "values", "point text round trip");

  const Rect r = strToRect(s);
  const Rect r2 = strToRect(rectToStr(r));
  FUZZ_CHECK(detail::sameWritten(r2.origin.x, r.origin.x) && detail::sameWritten(r2.origin.y, r.origin.y) &&
                 detail::sameWritten(r2.size.width, r.size.width) &&
                 detail::sameWritten(r2.size.height, r.size.height),
             "values", "rect text round trip");

  const BlendMode b = strToBlendMode(s);
  FUZZ_CHECK(strToBlendMode(blendModeToStr(b)) == b, "values", "blend mode text round trip");

  const Strech st = strToStrech(s);
  (void)st;
  (void)strToStrechMode(s);

  // Splitting: joining the pieces gives the text back, less one trailing separator.
  for (char ch : {',', ':', 'x', '/'}) {
    std::vector<std::string> pieces;
    split(pieces, s, ch);
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i) joined += ch;
      joined += pieces[i];
    }
    std::string expect = s;
    if (!expect.empty() && expect.back() == ch) expect.pop_back();
    FUZZ_CHECK(joined == expect, "values", "split pieces do not join back to the text");
  }
  return 0;
}

}  // namespace fuzzentry
