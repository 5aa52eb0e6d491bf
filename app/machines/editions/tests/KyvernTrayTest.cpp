// The Kyvern machine item: its striped tray, the plates it keeps instead, and its place in
// projects; the module on the tray (opening, its colours and level) and the build parameters
// page's material choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../document/tests/ProjectTestSupport.h"
#include "../../../ui/preferences/tests/PreferenceTestRoot.h"
#include "common/MColor.h"
#include "common/MInternalUnits.h"
#include "common/strings/LoadResourceText.h"
#include "document/project/ModuleItemsSax.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "machines/MSAXMachine.h"
#include "machines/editions/jobmanager/KyvernManager.h"
#include "machines/editions/pages/kyvern/KyvernModule.h"
#include "machines/editions/pages/subpages/MainDialogs.h"
#include "machines/editions/pages/kyvern/KyvernPages.h"
#include "machines/editions/pages/kyvern/KyvernSettingPages.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "machines/editions/pages/subpages/SubPageTables.h"
#include "machines/editions/pages/subpages/SubPage.h"
#include "machines/editions/tests/FakeJobServer.h"
#include "machines/editions/tests/QuietFrontEndHost.h"
#include "machines/editions/tray/KyvernMachineCorrector.h"
#include "machines/editions/tray/MachineKyvern.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "ui/machines/MachineFiles.h"

namespace {

// Builds machine definitions with a known envelope and follows them from the bare tray mesh up to
// the opened module. The first tests use the mesh builder and the machine item directly, and read
// the stripes back from the triangle colours. The later ones place machines and parts in a
// document's database and drive the module, which is a single shared instance. They attach it to
// edition facts, open it, close it and detach it with null pointers, because it must not keep
// pointing at a test's locals. What the user would see is checked through window titles, logged
// messages, part colours and preferences.
MSAXMachine TrayDefinition(std::vector<int32_t> widths)
{
    MSAXMachine definition;
    definition.SetMachineClass(L"Kyvern");
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    MSAXMachineEnvelope& envelope = definition.GetPlatform().envelope;
    // The stripe expectations derive from this envelope: the depth of 100 mm is what the widths
    // divide among themselves.
    envelope.Dx = 200 * mm;
    envelope.Dy = 100 * mm;
    envelope.Dz = 50 * mm;
    definition.GetPlatform().kyvern.paths.Widths = std::move(widths);
    return definition;
}

// The top triangles' colours by their Y extent in millimetres, from the largest Y.
std::map<std::pair<int, int>, uint32_t, std::greater<>> StripesOnTop(MStlBase& mesh)
{
    const double mm = StdBase::MInternalUnits::Get();
    // The descending order puts the stripe at the largest Y first, so begin() is the first stripe.
    std::map<std::pair<int, int>, uint32_t, std::greater<>> stripes;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const uint32_t colour = GetTriangleColor(mesh, t);
        // Triangles without a colour of their own belong to the rest of the tray and are left out,
        // so an unstriped plate gives an empty map.
        if (colour == STL_NO_COLOR)
            return;
        // The limits start at opposite extremes, so the first corner replaces both. Rounding to
        // whole millimetres lets the extents be compared exactly.
        int lo = INT32_MAX, hi = INT32_MIN;
        for (int i = 0; i < 3; ++i) {
            lo = std::min(lo, int(std::lround(t->points[i]->y / mm)));
            hi = std::max(hi, int(std::lround(t->points[i]->y / mm)));
        }
        // Triangles with the same extent share a key and fold into one entry, so the map's size
        // counts stripes, not triangles.
        stripes[{hi, lo}] = colour;
    });
    return stripes;
}

} // namespace

TEST(KyvernTray, StripeWidthsShareTheDepthOfTheTrayInTwoColours)
{
    MStlBase mesh;
    ASSERT_TRUE(Kyvern::BuildStripedTray(TrayDefinition({1, 1, 2}), mesh, 0x111111, 0x222222));
    const auto stripes = StripesOnTop(mesh);
    // The widths are shares, not lengths: 1 + 1 + 2 = 4 shares of 100 mm make 25 mm each. The
    // first stripe runs from 100 to 75, the last takes two shares from 50 to 0, and the colours
    // alternate.
    const std::map<std::pair<int, int>, uint32_t, std::greater<>> expected = {
        {{100, 75}, 0x111111}, {{75, 50}, 0x222222}, {{50, 0}, 0x111111}};
    EXPECT_EQ(stripes, expected);

    struct Case {
        std::vector<int32_t> widths;
        const char* why;
    };
    for (const Case& c : {Case{{}, "no stripes"}, Case{{0, 0}, "a sum of 0"}, Case{{2, -1}, "a negative width"}}) {
        MStlBase plain;
        EXPECT_FALSE(Kyvern::BuildStripedTray(TrayDefinition(c.widths), plain, 1, 2)) << c.why;
        // A refused definition must leave the mesh empty, so that the caller can still put another
        // plate into it.
        EXPECT_EQ(plain.CountTriangles(), 0u) << c.why;
    }
    MSAXMachine thin = TrayDefinition({1});
    // At a width of 1 mm, the rims at the two sides leave nothing in between to draw.
    thin.GetPlatform().envelope.Dx = int32_t(StdBase::MInternalUnits::Get());
    MStlBase narrow;
    EXPECT_FALSE(Kyvern::BuildStripedTray(thin, narrow, 1, 2)) << "no room inside the 1 mm rim";
}

TEST(KyvernTray, TheItemKeepsTheGeneralPlateWhereItDrawsNoStripes)
{
    Kyvern::MachineKyvern striped;
    striped.SetMachineDefinition(TrayDefinition({1, 3}));
    // The forced update builds the platform mesh that the next line reads.
    striped.UpdateIfNeeded(true);
    EXPECT_EQ(StripesOnTop(striped.GetPlatformMesh(false)).size(), 2u);

    Kyvern::MachineKyvern plain;
    plain.SetMachineDefinition(TrayDefinition({}));
    plain.UpdateIfNeeded(true);
    // Both checks are needed: the mesh has triangles, yet none of them is coloured, so this is a
    // plate and not a missing drawing.
    EXPECT_GT(plain.GetPlatformMesh(false).CountTriangles(), 0u) << "the plain plate";
    EXPECT_TRUE(StripesOnTop(plain.GetPlatformMesh(false)).empty());

    // Clone returns an item the caller owns. The cast shows that the copy keeps its class and
    // would go on drawing stripes.
    std::unique_ptr<MachineLayer::IMachine> copy(striped.Clone());
    EXPECT_NE(dynamic_cast<Kyvern::MachineKyvern*>(copy.get()), nullptr);
}

TEST(KyvernTray, InstalledTheItemIsMadeForKyvernDefinitionsAndProjectsKeepIt)
{
    // The installation applies to the whole program, so the test takes it back at its end.
    Kyvern::InstallKyvernMachineItem(true);
    std::unique_ptr<MachineLayer::IMachine> made(machines_ui::CreateMachineItem(TrayDefinition({1})));
    EXPECT_NE(dynamic_cast<Kyvern::MachineKyvern*>(made.get()), nullptr);

    projecttest::Sandbox sandbox;
    const std::wstring path = sandbox.WFile("tray.corvan");
    {
        // The writing application ends with this scope, before the file is loaded, so the item
        // found later comes from the file.
        CorvanCore::Application app;
        CorvanCore::Database* db = app.GetDatabase();
        auto* platform = new CorvanCore::DataSet();
        db->AddDataSet(platform);
        auto* machine = new Kyvern::MachineKyvern();
        machine->SetMachineDefinition(TrayDefinition({1, 1}));
        // The hidden state is saved along with the item, and reading it back shows that more than
        // the class survives.
        machine->SetVisible(false);
        db->MoveItemToDataSet(platform, machine, false);
        CorvanSAXProjectFile root;
        ASSERT_TRUE(SaveProjectFile(root, path));
    }
    CorvanCore::Database target;
    CorvanReadContext context(&target);
    CorvanSAXProjectFile root;
    ASSERT_TRUE(Load(context, root, path));
    ASSERT_EQ(target.GetDataSets().size(), 1u);
    // Loading must create the Kyvern item itself; a general machine item with the same definition
    // would fail the cast.
    auto* machine = dynamic_cast<Kyvern::MachineKyvern*>(MachineLayer::GetMachine(target.GetDataSets()[0]));
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(machine->IsVisible());
    EXPECT_EQ(machine->GetMachineDefinition().GetMachineClass(), L"Kyvern");
    Kyvern::InstallKyvernMachineItem(false);
}

namespace {
class KyvernTrayLevel : public doctest_support::DocumentTest {};
} // namespace

TEST_F(KyvernTrayLevel, PartsMoveOntoTheTrayTopOneStepEachAndPartsOnItStay)
{
    MSAXMachine definition = TrayDefinition({1});
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    definition.GetPlatform().position = {0, 0, 5 * mm};
    // With no job manager installed, the level is the Z position of the platform, here 5 mm.
    const int32_t level = Corvan::Editions::KyvernTrayLevel(definition);
    EXPECT_EQ(level, 5 * mm);
    std::vector<CorvanCore::Part*> parts;
    for (int32_t z : {level, 20 * mm, -3 * mm}) {
        // Each cube is 10 mm wide and starts 20 mm further along Y than the last, so the parts do
        // not overlap. They start on the level, above it and below it.
        auto* part = new CorvanCore::Part(doctest_support::CubeMesh(10 * mm, 20 * mm * int32_t(parts.size()), 0, z));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        parts.push_back(part);
    }
    EXPECT_EQ(Corvan::Editions::PlacePartsOnTray({parts[0]}, level), 0) << "already on the tray";
    // When no part has to move, no operation is recorded, so the user gets no empty undo step.
    EXPECT_EQ(manager.GetLastOperation(), nullptr);
    // The result counts the parts that moved: the first is already on the level, so two of three.
    EXPECT_EQ(Corvan::Editions::PlacePartsOnTray(parts, level), 2);
    for (CorvanCore::Part* part : parts) {
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, false, MMTransformMatrix());
        // The box lists minimum and maximum for each axis in turn, so index 4 is the lowest Z.
        EXPECT_EQ(box[4], level);
    }
}

TEST_F(KyvernTrayLevel, AChosenMaterialGivesTheTrayItsSize)
{
    auto* machine = new Kyvern::MachineKyvern();
    MSAXMachine definition = TrayDefinition({1, 1});
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    MKyvernMaterialsParams material;
    material.PlatformSize = {120 * mm, 80 * mm, 60 * mm};
    definition.GetPlatform().kyvern.buildParams.materials.push_back(material);
    machine->SetMachineDefinition(definition);
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), machine, false);
    // Draws the tray at its old depth of 100 mm first, so the stripes checked at the end must come
    // from a new drawing.
    machine->UpdateIfNeeded(true);

    Kyvern::CKyvernMachineCorrector corrector(machine);
    // The machine has one material, so 0 is the only valid index; the neighbours on both sides are
    // refused.
    EXPECT_FALSE(corrector.ApplyMaterial(1));
    EXPECT_FALSE(corrector.ApplyMaterial(-1));
    ASSERT_TRUE(corrector.ApplyMaterial(0));
    EXPECT_EQ(machine->GetMachineDefinition().GetPlatform().envelope.Dx, 120 * mm);
    const auto stripes = StripesOnTop(machine->GetPlatformMesh(false));
    ASSERT_EQ(stripes.size(), 2u);
    // The new depth of 80 mm is split into two equal shares, so the first stripe runs from 80 to
    // 40.
    EXPECT_EQ(stripes.begin()->first, std::make_pair(80, 40)) << "the tray drawn at the new depth";
}

TEST_F(KyvernTrayLevel, TheJobManagersMaterialAndLevelAreTaken)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto* machine = new Kyvern::MachineKyvern();
    MSAXMachine definition = TrayDefinition({1});
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    // The two materials differ in depth, so the envelope shows which one was applied.
    for (auto [name, depth] : {std::pair{L"Clear", 70}, std::pair{L"Grey", 90}}) {
        MKyvernMaterialsParams material;
        material.Resin = name;
        material.DefaultBuildStyle = 1;
        material.PlatformSize = {100 * mm, depth * mm, 50 * mm};
        definition.GetPlatform().kyvern.buildParams.materials.push_back(material);
    }
    machine->SetMachineDefinition(definition);
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), machine, false);
    kyvern_test::FakeJobServer server;
    kyvern_test::FakeJobServerRegistration registration(server);
    Kyvern::InstallKyvernJobManager(true);
    Corvan::Editions::EditionFacts facts;
    facts.edition = Corvan::Editions::Edition::Kyvern;
    Corvan::Editions::KyvernModule& module = Corvan::Editions::KyvernModule::Instance();
    module.Attach(nullptr, &facts);

    struct Case {
        std::wstring named;
        int32_t current;
    };
    // A material the machine does not offer changes nothing.
    for (const Case& c : {Case{L"Grey", 1}, Case{L"grey", 1}, Case{L"Clear", 0}}) {
        server.serverText = c.named;
        server.hasServerText = 1;
        module.CorrectMachine();
        EXPECT_EQ(machine->GetMachineDefinition().GetPlatform().kyvern.buildParams.CurrentMaterial, c.current);
    }
    // Clear was the last material applied, so the envelope has its 70 mm instead of the 100 mm of
    // the definition.
    EXPECT_EQ(machine->GetMachineDefinition().GetPlatform().envelope.Dy, 70 * mm);
    // While the module is busy, CorrectMachine does not take the server's material. Otherwise it
    // could overwrite a choice that a page is just applying.
    module.SetBusy(true);
    server.serverText = L"Grey";
    module.CorrectMachine();
    EXPECT_EQ(machine->GetMachineDefinition().GetPlatform().kyvern.buildParams.CurrentMaterial, 0)
        << "a page applying a material itself";
    module.SetBusy(false);

    server.length = 3.0f;
    // A level of 3.0 from the job manager is read as millimetres and takes precedence over the
    // position in the definition.
    EXPECT_EQ(module.TrayLevel(machine->GetMachineDefinition()), 3 * mm) << "the job manager's level";

    // The module lets go of the facts first, then the client is removed. That happens before
    // CoUninitialize, because COM interfaces have to be released while the apartment is open.
    module.Attach(nullptr, nullptr);
    Kyvern::InstallKyvernJobManager(false);
    EXPECT_FALSE(Kyvern::CKyvernManager::Exists());
    CoUninitialize();
}

TEST_F(KyvernTrayLevel, APageOutsideTheTrayContainerOpensTheModuleOnItsKindAloneAndClosesIt)
{
    // The module needs a hosting page to be present, but this test expects nothing from it, so its
    // methods are empty.
    struct ToolsPage final : Corvan::Editions::ISubPagePreparePlatform {
        void Enter() override {}
        void Leave() override {}
        void Show(bool) override {}
        void Apply() override {}
        void Close() override {}
        int GetPlaceholderId() const override { return 0; }
    } page;
    auto* machine = new Kyvern::MachineKyvern();
    MSAXMachine definition = TrayDefinition({1});
    // The name becomes part of the container's title, by which FindWindowW tells whether the
    // container is open.
    definition.SetName(L"Hosted tray");
    machine->SetMachineDefinition(definition);
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), machine, false);
    auto* part = new CorvanCore::Part(doctest_support::CubeMesh(10000));
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
    material->SetColorRgb(0.2f, 0.4f, 0.6f);
    const MColor own = material->GetColor();
    Corvan::Editions::EditionFacts facts;
    facts.edition = Corvan::Editions::Edition::Kyvern;
    Corvan::Editions::KyvernModule& module = Corvan::Editions::KyvernModule::Instance();
    module.Attach(nullptr, &facts);
    const std::wstring trayTitle = LoadResourceText(37336) + L" - Hosted tray";

    // The module holds a plain pointer to the page, so it is cleared again before the page goes
    // out of scope.
    module.SetHostingPage(&page);
    ASSERT_TRUE(module.Open(Corvan::Editions::kKyvernBottomPlanePage));
    EXPECT_EQ(module.PageKind(), Corvan::Editions::kKyvernBottomPlanePage) << "the frame's step shows it checked";
    EXPECT_EQ(::FindWindowW(nullptr, trayTitle.c_str()), nullptr) << "the page's own dialog is the module's face";
    EXPECT_EQ(material->GetColor(), own) << "only the tray container colours the parts by quality";
    // Changing the kind while hosted updates the module's state but still brings up no container.
    module.ShowPage(7);
    EXPECT_EQ(module.PageKind(), 7);
    EXPECT_EQ(::FindWindowW(nullptr, trayTitle.c_str()), nullptr);
    module.Close();
    EXPECT_FALSE(module.IsOpen());
    EXPECT_EQ(module.PageKind(), -1);
    module.SetHostingPage(nullptr);
    EXPECT_TRUE(Messages().empty());

    // Without a hosting page the same opening brings up the tray container.
    ASSERT_TRUE(module.Open(Corvan::Editions::kKyvernBottomPlanePage));
    EXPECT_NE(::FindWindowW(nullptr, trayTitle.c_str()), nullptr);
    module.Close();
    EXPECT_EQ(::FindWindowW(nullptr, trayTitle.c_str()), nullptr);
    // The colour came back through 8-bit channels, so it may be off by one step of 1/255.
    EXPECT_NEAR(material->GetColor().red, own.red, 1.0f / 255.0f) << "the colour given back";
    EXPECT_NEAR(material->GetColor().blue, own.blue, 1.0f / 255.0f);

    // A page cannot open the module off a Kyvern machine either.
    MSAXMachine general = machine->GetMachineDefinition();
    general.SetMachineClass(L"General");
    // The same item gets a definition of another class, so the refusal depends on the definition
    // and not on the item's type.
    machine->SetMachineDefinition(general);
    module.SetHostingPage(&page);
    EXPECT_FALSE(module.Open(Corvan::Editions::kKyvernBottomPlanePage));
    EXPECT_FALSE(module.IsOpen());
    module.SetHostingPage(nullptr);
    // The log was still empty after the hosted opening, so the one message belongs to this
    // refusal.
    EXPECT_EQ(Messages().size(), 1u);
    module.Attach(nullptr, nullptr);
}

// The main window's module button hands the screen to the module's tray container; a module
// that cannot open leaves the main window where it was.
TEST_F(KyvernTrayLevel, TheMainWindowsModuleButtonHidesItWhileTheModuleIsOpen)
{
    auto* machine = new Kyvern::MachineKyvern();
    MSAXMachine definition = TrayDefinition({1});
    definition.SetName(L"Main tray");
    machine->SetMachineDefinition(definition);
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), machine, false);
    editions_test::QuietFrontEndHost host;
    host.facts.edition = Corvan::Editions::Edition::Kyvern;
    Corvan::Editions::KyvernModule& module = Corvan::Editions::KyvernModule::Instance();
    // The module and the main window read the same facts, which belong to the host.
    module.Attach(nullptr, &host.facts);
    Corvan::Editions::GuiStateMachine states(host);
    Corvan::Editions::CDlgCorvanKyvernMain dialog(states, nullptr);
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);

    dialog.RunCommand(Corvan::Editions::MainCommand::KyvernModule);
    EXPECT_TRUE(module.IsOpen());
    EXPECT_FALSE(dialog.IsWindowVisible()) << "the tray container takes its place";
    // The module has to be closed here, or the second command would meet one that is already open.
    module.Close();

    MSAXMachine general = machine->GetMachineDefinition();
    general.SetMachineClass(L"General");
    machine->SetMachineDefinition(general);
    // The first command hid the window. Showing it again makes its visibility after the refusal
    // meaningful.
    dialog.ShowWindow(SW_SHOW);
    // The refusal brings up a message box. The scripted answer closes it, so the test does not
    // wait for a person.
    hvn::win::Prompter::Script({IDOK});
    dialog.RunCommand(Corvan::Editions::MainCommand::KyvernModule);
    hvn::win::Prompter::ClearScript();
    EXPECT_FALSE(module.IsOpen());
    EXPECT_TRUE(dialog.IsWindowVisible()) << "refused: nothing takes its place";
    EXPECT_EQ(Messages().size(), 1u);
    // The dialog goes before the module is detached from the facts of the host.
    dialog.DestroyWindow();
    module.Attach(nullptr, nullptr);
}

TEST_F(KyvernTrayLevel, TheOpenModuleShowsItsTrayColoursArrivingPartsAndClosesWhenADataSetWithoutTrayIsActivated)
{
    CorvanCore::DataSet* tray = Db()->GetActiveDataSet();
    auto* machine = new Kyvern::MachineKyvern();
    MSAXMachine definition = TrayDefinition({1});
    definition.SetName(L"Listening tray");
    machine->SetMachineDefinition(definition);
    Db()->MoveItemToDataSet(tray, machine, false);
    Corvan::Editions::EditionFacts facts;
    facts.edition = Corvan::Editions::Edition::Kyvern;
    Corvan::Editions::KyvernModule& module = Corvan::Editions::KyvernModule::Instance();
    module.Attach(nullptr, &facts);
    // Hiding the machine beforehand makes Open responsible for the visible state checked after it.
    machine->SetVisible(false);
    ASSERT_TRUE(module.Open(3));
    EXPECT_TRUE(machine->IsVisible()) << "the tray is shown to prepare it";

    auto* part = new CorvanCore::Part(doctest_support::CubeMesh(10000));
    Db()->MoveItemToDataSet(tray, part, false);
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
    material->SetColorRgb(0.2f, 0.4f, 0.6f);
    const MColor own = material->GetColor();
    // Adding a part to the data set does not give it a quality by itself; that follows only from
    // the notification below.
    EXPECT_EQ(CorvanCore::GetSurfaceQuality(*part), -1);
    // What an import tells the document when its parts are in.
    PostDocumentNotification(1, document.get(), nullptr);
    EXPECT_NE(CorvanCore::GetSurfaceQuality(*part), -1) << "the arriving part gets the preferred quality";
    EXPECT_NE(material->GetColor(), own) << "and shows it";

    auto* other = new CorvanCore::DataSet();
    Db()->AddDataSet(other);
    // The new data set has no machine. Activating it closes the module, which must then restore
    // the parts of the data set it was opened on, not those of the active one.
    Db()->ActivateDataSet(other);
    EXPECT_FALSE(module.IsOpen()) << "no Kyvern machine on the activated data set";
    EXPECT_NEAR(material->GetColor().red, own.red, 1.0f / 255.0f) << "the part of the data set left gets its colour back";
    EXPECT_NEAR(material->GetColor().green, own.green, 1.0f / 255.0f);

    // Closed, the module hears nothing more.
    Db()->ActivateDataSet(tray);
    // The quality is cleared so that a module still listening would set it again on the next
    // notification.
    CorvanCore::SetSurfaceQuality(*part, -1);
    PostDocumentNotification(1, document.get(), nullptr);
    EXPECT_EQ(CorvanCore::GetSurfaceQuality(*part), -1);
    EXPECT_FALSE(module.IsOpen());
    module.Attach(nullptr, nullptr);
}

// The person is told what stands in the way: a platform with no machine is not one whose
// machine is of another maker, and neither opens anything.
TEST_F(KyvernTrayLevel, OpeningSaysWhetherThePlatformHasNoMachineOrAnotherOne)
{
    struct Case {
        const wchar_t* machineClass; // null: no machine
        unsigned message;            // 0: opens
    };
    const Case cases[] = {
        {nullptr, Corvan::Editions::kNoMachineText},
        {L"General", Corvan::Editions::kNotKyvernMachineText},
        {L"kyvern", 0},
    };
    Corvan::Editions::EditionFacts facts;
    facts.edition = Corvan::Editions::Edition::Kyvern;
    Corvan::Editions::KyvernModule& module = Corvan::Editions::KyvernModule::Instance();
    module.Attach(nullptr, &facts);
    // Each row gets a data set of its own and activates it, so machines from earlier rows do not
    // affect the result.
    for (const Case& c : cases) {
        auto* platform = new CorvanCore::DataSet();
        Db()->AddDataSet(platform);
        Db()->ActivateDataSet(platform);
        // Without a machine there is no name to show. The placeholder labels the row and gives a
        // title that no window should have.
        std::wstring title = L"no machine";
        if (c.machineClass) {
            // The General row uses the Kyvern item as well, so only the class in its definition
            // can lead to the refusal.
            auto* machine = new Kyvern::MachineKyvern();
            MSAXMachine definition = TrayDefinition({1});
            definition.SetMachineClass(c.machineClass);
            title = std::wstring(c.machineClass) + L" tray";
            definition.SetName(title);
            machine->SetMachineDefinition(definition);
            Db()->MoveItemToDataSet(platform, machine, false);
        }
        // The log is emptied for each row, so the comparison below sees only the messages of this
        // opening.
        hvn::win::Prompter::ClearLog();
        const std::wstring trayTitle = LoadResourceText(37336) + L" - " + title;

        EXPECT_EQ(module.Open(Corvan::Editions::kKyvernAddPartPage), c.message == 0) << title;
        EXPECT_EQ(module.IsOpen(), c.message == 0) << title;
        EXPECT_EQ(::FindWindowW(nullptr, trayTitle.c_str()) != nullptr, c.message == 0) << title;
        if (c.message)
            EXPECT_EQ(Messages(), std::vector<std::wstring>{LoadResourceText(c.message)}) << title;
        else
            EXPECT_TRUE(Messages().empty()) << title;
        // Runs after refused rows as well, where the module is not open.
        module.Close();
    }
    // If both texts were equal, the message checks above could not tell the two refusals apart.
    EXPECT_NE(LoadResourceText(Corvan::Editions::kNotKyvernMachineText), LoadResourceText(Corvan::Editions::kNoMachineText));
    module.Attach(nullptr, nullptr);
}

// Choosing a material that allows only the other build style tells the person so, takes that
// style and greys the one left; a material that allows the current style says nothing.
TEST_F(KyvernTrayLevel, AMaterialOfTheOtherStyleOnlySaysSoAndGreysTheStyleItForbids)
{
    namespace ed = Corvan::Editions;
    preferencestest::TestRoot root{"kyvern-build-style-"};
    auto* machine = new Kyvern::MachineKyvern();
    MSAXMachine definition = TrayDefinition({1});
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    // The first material allows both styles, the second only style 1. Both are offered, so a row
    // of the list is also the index in the machine's materials.
    for (auto [name, style0] : {std::pair{L"Both", true}, std::pair{L"Fast only", false}}) {
        MKyvernMaterialsParams material;
        material.Resin = name;
        material.Available = true;
        material.HighQualityAllowed = style0;
        material.HighSpeedAllowed = true;
        material.DefaultSurfaceQuality = 2; // no quality required: no question about the parts
        material.PlatformSize = {200 * mm, 100 * mm, 50 * mm};
        definition.GetPlatform().kyvern.buildParams.materials.push_back(material);
    }
    machine->SetMachineDefinition(definition);
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), machine, false);
    CPreferencesRPKyvern* chapter = ed::KyvernPreferenceChapter();
    ASSERT_NE(chapter, nullptr);
    // Material 0 with style 0 is the starting point. It has to be set before the page is entered,
    // so that the page opens with style 0 checked.
    chapter->modelMaterial->SetValue(0);
    chapter->buildStyle->SetValue(0);

    ed::EditionFacts facts;
    facts.edition = ed::Edition::Kyvern;
    ed::SubPageEntry entry{};
    // The entry is taken from the container's own table, so the page is made from the same
    // template data as in the program.
    for (const ed::SubPageEntry& e : ed::ContainerPages(ed::ContainerKind::Kyvern, facts))
        if (e.kind == ed::SubPageKind::KyvernBuildParameters)
            entry = e;
    ASSERT_EQ(entry.kind, ed::SubPageKind::KyvernBuildParameters);
    // The page needs a parent window, and a plain popup stands in for the tray container.
    CWnd container;
    ASSERT_TRUE(container.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 400), nullptr, 0));
    std::unique_ptr<ed::ISubPagePreparePlatform> page = ed::MakeKyvernPage(entry, container, RECT{0, 0, 380, 380});
    auto* dialog = dynamic_cast<ed::CDlgKyvernSubBuildParameters*>(page.get());
    ASSERT_NE(dialog, nullptr);
    page->Enter();
    const HWND list = ::GetDlgItem(dialog->m_hWnd, ed::kKyvernMaterialList);
    ASSERT_NE(list, nullptr);
    // LB_SETCURSEL changes the selection without notifying the parent, so the LBN_SELCHANGE that a
    // click would cause is sent by hand. The log is cleared first, so each choice is judged by its
    // own messages.
    const auto choose = [&](int offered) {
        hvn::win::Prompter::ClearLog();
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(offered), 0);
        ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(ed::kKyvernMaterialList, LBN_SELCHANGE), LPARAM(list));
    };
    const auto enabled = [&](int id) { return ::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, id)) != FALSE; };
    const auto checked = [&](int id) { return ::IsDlgButtonChecked(dialog->m_hWnd, id) == BST_CHECKED; };
    // Confirms the start from style 0; otherwise the switch below would prove nothing.
    ASSERT_TRUE(checked(ed::kKyvernStyle0));

    choose(1);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{LoadResourceText(ed::kMaterialStyleSwitchedText)});
    EXPECT_TRUE(checked(ed::kKyvernStyle1));
    EXPECT_FALSE(checked(ed::kKyvernStyle0));
    EXPECT_FALSE(enabled(ed::kKyvernStyle0));
    EXPECT_TRUE(enabled(ed::kKyvernStyle1));
    // The preferences follow the choice at once, without a call to Apply.
    EXPECT_EQ(chapter->buildStyle->GetValue(), 1);
    EXPECT_EQ(chapter->modelMaterial->GetValue(), 1);

    choose(0);
    EXPECT_TRUE(Messages().empty()) << "the style stays allowed";
    // Going back to a material that allows both styles does not bring style 0 back. It only
    // becomes selectable again, and the style taken before stays.
    EXPECT_TRUE(checked(ed::kKyvernStyle1));
    EXPECT_TRUE(enabled(ed::kKyvernStyle0));
    EXPECT_EQ(chapter->modelMaterial->GetValue(), 0);
    // The page is closed and destroyed before its container, since destroying a parent window
    // destroys its child windows too.
    page->Close();
    page.reset();
    container.DestroyWindow();
}
