// The connector's check when an export is confirmed, unattended (questions and messages go to
// the test log): nothing to export, parts without supports, support files validated once and
// refused by the default answer, and the destination folders on the machine's share; the
// dialog shown when no connector machine matches, and its log line instead when unattended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../../model/scene/tests/SceneTestSupport.h"
#include "document/dialogs/PreviewFileDialog.h"
#include "exchange/tags/QuenlyPartTags.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/connector/ConnectionErrorDialog.h"
#include "machines/buildprep/connector/ConnectorExport.h"
#include "machines/buildprep/connector/TalbrookCommunicator.h"
#include "machines/buildprep/connector/TalbrookParameters.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/DriveRoots.h"
#include "platform/win/files/Paths.h"
#include "platform/win/modules/Module.h"
#include "platform/win/CodePage.h"
#include "tools/creation/export/ExportPlatform.h"
#include "tools/creation/export/Pylonix.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/machines/MachinePropertiesDialog.h"
#include "ui/preferences/chapters/TalbrookChapter.h"

namespace {

using namespace Talbrook;

// Counts line ends, so a message counts once its newline is written. The tests use it to tell one
// message from several without fixing the wording.
size_t Lines(const std::wstring& text)
{
    size_t n = 0;
    for (wchar_t c : text)
        n += c == L'\n';
    return n;
}

// Runs the export checks unattended: questions take their default answer and every message lands
// in `m_log`, so no window waits for a user.
class ConnectorExport : public ::testing::Test {
protected:
    ConnectorExport()
    {
        // Message texts and dialog templates are loaded by number from this module, so it must be
        // set before a test raises a message or creates a dialog.
        AfxSetResourceHandle(LoadLibraryW(L"Corvan_English.dll"));
        SetUnattendedMessageLog({true, &m_log});
    }
    // The log setting holds a pointer to `m_log`; it is taken back here, before the member is
    // destroyed.
    ~ConnectorExport() override { SetUnattendedMessageLog({}); }

    CPreferencesRP m_root;
    std::wstring m_log;
    testsupport::TempFolder m_folder{"connector-export"};
};

TEST_F(ConnectorExport, AnEmptyPlatformIsRefused)
{
    TalbrookParameters set;
    MSAXMachine machine;
    EXPECT_FALSE(ValidateAndAdjustParams(set, machine));
    EXPECT_EQ(Lines(m_log), 1u);
}

// The part has no supports and none are to be generated, so the export is refused. The message
// uses the name given to BuildPartMap, which is what the user can recognise.
TEST_F(ConnectorExport, WithoutSupportGenerationEveryPartNeedsSupports)
{
    CorvanCore::Part bare;
    TalbrookParameters set;
    set.BuildPartMap({{&bare, L"Bare"}});
    MSAXMachine machine;
    machine.GetExportPart().GenerateSupport = false;
    EXPECT_FALSE(ValidateAndAdjustParams(set, machine));
    EXPECT_NE(m_log.find(L"Bare"), std::wstring::npos);
}

TEST_F(ConnectorExport, ASharedSupportFileIsCheckedOnceAndTheDefaultAnswerRefuses)
{
    CorvanCore::Part a, b;
    TalbrookParameters set;
    set.BuildPartMap({{&a, L"A"}, {&b, L"B"}});
    auto strong = std::make_unique<PartProfileRecord>();
    strong->supportParameterFile = L"strong";
    set.defaultPartProfile.supportParameterFile = L"strong";
    // The pointer is taken before the record moves into `partProfiles`. Moving a unique_ptr leaves
    // the record where it is, so the assignment stays valid as long as the list keeps it.
    set.AssignPartProfile(&b, strong.get());
    set.partProfiles.push_back(std::move(strong));
    MSAXMachine machine;
    machine.GetExportPart().GenerateSupport = true;
    EXPECT_FALSE(ValidateAndAdjustParams(set, machine));
    // A gets the file through the default profile and B through its own, yet both name "strong":
    // one question is logged, not two.
    EXPECT_EQ(Lines(m_log), 1u);
    EXPECT_NE(m_log.find(L"strong"), std::wstring::npos);
}

// The support files are the ones in the user's support folder: a valid one there asks
// nothing, an older one there is asked about.
TEST_F(ConnectorExport, SupportFilesAreCheckedInTheUsersSupportFolder)
{
    const std::string program = m_folder.File("pylonix");
    // Stands in for the support program: it takes the parameter file as first argument and
    // /l:<log> as second, and writes the file's content into the log as the validation result. The
    // file's text thus decides the outcome. The temporary stream closes at the end of the
    // statement, as a script still open for writing could not be started.
    std::ofstream(program) << "#!/bin/sh\nlog=\"${2#/l:}\"\nfile=$(printf '%s' \"$1\" | tr '\\\\' /)\n"
                              "echo \"<PylonixLogInfo><ValidationInfo>$(cat \"$file\")</ValidationInfo></PylonixLogInfo>\" > \"$log\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // ProgramPath returns a reference to a shared setting, so the old value is copied here and put
    // back at the end for the tests that follow.
    const std::wstring before = Pylonix::ProgramPath();
    Pylonix::ProgramPath() = hvn::win::Utf8ToWide(program);
    std::filesystem::create_directories(m_folder.File("par"));
    ASSERT_TRUE(CorvanCore::IPreferences::GetInstance()->SetValue(
        ExportPlatform::kWorkingFolders, L"pylonix_working_folder",
        CorvanCore::PreferenceValue(hvn::win::Utf8ToWide(m_folder.File("par/")))));
    // With "2" in the file the validation passes and the log stays free of the name; with "1" a
    // question naming "strong" is logged.
    for (const auto& [code, asked] : {std::pair{"2", false}, std::pair{"1", true}}) {
        SCOPED_TRACE(code);
        std::ofstream(m_folder.File("par/strong.pylonix_par")) << code;
        // Without this, a message from the round before could satisfy or spoil the search below.
        m_log.clear();
        CorvanCore::Part part;
        TalbrookParameters set;
        set.BuildPartMap({{&part, L"P"}});
        set.defaultPartProfile.supportParameterFile = L"strong";
        MSAXMachine machine;
        machine.GetExportPart().GenerateSupport = true;
        // The result is not looked at, since other checks may refuse too; what matters is whether
        // the log names the support file.
        ValidateAndAdjustParams(set, machine);
        EXPECT_EQ(m_log.find(L"strong") != std::wstring::npos, asked) << hvn::win::WideToUtf8(m_log);
    }
    Pylonix::ProgramPath() = before;
}

TEST_F(ConnectorExport, TheOperationGetsEachPartWithAProfilesSupportFileInMapOrder)
{
    CorvanCore::Part a, b, c;
    TalbrookParameters set;
    set.BuildPartMap({{&c, L"C"}, {&a, L"A"}, {&b, L"B"}});
    auto strong = std::make_unique<PartProfileRecord>();
    strong->supportParameterFile = L"strong";
    auto none = std::make_unique<PartProfileRecord>();
    set.defaultPartProfile.supportParameterFile = L"light";
    set.AssignPartProfile(&b, strong.get());
    set.AssignPartProfile(&c, none.get());
    set.partProfiles.push_back(std::move(strong));
    set.partProfiles.push_back(std::move(none));
    using Pairs = std::vector<std::pair<const CorvanCore::Part*, std::wstring>>;
    // A has no profile of its own and falls back to the default's "light"; B's profile gives
    // "strong". C's profile has an empty file name, which means no file and not a fallback to the
    // default, so C drops out of C, A, B.
    EXPECT_EQ(PartSupportFiles(set), (Pairs{{&a, L"light"}, {&b, L"strong"}})) << "C's profile names no file";
}

TEST_F(ConnectorExport, TheJobFolderIsMadeBeforeAMissingProfilesFolderIsTold)
{
    std::filesystem::create_directories(m_folder.File("share/jobs"));
    // Maps Q: to the temporary folder while in scope, so the machine's Q:\share is the folder
    // share made above.
    hvn::win::DriveRootScope drive(L'Q', m_folder.Path());
    CPreferencesRPTalbrook::Machine* m = TalbrookChapter()->AddMachine();
    m->name->SetValue(L"Vat");
    m->networkId->SetValue(L"Q:\\share");
    m->folderJobs->SetValue(L"jobs");
    m->folderProfiles->SetValue(L"profiles");
    TalbrookParameters set;
    set.destinationDisk = false;
    set.destinationMachine = true;
    set.selectedMachine = L"Vat";
    set.jobName = L"Job7";
    // The jobs folder is there and the profiles folder is not, so the call fails. Job7 exists
    // afterwards all the same: a refused export can leave its job folder behind.
    EXPECT_FALSE(PrepareDestinations(set));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.File("share/jobs/Job7")));
    EXPECT_NE(m_log.find(L"profiles"), std::wstring::npos);

    // With the profiles folder there, a machine-only export turns the STL files off.
    std::filesystem::create_directories(m_folder.File("share/profiles"));
    CorvanCore::Part part;
    set.BuildPartMap({{&part, L"P"}});
    MSAXMachine machine;
    // The part has no supports of its own, so without generation the check would stop at that and
    // not reach the destinations.
    machine.GetExportPart().GenerateSupport = true;
    machine.GetExportPart().Stl = true;
    machine.GetSupport().exportSet.Stl = true;
    const std::string temp = hvn::win::ToFsPath(set.OutputFolder());
    std::filesystem::create_directories(temp);
    // A leftover of an earlier export. The check must empty the output folder but keep the folder
    // itself, or old slices would be mixed with the new ones.
    std::ofstream(temp + "/stale.slc") << "old";
    // Job7 is still there from the refused attempt, so an existing job folder is no obstacle. The
    // checks below need this success, hence the ASSERT.
    ASSERT_TRUE(ValidateAndAdjustParams(set, machine));
    EXPECT_TRUE(std::filesystem::is_directory(temp) && std::filesystem::is_empty(temp));
    EXPECT_FALSE(machine.GetExportPart().Stl);
    EXPECT_FALSE(machine.GetSupport().exportSet.Stl);
    // A successful check also writes the chosen destination to the preferences: the machine's
    // name, and the disk as not chosen.
    EXPECT_EQ(TalbrookChapter()->machine->GetValue(), L"Vat");
    EXPECT_FALSE(TalbrookChapter()->isDestinationDisk->GetValue());
}

TEST_F(ConnectorExport, NoDestinationIsRefused)
{
    TalbrookParameters set;
    set.destinationDisk = false;
    set.destinationMachine = false;
    EXPECT_FALSE(PrepareDestinations(set));
    EXPECT_EQ(Lines(m_log), 1u);
}

} // namespace

namespace {

TEST_F(ConnectorExport, NoMatchingMachineIsALogLineUnattendedAndADialogNamingTheMachineOtherwise)
{
    // The chapter may hold machines from an earlier test, such as Vat; it is emptied so that no
    // match is possible.
    TalbrookChapter()->machines->Clear();
    MSAXMachine machine;
    // The percent sign is deliberate: the name must reach the dialog's text unchanged, so it must
    // not be read as part of a format string.
    machine.SetName(L"SLA 100%");
    TalbrookParameters set;
    InitForMachine(set, {}, machine, true);
    EXPECT_TRUE(set.matchingMachines.empty());
    CString expected;
    expected.LoadString(45342);
    EXPECT_NE(m_log.find(expected.GetString()), std::wstring::npos) << "the unattended export says why";

    // Leaves unattended mode, so from here on the dialog itself is examined.
    SetUnattendedMessageLog({});
    const auto pages = machines_ui::MachinePropertyPages();
    // The pages are shared by the program, so a copy is kept and put back at the end. With none
    // set, the button that opens the machine's properties must be disabled.
    machines_ui::MachinePropertyPages() = nullptr;
    DlgTalbrookConnectionError dialog(machine, set);
    // Create makes the dialog modeless, so the test goes on at once and can read its controls;
    // DestroyWindow below ends it.
    ASSERT_TRUE(dialog.Create(DlgTalbrookConnectionError::IDD));
    CString text;
    dialog.GetDlgItemText(DlgTalbrookConnectionError::kMessage, text);
    EXPECT_NE(std::wstring(text.GetString()).find(L"\"SLA 100%\""), std::wstring::npos) << text.GetString();
    EXPECT_NE(::SendDlgItemMessageW(dialog.m_hWnd, DlgTalbrookConnectionError::kIcon, STM_GETICON, 0, 0), 0);
    EXPECT_FALSE(dialog.GetDlgItem(DlgTalbrookConnectionError::kMachineProperties)->IsWindowEnabled())
        << "no property pages: the machine dialog would be empty";
    EXPECT_TRUE(dialog.GetDlgItem(DlgTalbrookConnectionError::kPreferences)->IsWindowEnabled());
    dialog.DestroyWindow();
    machines_ui::MachinePropertyPages() = pages;
}

} // namespace

namespace {

TEST_F(ConnectorExport, EarlierSupportProgramResultsLeaveInOneUndoStepAndComeBackOnCancel)
{
    CorvanCore::Application application;
    OperationManager operations;
    application.SetOperationManager(&operations);
    CorvanCore::Database& database = *application.GetDatabase();
    CorvanCore::OperationManagerBase* manager = &operations;
    // With undo off the removal would leave no step to count or to take back.
    manager->EnableUndo(true);
    CorvanCore::DataSet* set = database.GetActiveDataSet();
    std::vector<CorvanCore::Part*> parts;
    // Of the four parts, the second and fourth carry the exact tag and leave; the untagged one and
    // the lower-case one stay. The tag stands behind "other" in the list, so the first entry alone
    // does not decide.
    for (const wchar_t* tag : {L"", L"PylonixResult", L"pylonixresult", L"PylonixResult"}) {
        auto* part = new CorvanCore::Part(scenetest::Cube(10, 0, 0, 0));
        if (*tag)
            PartTags::GetOrCreateQuenlyPartTags(*part)->tags = {L"other", tag};
        database.MoveItemToDataSet(set, part, false);
        parts.push_back(part);
    }
    // Counted after the parts are in place, so the setup's own steps do not disturb the
    // comparison.
    const size_t steps = manager->GetUndoList().size();
    CorvanCore::IOperation* removal = nullptr;
    const std::vector<const CorvanCore::Part*> kept = CollectExportParts(&removal);
    EXPECT_EQ(kept, (std::vector<const CorvanCore::Part*>{parts[0], parts[2]})) << "letter case counts";
    ASSERT_NE(removal, nullptr);
    EXPECT_EQ(manager->GetUndoList().size(), steps + 1) << "one step for both";
    std::vector<CorvanCore::Part*> left;
    CorvanCore::CollectPartsOfDataSet(left, set);
    EXPECT_EQ(left.size(), 2u);

    TalbrookParameters cancelled;
    // The parameters carry the removal until the export ends, which lets a cancelled dialog undo
    // it.
    cancelled.removedResults = removal;
    RestoreRemovedResults(cancelled);
    left.clear();
    CorvanCore::CollectPartsOfDataSet(left, set);
    EXPECT_EQ(left.size(), 4u) << "the cancelled export gives the parts back";
    EXPECT_EQ(manager->GetUndoList().size(), steps);
    // The pointer is cleared once the step is taken back, so a second restore cannot reach the
    // operation again.
    EXPECT_EQ(cancelled.removedResults, nullptr);

    // The restored parts still carry their tags, so a new collection removes both again. The &&
    // evaluates the call first, so `removal` is read after it has been filled.
    EXPECT_TRUE(CollectExportParts(&removal).size() == 2 && removal);
}

} // namespace
