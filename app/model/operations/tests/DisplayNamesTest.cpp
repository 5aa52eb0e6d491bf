/*
 * Checks the names shown to the user for platforms and parts, and the message boxes that appear
 * when a new part name is refused. A fixture builds an application with its database, loads the
 * English texts and offers helpers to add platforms and parts. The tests then compare exact
 * strings. The resource handle, the box log and the installed printer source are shared beyond a
 * single test, so they are set, emptied or reset around their use.
 */
#include <map>

#include <gtest/gtest.h>

#include "model/operations/DisplayNames.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "../../scene/tests/SceneTestSupport.h"

using namespace CorvanCore;
using hvn::win::Prompter;

namespace {

struct DisplayNames : ::testing::Test {
    DisplayNames()
    {
        // The expected names and messages are English texts, so the resource library must be in
        // place before any name is asked for.
        AfxSetResourceHandle(LoadLibraryW(L"Corvan_English.dll"));
        Prompter::ClearLog();
    }
    // The resource handle outlives the fixture, so it is reset here and not left to whatever test
    // runs next.
    ~DisplayNames() override { AfxSetResourceHandle(nullptr); }

    DataSet* AddPlatform(const wchar_t* machineName)
    {
        auto* set = new DataSet();
        db.AddDataSet(set);
        // An empty name means no machine at all, not a machine with an empty name; such platforms
        // get a "Scene" number instead.
        if (*machineName) {
            auto* machine = new MachineLayer::MachineRP;
            MSAXMachine definition;
            definition.SetName(machineName);
            machine->SetMachineDefinition(definition);
            MachineLayer::SetMachine(set, machine);
        }
        return set;
    }
    Part* Put(DataSet* set, Part* part)
    {
        db.MoveItemToDataSet(set, part, false);
        return part;
    }
    // Returns the texts of all boxes since the log was last cleared, so a test can check both what
    // was shown and that nothing else was.
    std::vector<std::wstring> Boxes() const
    {
        std::vector<std::wstring> texts;
        for (const auto& p : Prompter::Log())
            texts.push_back(p.text);
        return texts;
    }

    Application app;
    // Taken from app, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    Database& db = *app.GetDatabase();
};

} // namespace

TEST_F(DisplayNames, PlatformsAreNamedByMachineOrNumber)
{
    DataSet* solo = AddPlatform(L"Solo");
    EXPECT_EQ(GetDataSetDisplayName(solo), L"Solo");
    DataSet* first = AddPlatform(L"Printer");
    DataSet* bare = AddPlatform(L"");
    DataSet* second = AddPlatform(L"Printer");
    EXPECT_EQ(GetDataSetDisplayName(db.GetMainDataSet()), L"Main Platform");
    EXPECT_EQ(GetDataSetDisplayName(first), L"Printer (1)");
    EXPECT_EQ(GetDataSetDisplayName(second), L"Printer (2)");
    // Asked again now that other machines exist: a number appears just where two platforms have
    // the same machine name.
    EXPECT_EQ(GetDataSetDisplayName(solo), L"Solo");
    // Three data sets come before this one, but two of them have a machine, so just the main one
    // counts here.
    EXPECT_EQ(GetDataSetDisplayName(bare), L"Scene 1");
    // Counting every data set before it, machines or not.
    EXPECT_EQ(GetNumberedDataSetName(&db, bare, false), L"Scene 3");
    std::wstring name;
    EXPECT_FALSE(GetPrinterDataSetName(first, name));
    EXPECT_FALSE(GetMachineDataSetName(bare, name));
}

TEST_F(DisplayNames, PlatformsOnAPrinterAreNamedByIt)
{
    struct Printers : IPrintQueuePrinters {
        std::map<const DataSet*, std::wstring> assigned;
        bool GetAssignedPrinter(const DataSet* set, std::wstring& printer) const override
        {
            const auto found = assigned.find(set);
            if (found == assigned.end())
                return false;
            printer = found->second;
            return true;
        }
    } printers;
    DataSet* first = AddPlatform(L"M");
    DataSet* onM = AddPlatform(L"M");
    DataSet* alone = AddPlatform(L"");
    DataSet* plain = AddPlatform(L"M");
    DataSet* second = AddPlatform(L"");
    // Three data sets are on Vela, but the main one keeps its own name and takes no number, which
    // leaves (1) and (2). Orin and Orin2 share a beginning and must still be treated as different
    // printers, so neither is numbered.
    printers.assigned = {{first, L"Vela"}, {onM, L"Orin"}, {alone, L"Orin2"}, {second, L"Vela"},
                         {db.GetMainDataSet(), L"Vela"}};
    InstallPrintQueuePrinters(&printers);
    const std::pair<DataSet*, const wchar_t*> cases[] = {
        {first, L"Printer: Vela (1)"}, {second, L"Printer: Vela (2)"}, // the main data set not counted
        {onM, L"Printer: Orin"},      {alone, L"Printer: Orin2"},
        {plain, L"M"}, // the machines of data sets on a printer are not counted
        {db.GetMainDataSet(), L"Main Platform"},
    };
    for (const auto& [set, expected] : cases)
        EXPECT_EQ(GetDataSetDisplayName(set), expected);
    // The installed pointer refers to a local object, so it must be taken back before the test
    // ends. After that the three platforms with machine M count again, and the first becomes "M
    // (1)".
    InstallPrintQueuePrinters(nullptr);
    EXPECT_EQ(GetDataSetDisplayName(first), L"M (1)");
}

TEST_F(DisplayNames, VirtualCopiesAreToldApart)
{
    DataSet* platform = AddPlatform(L"");
    Part* source = Put(db.GetMainDataSet(), scenetest::NewPart(L"Gear"));
    Part* copies[3] = {};
    for (Part*& copy : copies) {
        copy = Put(platform, source->CreateVirtualCopy());
        // All copies get the same name on purpose, so that only the instance name can tell them
        // apart.
        copy->SetName(L"Gear");
    }
    EXPECT_EQ(GetPartInstanceName(source, false), L"Gear"); // alone in its data set
    EXPECT_EQ(GetPartInstanceName(copies[0], false), L"Gear");
    EXPECT_EQ(GetPartInstanceName(copies[0], true), L"Gear");
    // With false the suffix is the place among the copies in the same data set: the first has
    // none, the second gets _2, the third _3. The source in the main data set is not counted.
    EXPECT_EQ(GetPartInstanceName(copies[1], false), L"Gear_2");
    EXPECT_EQ(GetPartInstanceName(copies[2], false), L"Gear_3");
    // The generator's successive free variants: "Gear" is in use in the main data set.
    EXPECT_EQ(GetPartInstanceName(copies[1], true), L"Gear_1");
    EXPECT_EQ(GetPartInstanceName(copies[2], true), L"Gear_2");
}

TEST_F(DisplayNames, RenameChecks)
{
    DataSet* main = db.GetMainDataSet();
    Part* gear = Put(main, scenetest::NewPart(L"Gear"));
    Part* copy = Put(main, gear->CreateVirtualCopy());
    // Gives the copy a name different from its source's, so that the table can tell the part's own
    // name from that of its virtual copy.
    copy->SetName(L"Gear copy");
    Put(main, scenetest::NewPart(L"Shaft"));
    struct Case {
        const wchar_t* name;
        bool accepted;
        const wchar_t* box;
    } cases[] = {
        {L"Gear", true, nullptr},
        {L"Wheel", true, nullptr},
        {L"Gear copy", true, nullptr}, // its own virtual copy's name
        {L"", false, L"The name must not be empty."},
        {L"a<b", false, L"The file name, folder name or volume label syntax is incorrect."},
        {L"Shaft", false, L"A part named Shaft is already on this platform."},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so a box from an earlier refusal cannot be taken for one of this
        // name. Accepted names must show no box at all.
        Prompter::ClearLog();
        EXPECT_EQ(ValidatePartName(gear, c.name), c.accepted) << c.name;
        EXPECT_EQ(Boxes(), c.box ? std::vector<std::wstring>{c.box} : std::vector<std::wstring>{}) << c.name;
    }
}
