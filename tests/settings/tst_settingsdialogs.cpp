// The e-mail, SNMP, system logging and display option dialogs against an engine over a
// real socket: the request on opening, the answer shown, the set message of OK and
// nothing on Cancel.
#include "enginelink/messagedispatcher.h"
#include "settings/displayoptionsdlg.h"
#include "settings/emailsetupdlg.h"
#include "settings/loggingsetupdlg.h"
#include "settings/snmpsetupdlg.h"
#include "shell/dialogcontrols.h"
#include "shell/languagetable.h"
#include "tests/console/docimages.h"
#include "tests/support/enginedialogsession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>

using gwtest::waitFor;

namespace {

QLineEdit* edit(QWidget* dialog, int id)
{
    // The view-only test checks this for null while the dialog is still filling in.
    return controlById<QLineEdit>(dialog, id);
}

bool checked(QWidget* dialog, int id)
{
    return controlById<QAbstractButton>(dialog, id)->isChecked();
}

void click(QWidget* dialog, int id)
{
    // Clicking runs the button's handlers before click returns, so checks right after see their
    // effect.
    controlById<QPushButton>(dialog, id)->click();
}

void picture(QDialog& dialog, const QString& name)
{
    // Sizing to the layout first makes the picture show the size the contents need.
    dialog.adjustSize();
    saveDocImage(&dialog, name);
}

class SettingsDialogs : public ::testing::Test, public gwtest::EngineDialogSession {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connectToScripted());
        session().loggedIn = 1;
    }
};

TEST_F(SettingsDialogs, EmailShowsTheAnswerAndSendsTheDefaultFromEmpty)
{
    // The third field is empty; the dialog shows its default name in 1061 for it, yet OK sends the
    // field back empty.
    replies["1301"] = "1300,mail.example.com,ups-alerts@example.com,";
    CEmailSetupDlg dialog(dispatcher());
    EXPECT_TRUE(dialog.windowTitle().startsWith("Setup Email"))
        << dialog.windowTitle().toStdString();
    // The request goes out when the dialog is constructed, before any answer is awaited.
    ASSERT_TRUE(received("1301"));
    ASSERT_TRUE(waitFor([&] { return !dialog.waiting(); }));
    EXPECT_EQ(edit(&dialog, 1058)->text(), "mail.example.com");
    EXPECT_EQ(edit(&dialog, 1063)->text(), "ups-alerts@example.com");
    EXPECT_EQ(edit(&dialog, 1061)->text(), "Gridwarden UPS Monitor");
    picture(dialog, "setup-email.png");

    click(&dialog, 1);
    ASSERT_TRUE(received("1302,mail.example.com,ups-alerts@example.com,"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SettingsDialogs, EmailOkNamesWhatIsMissingInOrderAndKeepsTheDialogOpen)
{
    CEmailSetupDlg dialog(dispatcher());
    ASSERT_TRUE(received("1301"));
    // No answer: the initial values can still be sent.
    EXPECT_EQ(edit(&dialog, 1061)->text(), "Gridwarden UPS Monitor");
    // No answer arrives here. The first OK is refused for the missing mail server and the second,
    // after it is filled, for the missing address; the focus ends on 1063 and nothing is sent.
    click(&dialog, 1);
    edit(&dialog, 1058)->setText("mail.example.com");
    click(&dialog, 1);
    EXPECT_EQ(shownTexts(), QStringList({"Error: A mail server must be specified.",
                                         "Error: An email address must be specified."}));
    EXPECT_EQ(dialog.focusWidget(), edit(&dialog, 1063));
    EXPECT_TRUE(sent("1302").isEmpty());

    edit(&dialog, 1063)->setText("ops@example.com");
    click(&dialog, 1);
    EXPECT_TRUE(received("1302,mail.example.com,ops@example.com,"));
}

TEST_F(SettingsDialogs, EditsRefuseFieldSeparatorsAsTheyAreTyped)
{
    CEmailSetupDlg dialog(dispatcher());
    QLineEdit* server = edit(&dialog, 1058);
    server->setFocus();
    // insert goes through the edit's input checks as typing does, so "," and "|" are dropped and
    // the other characters kept.
    for (const QString& text : {QString("mail"), QString(","), QString("|"), QString("x")})
        server->insert(text);
    EXPECT_EQ(server->text(), "mailx");
}

TEST_F(SettingsDialogs, SnmpDuplicateRowsKeepTheDialogOpenWithTheFocusOnTheLaterRow)
{
    replies["1351"] =
        "1350,nms.example.com,,162,,public,162,nms.example.com,public,162,,public,162";
    CSnmpSetupDlg dialog(dispatcher());
    EXPECT_TRUE(dialog.windowTitle().startsWith("Setup SNMP"))
        << dialog.windowTitle().toStdString();
    ASSERT_TRUE(waitFor([&] { return !dialog.waiting(); }));
    EXPECT_EQ(edit(&dialog, 1200)->text(), "public") << "an empty community shows as public";

    click(&dialog, 1);
    EXPECT_EQ(shownTexts(), QStringList({"Error: Duplicate SNMP entries are not allowed."}));
    // The focus goes to 1202, the destination edit of the later duplicate row, which the next step
    // changes.
    EXPECT_EQ(dialog.focusWidget(), edit(&dialog, 1202));
    EXPECT_TRUE(sent("1352").isEmpty());

    edit(&dialog, 1202)->setText("10.20.0.7");
    edit(&dialog, 1236)->setText("gridops");
    edit(&dialog, 1018)->setText("1162");
    picture(dialog, "setup-snmp.png");
    edit(&dialog, 1205)->clear();
    click(&dialog, 1);
    // Communities shown as public are sent empty, including the cleared 1205, which shows public
    // again after OK.
    ASSERT_TRUE(received("1352,nms.example.com,,162,,,162,10.20.0.7,gridops,1162,,,162"));
    EXPECT_EQ(edit(&dialog, 1205)->text(), "public");
}

TEST_F(SettingsDialogs, SnmpMalformedAnswerLeavesTheDefaults)
{
    // Three fields instead of a full set of rows is malformed, so nothing of it is taken.
    replies["1351"] = "1350,nms.example.com,public,162";
    CSnmpSetupDlg dialog(dispatcher());
    ASSERT_TRUE(received("1351"));
    // Messages are handled in order: once the link has seen the next one, the answer
    // before it has been handled too.
    engine.send("151,0,0,60,0,marker");
    ASSERT_TRUE(waitFor([] { return session().alertLogServerName == "marker"; }));
    EXPECT_EQ(dialog.settings(), SnmpSettings());
    EXPECT_TRUE(dialog.waiting());
}

TEST_F(SettingsDialogs, LoggingShowsTheIntervalOnTheDelayScaleAndSendsNoneForNoServer)
{
    // An interval of 600 seconds shows as 10 Minutes and an empty server shows as none.
    replies["150"] = "151,1,1,600,2,";
    CLoggingSetupDlg dialog(link.get());
    EXPECT_TRUE(dialog.windowTitle().startsWith("Setup System Logging"))
        << dialog.windowTitle().toStdString();
    ASSERT_TRUE(waitFor([&] { return !dialog.waiting(); }));
    EXPECT_TRUE(checked(&dialog, 1072));
    EXPECT_TRUE(checked(&dialog, 1079));
    EXPECT_TRUE(checked(&dialog, 1086));
    EXPECT_EQ(edit(&dialog, 1092)->text(), "10 Minutes");
    EXPECT_EQ(edit(&dialog, 1145)->text(), "none");
    EXPECT_TRUE(link->dispatcher().hasHandler(151)) << "151 stays with the engine link";

    dialog.stepInterval(1);
    EXPECT_EQ(edit(&dialog, 1092)->text(), "11 Minutes");
    edit(&dialog, 1145)->clear();
    click(&dialog, 1);
    // One step adds a minute, giving 660 seconds, and the cleared server is sent as none.
    ASSERT_TRUE(received("152,1,1,660,2,none"));
}

TEST_F(SettingsDialogs, LoggingLimitsTheIntervalAndChecksNoArchiveForMinusOne)
{
    // The -1 fields leave the choices controlled by 1078 to 1086 unchecked. 3600 seconds is the
    // top of the scale, so a further step stays at 1 Hour.
    replies["150"] = "151,0,-1,3600,-1,loghost";
    CLoggingSetupDlg dialog(link.get());
    ASSERT_TRUE(waitFor([&] { return !dialog.waiting(); }));
    for (const int id : {1078, 1079, 1080, 1084, 1085, 1086})
        EXPECT_FALSE(checked(&dialog, id)) << id;
    EXPECT_EQ(edit(&dialog, 1092)->text(), "1 Hour");
    dialog.stepInterval(1);
    EXPECT_EQ(edit(&dialog, 1092)->text(), "1 Hour");
    // Reading the answer also stores its server name in the session.
    EXPECT_EQ(session().alertLogServerName, "loghost");
    edit(&dialog, 1145)->setText("nal.example.com");
    controlById<QCheckBox>(&dialog, 1072)->click();
    controlById<QRadioButton>(&dialog, 1080)->click();
    controlById<QRadioButton>(&dialog, 1085)->click();
    picture(dialog, "setup-logging.png");

    click(&dialog, 2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // After Cancel, a 152 from the engine is still handled by the link; waiting for it gives any
    // late send time to show up before the check.
    engine.send("152,0,-1,3600,-1,nal2");
    EXPECT_TRUE(waitFor([] { return session().alertLogServerName == "nal2"; }));
    EXPECT_TRUE(sent("152").isEmpty());
}

TEST_F(SettingsDialogs, LoggingInLocalModeHasNoServerToName)
{
    // Local mode: the server edit, its button and its label are hidden.
    session().socketMode = 0;
    CLoggingSetupDlg dialog(link.get());
    EXPECT_TRUE(edit(&dialog, 1145)->isHidden());
    EXPECT_TRUE(controlById<QPushButton>(&dialog, 1277)->isHidden());
    EXPECT_TRUE(dialog.findChild<QLabel*>("serverLabel")->isHidden());
}

// Each engine dialog without a log-in: the engine's values shown, nothing to change.
struct ViewOnlyCase {
    const char* request;
    const char* answer;
    std::function<std::unique_ptr<QDialog>(gwtest::EngineDialogSession&)> open;
    // shownId is a line edit whose text becomes shownText once the answer is shown; editingIds are
    // every control expected disabled.
    int shownId;
    const char* shownText;
    QList<int> editingIds;
};

TEST_F(SettingsDialogs, WithoutLogInTheValuesAreShownAndCannotBeChanged)
{
    session().loggedIn = 0;
    const QList<ViewOnlyCase> cases = {
        {"1301",
         "1300,mail.example.com,ops@example.com,",
         [](auto& s) { return std::make_unique<CEmailSetupDlg>(s.dispatcher()); },
         1058,
         "mail.example.com",
         {1058, 1063, 1061}},
        {"1351",
         "1350,nms,ops,163,,,162,,,162,,,162",
         [](auto& s) { return std::make_unique<CSnmpSetupDlg>(s.dispatcher()); },
         1209,
         "163",
         {1199, 1200, 1209, 1203, 1205, 1017, 1202, 1236, 1018, 1208, 1212, 1210}},
        {"150",
         "151,1,0,600,0,loghost",
         [](auto& s) { return std::make_unique<CLoggingSetupDlg>(s.link.get()); },
         1145,
         "loghost",
         {1072, 1078, 1079, 1080, 1091, 1084, 1085, 1086, 1145, 1277}},
    };
    for (const ViewOnlyCase& c : cases) {
        SCOPED_TRACE(c.request);
        replies[c.request] = c.answer;
        const std::unique_ptr<QDialog> dialog = c.open(*this);
        ASSERT_TRUE(waitFor([&] {
            // The edit is checked for null before use, and the wait ends only when the answer's
            // text is shown.
            return edit(dialog.get(), c.shownId) != nullptr &&
                   edit(dialog.get(), c.shownId)->text() == c.shownText;
        }));
        for (const int id : c.editingIds)
            EXPECT_FALSE(controlById(dialog.get(), id)->isEnabled()) << id;
        // OK is disabled and Cancel stays enabled, so a dialog can only be left without sending.
        EXPECT_FALSE(controlById(dialog.get(), 1)->isEnabled());
        EXPECT_TRUE(controlById(dialog.get(), 2)->isEnabled());
        click(dialog.get(), 2);
    }
    EXPECT_EQ(engine.codes().count(1302) + engine.codes().count(1352) + engine.codes().count(152),
              0);
}

TEST_F(SettingsDialogs, AnswersAndEchoesWithNoDialogOpenAreIgnored)
{
    {
        CEmailSetupDlg email(dispatcher());
        CSnmpSetupDlg snmp(dispatcher());
        // Each dialog holds a handler for its answer code only while it exists.
        EXPECT_TRUE(link->dispatcher().hasHandler(1300));
        EXPECT_TRUE(link->dispatcher().hasHandler(1350));
    }
    EXPECT_FALSE(link->dispatcher().hasHandler(1300));
    EXPECT_FALSE(link->dispatcher().hasHandler(1350));
    // Without a dialog these codes are still recognised, so answers and echoes arriving then are
    // ignored and the link stays up.
    for (const int code : {1300, 1302, 1350, 1352})
        EXPECT_TRUE(MessageDispatcher::isRecognisedAndIgnored(code)) << code;
    engine.send("1300,a,b,c");
    engine.send("1352,a,,1,b,,2,c,,3,d,,4");
    // Messages are handled in order, so once this one is seen the two before it have been handled.
    engine.send("151,0,0,60,0,after");
    EXPECT_TRUE(waitFor([] { return session().alertLogServerName == "after"; }));
    EXPECT_TRUE(link->isConnected());
}

TEST(DisplayOptions, ShowsTheCurrentSettingsAndGivesTheChoice)
{
    QTemporaryDir dir;
    QFile german(dir.filePath("DE.lng"));
    ASSERT_TRUE(german.open(QIODevice::WriteOnly));
    // The Language line gives the name shown in the language combo; the file's base name is the
    // code chosen.
    german.write("Language=Deutsch\n[Display Options]\nAnzeigeoptionen\n");
    german.close();
    const QString previousDirectory = languageTable().directory();
    // The table's directory is global state, so it is put back at the end.
    languageTable().setDirectory(dir.path() + "/");

    DisplaySettings current;
    current.dateFormat = 2;
    current.use24Hour = 0;
    current.popupSystemEvents = 1;
    CDisplayOptionsDlg dialog(current);
    EXPECT_EQ(dialog.windowTitle(), "Display Options");
    auto* language = controlById<QComboBox>(&dialog, 1024);
    auto* dateFormat = controlById<QComboBox>(&dialog, 1025);
    // English comes first, then one entry for each language file found.
    ASSERT_EQ(language->count(), 2);
    EXPECT_EQ(language->currentText(), "English");
    EXPECT_EQ(language->itemText(1), "Deutsch");
    ASSERT_EQ(dateFormat->count(), 6);
    EXPECT_EQ(dateFormat->itemText(0), "MM/DD/YYYY");
    EXPECT_EQ(dateFormat->itemText(5), "YYYY-MM-DD");
    EXPECT_EQ(dateFormat->currentIndex(), 2);
    EXPECT_TRUE(checked(&dialog, 1027));
    auto* popup = controlById<QCheckBox>(&dialog, 1115);
    // The popup option is hidden and disabled but still shows the current setting.
    EXPECT_TRUE(popup->isHidden() && !popup->isEnabled() && popup->isChecked());
    picture(dialog, "display-options.png");

    EXPECT_EQ(dialog.chosen(), current) << "nothing chosen, nothing changes";
    language->setCurrentIndex(1);
    dateFormat->setCurrentIndex(5);
    controlById<QRadioButton>(&dialog, 1028)->click();
    DisplaySettings wanted = current;
    // Choosing Deutsch sets the language to the file's base name, DE, and radio 1028 sets
    // use24Hour to 1.
    wanted.language = "DE";
    wanted.dateFormat = 5;
    wanted.use24Hour = 1;
    EXPECT_EQ(dialog.chosen(), wanted);
    languageTable().setDirectory(previousDirectory);
}

} // namespace
