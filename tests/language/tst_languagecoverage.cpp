// The shipped language files against the texts the console can look up (consoletexts.h
// says where they are collected): each shipped file translates every text but the exempt
// ones below, holds no text that nothing looks up, keeps each translation's placeholders
// and menu mnemonic, and reads as the console reads it (UTF-8, its name on the first line).
#include "shell/languagetable.h"
#include "tests/language/consoletexts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// Texts that stay English in every language, and why.
struct Exempt {
    const char* text;
    const char* reason;
};
const Exempt kExempt[] = {
    {"Gridwarden", "the product's name"},
};

const QString kSource = QStringLiteral(GW_SOURCE_DIR);

QStringList consoleFolders()
{
    // Every folder of the console's own code; the engine stand-in is read apart.
    const QStringList notConsole{
        QStringLiteral("bench"),   QStringLiteral("build"),     QStringLiteral("cmake"),
        QStringLiteral("docs"),    QStringLiteral("packaging"), QStringLiteral("resources"),
        QStringLiteral("scripts"), QStringLiteral("standins"),  QStringLiteral("tests")};
    QStringList folders{kSource};
    for (const QString& name : QDir(kSource).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!notConsole.contains(name) && !name.startsWith(QLatin1Char('.')))
            folders << kSource + QLatin1Char('/') + name;
    return folders.mid(1);
}

const langtest::Texts& consoleTexts()
{
    static const langtest::Texts texts = [] {
        langtest::Texts all;
        for (const QString& ui : QDir(kSource + QStringLiteral("/resources/dialogs"))
                                     .entryList({QStringLiteral("*.ui")}))
            all.insert(
                langtest::templateTexts(kSource + QStringLiteral("/resources/dialogs/") + ui));
        all.insert(langtest::codeTexts(consoleFolders()));
        all.insert(langtest::engineTexts(kSource + QStringLiteral("/standins/engine"), nullptr));
        return all;
    }();
    return texts;
}

QSet<QString> folded(const QStringList& texts)
{
    QSet<QString> set;
    for (const QString& t : texts)
        set.insert(t.toCaseFolded());
    return set;
}

bool isExempt(const QString& text)
{
    for (const Exempt& e : kExempt)
        if (text == QLatin1String(e.text))
            return true;
    return false;
}

// %1, %s, %d, %%, %2.3g: what the code fills in or prints as it stands.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("%(?:\\d+|[0-9.]*[a-zA-Z]|%)"));
    QStringList found;
    for (const QRegularExpressionMatch& m : pattern.globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

int mnemonics(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("&[^&\\s]"));
    return int(text.count(pattern));
}

struct LanguageFile {
    QString code;
    QByteArray contents;
    QList<LanguageTable::Entry> entries;
};

QList<LanguageFile> shippedFiles()
{
    QList<LanguageFile> files;
    const QDir dir(kSource + QStringLiteral("/resources/language"));
    for (const QString& name : dir.entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        LanguageFile lf{name.left(2), file.readAll(), {}};
        lf.entries = LanguageTable::parse(lf.contents);
        files << lf;
    }
    return files;
}

class LanguageCoverage : public ::testing::TestWithParam<LanguageFile> {};

TEST(ConsoleTexts, AreFoundWhereverTheyAreWritten)
{
    // A small source: a look-up, a constant it names, a marked text, the message box's
    // text, a literal outside all of them, and a comment.
    const QString code = QStringLiteral(
        "const char* const kNames[] = {\"Alpha\", \"Beta\"};\n"
        "// Translate(\"In a comment\")\n"
        "QString a() { return Translate(kNames[0]) + Translate(x ? \"Yes\" : \"No\"); }\n"
        "QString b() { return QStringLiteral(GW_TEXT(\"Marked \" \"and joined\")); }\n"
        "void c() { GwMessageBox::show(QStringLiteral(\"Told\"), this, "
        "QStringLiteral(\"Caption\")); }\n"
        "const char* d = \"Left alone\";\n");
    const QString folder =
        qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath()) + QStringLiteral("/consoletexts");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/sample.cpp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(code.toUtf8());
    file.close();
    const QStringList found = langtest::codeTexts({folder}).keys();
    EXPECT_EQ(found, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                  QStringLiteral("Marked and joined"), QStringLiteral("No"),
                                  QStringLiteral("Told"), QStringLiteral("Yes")}));
}

TEST(ConsoleTexts, CanEachBeAKeyOfALanguageFile)
{
    // A file's lines are its keys: a text with a line break can never be translated.
    for (const auto& [text, where] : consoleTexts().asKeyValueRange())
        EXPECT_FALSE(text.contains(QLatin1Char('\n')))
            << where.toStdString() << ": \"" << text.toStdString()
            << "\" spans lines; look up each line apart";
    EXPECT_FALSE(consoleTexts().isEmpty());
    EXPECT_TRUE(consoleTexts().contains(QStringLiteral("Runtime Remaining"))); // the engine's
    EXPECT_TRUE(consoleTexts().contains(QStringLiteral("Display Options")));   // a template's
    EXPECT_TRUE(consoleTexts().contains(QStringLiteral("E&xit")));             // the menu's
    for (const Exempt& e : kExempt)
        EXPECT_TRUE(consoleTexts().contains(QLatin1String(e.text)))
            << e.text << " is exempt but nothing looks it up";
}

TEST_P(LanguageCoverage, TranslatesEveryTextTheConsoleLooksUp)
{
    QStringList keys;
    for (const LanguageTable::Entry& e : GetParam().entries)
        keys << e.key;
    const QSet<QString> inFile = folded(keys);
    for (const auto& [text, where] : consoleTexts().asKeyValueRange())
        if (!isExempt(text) && !inFile.contains(text.toCaseFolded()))
            ADD_FAILURE() << GetParam().code.toStdString() << " lacks \"" << text.toStdString()
                          << "\" (" << where.toStdString() << ")";
}

TEST_P(LanguageCoverage, HoldsNoTextThatNothingLooksUp)
{
    const QSet<QString> looked = folded(consoleTexts().keys());
    QSet<QString> seen;
    for (const LanguageTable::Entry& e : GetParam().entries) {
        EXPECT_TRUE(looked.contains(e.key.toCaseFolded()))
            << GetParam().code.toStdString() << ": nothing looks up \"" << e.key.toStdString()
            << "\" (stale)";
        EXPECT_FALSE(isExempt(e.key)) << "\"" << e.key.toStdString() << "\" stays English";
        EXPECT_TRUE(!seen.contains(e.key.toCaseFolded()))
            << GetParam().code.toStdString() << ": \"" << e.key.toStdString() << "\" twice";
        seen.insert(e.key.toCaseFolded());
    }
}

TEST_P(LanguageCoverage, KeepsPlaceholdersAndMnemonics)
{
    for (const LanguageTable::Entry& e : GetParam().entries) {
        EXPECT_EQ(placeholders(e.text), placeholders(e.key))
            << GetParam().code.toStdString() << ": \"" << e.key.toStdString() << "\" -> \""
            << e.text.toStdString() << "\"";
        EXPECT_EQ(mnemonics(e.text), mnemonics(e.key))
            << GetParam().code.toStdString() << ": \"" << e.key.toStdString() << "\" -> \""
            << e.text.toStdString() << "\"";
        EXPECT_FALSE(e.text.trimmed().isEmpty()) << e.key.toStdString();
    }
}

TEST_P(LanguageCoverage, ReadsAsTheConsoleReadsIt)
{
    // UTF-8 throughout, or the reader would take a line as the Western code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString whole = utf8(GetParam().contents);
    EXPECT_FALSE(utf8.hasError()) << GetParam().code.toStdString() << " is not UTF-8";
    EXPECT_TRUE(whole.startsWith(QStringLiteral("Language="))) << GetParam().code.toStdString();
    // Its name is its own (and never a key of itself).
    EXPECT_FALSE(whole.section(QLatin1Char('\n'), 0, 0).mid(9).trimmed().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageCoverage, ::testing::ValuesIn(shippedFiles()),
                         [](const auto& info) { return info.param.code.toStdString(); });

TEST(ShippedLanguages, AreGermanAndFrench)
{
    QStringList codes;
    for (const LanguageFile& f : shippedFiles())
        codes << f.code;
    EXPECT_EQ(codes, (QStringList{QStringLiteral("de"), QStringLiteral("fr")}));
}

} // namespace
