// The component as its clients meet it: registration in a fresh tree, the datefmt front
// end creating it by class identifier, and a C program calling the module's exports.
#include "support/componenttree.h"

#include <gtest/gtest.h>

namespace {

using gwtest::ProcessRun;

// Each test gets a fresh ComponentTree holding copies of the front end, the registration tool and
// the module, with the module already registered in that tree.
class DatefmtTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        // A failed copy stops SetUp and names the file.
        for (const char* file : {"console/datefmt", "console/gwregsvr", "console/datefmt32.so"})
            ASSERT_TRUE(tree.copyFromBuild(file)) << file;
        // Registration runs the tree's gwregsvr on the copied module and must exit with 0.
        ASSERT_EQ(tree.run("gwregsvr", {tree.filePath("console/datefmt32.so")}).exitCode, 0);
    }
    ProcessRun datefmt(const QStringList& args) const { return tree.run("datefmt", args); }

    gwtest::ComponentTree tree;
};

// Registration must write exactly two non-empty lines: the class section and InprocServer32 naming
// the copied module's path. Any further key fails the comparison.
TEST_F(DatefmtTree, RegistrationHoldsTheClassAndItsModuleOnly)
{
    QFile registry(tree.filePath("ini/classreg.ini"));
    ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(registry.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, QStringList({"[CLSID\\{41C8E2D6-95A3-11D3-B7E2-0040F6A19C54}]",
                                  "InprocServer32=" + tree.filePath("console/datefmt32.so")}));
}

struct Run {
    const char* name;
    QStringList args;
    int exitCode;
    // For a successful run this is compared with all of stdout; otherwise it need only occur in
    // stderr.
    const char* out; // the line printed, or a part of the error
};

class FrontEnd : public DatefmtTree, public ::testing::WithParamInterface<Run> {};

TEST_P(FrontEnd, PrintsTheDateOrSaysWhy)
{
    const ProcessRun r = datefmt(GetParam().args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err.toStdString();
    if (GetParam().exitCode == 0)
        EXPECT_EQ(r.out, QString::fromUtf8(GetParam().out) + "\n");
    else
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(GetParam().out))) << r.err.toStdString();
}

// The arguments are pattern, value and an optional locale number. A value beginning with "#" is
// read as a date serial. Formatting failures exit with 1, and malformed arguments, such as "#soon"
// or the locale "english", exit with 2 and print usage.
INSTANTIATE_TEST_SUITE_P(
    Table, FrontEnd,
    ::testing::Values(
        Run{"automation_date", {"dd-mmm-yy", "#36160"}, 0, "31-Dec-98"},
        Run{"text_in_us_english", {"mmmm d, yyyy", "12/31/1998"}, 0, "December 31, 1998"},
        Run{"german",
            {"dddd, d. mmmm yyyy", "31.12.1998", "1031"},
            0,
            "Donnerstag, 31. Dezember 1998"},
        Run{"japanese_long_date", {"long date", "#36160", "1041"}, 0, "1998年12月31日木曜日"},
        Run{"unreadable", {"d", "someday"}, 1, "cannot be formatted (0x80004005)"},
        Run{"no_arguments", {}, 2, "usage:"},
        Run{"bad_automation_date", {"d", "#soon"}, 2, "usage:"},
        Run{"bad_locale", {"d", "#1", "english"}, 2, "usage:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatefmtTree, AnUnregisteredClassFailsAtTheRegistryEntry)
{
    // Unregistering removes the class entry, so creation by class identifier fails at the registry
    // lookup with exit code 1.
    ASSERT_EQ(tree.run("gwregsvr", {"-u", tree.filePath("console/datefmt32.so")}).exitCode, 0);
    const ProcessRun r = datefmt({"d", "#1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("creation failed at registry entry")) << r.err.toStdString();
}

TEST(ForeignClient, CallsTheExportsThroughTheFunctionTables)
{
    // This test has no fixture and nothing is registered in it: the fresh tree supplies only the
    // registry path, passed in GW_CLASS_REGISTRY. The module is loaded from the build root.
    const gwtest::ComponentTree tree;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GW_CLASS_REGISTRY", tree.filePath("ini/classreg.ini"));
    const ProcessRun r = gwtest::runProgram(GW_FOREIGN_CLIENT,
                                            {QString(GW_ROOT_DIR) + "/console/datefmt32.so"}, env);
    // stdout is shown on failure because foreignclient prints its own errors there.
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    // The lines follow foreignclient's call order. For example, 28 is the length of "Donnerstag
    // 31. Dezember 1998", made of 10 + 1 + 3 + 1 + 8 + 1 + 4 units.
    EXPECT_EQ(
        r.out.split('\n', Qt::SkipEmptyParts),
        QStringList(
            {"unload-at-start 0x00000000", "other-class 0x80004005 null", "class-object 0x00000000",
             "aggregation 0x80040110", "wrong-interface 0x80004002", "create 0x00000000",
             "unload-while-alive 0x00000001", "medium 0x00000000 9 31-Dec-98",
             "german 0x00000000 28 Donnerstag 31. Dezember 1998",
             "buffer-too-small 0x80004005 0 untouched", "british-text 0x00000000 8 4 365 53",
             "unreadable 0x80004005 0 untouched", "other-type 0x80004005 0 untouched",
             "unload-at-end 0x00000000", "register 0x00000000", "unregister 0x00000000"}));
}

} // namespace
