#pragma once
// Text forms of every value found in data files and the configuration (points, sizes,
// rectangles, colours, blend modes, stretch rules, booleans, numbers, unit enumerations),
// their reverse conversions, text splitting, small geometry helpers, node look-up by path,
// and the data-warning log.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "app/GameTypes.h"

namespace engine {
class Node;
class FiniteTimeAction;
}  // namespace engine

enum class UnitLayer : int { earth = 0, sky = 1, sea = 2, any = 3 };
enum class UnitType : int { creep = 0, tower = 1, desant = 2, hero = 3, airbomb = 4, unstoppable = 5, other = 6 };
enum class RouteSubType : int { random = -1, main = 0, left = 1, right = 2 };
enum class BodyType : int { equipment = 0, meat = 1 };

// A rule for fitting a node into a box; -1 limits mean "no limit".
struct Strech {
  enum class Mode : int32_t { min = 0, max = 1, x = 2, y = 3, xy = 4, none = 5 };
  Mode mode = Mode::none;
  Size size;
  float maxScaleX = -1;
  float maxScaleY = -1;
  float minScaleX = -1;
  float minScaleY = -1;
};

// ---- text to value -------------------------------------------------------------------
bool strToBool(const std::string& s);
int strToInt(const std::string& s);
float strToFloat(const std::string& s);
Point strToPoint(const std::string& s);
Size strToSize(const std::string& s);
Rect strToRect(const std::string& s);
ColorRGB strToColorRGB(const std::string& s);
ColorRGBA strToColorRGBA(const std::string& s);
BlendMode strToBlendMode(const std::string& s);
Strech::Mode strToStrechMode(const std::string& s);
Strech strToStrech(const std::string& s);
UnitLayer strToUnitLayer(const std::string& s);
UnitType strToUnitType(const std::string& s);
RouteSubType strToRouteSubType(const std::string& s);
BodyType strToBodyType(const std::string& s);

// ---- value to text -------------------------------------------------------------------
std::string boolToStr(bool v);
std::string intToStr(int v);
std::string floatToStr(float v);   // two decimals
std::string floatToStr2(float v);  // %f
std::string pointToStr(const Point& p);
std::string sizeToStr(const Size& s);
std::string rectToStr(const Rect& r);
std::string blendModeToStr(const BlendMode& b);
std::string unitLayerToStr(UnitLayer v);
std::string unitTypeToStr(UnitType v);

// Design resolution used by the screen-relative point prefixes ("frame:", "right:", ...):
// the engine view's design size; without a view, the size given to
// setDesignResolutionForValues (zero unless set).
Size designResolutionForValues();
void setDesignResolutionForValues(const Size& s);

// ---- generic forms -------------------------------------------------------------------
template <class T> T strTo(const std::string& s);
template <> inline std::string strTo<std::string>(const std::string& s) { return s; }
template <> inline float strTo<float>(const std::string& s) { return strToFloat(s); }
template <> inline int strTo<int>(const std::string& s) { return strToInt(s); }
template <> inline unsigned strTo<unsigned>(const std::string& s) { return static_cast<unsigned>(strToInt(s)); }
template <> inline unsigned long strTo<unsigned long>(const std::string& s) {
  return static_cast<unsigned long>(static_cast<long>(strToInt(s)));
}
template <> inline bool strTo<bool>(const std::string& s) { return strToBool(s); }
template <> inline Point strTo<Point>(const std::string& s) { return strToPoint(s); }
template <> inline Size strTo<Size>(const std::string& s) { return strToSize(s); }
template <> inline Rect strTo<Rect>(const std::string& s) { return strToRect(s); }
template <> inline ColorRGB strTo<ColorRGB>(const std::string& s) { return strToColorRGB(s); }
template <> inline ColorRGBA strTo<ColorRGBA>(const std::string& s) { return strToColorRGBA(s); }
template <> inline BlendMode strTo<BlendMode>(const std::string& s) { return strToBlendMode(s); }
template <> inline Strech strTo<Strech>(const std::string& s) { return strToStrech(s); }
template <> inline Strech::Mode strTo<Strech::Mode>(const std::string& s) { return strToStrechMode(s); }

template <class T> std::string toStr(const T& v);
template <> inline std::string toStr<std::string>(const std::string& v) { return v; }
template <> inline std::string toStr<int>(const int& v) { return intToStr(v); }
template <> inline std::string toStr<unsigned>(const unsigned& v) { return intToStr(static_cast<int>(v)); }
template <> inline std::string toStr<unsigned long>(const unsigned long& v) { return intToStr(static_cast<int>(v)); }
template <> inline std::string toStr<bool>(const bool& v) { return boolToStr(v); }
template <> inline std::string toStr<float>(const float& v) { return floatToStr(v); }
template <> inline std::string toStr<Point>(const Point& v) { return pointToStr(v); }
template <> inline std::string toStr<Size>(const Size& v) { return sizeToStr(v); }
template <> inline std::string toStr<Rect>(const Rect& v) { return rectToStr(v); }
template <> inline std::string toStr<BlendMode>(const BlendMode& v) { return blendModeToStr(v); }

// ---- splitting -----------------------------------------------------------------------
// Appends the pieces of text separated by ch; "a,,b," gives a, "", b; "" gives nothing.
void split(std::list<std::string>& out, const std::string& text, char ch);
void split(std::vector<std::string>& out, const std::string& text, char ch);

// ---- geometry (degrees, clockwise positive) ------------------------------------------
float getDirectionByVector(const Point& v);
float getAngle(const Point& a, const Point& b);
float getDistance(const Point& p, const Point& a, const Point& b);
float distanse_pointToLineSegment(const Point& a, const Point& b, const Point& p);
void computePointsByRadius(std::vector<Point>& points, float radius, unsigned count, float startAngle);
Point getRandPointInPlace(const Point& center, float radius);
// True when the ground distance (vertical axis scaled by isometricValue) is within radius.
bool checkRadiusByEllipse(const Point& a, const Point& b, float radius);

// ---- node look-up --------------------------------------------------------------------
engine::Node* getNodeByPath(engine::Node* node, const std::string& path);
engine::Node* getNodeByTagsPath(engine::Node* node, const std::list<int>& tags);
bool checkPointInNode(engine::Node* node, const Point& point, int depth = 0);
void strechNode(engine::Node* node, const Strech& strech);
// A sequence of move-to actions along points at speed; null for fewer than two points.
engine::FiniteTimeAction* createRouteAction(const std::vector<Point>& points, float speed);

// ---- logging -------------------------------------------------------------------------
// Writes a formatted data warning to the engine log once per distinct text.
void log_once(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True when log_once has written exactly this text during this run (for tests and tools).
bool log_once_was_logged(const std::string& text);
// Texts log_once has written, in order (for tests and tools).
const std::vector<std::string>& log_once_messages();
// Forgets every text log_once has written (fuzzing, where no data text ever repeats and the
// remembered set would only grow).
void log_once_reset();
// Appends text to "log.txt" in the current directory; failures are ignored.
void fileLog(const std::string& text);
