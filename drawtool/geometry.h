#pragma once

#include "drawtool/dstring.h"
#include "platform/gdi/gditypes.h"

#include <cstdint>

// Angles are integer degrees, 0 pointing right and growing counter-clockwise on screen
// (90 up; screen y grows downward). trunc truncates toward zero; a value rounded to a
// pixel is trunc(v + 0.5).

using gdi::Point;
using gdi::Rect;

// Entry i holds cos and sin of i / 180 x 3.142857 (the toolkit's own value of pi, kept
// so that points land on the same pixels everywhere).
const double* CosTable();
const double* SinTable();

// Angles and points.
Point GetDistPoint(Point p, int angle, double distance);
int PositiveEquivalent(int angle);
short PositiveEquivalent(short angle);
int GetDegreeRange(int a, int b);
void UpdateArcStartEndDegree(short& start, short& end, int arcType);
void UpdateArcStartEndDegree(int& start, int& end, int arcType);
double DegreeToRadian(double d);
double RadianToDegree(double r);
double GetHypo(Point p0, Point p1);
double GetHypo(double dx, double dy);
int GetQuadrant(Point p0, Point p1);
double GetDegree(Point p0, Point p1);
double GetDegree(Point p0, Point p1, int quadrant);
Point GetCenter(const Rect& r);
Point GetCenter(Point p, Point q);
Point GetRadius(const Rect& r);
bool InCircle(const Rect& r, Point p);
bool InCircle(Point centre, double rx, double ry, Point p);
int GetMovePoint(const Rect& r, Point& out, int angle);
void GetHandlePolyPt(Point p0, Point p1, double angle, int halfWidth, Point out[4]);
bool HitRgn(Point p, const Point* pts, int count);
bool SamePoint(Point p, Point q);
bool SamePoint(const Rect& r, Point p, Point q);

// Rectangles.
void ExpandRect(Rect& r, int n);
void GetOffsetRect(Rect& r, int dx, int dy);
void PointToRect(Rect& out, const Point* pts, int count);
void RectRangeCheck(const Rect& limit, Rect& r, bool flag);
void RectRangeCheck(Rect& r);
void RangeCheck(const Rect& r, int width, int height, int& x, int& y);
void GetRowCol(const Rect& grid, Point p, int rows, int columns, int& row, int& column);
void SetValueXY(int& x, int& y, int code);

// Values.
void RangeCheck(short& v, short minimum, short maximum);
void RangeCheck(int& v, int minimum, int maximum);
void RangeCheck(long& v, long minimum, long maximum);
void RangeCheck(double& v, double minimum, double maximum);
void RangeCheckCycle(short& v, short maximum);
void Swap(double& a, double& b);
void Swap(float& a, float& b);
void Swap(int& a, int& b);
void Swap(short& a, short& b);

// Per-value storage: the array the pointer holds is freed and count zeroed elements are
// allocated (points are not cleared); false, with a null pointer, when that fails. Free
// with FreeNode.
bool GetRECTNode(Rect*& p, int count);
bool GetintNode(std::int32_t*& p, int count);
bool GetBOOLNode(std::int32_t*& p, int count);
bool GetDoubleNode(double*& p, int count);
bool GetPOINTNode(Point*& p, int count);
// Keeps the array when it already has count points.
bool GetPolyPointNode(Point*& p, int& currentCount, int count);
template <typename T> void FreeNode(T*& p)
{
    delete[] p;
    p = nullptr;
}

// Number formatting. The decimal character and the list separator come from the
// system locale when the library is first used ("." and "," by default).
char DecimalChar();
char ListSeparator();
void SetNumberSeparators(char decimalChar, char listSeparator);

// "%.<decimals>f"; without trailing zeros they are cut (and a bare "." with them) and
// the text keeps "."; with them the decimal point becomes the decimal character.
// Returns the length of the text.
int Round(CDString& out, double value, int decimals, int keepTrailingZeros);
double Round(double value, int decimals);

// Reads a number the way the C runtime does with "." as decimal point: leading blanks,
// as many characters as make a number; anything unreadable, infinite or not a number
// reads as 0.
double ReadNumber(std::string_view text);
// "%g" with ".".
std::string FormatG(double value);

// Non-zero while a property template is being applied.
extern int glb_iLoadingFromTemplate;

// a x b / c rounded half away from zero, -1 when c is 0.
int MulDiv(int a, int b, int c);
