/*
 * Free functions for the drawing toolkit's pixel geometry, clamping, per-value array allocation
 * and number text. Every angle-to-point conversion reads one sine/cosine table of whole degrees. A
 * function-local static builds that table once, g_loadTables forces it at load time, and
 * afterwards it is only read. The decimal character and list separator are process-wide atomics,
 * taken from the system locale on first use and replaceable with SetNumberSeparators. Formatting
 * and reading go through std::to_chars and std::from_chars, which always use '.'.
 */
#include "drawtool/geometry.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

int glb_iLoadingFromTemplate = 0;

namespace {

// One degree in radians with the toolkit's pi, so 90 becomes 1.5714285 rather than pi/2. The
// table's cos at 90 is then about -0.00063, which still gives a 0-pixel offset for distances of
// several hundred.
constexpr double kDegToRad = 0.005555555555555556 * 3.142857;

struct Tables {
    double cosv[360];
    double sinv[360];
    Tables()
    {
        for (int i = 0; i < 360; ++i) {
            cosv[i] = std::cos(i * kDegToRad);
            sinv[i] = std::sin(i * kDegToRad);
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

// Filled when the library loads.
[[maybe_unused]] const Tables& g_loadTables = tables();

int tableIndex(int angle)
{
    const int a = angle % 360;
    return a < 0 ? a + 360 : a;
}

} // namespace

const double* CosTable()
{
    return tables().cosv;
}
const double* SinTable()
{
    return tables().sinv;
}

Point GetDistPoint(Point p, int angle, double distance)
{
    const Tables& t = tables();
    const int a = tableIndex(angle);
    // y is subtracted because screen y grows downward. Truncating after adding 0.5 loses a pixel
    // on negative offsets: angle 180 at distance 10 gives -9.999992 + 0.5, truncated to -9.
    return {p.x + int(t.cosv[a] * distance + 0.5), p.y - int(t.sinv[a] * distance + 0.5)};
}

// Values 1..360 pass unchanged. 0 and negatives gain whole turns (0 gives 360, -30 gives 330), and
// larger values are reduced modulo 360 (370 gives 10).
int PositiveEquivalent(int angle)
{
    while (angle < 1)
        angle += 360;
    if (angle > 360)
        angle %= 360;
    return angle;
}

short PositiveEquivalent(short angle)
{
    return short(PositiveEquivalent(int(angle)));
}

// Counter-clockwise sweep from b to a in 0..359: a = 10, b = 350 gives -340 % 360 = -340, plus 360
// = 20.
int GetDegreeRange(int a, int b)
{
    if (a == b)
        return 0;
    const int d = (a - b) % 360;
    return d < 0 ? d + 360 : d;
}

template <typename T> static void arcStartEnd(T& start, T& end, int arcType)
{
    static constexpr int kAngles[8][2] = {{180, 360}, {90, 270}, {0, 180},   {270, 90},
                                          {90, 360},  {0, 270},  {270, 180}, {180, 90}};
    if (arcType < 0 || arcType > 7)
        return;
    start = T(kAngles[arcType][0]);
    end = T(kAngles[arcType][1]);
}

void UpdateArcStartEndDegree(short& start, short& end, int arcType)
{
    arcStartEnd(start, end, arcType);
}
void UpdateArcStartEndDegree(int& start, int& end, int arcType)
{
    arcStartEnd(start, end, arcType);
}

double DegreeToRadian(double d)
{
    return d * kDegToRad;
}
double RadianToDegree(double r)
{
    return r * 57.27272987603318;
}

double GetHypo(double dx, double dy)
{
    return std::sqrt(dx * dx + dy * dy);
}
double GetHypo(Point p0, Point p1)
{
    return GetHypo(double(p1.x - p0.x), double(p1.y - p0.y));
}

int GetQuadrant(Point p0, Point p1)
{
    if (p1.y <= p0.y)
        return p1.x >= p0.x ? 1 : 2;
    return p1.x <= p0.x ? 3 : 4;
}

double GetDegree(Point p0, Point p1, int quadrant)
{
    double d = GetHypo(p0, p1);
    // Coincident points get a tiny distance so nothing divides by zero; dx is 0, giving acos(0) in
    // toolkit degrees, about 89.96. acos covers only 0..180, so points below p0 (quadrants 3 and
    // 4) are mirrored to 360 - a. The clamp keeps rounding just past ±1 away from acos. A point
    // straight left returns about 179.93, not 180.
    if (d == 0)
        d = 1e-05;
    const double a = RadianToDegree(std::acos(std::clamp((p1.x - p0.x) / d, -1.0, 1.0)));
    return (quadrant == 3 || quadrant == 4) ? 360 - a : a;
}

double GetDegree(Point p0, Point p1)
{
    return GetDegree(p0, p1, GetQuadrant(p0, p1));
}

Point GetCenter(const Rect& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
Point GetCenter(Point p, Point q)
{
    return {(p.x + q.x) / 2, (p.y + q.y) / 2};
}
Point GetRadius(const Rect& r)
{
    return {(r.right - r.left) / 2, (r.bottom - r.top) / 2};
}

namespace {
// A zero radius counts as a tiny one, so a flat ellipse still holds its own line.
bool insideEllipse(double cx, double cy, double rx, double ry, Point p)
{
    // With rx = 0, a point at dx = 1 scores 1 / 1e-05 = 100000 and is outside, so only points on
    // the vertical centre line can pass.
    const double rx2 = rx * rx == 0 ? 1e-05 : rx * rx;
    const double ry2 = ry * ry == 0 ? 1e-05 : ry * ry;
    const double dx = p.x - cx;
    const double dy = p.y - cy;
    return dx * dx / rx2 + dy * dy / ry2 <= 1.0;
}
} // namespace

bool InCircle(Point centre, double rx, double ry, Point p)
{
    return insideEllipse(centre.x, centre.y, rx, ry, p);
}

bool InCircle(const Rect& r, Point p)
{
    return insideEllipse((r.left + r.right) * 0.5, (r.top + r.bottom) * 0.5,
                         (r.right - r.left) * 0.5, (r.bottom - r.top) * 0.5, p);
}

// Starts from the larger half size and shrinks the radius one pixel at a time until GetDistPoint's
// point lies inside the rect's inscribed ellipse or radius reaches 1, then returns that radius. A
// 1 x 1 rect puts out at the centre and returns 1.
int GetMovePoint(const Rect& r, Point& out, int angle)
{
    const Point c = GetCenter(r);
    const int hw = (r.right - r.left) / 2;
    const int hh = (r.bottom - r.top) / 2;
    if (hw < 1 && hh < 1) {
        out = c;
        return std::max(hw, hh) + 1;
    }
    int radius = std::max(hw, hh);
    for (;;) {
        out = GetDistPoint(c, angle, radius);
        if (InCircle(r, out) || radius <= 1)
            return radius;
        --radius;
    }
}

// angle is truncated to whole degrees. The corners go p1 then p0 offset at angle + 90, then p0
// then p1 at angle - 90, tracing a band 2 x halfWidth wide along p0-p1 without crossing, ready for
// HitRgn.
void GetHandlePolyPt(Point p0, Point p1, double angle, int halfWidth, Point out[4])
{
    const int a = int(angle);
    out[0] = GetDistPoint(p1, a + 90, halfWidth);
    out[1] = GetDistPoint(p0, a + 90, halfWidth);
    out[2] = GetDistPoint(p0, a - 90, halfWidth);
    out[3] = GetDistPoint(p1, a - 90, halfWidth);
}

bool HitRgn(Point p, const Point* pts, int count)
{
    if (!pts || count < 3)
        return false;
    // Winding number at the pixel's centre, as a region filled from the polygon covers
    // the pixels whose centres lie inside.
    const double px = p.x + 0.5;
    const double py = p.y + 0.5;
    int winding = 0;
    for (int i = 0; i < count; ++i) {
        const Point a = pts[i];
        const Point b = pts[(i + 1) % count];
        const double cross = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
        // An edge counts only when it spans the centre's y half-open, so a vertex shared by two
        // edges counts once. Edges toward larger y add 1 when cross is positive, edges toward
        // smaller y subtract 1 when it is negative. Any nonzero total is inside, so overlapping
        // loops stay filled.
        if (a.y <= py) {
            if (b.y > py && cross > 0)
                ++winding;
        } else if (b.y <= py && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}

bool SamePoint(Point p, Point q)
{
    return p == q;
}

bool SamePoint(const Rect& r, Point p, Point q)
{
    // Also true for a rect under 3 pixels wide or high, so a near-degenerate shape matches
    // whatever p and q are.
    return p == q || r.right - r.left < 3 || r.bottom - r.top < 3;
}

void ExpandRect(Rect& r, int n)
{
    r.left -= n;
    r.top -= n;
    r.right += n;
    r.bottom += n;
}

void GetOffsetRect(Rect& r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

void PointToRect(Rect& out, const Point* pts, int count)
{
    if (!pts || count < 1)
        return;
    out = {pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < count; ++i) {
        out.left = std::min(out.left, pts[i].x);
        out.top = std::min(out.top, pts[i].y);
        out.right = std::max(out.right, pts[i].x);
        out.bottom = std::max(out.bottom, pts[i].y);
    }
}

void RectRangeCheck(Rect& r)
{
    // Only left and top move, so an empty rect gets width 1 ending where it was: left = right = 10
    // becomes left 9.
    if (r.left >= r.right)
        r.left = r.right - 1;
    if (r.top >= r.bottom)
        r.top = r.bottom - 1;
}

void RectRangeCheck(const Rect& limit, Rect& r, bool flag)
{
    r.left = std::max(r.left, limit.left);
    r.top = std::max(r.top, limit.top);
    r.right = std::min(r.right, limit.right);
    r.bottom = std::min(r.bottom, limit.bottom);
    if (flag)
        RectRangeCheck(r);
}

void RangeCheck(const Rect& r, int width, int height, int& x, int& y)
{
    // x is the horizontal centre of an item width wide, and y is its top edge. With r.left 0,
    // width 10 and x 3, 3 - 5 < 0, so x becomes 5.
    if (x - width / 2 < r.left)
        x = r.left + width / 2;
    else if (x + width / 2 >= r.right)
        x = r.right - width / 2 - 1;
    if (y < r.top)
        y = r.top;
    else if (y + height > r.bottom)
        y = r.bottom - height;
}

void GetRowCol(const Rect& grid, Point p, int rows, int columns, int& row, int& column)
{
    const int cellH = rows > 0 ? (grid.bottom - grid.top) / rows : 0;
    const int cellW = columns > 0 ? (grid.right - grid.left) / columns : 0;
    // A grid finer than a pixel cannot be hit: everything falls in the first cell.
    row = cellH > 0 ? std::max(0, (p.y - grid.top + 2) / cellH) : 0;
    column = cellW > 0 ? std::max(0, (p.x - grid.left + 2) / cellW) : 0;
}

void SetValueXY(int& x, int& y, int code)
{
    switch (code) {
    case 1:
        x = 50;
        y = 6;
        break;
    case 2:
        x = 6;
        y = 50;
        break;
    case 3:
        x = 94;
        y = 50;
        break;
    case 4:
        x = 50;
        y = 94;
        break;
    case 5:
        x = 50;
        y = 50;
        break;
    default:
        x = -1;
        y = -1;
        break;
    }
}

template <typename T> static void clampValue(T& v, T lo, T hi)
{
    if (v < lo)
        v = lo;
    else if (v > hi)
        v = hi;
}

void RangeCheck(short& v, short minimum, short maximum)
{
    clampValue(v, minimum, maximum);
}
void RangeCheck(int& v, int minimum, int maximum)
{
    clampValue(v, minimum, maximum);
}
void RangeCheck(long& v, long minimum, long maximum)
{
    clampValue(v, minimum, maximum);
}
void RangeCheck(double& v, double minimum, double maximum)
{
    clampValue(v, minimum, maximum);
}

void RangeCheckCycle(short& v, short maximum)
{
    // Out-of-range values restart at 0 instead of clamping: with maximum 5, both 6 and -1 become
    // 0.
    if (v < 0 || v > maximum)
        v = 0;
}

void Swap(double& a, double& b)
{
    std::swap(a, b);
}
void Swap(float& a, float& b)
{
    std::swap(a, b);
}
void Swap(int& a, int& b)
{
    std::swap(a, b);
}
void Swap(short& a, short& b)
{
    std::swap(a, b);
}

template <typename T> static bool allocNode(T*& p, int count, bool clear)
{
    // The old array is freed first, so on failure its data is gone and p is null. A count of 0
    // still succeeds with a zero-length array. Without clear, nothing beyond default construction
    // fills the elements.
    delete[] p;
    p = nullptr;
    if (count < 0)
        return false;
    p = new (std::nothrow) T[std::size_t(count)];
    if (!p)
        return false;
    if (clear)
        std::fill(p, p + count, T{});
    return true;
}

bool GetRECTNode(Rect*& p, int count)
{
    return allocNode(p, count, true);
}
bool GetintNode(std::int32_t*& p, int count)
{
    return allocNode(p, count, true);
}
bool GetBOOLNode(std::int32_t*& p, int count)
{
    return allocNode(p, count, true);
}
bool GetDoubleNode(double*& p, int count)
{
    return allocNode(p, count, true);
}
bool GetPOINTNode(Point*& p, int count)
{
    return allocNode(p, count, false);
}

bool GetPolyPointNode(Point*& p, int& currentCount, int count)
{
    // An array of the right size is reused with its contents. Any other size reallocates without
    // copying, and currentCount drops to 0 on failure.
    if (p && currentCount == count)
        return true;
    const bool ok = allocNode(p, count, false);
    currentCount = ok ? count : 0;
    return ok;
}

namespace {

struct Separators {
    // Atomics let both characters be read on any thread while SetNumberSeparators writes them.
    // They are stored separately, so a reader can see one old and one new.
    std::atomic<char> decimal;
    std::atomic<char> list;
    Separators()
    {
        // A list separator that differs from a comma decimal character, as locales do.
        const QString point = QLocale::system().decimalPoint();
        const char d =
            (point.size() == 1 && point.at(0).unicode() < 0x80) ? char(point.at(0).unicode()) : '.';
        decimal = d;
        list = d == ',' ? ';' : ',';
    }
};

Separators& separators()
{
    static Separators s;
    return s;
}

} // namespace

char DecimalChar()
{
    return separators().decimal;
}
char ListSeparator()
{
    return separators().list;
}

void SetNumberSeparators(char decimalChar, char listSeparator)
{
    separators().decimal = decimalChar ? decimalChar : '.';
    separators().list = listSeparator ? listSeparator : ',';
}

static std::string formatFixed(double value, int decimals)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                   std::clamp(decimals, 0, 15));
    if (res.ec != std::errc())
        return "0";
    return std::string(buf, res.ptr);
}

int Round(CDString& out, double value, int decimals, int keepTrailingZeros)
{
    std::string text = formatFixed(value, decimals);
    // decimals <= 0 leaves the text as formatted. Example: 2.5 with 4 decimals is "2.5000".
    // Without trailing zeros it becomes "2.5" (3.0 becomes "3"); keeping them with ',' as the
    // decimal character gives "2,5000".
    if (decimals > 0) {
        if (!keepTrailingZeros) {
            if (text.find('.') != std::string::npos) {
                while (!text.empty() && text.back() == '0')
                    text.pop_back();
                if (!text.empty() && text.back() == '.')
                    text.pop_back();
            }
        } else if (DecimalChar() != '.') {
            const auto pos = text.rfind('.');
            if (pos != std::string::npos && pos != 0)
                text[pos] = DecimalChar();
        }
    }
    out = CDString(text);
    return int(text.size());
}

double Round(double value, int decimals)
{
    if (value == 0)
        return 0;
    return ReadNumber(formatFixed(value, decimals));
}

double ReadNumber(std::string_view text)
{
    std::size_t i = 0;
    // from_chars skips no whitespace and rejects a leading '+', so both are stepped over here. It
    // then reads the longest number prefix with '.' only: "12abc" gives 12 and "1,5" gives 1.
    // Out-of-range text reads as 0.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    double v = 0;
    const auto res = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (res.ec != std::errc() || !std::isfinite(v))
        return 0;
    return v;
}

std::string FormatG(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The 64-bit product cannot overflow for int inputs. Adding half of |c| before dividing the
    // magnitudes rounds halves away from zero: 1 x 3 / 2 gives (3 + 1) / 2 = 2, and -1 x 3 / 2
    // gives -2.
    const long long p = (long long)a * b;
    const long long half = std::llabs(c) / 2;
    const bool negative = (p < 0) != (c < 0);
    const long long q = (std::llabs(p) + half) / std::llabs(c);
    return int(negative ? -q : q);
}
