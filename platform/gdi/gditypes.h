#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

// Value types of the device-context layer: integer points and rectangles, colours in
// 0x00BBGGRR form, and pens, brushes and fonts as plain values (selecting one returns
// the previous one, so callers restore by selecting it back).
namespace gdi {

using ColorRef = std::uint32_t;

constexpr ColorRef rgb(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
constexpr int redOf(ColorRef c)
{
    return int(c & 0xFF);
}
constexpr int greenOf(ColorRef c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int blueOf(ColorRef c)
{
    return int((c >> 16) & 0xFF);
}

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Covers the pixels left..right-1 and top..bottom-1.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class PenStyle { Solid, Null };

// Width 0 and 1 both draw one pixel.
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 0;
    ColorRef color = 0;

    static Pen solid(int width, ColorRef color) { return {PenStyle::Solid, width, color}; }
    static Pen null() { return {PenStyle::Null, 0, 0}; }
    friend bool operator==(const Pen&, const Pen&) = default;
};

// Halftone: the 8 x 8 pattern whose rows alternate 0xAA and 0x55. Like every
// monochrome pattern, its 0 bits take the text colour and its 1 bits the background
// colour at the time of drawing. Pattern: a colour image tiled from the device origin.
enum class BrushStyle { Solid, Null, Halftone, Pattern };

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    ColorRef color = 0xFFFFFF;
    std::shared_ptr<const QImage> pattern;

    static Brush solid(ColorRef color) { return {BrushStyle::Solid, color, {}}; }
    static Brush null() { return {BrushStyle::Null, 0, {}}; }
    static Brush halftone() { return {BrushStyle::Halftone, 0, {}}; }
    static Brush fromPattern(QImage image)
    {
        return {BrushStyle::Pattern, 0, std::make_shared<const QImage>(std::move(image))};
    }
    bool operator==(const Brush& o) const
    {
        return style == o.style && color == o.color && pattern == o.pattern;
    }
};

// height is the character (em) height in pixels.
struct Font {
    QString family = QStringLiteral("DejaVu Sans");
    int height = 13;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const Font&, const Font&) = default;
};

struct TextMetrics {
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

enum class BkMode { Transparent, Opaque };

// CopyPen paints the pen or brush colour; MaskPen leaves destination AND colour.
enum class Rop2 { CopyPen, MaskPen };

enum class FillMode { Alternate, Winding };

// Raster operations of blits.
enum class Rop3 { SrcCopy, SrcAnd, SrcPaint };

// Where textOut's reference point lies on the text box; one horizontal and one
// vertical flag combined.
namespace TextAlign {
constexpr unsigned Left = 0x0;
constexpr unsigned Center = 0x1;
constexpr unsigned Right = 0x2;
constexpr unsigned Top = 0x0;
constexpr unsigned Baseline = 0x10;
constexpr unsigned Bottom = 0x20;
} // namespace TextAlign

// Formatting flags of drawText.
namespace DrawTextFormat {
constexpr unsigned Left = 0x0;
constexpr unsigned Center = 0x1;
constexpr unsigned VCenter = 0x4;
constexpr unsigned SingleLine = 0x20;
constexpr unsigned WordBreak = 0x10;
constexpr unsigned NoPrefix = 0x800; // "&" is drawn as is instead of underlining the next character
} // namespace DrawTextFormat

// An off-screen image a memory context paints into. Copies share the pixels.
class Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(std::shared_ptr<QImage> image) : m_image(std::move(image)) {}

    bool isNull() const { return !m_image || m_image->isNull(); }
    int width() const { return m_image ? m_image->width() : 0; }
    int height() const { return m_image ? m_image->height() : 0; }
    QImage* image() const { return m_image.get(); }
    bool operator==(const Bitmap& o) const { return m_image == o.m_image; }

private:
    std::shared_ptr<QImage> m_image;
};

} // namespace gdi
