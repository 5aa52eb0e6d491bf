#include <filesystem>

#include "MachineUiTestSupport.h"
#include "ui/machines/MachineFiles.h"
#include "ui/machines/MachineSetup.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/files/Paths.h"

namespace {

using namespace machines_ui;
using machines_ui_test::MachineUiTest;

TEST(MachineNames, RefuseWhatWouldLeaveTheFolderOrFailOnWindows)
{
    const struct {
        const wchar_t* name;
        bool valid;
    } cases[] = {
        {L"Printer 3000", true}, {L"Émeraude-2 (v1)", true}, {L"", false},      {L".", false},
        {L"..", false},          {L"../evil", false},        {L"a\\b", false},  {L"a/b", false},
        {L"c:x", false},         {L"tab\there", false},      {L"what?", false}, {L"trailing.", false},
        {L"trailing ", false},   {L"a|b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidMachineName(c.name), c.valid) << c.name;
}

TEST(MachineNames, ClassesCompareWithoutCaseAndLongNamesAreCut)
{
    MSAXMachine machine;
    for (const wchar_t* cls : {L"Kyvern", L"KYVERN", L"kyvern"}) {
        machine.SetMachineClass(cls);
        EXPECT_TRUE(IsKyvernMachine(machine)) << cls;
        EXPECT_FALSE(IsConceptModelerMachine(machine));
    }
    machine.SetMachineClass(L"zezedav ozovuri");
    EXPECT_TRUE(IsConceptModelerMachine(machine));
    machine.SetMachineClass(L"Kyverns");
    EXPECT_FALSE(IsKyvernMachine(machine));

    EXPECT_EQ(ShortMachineName(std::wstring(30, L'a')), std::wstring(30, L'a'));
    EXPECT_EQ(ShortMachineName(std::wstring(31, L'a')), std::wstring(27, L'a') + L"...");
    EXPECT_EQ(ShortMachineName(std::wstring(40, L'b')), std::wstring(27, L'b') + L"...");
    EXPECT_EQ(PositionFromIndex(9), 10);
    EXPECT_EQ(PositionFromIndex(0), 1);
}

TEST(MachineItems, ClassPicksTheFrontEndsItem)
{
    struct KyvernItem : MachineLayer::MachineRP {};
    struct BrightlayItem : MachineLayer::MachineRP {};
    MachineItemFactories& factories = ItemFactories();
    const MachineItemFactories saved = factories;
    factories.kyvern = [] { return new KyvernItem; };
    MSAXMachine machine;
    machine.SetName(L"K1");
    const struct {
        const wchar_t* cls;
        bool brightlay;
        int kind; // 0 own, 1 Kyvern, 2 Brightlay
    } cases[] = {{L"kyVERN", false, 1}, {L"General", false, 0}, {L"General", true, 2}, {L"Kyvern", true, 1}};
    for (const auto& c : cases) {
        factories.brightlay = c.brightlay ? std::function<MachineLayer::IMachine*()>([] { return new BrightlayItem; })
                                          : nullptr;
        machine.SetMachineClass(c.cls);
        std::unique_ptr<MachineLayer::IMachine> item(CreateMachineItem(machine));
        const int kind = dynamic_cast<KyvernItem*>(item.get()) ? 1 : dynamic_cast<BrightlayItem*>(item.get()) ? 2 : 0;
        EXPECT_EQ(kind, c.kind) << c.cls;
        EXPECT_EQ(item->GetName(), L"K1");
        EXPECT_FALSE(item->NeedsUpdate());
    }
    factories = saved;
}

TEST_F(MachineUiTest, ActiveListKeepsOrderAndPrunesWhatCannotOpen)
{
    WriteMachine(MachineFilePath(folders, L"Alpha"), L"Alpha");
    WriteMachine(MachineFilePath(folders, L"Beta"), L"Beta");
    ActiveMachineList list;
    for (const std::wstring& name : {std::wstring(L"Beta"), NoMachineName(), std::wstring(L"Gone"), std::wstring(L"Alpha")})
        list.Add(name);
    list.Add(L"Beta");
    list.SetPosition(L"Alpha", 12);
    EXPECT_EQ(list.Position(L"Beta"), 1);
    EXPECT_EQ(list.Position(L"Alpha"), 10);
    PruneActiveMachines(list, folders);
    EXPECT_EQ(list.Names(), (std::vector<std::wstring>{L"Beta", L"Alpha"}));

    MSAXMachine loaded;
    EXPECT_TRUE(LoadDefaultMachine(list, folders, loaded));
    EXPECT_EQ(loaded.GetName(), L"Beta");

    ActiveMachineList none;
    none.Add(NoMachineName());
    EXPECT_FALSE(LoadDefaultMachine(none, folders, loaded));
    EXPECT_FALSE(LoadDefaultMachine(ActiveMachineList(), folders, loaded));
    EXPECT_EQ(NoMachineName(), L"No machine");
}

TEST(MachineProperties, OptionBoxesFollowEachOtherOnlyWhereEnabled)
{
    const struct {
        unsigned options, enabled, changed;
        bool checked;
        unsigned expected;
    } cases[] = {
        {0, 7, kApplyToAll, true, kApplyToAll | kApplyToCurrent},
        {0, kApplyToAll, kApplyToAll, true, kApplyToAll},
        {3, 7, kApplyToCurrent, false, 0},
        {3, kApplyToCurrent, kApplyToCurrent, false, kApplyToAll},
        {1, 7, kApplyToAll, false, 1},
        {0, 7, kSaveFile, true, kSaveFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToggleOption(c.options, c.enabled, c.changed, c.checked), c.expected)
            << c.options << " " << c.enabled << " " << c.changed;
    EXPECT_EQ(PropertiesWindowSize(96, 96).width, 850);
    EXPECT_EQ(PropertiesWindowSize(96, 96).height, 650);
    EXPECT_EQ(PropertiesWindowSize(192, 144).width, 1400);
    EXPECT_EQ(PropertiesWindowSize(192, 144).height, 910);
}

TEST_F(MachineUiTest, PropertiesSaveRefusesAReadOnlyTarget)
{
    const std::wstring path = MachineFilePath(folders, L"Locked");
    WriteMachine(path, L"Locked");
    std::filesystem::permissions(hvn::win::ToFsPath(path), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    MSAXMachine machine;
    machine.SetName(L"Locked");
    machine.SetComments(L"changed");
    EXPECT_FALSE(SavePropertiesTarget(folders, machine));
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_NE(PromptTexts()[0].find(path), std::wstring::npos);

    machine.SetName(L"Fresh");
    EXPECT_TRUE(SavePropertiesTarget(folders, machine));
    MSAXMachine back;
    ASSERT_TRUE(back.Load(MFileName(MachineFilePath(folders, L"Fresh").c_str()), false));
    EXPECT_EQ(back.GetComments(), L"changed");
}

} // namespace
