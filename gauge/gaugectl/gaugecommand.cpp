/*
 * Implements the gaugectl verbs, each of which creates the gauge through the class registry by its
 * class identifier and then drives it only through the interfaces it exposes. save sets properties
 * with the gauge's set-property method and writes the binary stream; dump loads a stream and
 * prints what the control writes to a property bag; render loads a stream and paints it into a
 * PNG; gallery hands a factory to the gallery sheet. Every error goes to the error stream, and the
 * verb returns 0, 1 or 2 as the usage text and exit codes require.
 */
#include "gauge/gaugectl/gaugecommand.h"

#include "gauge/gaugectl/gallery.h"
#include "gauge/gaugeids.h"
#include "platform/com/componentloader.h"
#include "platform/com/control.h"
#include "platform/com/persist.h"
#include "platform/gdi/painterdc.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

namespace {

// Streams bigger than this are not streams of a gauge.
constexpr qint64 kMaxStreamBytes = 64 * 1024 * 1024;
// Files are read in pieces of at most this size so that the limit is checked as data arrives.
constexpr qint64 kReadChunk = 1024 * 1024;
// Largest width or height accepted from --size, from a WIDTHxHEIGHT argument or from a loaded
// stream's extent.
constexpr int kMaxRenderSide = 8192;

// Formats a result code as "0x" and eight uppercase hex digits, which fits the 16-byte buffer with
// room to spare.
std::string hex(com::HRESULT hr)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", unsigned(hr));
    return buf;
}

// Keeps every value on its own line: control characters and backslashes are escaped.
std::string escaped(const std::string& s)
{
    // Bytes 0x7F and up are escaped as well, so a UTF-8 "é" (0xC3 0xA9) prints as \xC3\xA9 and the
    // output stays ASCII.
    std::string out;
    for (unsigned char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Remembers what the control writes, in the order it writes it.
class OrderedBag final : public com::IPropertyBag {
public:
    // The bag only records writes, so any read the control tries is refused.
    com::HRESULT Read(std::string_view, com::Variant&) override { return com::E_INVALIDARG; }
    com::HRESULT Write(std::string_view name, const com::Variant& value) override
    {
        entries.emplace_back(std::string(name), value);
        return com::S_OK;
    }
    std::vector<std::pair<std::string, com::Variant>> entries;
};

// Fills out with the whole file, or fails with a message on open errors, read errors, or content
// over kMaxStreamBytes. On a failed open, out is left untouched.
bool readFile(const QString& path, QByteArray& out, std::ostream& err)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err << "gaugectl: cannot read " << path.toStdString() << "\n";
        return false;
    }
    // Devices and pipes tell no size: the file is read up to one byte past the limit.
    out.clear();
    for (;;) {
        // Never asks for more than one byte past the limit: after exactly 64 MiB has been read,
        // the next request is for 1 byte, and any byte that comes back proves the file is too
        // large.
        const QByteArray chunk = f.read(std::min(kReadChunk, kMaxStreamBytes + 1 - out.size()));
        if (chunk.isEmpty())
            break;
        if (out.size() + chunk.size() > kMaxStreamBytes) {
            out.clear();
            err << "gaugectl: " << path.toStdString() << " holds more than "
                << kMaxStreamBytes / (1024 * 1024) << " MiB, the most gaugectl reads\n";
            return false;
        }
        out += chunk;
    }
    // An empty read ends the loop both at end of file and on error, so the device's error state
    // tells the two apart.
    if (f.error() != QFileDevice::NoError) {
        err << "gaugectl: cannot read " << path.toStdString() << ": "
            << f.errorString().toStdString() << "\n";
        return false;
    }
    return true;
}

} // namespace

CGaugeCommand::CGaugeCommand(com::ClassRegistry registry, std::ostream& out, std::ostream& err)
    : m_registry(std::move(registry)), m_out(out), m_err(err)
{}

// Exit code 2 marks a usage error, which is separate from code 1 for a failed operation.
int CGaugeCommand::usage()
{
    m_err << "usage: gaugectl save OUT [--size=WIDTHxHEIGHT] [NAME=VALUE|NAME=@FILE ...]\n"
             "       gaugectl dump IN\n"
             "       gaugectl render IN OUT.png [WIDTHxHEIGHT]\n"
             "       gaugectl gallery OUT.png\n";
    return 2;
}

// The first argument picks the verb and the remaining ones go to it; an unknown verb prints the
// usage text.
int CGaugeCommand::Run(const QStringList& args)
{
    if (args.isEmpty())
        return usage();
    const QString verb = args.first();
    const QStringList rest = args.mid(1);
    if (verb == "save")
        return save(rest);
    if (verb == "dump")
        return dump(rest);
    if (verb == "render")
        return render(rest);
    if (verb == "gallery")
        return gallery(rest);
    return usage();
}

namespace {

// Either an IDispatch pointer with exit code 0, or a null pointer with exit code 1 after the
// creation error has been printed.
struct Created {
    com::ComPtr<com::IDispatch> dispatch;
    int exitCode = 0;
};

Created create(const com::ClassRegistry& registry, std::ostream& err)
{
    const com::CreateResult r = com::createInstance(registry, gauge::kClsid, com::IDispatch::iid);
    if (!r.ok()) {
        err << "gaugectl: " << r.message() << "\n";
        return {{}, 1};
    }
    // The cast is valid because the instance was requested with IDispatch's interface identifier.
    return {com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(r.object.get())), 0};
}

// Accepts 1 to 5 digits on each side of the "x", with each side between 1 and kMaxRenderSide:
// "200x100" passes, while "0x5", "9000x10" and "200 x 100" give nullopt.
std::optional<QSize> parseSize(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QSize s(m.captured(1).toInt(), m.captured(2).toInt());
    if (s.width() < 1 || s.height() < 1 || s.width() > kMaxRenderSide ||
        s.height() > kMaxRenderSide)
        return std::nullopt;
    return s;
}

// Reads the file and loads it through IPersistStream, returning 0 or exit code 1 after a printed
// error.
int loadStream(com::IDispatch& control, const QString& path, std::ostream& err)
{
    QByteArray bytes;
    if (!readFile(path, bytes, err))
        return 1;
    auto persist = com::ComPtr<com::IDispatch>(&control).as<com::IPersistStream>();
    com::ExcepInfo info;
    const com::HRESULT hr = persist->Load(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())},
        &info);
    if (com::failed(hr)) {
        // Prints the control's own error code when it filled one in, and otherwise the returned
        // result.
        err << "gaugectl: " << hex(info.code ? info.code : hr) << " " << info.description << "\n";
        return 1;
    }
    return 0;
}

} // namespace

// The first argument is the output file. Each later one is either --size or NAME=VALUE, and all of
// them are parsed and files read before the control is created, so a bad argument fails without
// touching the control.
int CGaugeCommand::save(const QStringList& args)
{
    if (args.isEmpty())
        return usage();
    std::vector<std::pair<QString, QByteArray>> sets;
    std::optional<QSize> size;
    for (const QString& a : args.mid(1)) {
        if (a.startsWith("--size=")) {
            size = parseSize(a.mid(7));
            if (!size)
                return usage();
            continue;
        }
        const int eq = a.indexOf('=');
        // This rejects both an argument without "=" (index -1) and an empty name (index 0).
        if (eq <= 0)
            return usage();
        QByteArray value = a.mid(eq + 1).toLatin1();
        // NAME=@FILE replaces the value with the file's bytes; the file name is what follows the
        // "@" in the Latin-1 argument.
        if (value.startsWith('@') && !readFile(QString::fromLatin1(value.mid(1)), value, m_err))
            return 1;
        sets.emplace_back(a.left(eq), value);
    }
    Created c = create(m_registry, m_err);
    if (!c.dispatch)
        return c.exitCode;
    if (size)
        c.dispatch.as<com::IControl>()->SetExtent(size->width(), size->height());
    // Properties are set in command-line order through the set-property method, which takes the
    // name and value as strings. Anything other than a true Bool result stops the command with
    // exit code 1, and nothing is written.
    for (const auto& [name, value] : sets) {
        const com::Variant call[] = {com::Variant(name.toStdString()),
                                     com::Variant(value.toStdString())};
        com::Variant ok;
        c.dispatch->Invoke(gauge::DispQXSetProperty, com::InvokeKind::Method, call, &ok, nullptr);
        if (ok.type() != com::VarType::Bool || !ok.boolValue()) {
            m_err << "gaugectl: cannot set " << name.toStdString() << " to \""
                  << escaped(value.toStdString()) << "\"\n";
            return 1;
        }
    }
    std::vector<std::uint8_t> stream;
    c.dispatch.as<com::IPersistStream>()->Save(stream);
    // QSaveFile writes to a temporary file and only replaces the target on commit, so a failed
    // write leaves any existing file alone.
    QSaveFile out(args.first());
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(stream.data()), qint64(stream.size())) !=
            qint64(stream.size()) ||
        !out.commit()) {
        m_err << "gaugectl: cannot write " << args.first().toStdString() << "\n";
        return 1;
    }
    return 0;
}

int CGaugeCommand::dump(const QStringList& args)
{
    if (args.size() != 1)
        return usage();
    Created c = create(m_registry, m_err);
    if (!c.dispatch)
        return c.exitCode;
    if (const int rc = loadStream(*c.dispatch.get(), args.first(), m_err))
        return rc;
    // The control's property-bag save gives one NAME=value line per entry, in the order the
    // control writes them, with values escaped so each stays on one line.
    OrderedBag bag;
    c.dispatch.as<com::IPersistPropertyBag>()->Save(bag);
    for (const auto& [name, value] : bag.entries) {
        std::string text;
        value.toStr(text);
        m_out << name << "=" << escaped(text) << "\n";
    }
    return 0;
}

int CGaugeCommand::render(const QStringList& args)
{
    if (args.size() < 2 || args.size() > 3)
        return usage();
    std::optional<QSize> size;
    if (args.size() == 3 && !(size = parseSize(args[2])))
        return usage();
    Created c = create(m_registry, m_err);
    if (!c.dispatch)
        return c.exitCode;
    if (const int rc = loadStream(*c.dispatch.get(), args.first(), m_err))
        return rc;
    const auto control = c.dispatch.as<com::IControl>();
    int w = 0;
    int h = 0;
    // A requested size is stored first and then read back, so the image gets the control's pixel
    // extent after its himetric round trip, or the stream's own extent when no size is given.
    if (size)
        control->SetExtent(size->width(), size->height());
    control->GetExtent(w, h);
    if (w < 1 || h < 1 || w > kMaxRenderSide || h > kMaxRenderSide) {
        m_err << "gaugectl: the control's size " << w << "x" << h << " cannot be rendered\n";
        return 1;
    }
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        gdi::PainterDC dc(&image);
        control->Draw(dc, {0, 0, w, h});
    }
    if (!image.save(args[1], "PNG")) {
        m_err << "gaugectl: cannot write " << args[1].toStdString() << "\n";
        return 1;
    }
    return 0;
}

int CGaugeCommand::gallery(const QStringList& args)
{
    if (args.size() != 1)
        return usage();
    // The factory records whether any creation failed. In that case create has already printed its
    // message, so the sheet's error is not printed a second time.
    bool created = true;
    const gallery::Factory factory = [&]() -> com::ComPtr<com::IDispatch> {
        Created c = create(m_registry, m_err);
        created = created && c.dispatch;
        return c.dispatch;
    };
    QString error;
    const QImage sheet = gallery::RenderSheet(factory, &error);
    if (sheet.isNull()) {
        if (created)
            m_err << "gaugectl: " << error.toStdString() << "\n";
        return 1;
    }
    if (!sheet.save(args.first(), "PNG")) {
        m_err << "gaugectl: cannot write " << args.first().toStdString() << "\n";
        return 1;
    }
    return 0;
}
