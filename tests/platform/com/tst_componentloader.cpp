/*
 * Tests the class registry and object creation from shared-object modules. ClassRegistry keeps
 * class ids, prog ids and module paths in an ini file inside a temporary directory. createInstance
 * goes from the registry entry to loading the module, finding its class object export and asking
 * the factory. On failure it reports the step, the HRESULT and a message that names the step. The
 * last test checks that freeUnusedModules unloads a module only after its last object is released.
 */
#include "platform/com/classfactory.h"
#include "platform/com/componentloader.h"
#include "platform/com/dispatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Step = com::CreateResult::Step;

// Two class ids that differ only in their first group of digits.
const com::Guid kFixtureClsid = *com::Guid::parse("{47570FF0-0000-4000-8000-00000000C0DE}");
const com::Guid kOtherClsid = *com::Guid::parse("{47570FF1-0000-4000-8000-00000000C0DE}");

QString fixture(const char* name)
{
    return QString(GW_FIXTURE_DIR) + "/" + name + ".so";
}

class ClassRegistryTest : public ::testing::Test {
protected:
    // QTemporaryDir removes the directory when the fixture is destroyed, so each test starts with
    // an empty registry file.
    QTemporaryDir dir{QString(qgetenv("GW_TEST_TMP")) + "/comXXXXXX"};
    com::ClassRegistry registry{dir.filePath("ini/classreg.ini")};
};

TEST_F(ClassRegistryTest, RegistersLooksUpAndUnregisters)
{
    ASSERT_TRUE(registry.registerServer(kFixtureClsid, "Fixture.Thing.1", "/x/thing.so", "Thing"));
    EXPECT_EQ(registry.serverPath(kFixtureClsid), QString("/x/thing.so"));
    // Prog id lookup ignores case.
    EXPECT_EQ(registry.classIdOf("fixture.thing.1"), kFixtureClsid);
    EXPECT_FALSE(registry.serverPath(kOtherClsid));

    ASSERT_TRUE(registry.unregisterServer(kFixtureClsid));
    EXPECT_FALSE(registry.serverPath(kFixtureClsid));
    EXPECT_FALSE(registry.classIdOf("Fixture.Thing.1"));
}

TEST_F(ClassRegistryTest, RelativeModulePathIsTakenFromTheRegistryDirectory)
{
    ASSERT_TRUE(registry.registerServer(kFixtureClsid, "Fixture.Thing.1", "../console/t.so", "T"));
    // A relative path is resolved from the ini file's directory, so ../console from dir/ini lands
    // in dir/console.
    EXPECT_EQ(registry.serverPath(kFixtureClsid), dir.filePath("console/t.so"));
}

TEST_F(ClassRegistryTest, UnregisteringLeavesAProgIdThatNamesAnotherClass)
{
    registry.registerServer(kFixtureClsid, "Shared.Name", "/a.so", "A");
    registry.registerServer(kOtherClsid, "Shared.Name", "/b.so", "B");
    registry.unregisterServer(kFixtureClsid);
    // B registered the shared prog id last, so removing A leaves the name pointing to B.
    EXPECT_EQ(registry.classIdOf("Shared.Name"), kOtherClsid);
}

struct Failure {
    const char* name;
    const char* module; // nullptr: no registry entry
    Step step;
    com::HRESULT hr;
};

class CreationFailure : public ClassRegistryTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(CreationFailure, ReportsTheStepThatFailed)
{
    const Failure& f = GetParam();
    if (f.module)
        registry.registerServer(kFixtureClsid, "Fixture.Thing.1", fixture(f.module), "Thing");
    const com::CreateResult r = com::createInstance(registry, kFixtureClsid, com::IUnknown::iid);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failedStep, f.step);
    EXPECT_EQ(r.hr, f.hr);
    EXPECT_FALSE(r.object);
    // The message must name the step that failed.
    EXPECT_NE(r.message().find(com::stepName(f.step)), std::string::npos) << r.message();
}

// Each step fails in turn: no entry, a path with no file, a module without the class object
// export, and a module whose factory refuses the class.
INSTANTIATE_TEST_SUITE_P(Steps, CreationFailure,
                         ::testing::Values(Failure{"no_registry_entry", nullptr,
                                                   Step::RegistryEntry, com::REGDB_E_CLASSNOTREG},
                                           Failure{"module_missing", "does_not_exist",
                                                   Step::ModuleLoad, com::E_MODNOTFOUND},
                                           Failure{"no_class_object_export", "fixture_noexport",
                                                   Step::MissingExport, com::E_PROCNOTFOUND},
                                           Failure{"factory_refuses_class", "fixture_refuse",
                                                   Step::FactoryRefusal,
                                                   com::CLASS_E_CLASSNOTAVAILABLE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClassRegistryTest, NotAModuleFailsToLoad)
{
    QFile junk(dir.filePath("junk.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Text that is not a shared object makes the load step fail.
    junk.write("not an ELF file");
    junk.close();
    registry.registerServer(kFixtureClsid, "Fixture.Thing.1", junk.fileName(), "Thing");
    EXPECT_EQ(com::createInstance(registry, kFixtureClsid, com::IUnknown::iid).failedStep,
              Step::ModuleLoad);
}

TEST_F(ClassRegistryTest, FactoryRefusesAnInterfaceTheClassLacks)
{
    registry.registerServer(kFixtureClsid, "Fixture.Thing.1", fixture("fixture_ok"), "Thing");
    // The fixture_ok object is asked for IDispatch, which it does not give, so the factory refuses
    // with E_NOINTERFACE.
    const com::CreateResult r = com::createInstance(registry, kFixtureClsid, com::IDispatch::iid);
    EXPECT_EQ(r.failedStep, Step::FactoryRefusal);
    EXPECT_EQ(r.hr, com::E_NOINTERFACE);
}

TEST_F(ClassRegistryTest, ModuleStaysLoadedWhileItsObjectsLive)
{
    registry.registerServer(kFixtureClsid, "Fixture.Thing.1", fixture("fixture_ok"), "Thing");
    // Unloads whatever earlier tests left loaded, so before is a stable baseline.
    com::freeUnusedModules();
    const int before = com::loadedModuleCount();
    com::CreateResult r = com::createInstance(registry, kFixtureClsid, com::IUnknown::iid);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(com::loadedModuleCount(), before + 1);

    // Returns how many modules were unloaded: none while r.object holds a reference, one after
    // reset releases it.
    EXPECT_EQ(com::freeUnusedModules(), 0);
    r.object.reset();
    EXPECT_EQ(com::freeUnusedModules(), 1);
    EXPECT_EQ(com::loadedModuleCount(), before);
}

} // namespace
