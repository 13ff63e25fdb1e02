// Configure System List and Add System, driven as the operator would, against a real
// settings file.
#include "listctrl/listctrlext.h"
#include "shell/consolesettings.h"
#include "shell/gwmessagebox.h"
#include "systems/addsystemdlg.h"
#include "systems/systemlistdlg.h"
#include "tests/console/docimages.h"
#include "tests/support/brokenfiles.h"
#include "tests/support/shownboxes.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The stray Stale key must vanish when the section is rewritten. The second system has no section
// of its own, so its port reads as "0" until a save writes one.
const QByteArray kStored = "[Application]\nServer Name=ups1\n"
                           "[System List]\nServer0=ups1\nDesc0=server room\nStale=1\n"
                           "Server1=10.0.0.7\nDesc1=\n"
                           "[ups1]\nConnect Port=4000\n";

class SystemListDialog : public ::testing::Test {
protected:
    // Each test starts from a freshly written kStored and an empty record of shown boxes. TearDown
    // stops the scripted answers so they cannot carry into the next test.
    void SetUp() override
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kStored);
        GwMessageBox::Script::clearShown();
    }
    void TearDown() override { GwMessageBox::Script::stop(); }

    // Reads the file back byte for byte, or gives an empty array if it cannot be opened.
    QByteArray stored() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList names(const CSystemListDlg& dialog) const
    {
        QStringList out;
        for (const SystemListRow& row : dialog.systems().rows())
            out << row.name;
        return out;
    }
    // Types into Add System and presses OK; true when it closed.
    bool addThroughDialog(CSystemListDlg& list, const QString& name, const QString& port = {},
                          const QString& description = {})
    {
        // accept() runs the name check. A refusal shows a box and leaves the result not Accepted,
        // which is what the return value reports.
        CAddSystemDlg add(list);
        add.nameEdit()->setText(name);
        add.portEdit()->setText(port);
        add.descriptionEdit()->setText(description);
        add.accept();
        return add.result() == QDialog::Accepted;
    }

    QTemporaryDir dir;
    QString path = dir.filePath("gwclient.ini");
    ConsoleSettings settings{path};
    QList<QPointer<QDialog>> registered;
    // Collects each dialog the list dialog registers. QPointer entries turn null once their dialog
    // is destroyed.
    CSystemListDlg::RegisterDialog registerDialog = [this](QDialog* d) { registered << d; };
};

TEST_F(SystemListDialog, OpensWithTheStoredListAndOnlyPortAndDescriptionEditable)
{
    // The constructor registers the dialog once. Column 1 holds the port and column 2 the
    // description. Only those two columns are editable, and row 0 is selected when no name is
    // handed in.
    CSystemListDlg dialog(settings, registerDialog);
    EXPECT_EQ(registered.size(), 1);
    CListCtrlExt* grid = dialog.grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_FALSE(grid->wholeRowSelection());
    EXPECT_EQ(grid->itemText(0, 1), "4000");
    EXPECT_EQ(grid->itemText(1, 1), "0");
    EXPECT_EQ(grid->itemText(0, 2), "server room");
    EXPECT_FALSE(grid->isEditable(0, 0));
    EXPECT_TRUE(grid->isEditable(1, 1));
    EXPECT_TRUE(grid->isEditable(1, 2));
    EXPECT_EQ(grid->selectedRow(), 0);
}

TEST_F(SystemListDialog, OkRewritesTheSectionAndHandsBackTheFocusedSystem)
{
    // The third argument names the system to focus, so its row is selected. accept() rewrites the
    // list, drops Stale, and writes a port section even for the system that had none.
    CSystemListDlg dialog(settings, registerDialog, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(dialog.grid()->selectedRow(), 1);
    dialog.accept();
    EXPECT_EQ(dialog.name(), "10.0.0.7");
    const QByteArray after = stored();
    EXPECT_FALSE(after.contains("Stale")) << after.toStdString();
    EXPECT_TRUE(after.contains("[10.0.0.7]\nConnect Port=0")) << after.toStdString();

    // A name that is not in the list selects no row. Clearing the current item makes sure nothing
    // is focused, so name() must fall back to the name handed in.
    CSystemListDlg unknown(settings, registerDialog, QStringLiteral("elsewhere"));
    EXPECT_EQ(unknown.grid()->selectedRow(), -1);
    unknown.grid()->setCurrentItem(nullptr);
    unknown.accept();
    EXPECT_EQ(unknown.name(), "elsewhere") << "no focused row keeps the name handed in";
}

TEST_F(SystemListDialog, CancelOrAnOutsideCloseWritesNothing)
{
    // The single Yes answers the delete question. The loop covers both an ordinary cancel and
    // result 5, a close from outside the dialog's own buttons. In each case the add and the delete
    // must stay in memory and leave the file byte-identical.
    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    for (const int result : {int(QDialog::Rejected), 5}) {
        CSystemListDlg dialog(settings, registerDialog);
        EXPECT_TRUE(addThroughDialog(dialog, "ups9", "4009"));
        dialog.deleteSystem();
        dialog.done(result);
        EXPECT_EQ(stored(), kStored);
    }
}

TEST_F(SystemListDialog, AFailedSaveKeepsTheOldListWholeAndSaysSo)
{
    // The Ok answer dismisses the error box that the failed save shows.
    GwMessageBox::Script::answerWith({GwMessageBox::IdOk});
    CSystemListDlg dialog(settings, registerDialog);
    // Forty rows with 40-character descriptions make the new text far larger than the write limit
    // below.
    for (int i = 0; i < 40; ++i)
        dialog.addRow(QStringLiteral("system%1").arg(i), "1", QString(40, 'd'), false);
    {
        // The size limit lets a write go only 100 bytes past the old file, so the save fails
        // partway. It lasts only for this block, so reading the file back afterwards is not
        // limited.
        brokenfiles::FileSizeLimit fullDisk(kStored.size() + 100);
        dialog.accept();
    }
    EXPECT_EQ(stored(), kStored);
    EXPECT_EQ(gwtest::shownBoxTexts(), QStringList{"Error: System List update failed"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "the dialog closes anyway";
}

// For the notes: Add System with the box of a refused address beside it.
void saveRefusalPicture(CSystemListDlg& list)
{
    // Runs only when GW_DOC_IMAGES is set. Scripted answers are stopped first, so the refusal box
    // can be shown modeless beside the dialog and captured.
    if (qEnvironmentVariableIsEmpty("GW_DOC_IMAGES"))
        return;
    GwMessageBox::Script::stop();
    CAddSystemDlg add(list);
    add.nameEdit()->setText("10.1.2.3.4");
    add.show();
    QDialog* box = GwMessageBox::showModeless("Invalid IP Address", &add);
    ASSERT_NE(box, nullptr);
    box->show();
    const QPixmap dialog = add.grab();
    const QPixmap message = box->grab();
    // The two captures are placed side by side with a 16-pixel gap on a dark gray field as tall as
    // the taller one.
    QPixmap both(dialog.width() + message.width() + 16,
                 std::max(dialog.height(), message.height()));
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, dialog);
    painter.drawPixmap(dialog.width() + 16, 0, message);
    painter.end();
    // The composite sits in a label sized to it, so saveDocImage captures exactly the two images.
    box->close();
    QLabel picture;
    picture.setPixmap(both);
    picture.resize(both.size());
    saveDocImage(&picture, "add-system-invalid-address.png");
}

TEST_F(SystemListDialog, AddSystemRefusesWithTheRightMessageAndAddsWhatPasses)
{
    // With no answers queued, each refusal is only recorded, and Add System stays open, so
    // addThroughDialog returns false. The four texts must come in the order of the four attempts.
    GwMessageBox::Script::answerWith({});
    CSystemListDlg dialog(settings, registerDialog);
    EXPECT_FALSE(addThroughDialog(dialog, "  "));
    EXPECT_FALSE(addThroughDialog(dialog, "ups1"));
    EXPECT_FALSE(addThroughDialog(dialog, "ups1.lan"));
    EXPECT_FALSE(addThroughDialog(dialog, "10.1.2.3.4"));
    EXPECT_EQ(gwtest::shownBoxTexts(),
              QStringList({"A system name is required", "This system name is already in use",
                           "Invalid system name", "Invalid IP Address"}));
    // Name, port and description are all trimmed, and the address is normalised before it is
    // stored.
    EXPECT_TRUE(addThroughDialog(dialog, " 010.001.2.30 ", " 4005 ", " lab "));
    // A name that differs from a stored one only in case passes, since names compare with case.
    EXPECT_TRUE(addThroughDialog(dialog, "UPS1"));
    EXPECT_EQ(names(dialog), QStringList({"ups1", "10.0.0.7", "10.1.2.30", "UPS1"}));
    EXPECT_EQ(dialog.systems().rows()[2].port, "4005");
    EXPECT_EQ(dialog.systems().rows()[2].description, "lab");
    EXPECT_EQ(dialog.grid()->selectedRow(), 3) << "the new row is selected";
    saveRefusalPicture(dialog);
}

TEST_F(SystemListDialog, DeleteAsksAndTheLastDeleteDisablesIt)
{
    // Answers are used in order: No for the first question, Yes for the next two.
    GwMessageBox::Script::answerWith(
        {GwMessageBox::IdNo, GwMessageBox::IdYes, GwMessageBox::IdYes});
    CSystemListDlg dialog(settings, registerDialog);
    auto* remove = dialog.findChild<QPushButton*>("remove");
    // Row 0 is selected at open, so the first delete asks about it, and No keeps it.
    dialog.deleteSystem();
    EXPECT_EQ(dialog.systems().size(), 2) << "No keeps the row";
    ASSERT_EQ(GwMessageBox::Script::shown().size(), 1);
    EXPECT_EQ(GwMessageBox::Script::shown()[0].text, "Delete selected system?");
    EXPECT_EQ(
        GwMessageBox::Script::shown()[0].flags,
        unsigned(GwMessageBox::YesNo | GwMessageBox::IconQuestion | GwMessageBox::SystemModal));
    // Deleting acts on the focused row, not on row 0.
    dialog.grid()->selectRow(1);
    dialog.deleteSystem();
    EXPECT_EQ(names(dialog), QStringList{"ups1"}) << "the focused row goes";
    // The remove button stays enabled while any row is left and is disabled by the delete that
    // empties the list.
    EXPECT_TRUE(remove->isEnabled());
    dialog.deleteSystem();
    EXPECT_EQ(dialog.systems().size(), 0);
    EXPECT_FALSE(remove->isEnabled());
    // In an empty list deleteSystem asks nothing, so the count of shown boxes stays at 3.
    dialog.deleteSystem();
    EXPECT_EQ(GwMessageBox::Script::shown().size(), 3) << "nothing to ask about in an empty list";
}

TEST_F(SystemListDialog, ColumnsFillTheGridAndDescriptionNarrowsFromSeventeenRows)
{
    {
        // With the file removed the dialog opens with no rows. The widths must then equal
        // systemListColumns for the viewport width and zero rows.
        QFile::remove(path); // an empty list
        CSystemListDlg dialog(settings, registerDialog);
        dialog.show();
        const SystemListColumns opened = systemListColumns(dialog.grid()->viewport()->width(), 0);
        EXPECT_EQ(dialog.grid()->columnWidth(0), opened.system) << "the columns fill the grid";
        EXPECT_EQ(dialog.grid()->columnWidth(2), opened.description);
    }
    CSystemListDlg dialog(settings, registerDialog);
    dialog.show();
    // Pads the two stored rows to 16 with added ones, the most rows that keep the full description
    // width. The 17th row must take exactly 16 pixels off it.
    for (int i = dialog.systems().size(); i < 16; ++i)
        dialog.addRow(QStringLiteral("ups%1").arg(i + 10), "0", {}, false);
    const int width = dialog.grid()->viewport()->width();
    const SystemListColumns sixteen = systemListColumns(width, 16);
    EXPECT_EQ(dialog.grid()->columnWidth(2), sixteen.description);
    dialog.addRow("one more", "0", {}, false);
    EXPECT_EQ(dialog.grid()->columnWidth(2), sixteen.description - 16);
}

TEST_F(SystemListDialog, OkStoresTheOpenPortEditor)
{
    CSystemListDlg dialog(settings, registerDialog);
    // The dialog is sized and exposed so the click lands on a real cell. Clicking row 0's port
    // cell opens the edit box. accept() must store the text still in that box, not the value from
    // before the edit.
    dialog.resize(560, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CListCtrlExt* grid = dialog.grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(0, 1).center());
    ASSERT_NE(grid->editBox(), nullptr);
    grid->editBox()->setText("4100");
    saveDocImage(&dialog, "configure-system-list.png");
    dialog.accept();
    EXPECT_TRUE(stored().contains("[ups1]\nConnect Port=4100")) << stored().toStdString();
}

} // namespace
