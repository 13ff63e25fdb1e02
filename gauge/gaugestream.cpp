/*
 * Serialises a gauge's stock part and its property table into a byte stream, and parses that
 * stream back. Write always sends the full stock mask and every stock property, then LDVER, then
 * each table entry after the first, in table order. Read gives the bytes to a StreamParser, which
 * follows the same order but reads only the stock properties the mask names and skips the link
 * block when LDVER is below 1. Parsing stops at the first failure, and only that first message,
 * with its offset, is kept. Pictures travel as raw bytes and are accepted only if they decode as
 * PNG within the size limit.
 */
#include "gauge/gaugestream.h"

#include "gauge/bytereader.h"
#include "gauge/bytewriter.h"
#include "gauge/gaugeids.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cmath>

namespace gaugestream {

namespace {

// Bits of the stock property mask; together they make 0x67, which is kStockMask, the mask Write
// always sends.
constexpr std::uint32_t kBackColorBit = 0x01;
constexpr std::uint32_t kCaptionBit = 0x02;
constexpr std::uint32_t kFontBit = 0x04;
constexpr std::uint32_t kBorderStyleBit = 0x20;
constexpr std::uint32_t kEnabledBit = 0x40;
// The flag byte that stands for "no font" or "no picture".
constexpr std::uint8_t kAbsent = 0xFF;

// The link block is the inclusive index range from LinkServer to BackStyle in table order.
constexpr int kLinkBlockFirst = int(GaugeProp::LinkServer);
constexpr int kLinkBlockLast = int(GaugeProp::BackStyle);

void writeCounted(ByteWriter& w, const std::string& s)
{
    // The count takes one byte below 255, so 10 is written as the single byte 10. Because 0xFF is
    // the escape, 255 to 65534 take 0xFF and then a 16-bit count. Anything longer takes 0xFF, then
    // 0xFFFF, then a 32-bit count; for example, 70000 is written as 0xFF, 0xFFFF, 70000.
    if (s.size() < 0xFF) {
        w.Write(std::uint8_t(s.size()));
    } else if (s.size() < 0xFFFF) {
        w.Write(std::uint8_t(0xFF));
        w.Write(std::uint16_t(s.size()));
    } else {
        w.Write(std::uint8_t(0xFF));
        w.Write(std::uint16_t(0xFFFF));
        w.Write(std::uint32_t(s.size()));
    }
    w.Bytes(s.data(), s.size());
}

void writeGuid(ByteWriter& w, const com::Guid& g)
{
    const auto b = g.toBytes();
    w.Bytes(b.data(), b.size());
}

void writeFont(ByteWriter& w, const std::optional<GaugeFont>& font)
{
    if (!font) {
        w.Write(kAbsent);
        return;
    }
    // A present font is written as flag 0, the font class id, version 1, charset, style, weight
    // and size, then a name cut to 255 bytes so its length fits one byte.
    w.Write(std::uint8_t(0));
    writeGuid(w, gauge::kFontClsid);
    w.Write(std::uint8_t(1));
    w.Write(font->charset);
    w.Write(font->style);
    w.Write(font->weight);
    w.Write(font->size);
    const std::string name = font->name.substr(0, 0xFF);
    w.Write(std::uint8_t(name.size()));
    w.Bytes(name.data(), name.size());
}

// Numbers go through the CGaugeProps accessors, so each is narrowed to its kind's width. A Bool
// writes 1 for any nonzero value.
void writeValue(ByteWriter& w, const GaugePropDef& d, const CGaugeProps& props)
{
    const GaugeProp p = d.prop;
    switch (d.kind) {
    case GaugePropDef::Bool:
        w.Write(std::uint8_t(props.Bool(p) ? 1 : 0));
        break;
    case GaugePropDef::I16:
        w.Write(std::int16_t(props.I16(p)));
        break;
    case GaugePropDef::I32:
        w.Write(props.I32(p));
        break;
    case GaugePropDef::Colour:
        w.Write(props.Colour(p));
        break;
    case GaugePropDef::Double:
        w.Write(props.Num(p));
        break;
    case GaugePropDef::Str:
        writeCounted(w, props.Text(p));
        break;
    case GaugePropDef::Picture:
        // An empty text means no picture. Otherwise the record is flag 0, the picture class id, a
        // 32-bit size and the raw bytes.
        if (props.Text(p).empty()) {
            w.Write(kAbsent);
        } else {
            w.Write(std::uint8_t(0));
            writeGuid(w, gauge::kPictureClsid);
            w.Write(std::uint32_t(props.Text(p).size()));
            w.Bytes(props.Text(p).data(), props.Text(p).size());
        }
        break;
    }
}

// Reads one stream; each failure names what was wrong and the offset where it was.
class StreamParser {
public:
    explicit StreamParser(std::span<const std::uint8_t> data) : m_in(data) {}

    ReadResult Parse(GaugeStock& stock, CGaugeProps& props)
    {
        std::uint32_t version = 0;
        std::uint32_t mask = 0;
        if (!need(m_in.Read(version), "version"))
            return m_result;
        // The high 16 bits must equal those of kStreamVersion. The low 16 bits may be equal or
        // lower, so older minor versions still load.
        if ((version >> 16) != (gauge::kStreamVersion >> 16) ||
            (version & 0xFFFF) > (gauge::kStreamVersion & 0xFFFF))
            return fail("unsupported version");
        if (!need(m_in.Read(stock.widthHimetric), "width") ||
            !need(m_in.Read(stock.heightHimetric), "height") ||
            !need(m_in.Read(mask), "stock property mask"))
            return m_result;
        // Any mask bit that Write never sets rejects the stream.
        if (mask & ~kStockMask)
            return fail("unknown stock properties in the mask");
        if (!stockPart(mask, stock))
            return m_result;

        std::int16_t ldver = -1;
        if (!need(m_in.Read(ldver), "LDVER"))
            return m_result;
        // An LDVER of -1 counts as the current kLinkDataVersion.
        if (ldver == -1)
            ldver = kLinkDataVersion;
        props.SetNum(GaugeProp::LDVER, ldver);
        // The table's first entry is skipped, matching Write, which writes kLinkDataVersion just
        // before its own loop.
        for (const GaugePropDef& d : GaugePropDefs().subspan(1)) {
            const int index = int(d.prop);
            // For streams with LDVER below 1, the link-block properties keep whatever values props
            // already had.
            if (ldver < 1 && index >= kLinkBlockFirst && index <= kLinkBlockLast)
                continue;
            if (!value(d, props))
                return m_result;
        }
        // A placeholder: always written as 0, never taken from a stream.
        props.SetNum(GaugeProp::DownLoadValue, 0);
        // Trailing bytes count as an error rather than being ignored.
        if (m_in.Left() != 0)
            return fail("data after the last property");
        return m_result;
    }

private:
    // Only the first failure is recorded. Later calls keep that message and just return it, and
    // the offset is the reader's position when the failure happened.
    ReadResult fail(const std::string& what)
    {
        if (m_result.ok) {
            m_result.ok = false;
            m_result.error = what + " at offset " + std::to_string(m_in.Offset());
        }
        return m_result;
    }
    // Turns a failed read into the error "stream ends in <what>" and passes the read's result on.
    bool need(bool ok, const char* what)
    {
        if (!ok)
            fail(std::string("stream ends in ") + what);
        return ok;
    }

    bool counted(std::string& out, const char* what)
    {
        std::uint8_t b = 0;
        if (!need(m_in.Read(b), what))
            return false;
        std::uint32_t len = b;
        // This mirrors writeCounted: 0xFF escapes to a 16-bit count, and a 16-bit 0xFFFF escapes
        // again to a 32-bit count.
        if (b == 0xFF) {
            std::uint16_t w = 0;
            if (!need(m_in.Read(w), what))
                return false;
            len = w;
            if (w == 0xFFFF && !need(m_in.Read(len), what))
                return false;
        }
        // The length is checked against the remaining bytes before Bytes is called, so a large
        // claimed count fails with an error instead of reading past the data.
        if (len > m_in.Left()) {
            fail(std::string("length of ") + what + " beyond the data");
            return false;
        }
        return m_in.Bytes(len, out);
    }

    bool classId(const com::Guid& expected, const char* what)
    {
        std::string bytes;
        if (!need(m_in.Bytes(com::Guid::kStoredSize, bytes), what))
            return false;
        // The stored id must equal the expected class; any other class rejects the stream.
        if (com::Guid::fromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data())) != expected) {
            fail(std::string("unknown ") + what + " class");
            return false;
        }
        return true;
    }

    bool font(std::optional<GaugeFont>& out)
    {
        std::uint8_t flag = 0;
        if (!need(m_in.Read(flag), "Font"))
            return false;
        // Any flag other than kAbsent is taken to be followed by the class id.
        if (flag == kAbsent) {
            out.reset();
            return true;
        }
        if (!classId(gauge::kFontClsid, "font"))
            return false;
        GaugeFont f;
        std::uint8_t version = 0;
        std::uint8_t nameLength = 0;
        if (!need(m_in.Read(version), "Font"))
            return false;
        if (version != 1) {
            fail("unknown font version");
            return false;
        }
        if (!need(m_in.Read(f.charset) && m_in.Read(f.style) && m_in.Read(f.weight) &&
                      m_in.Read(f.size) && m_in.Read(nameLength),
                  "Font"))
            return false;
        // The name length is checked first, so the following Bytes call cannot run short.
        if (nameLength > m_in.Left()) {
            fail("length of the font name beyond the data");
            return false;
        }
        m_in.Bytes(nameLength, f.name);
        out = f;
        return true;
    }

    bool stockPart(std::uint32_t mask, GaugeStock& stock)
    {
        // The fields are read in Write's order: caption, back colour, font, border style, enabled.
        // Fields whose bit is clear keep the caller's values.
        if ((mask & kCaptionBit) && !counted(stock.caption, "Caption"))
            return false;
        if ((mask & kBackColorBit) && !need(m_in.Read(stock.backColor), "BackColor"))
            return false;
        if ((mask & kFontBit) && !font(stock.font))
            return false;
        if ((mask & kBorderStyleBit) && !need(m_in.Read(stock.borderStyle), "BorderStyle"))
            return false;
        std::uint8_t enabled = 1;
        if ((mask & kEnabledBit) && !need(m_in.Read(enabled), "Enabled"))
            return false;
        // When the Enabled bit is clear, enabled stays 1, so the control loads as enabled.
        stock.enabled = enabled != 0;
        return true;
    }

    bool picture(const GaugePropDef& d, CGaugeProps& props)
    {
        std::uint8_t flag = 0;
        if (!need(m_in.Read(flag), d.name))
            return false;
        if (flag == kAbsent) {
            props.SetText(d.prop, {});
            return true;
        }
        if (flag != 0) {
            fail(std::string("bad picture flag of ") + d.name);
            return false;
        }
        std::uint32_t size = 0;
        std::string bytes;
        if (!classId(gauge::kPictureClsid, "picture") || !need(m_in.Read(size), d.name))
            return false;
        // A zero size is refused along with one larger than the rest of the data.
        if (size == 0 || size > m_in.Left()) {
            fail(std::string("size of ") + d.name + " beyond the data");
            return false;
        }
        m_in.Bytes(size, bytes);
        // Bytes that do not decode as a PNG within kMaxPictureSide reject the whole stream.
        if (!DecodablePicture(bytes)) {
            fail(std::string("unreadable image in ") + d.name);
            return false;
        }
        props.SetText(d.prop, std::move(bytes));
        return true;
    }

    bool value(const GaugePropDef& d, CGaugeProps& props)
    {
        const GaugeProp p = d.prop;
        bool ok = true;
        switch (d.kind) {
        case GaugePropDef::Bool: {
            std::uint8_t v = 0;
            // After a short read, the slot still gets a value (0 passed through the rule), and
            // need at the end reports the failure. Read's callers keep props only on success.
            ok = m_in.Read(v);
            props.SetNum(p, v ? 1 : 0);
            break;
        }
        case GaugePropDef::I16: {
            std::int16_t v = 0;
            ok = m_in.Read(v);
            props.SetNum(p, d.applyRule(v));
            break;
        }
        case GaugePropDef::I32: {
            std::int32_t v = 0;
            ok = m_in.Read(v);
            props.SetNum(p, d.applyRule(v));
            break;
        }
        case GaugePropDef::Colour: {
            std::uint32_t v = 0;
            ok = m_in.Read(v);
            props.SetNum(p, v);
            break;
        }
        case GaugePropDef::Double: {
            double v = 0;
            ok = m_in.Read(v);
            // NaN and infinities are refused even when the read itself succeeded.
            if (ok && !std::isfinite(v)) {
                fail(std::string("non-finite ") + d.name);
                return false;
            }
            props.SetNum(p, v);
            break;
        }
        case GaugePropDef::Str: {
            std::string s;
            if (!counted(s, d.name))
                return false;
            props.SetText(p, std::move(s));
            return true;
        }
        case GaugePropDef::Picture:
            return picture(d, props);
        }
        return need(ok, d.name);
    }

    ByteReader m_in;
    ReadResult m_result;
};

} // namespace

bool DecodablePicture(const std::string& bytes)
{
    // fromRawData wraps bytes without copying them, so bytes must stay alive until the reader is
    // done.
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // size() looks only at the image header, so oversized or unreadable images are refused before
    // any pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return false;
    return !reader.read().isNull();
}

std::vector<std::uint8_t> Write(const GaugeStock& stock, const CGaugeProps& props)
{
    ByteWriter w;
    w.Write(gauge::kStreamVersion);
    w.Write(stock.widthHimetric);
    w.Write(stock.heightHimetric);
    w.Write(kStockMask);
    writeCounted(w, stock.caption);
    w.Write(stock.backColor);
    writeFont(w, stock.font);
    w.Write(std::int16_t(stock.borderStyle));
    w.Write(std::uint8_t(stock.enabled ? 1 : 0));
    w.Write(kLinkDataVersion);
    for (const GaugePropDef& d : GaugePropDefs().subspan(1)) {
        // ZBVERSION is always written as kZbVersion, and DownLoadValue as a single 0 byte,
        // whatever props holds for them.
        if (d.prop == GaugeProp::ZBVERSION)
            w.Write(kZbVersion);
        else if (d.prop == GaugeProp::DownLoadValue)
            w.Write(std::uint8_t(0));
        else
            writeValue(w, d, props);
    }
    return std::move(w.Data());
}

ReadResult Read(std::span<const std::uint8_t> data, GaugeStock& stock, CGaugeProps& props)
{
    // A fresh parser per call, so the error state of one read never leaks into the next.
    return StreamParser(data).Parse(stock, props);
}

} // namespace gaugestream
