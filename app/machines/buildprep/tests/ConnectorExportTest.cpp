// The connector's check when an export is confirmed, unattended (questions and messages go to
// the test log): nothing to export, parts without supports, support files validated once and
// refused by the default answer, and the destination folders on the machine's share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/dialogs/PreviewFileDialog.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/connector/ConnectorExport.h"
#include "machines/buildprep/connector/TalbrookCommunicator.h"
#include "machines/buildprep/connector/TalbrookParameters.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/DriveRoots.h"
#include "platform/win/files/Paths.h"
#include "platform/win/modules/Module.h"
#include "platform/win/CodePage.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/TalbrookChapter.h"

namespace {

using namespace Talbrook;

size_t Lines(const std::wstring& text)
{
    size_t n = 0;
    for (wchar_t c : text)
        n += c == L'\n';
    return n;
}

class ConnectorExport : public ::testing::Test {
protected:
    ConnectorExport()
    {
        AfxSetResourceHandle(LoadLibraryW(L"Corvan_English.dll"));
        SetUnattendedMessageLog({true, &m_log});
    }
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
    set.AssignPartProfile(&b, strong.get());
    set.partProfiles.push_back(std::move(strong));
    MSAXMachine machine;
    machine.GetExportPart().GenerateSupport = true;
    EXPECT_FALSE(ValidateAndAdjustParams(set, machine));
    EXPECT_EQ(Lines(m_log), 1u);
    EXPECT_NE(m_log.find(L"strong"), std::wstring::npos);
}

TEST_F(ConnectorExport, TheJobFolderIsMadeBeforeAMissingProfilesFolderIsTold)
{
    std::filesystem::create_directories(m_folder.File("share/jobs"));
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
    EXPECT_FALSE(PrepareDestinations(set));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.File("share/jobs/Job7")));
    EXPECT_NE(m_log.find(L"profiles"), std::wstring::npos);

    // With the profiles folder there, a machine-only export turns the STL files off.
    std::filesystem::create_directories(m_folder.File("share/profiles"));
    CorvanCore::Part part;
    set.BuildPartMap({{&part, L"P"}});
    MSAXMachine machine;
    machine.GetExportPart().GenerateSupport = true;
    machine.GetExportPart().Stl = true;
    machine.GetSupport().exportSet.Stl = true;
    const std::string temp = hvn::win::ToFsPath(set.OutputFolder());
    std::filesystem::create_directories(temp);
    std::ofstream(temp + "/stale.slc") << "old";
    ASSERT_TRUE(ValidateAndAdjustParams(set, machine));
    EXPECT_TRUE(std::filesystem::is_directory(temp) && std::filesystem::is_empty(temp));
    EXPECT_FALSE(machine.GetExportPart().Stl);
    EXPECT_FALSE(machine.GetSupport().exportSet.Stl);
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
