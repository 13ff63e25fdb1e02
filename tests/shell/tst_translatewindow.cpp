/*
 * Checks TranslateWindow against a German language file written into a temporary directory, where
 * each bracketed English key is followed by its translation; the fixture loads that table as DE
 * and loads EN again afterwards. One test builds a dialog with a button, a group box holding a
 * check box, a combo box, an empty label, a nested page and a control host, then checks which
 * texts change; the other covers the children flag and the windows that are refused.
 */
#include "shell/languagetable.h"
#include "shell/translatewindow.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class TranslateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile f(dir.filePath("DE.lng"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Options]\nOptionen\n[Cancel]\nAbbrechen\n[Beep]\nPiep\n[Red]\nRot\n"
                "[Blue]\nBlau\n[Inner]\nInnen\n[Page]\nSeite\n[Gauge]\nMessgeraet\n");
        f.close();
        languageTable().setDirectory(dir.path() + "/");
        ASSERT_TRUE(languageTable().load("DE"));
    }
    // languageTable() is shared by every test in the process, so leaving DE loaded would change
    // the texts that later tests see.
    void TearDown() override { languageTable().load("EN"); }
    QTemporaryDir dir;
};

TEST_F(TranslateWindowTest, DialogAndItsControls)
{
    QDialog dialog;
    dialog.setWindowTitle("Options");
    auto* cancel = new QPushButton("Cancel", &dialog);
    auto* group = new QGroupBox("Beep", &dialog);
    auto* inner = new QCheckBox("Inner", group);
    auto* combo = new QComboBox(&dialog);
    combo->addItem("Red", 7);
    combo->addItem("Blue", 8);
    // Unknown has no entry in DE.lng, so it is expected to keep its English text.
    combo->addItem("Unknown", 9);
    auto* empty = new QLabel(&dialog);
    // With the Qt::Widget flag this dialog is a child widget rather than a window, yet its label
    // is expected to stay untranslated.
    auto* page = new QDialog(&dialog, Qt::Widget);
    auto* pageLabel = new QLabel("Page", page);
    auto* host = new QLabel("Gauge", &dialog);
    // The property makes TranslateWindow skip this label even though Gauge has a translation, and
    // makes it refuse the label outright when it is passed as the window itself.
    host->setProperty(kControlHostProperty, true);

    EXPECT_TRUE(TranslateWindow(&dialog, true));
    EXPECT_EQ(dialog.windowTitle(), "Optionen");
    EXPECT_EQ(cancel->text(), "Abbrechen");
    EXPECT_EQ(group->title(), "Piep");
    EXPECT_EQ(inner->text(), "Innen") << "controls inside a group box belong to the dialog";
    EXPECT_EQ(combo->itemText(0), "Rot");
    EXPECT_EQ(combo->itemText(1), "Blau");
    EXPECT_EQ(combo->itemText(2), "Unknown");
    EXPECT_FALSE(combo->itemData(0).isValid()) << "item data is not kept";
    EXPECT_EQ(empty->text(), "");
    EXPECT_EQ(pageLabel->text(), "Page") << "a nested page translates itself";
    EXPECT_EQ(host->text(), "Gauge");
}

TEST_F(TranslateWindowTest, WithoutChildrenAndWithoutWindow)
{
    QDialog dialog;
    dialog.setWindowTitle("Options");
    auto* cancel = new QPushButton("Cancel", &dialog);
    // With false, only the window title is translated, so the button keeps Cancel.
    EXPECT_TRUE(TranslateWindow(&dialog, false));
    EXPECT_EQ(dialog.windowTitle(), "Optionen");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_FALSE(TranslateWindow(nullptr, true));
    QLabel host("Gauge");
    host.setProperty(kControlHostProperty, true);
    EXPECT_FALSE(TranslateWindow(&host, true));
}

} // namespace
