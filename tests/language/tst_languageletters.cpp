// The letters German and French need beyond ASCII, as the shipped files give them: each
// arrives in a shown window as the letter it is (not as the bytes of another code page)
// and the console's font draws it.
#include "shell/languagetable.h"
#include "shell/translatewindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

struct Letters {
    const char* code;
    const char* letters;
};

void PrintTo(const Letters& l, std::ostream* out)
{
    *out << l.code;
}

class ShippedLetters : public ::testing::TestWithParam<Letters> {
protected:
    void TearDown() override { languageTable().load(QStringLiteral("EN")); }
};

TEST_P(ShippedLetters, ReachAWindowAndAreDrawn)
{
    LanguageTable& table = languageTable();
    table.setDirectory(QStringLiteral(GW_ROOT_DIR "/language/"));
    ASSERT_TRUE(table.code() == QLatin1String(GetParam().code) ||
                table.load(QString::fromLatin1(GetParam().code)));
    for (const QChar letter : QString::fromUtf8(GetParam().letters)) {
        // The first entry that holds the letter, shown as the console shows a caption.
        const auto entry = std::find_if(table.entries().cbegin(), table.entries().cend(),
                                        [&](const auto& e) { return e.text.contains(letter); });
        ASSERT_NE(entry, table.entries().cend())
            << "no translation holds " << QString(letter).toStdString();
        QWidget window;
        QLabel caption(entry->key, &window);
        TranslateWindow(&window, true);
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(caption.text().toStdString(), entry->text.toStdString());
        EXPECT_TRUE(caption.text().contains(letter)) << entry->key.toStdString();
        EXPECT_TRUE(QFontMetrics(caption.font()).inFont(letter))
            << "the font has no " << QString(letter).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLetters,
                         ::testing::Values(Letters{"de", "äöüßÄÜ"}, Letters{"fr", "éèçàœêûÉÀ«»"}),
                         [](const auto& info) { return std::string(info.param.code); });

} // namespace
