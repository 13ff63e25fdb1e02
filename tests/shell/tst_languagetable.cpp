/*
 * Checks LanguageTable, which turns .lng files into key and text entries and answers translate()
 * from them, and the language list built on it. parse() is tested directly on bytes. A fixture
 * then writes files into a scratch folder, points the table at it and loads languages by their
 * two-letter code. Lookups ignore case and fall back to the key, English needs no file and has no
 * entries, and a failed load leaves the current language as it was. availableLanguages and
 * fillLanguageList offer English plus each two-letter file, naming them through the loaded table.
 */
#include "shell/languagelist.h"
#include "shell/languagetable.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Entries = QList<LanguageTable::Entry>;

// One parse case: the file's bytes and the entries expected, in order.
struct ParseCase {
    const char* name;
    QByteArray file;
    Entries expected;
};

class LanguageParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LanguageParse, Entries)
{
    const Entries actual = LanguageTable::parse(GetParam().file);
    ASSERT_EQ(actual.size(), GetParam().expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].key, GetParam().expected[i].key) << i;
        EXPECT_EQ(actual[i].text, GetParam().expected[i].text) << i;
    }
}

// A key is a whole bracketed line, kept exactly, and its text is the next non-blank line, trimmed
// at both ends. Lines before the first key are skipped, and a key followed straight by another key
// gets no entry. A repeated key replaces the earlier text but keeps its place, and keys that
// differ only in case stay separate entries. Bytes that are not valid UTF-8 are read in the
// Western code page.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageParse,
    ::testing::Values(
        ParseCase{"TranslationTrimmed",
                  "[Log &In...]\n  Anmelden...  \n",
                  {{"Log &In...", "Anmelden..."}}},
        ParseCase{"InnerSpacesKept",
                  "[Battery is OK]\r\nBatterie OK\r\n",
                  {{"Battery is OK", "Batterie OK"}}},
        ParseCase{"SpacesInsideBracketsKept", "[ Battery is OK ]\nx\n", {{" Battery is OK ", "x"}}},
        ParseCase{"FirstLineOnlyAndBlankLinesSkipped",
                  "Language=Deutsch\nstray\n[A]\n\n\tB\nC\n",
                  {{"A", "B"}}},
        ParseCase{"KeyFollowedByKeyHasNoEntry", "[A]\n[B]\nb\n", {{"B", "b"}}},
        ParseCase{
            "LaterDuplicateReplaces", "[A]\none\n[B]\nb\n[A]\ntwo\n", {{"A", "two"}, {"B", "b"}}},
        ParseCase{"CaseVariantsKept", "[Ok]\n1\n[OK]\n2\n", {{"Ok", "1"}, {"OK", "2"}}},
        ParseCase{"EmptyKey", "[]\nnothing\n", {{"", "nothing"}}},
        ParseCase{"LoneBracketIsText", "[A]\n[\n", {{"A", "["}}},
        ParseCase{"Latin1Fallback", "[Yes]\nJ\xe4\n", {{"Yes", QString::fromLatin1("J\xe4")}}},
        ParseCase{"Utf8", "[Yes]\nJ\xc3\xa4\n", {{"Yes", QString::fromLatin1("J\xe4")}}},
        // German and French letters, the ligature that Latin-1 lacks among them, written
        // by an editor in UTF-8 or in the Western code page.
        ParseCase{
            "Utf8Letters",
            "[Letters]\n\xc3\xa4 \xc3\xb6 \xc3\xbc \xc3\x9f \xc3\xa9 \xc3\xa8 \xc3\xa7 \xc3\xa0 "
            "\xc5\x93 \xc5\x92\n",
            {{"Letters", QStringLiteral("ä ö ü ß é è ç à œ Œ")}}},
        ParseCase{"WesternCodePageLetters",
                  "[Letters]\n\xe4 \xf6 \xfc \xdf \xe9 \xe8 \xe7 \xe0 \x9c \x8c \x80 \x85\n",
                  {{"Letters", QStringLiteral("ä ö ü ß é è ç à œ Œ € …")}}},
        ParseCase{"NulBytesDoNotStop",
                  QByteArray("[A]\na\0b\n[B]\nc\n", 14),
                  {{"A", QString::fromUtf8(QByteArray("a\0b", 3))}, {"B", "c"}}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

class LanguageFiles : public ::testing::Test {
protected:
    void SetUp() override { table.setDirectory(dir.path() + "/"); }
    void write(const QString& name, const QByteArray& contents)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    QTemporaryDir dir;
    LanguageTable table;
};

TEST_F(LanguageFiles, TranslateWithAndWithoutMarker)
{
    write("DE.lng", "Language=Deutsch\n[Battery is OK]\nBatterie in Ordnung\n");
    // Before any load the table is English, so a key comes back as itself.
    EXPECT_EQ(table.translate("Battery is OK"), "Battery is OK");
    table.setMissingMarker(true);
    EXPECT_EQ(table.translate("Missing"), "Missing") << "English never shows the marker";
    ASSERT_TRUE(table.load("DE"));
    EXPECT_EQ(table.translate("battery IS ok"), "Batterie in Ordnung");
    // The marker replaces only texts missing from a loaded non-English table, and lookups there
    // ignore case.
    EXPECT_EQ(table.translate("Missing"), "XXXXX");
    table.setMissingMarker(false);
    EXPECT_EQ(table.translate("Missing"), "Missing");
}

struct LookupCase {
    const char* name;
    QString key;
    QString expected;
};

// Lets gtest print a failing case by its name instead of its raw fields.
void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name;
}

class LanguageLookup : public LanguageFiles, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LanguageLookup, FindsTheFirstEntryWithoutRegardToCase)
{
    // The file holds case variants of OK and two A keys, so the lookups show which of them
    // answers.
    write("DE.lng", "[Battery is OK]\nBatterie in Ordnung\n[Ok]\nerstes\n[OK]\nzweites\n"
                    "[\xc3\x84ndern]\nWechseln\n[Stra\xc3\x9f"
                    "e]\nGasse\n[A]\neins\n[A]\nzwei\n");
    ASSERT_TRUE(table.load("DE"));
    EXPECT_EQ(table.translate(GetParam().key), GetParam().expected);
}

// Case is folded for non-ASCII letters too, and ß in upper-case text matches itself rather than
// being expanded. Blanks are not squeezed, so an extra blank misses, and a missing key returns
// itself.
INSTANTIATE_TEST_SUITE_P(
    Keys, LanguageLookup,
    ::testing::Values(LookupCase{"Exact", "Battery is OK", "Batterie in Ordnung"},
                      LookupCase{"OtherCase", "bATTERY IS ok", "Batterie in Ordnung"},
                      LookupCase{"CaseVariantsAnswerInFileOrder", "oK", "erstes"},
                      LookupCase{"NonAsciiCase", QString::fromUtf8("\xc3\xa4NDERN"), "Wechseln"},
                      LookupCase{"SharpS",
                                 QString::fromUtf8("STRA\xc3\x9f"
                                                   "E"),
                                 "Gasse"},
                      LookupCase{"LaterDuplicateReplaces", "a", "zwei"},
                      LookupCase{"BlanksCount", "Battery  is OK", "Battery  is OK"},
                      LookupCase{"Missing", "Battery", "Battery"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageFiles, ANewLanguageAnswersWithItsOwnEntriesOnly)
{
    write("DE.lng", "[Yes]\nJa\n[No]\nNein\n");
    write("FR.lng", "[yes]\nOui\n");
    ASSERT_TRUE(table.load("DE"));
    // Loading FR drops every DE entry, so a key that only DE had falls back to itself.
    ASSERT_TRUE(table.load("FR"));
    EXPECT_EQ(table.translate("YES"), "Oui");
    EXPECT_EQ(table.translate("No"), "No");
    // EN always loads and empties the table, and DE can be loaded again after it.
    ASSERT_TRUE(table.load("EN"));
    ASSERT_TRUE(table.load("DE"));
    EXPECT_EQ(table.translate("no"), "Nein");
}

TEST_F(LanguageFiles, FailedLoadsKeepTheLanguage)
{
    write("DE.lng", "[Yes]\nJa\n");
    ASSERT_TRUE(table.load("DE"));
    // load() returns false for the current language, for a code without a file and for a code that
    // is not two letters, and in each case keeps the table as it was.
    EXPECT_FALSE(table.load("DE")) << "already current";
    EXPECT_FALSE(table.load("FR")) << "no file";
    EXPECT_FALSE(table.load("DEU"));
    EXPECT_FALSE(table.load("D"));
    EXPECT_EQ(table.code(), "DE");
    EXPECT_EQ(table.translate("Yes"), "Ja");
    ASSERT_TRUE(table.load("EN"));
    // English has no entries, so every key falls back to itself.
    EXPECT_TRUE(table.entries().isEmpty());
    EXPECT_EQ(table.translate("Yes"), "Yes");
}

TEST_F(LanguageFiles, HugeFileLoads)
{
    QByteArray big;
    // 100000 small entries, plus one text of 100000 characters, test the parser on size rather
    // than on its rules.
    for (int i = 0; i < 100000; ++i)
        big += "[Key " + QByteArray::number(i) + "]\nText " + QByteArray::number(i) + "\n";
    big += "[Long]\n" + QByteArray(100000, 'x') + "\n";
    write("XX.lng", big);
    ASSERT_TRUE(table.load("XX"));
    EXPECT_EQ(table.entries().size(), 100001);
    // The lookup ignores case even in a table of 100001 entries.
    EXPECT_EQ(table.translate("key 99999"), "Text 99999");
    EXPECT_EQ(table.translate("Long").size(), 100000);
}

TEST_F(LanguageFiles, LanguageListOffersTwoLetterFiles)
{
    write("DE.lng", "Language=Deutsch\n[Deutsch]\nDeutsch (de)\n[English]\nEnglisch\n");
    write("FR.lng", "[Oui]\nOui\n");
    write("ESP.lng", "Language=Espanol\n");
    write("IT.lng", "");
    ASSERT_TRUE(table.load("DE"));
    // English comes first, named by the loaded table's translation. DE is named by translating its
    // Language line and is marked as current. Files without a name line show their code, and
    // ESP.lng is left out because its code has three letters.
    const QList<LanguageChoice> expected{{"Englisch", "EN", false},
                                         {"Deutsch (de)", "DE", true},
                                         {"FR", "FR", false},
                                         {"IT", "IT", false}};
    EXPECT_EQ(availableLanguages(table), expected);

    QComboBox box;
    fillLanguageList(&box, table);
    // The box selects the current language and stores each code as a number.
    EXPECT_EQ(box.currentText(), "Deutsch (de)");
    EXPECT_EQ(box.currentData().toUInt(), LanguageTable::codeNumber("DE"));
    // codeNumber packs the first letter into the high 16 bits: 'D' (68) times 65536 plus 'E' (69)
    // gives 4456517, and codeFromNumber unpacks it.
    EXPECT_EQ(LanguageTable::codeNumber("DE"), 'D' * 65536u + 'E');
    EXPECT_EQ(LanguageTable::codeFromNumber(LanguageTable::codeNumber("FR")), "FR");
}

TEST_F(LanguageFiles, DeletedFileKeepsPreviousLanguage)
{
    write("DE.lng", "[Yes]\nJa\n");
    write("FR.lng", "[Yes]\nOui\n");
    ASSERT_TRUE(table.load("DE"));
    // EN, DE and FR are offered while FR.lng exists.
    ASSERT_EQ(availableLanguages(table).size(), 3);
    QFile::remove(dir.filePath("FR.lng"));
    // Once FR.lng is gone the load fails, and DE stays in use.
    EXPECT_FALSE(table.load("FR"));
    EXPECT_EQ(table.translate("Yes"), "Ja");
}

} // namespace
