#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "exchange/jobtool/JobTool.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"

namespace fs = std::filesystem;
using namespace JobTool;

namespace {

// A folder of the test's own that also stands in for the temporary folder and the registry.
struct Sandbox {
    testsupport::TempFolder temp{"job-tool-"};
    fs::path root{temp.Path()};
    std::string previousTmp;
    Sandbox()
    {
        fs::create_directories(root / "tmp");
        if (const char* tmp = std::getenv("TMP"))
            previousTmp = tmp;
        ::setenv("TMP", (root / "tmp").c_str(), 1);
        hvn::win::SetRegistryFolder((root / "registry").string());
        CPreferencesRP::GetInstance();
        SetFrontEndPreference(L"");
        hvn::win::Prompter::ClearLog();
    }
    ~Sandbox()
    {
        SetFrontEndPreference(L"");
        CurrentExports() = Exports();
        hvn::win::SetRegistryFolder("");
        if (previousTmp.empty())
            ::unsetenv("TMP");
        else
            ::setenv("TMP", previousTmp.c_str(), 1);
    }
    std::wstring W(const std::string& name) const { return (root / name).wstring(); }
    // A front end: a script that copies the file it is given, or a file that cannot start.
    std::wstring FrontEnd(const std::string& name, bool startable) const
    {
        const fs::path path = root / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\ncp \"$1\" \"" << (root / "received.xml").string() << "\"\n";
        fs::permissions(path, startable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
        return path.wstring();
    }
    std::vector<fs::path> TemporaryFiles() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(root / "tmp"))
            files.push_back(entry.path());
        return files;
    }
};

std::string ReadBytes(const std::wstring& path)
{
    std::ifstream in(hvn::win::WideToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The UTF-16LE text after the byte-order mark, narrowed: the job files here are ASCII.
std::string Narrow(const std::string& bytes)
{
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i + 1] == 0 ? bytes[i] : '?';
    return text;
}

void SetString(HKEY key, const wchar_t* name, const std::wstring& value)
{
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD((value.size() + 1) * 2));
}

void AddInstallation(const std::wstring& version, const wchar_t* versionValue, const std::wstring& location)
{
    HKEY key = nullptr;
    const std::wstring path = std::wstring(kRegistryKey) + L"\\" + version;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (versionValue)
        SetString(key, L"Version", versionValue);
    if (!location.empty())
        SetString(key, L"Front End location", location);
    RegCloseKey(key);
}

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>"
                          "<Job xmlns=\"http://www.harrowgrove.com/Quenly/2.0/Job\" "
                          "xmlns:pv=\"http://www.harrowgrove.com/Quenly/2.0/ParameterValues\" "
                          "xmlns:wf=\"http://www.harrowgrove.com/Quenly/2.0/Workflow\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                          "<wf:WorkFlowParameters></wf:WorkFlowParameters><pv:ParameterValues>"
                          "<pv:ParameterInputfileValue ParameterId=\"Quenly.DefaultInputFiles\">";
const std::string kTail = "</pv:ParameterInputfileValue></pv:ParameterValues></Job>";

} // namespace

TEST(JobFile, IsUtf16WithTheDeclarationNoWhitespaceAndEscapedPaths)
{
    Sandbox box;
    const struct {
        std::vector<std::wstring> inputs;
        std::string files;
    } cases[] = {
        {{}, ""},
        {{L"/data/a & b.HvnAMX", L"/data/<c> \"d\".HvnAMX"},
         "<pv:ExternalFile URI=\"/data/a &amp; b.HvnAMX\"></pv:ExternalFile>"
         "<pv:ExternalFile URI=\"/data/&lt;c&gt; &quot;d&quot;.HvnAMX\"></pv:ExternalFile>"},
    };
    std::vector<std::wstring> written;
    for (const auto& c : cases) {
        std::wstring job;
        ASSERT_TRUE(WriteQuenlyJobFile(c.inputs, job));
        written.push_back(job);
        const fs::path path(hvn::win::WideToUtf8(job));
        EXPECT_EQ(path.parent_path(), box.root / "tmp");
        EXPECT_EQ(path.filename().string().rfind("job", 0), 0u) << path;
        EXPECT_EQ(path.extension(), ".xml");
        const std::string bytes = ReadBytes(job);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
        EXPECT_EQ(Narrow(bytes), kHead + c.files + kTail);
        const std::string lint = "xmllint --noout '" + path.string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(lint.c_str()), 0) << "xmllint refuses " << path;
    }
    EXPECT_NE(written[0], written[1]) << "each job gets a fresh name";
}

TEST(JobToolFrontEnd, ValidityRegistryLookupAndAValidPreferenceSkippingTheRegistry)
{
    Sandbox box;
    const std::wstring installed = box.FrontEnd("v2/quenlyexec.exe", true);
    const std::wstring upper = box.FrontEnd("mine/QUENLYEXEC.EXE", true);
    const std::wstring renamed = box.FrontEnd("copy/quenly.exe", true);
    fs::create_directories(box.root / "dir/quenlyexec.exe");
    const struct {
        std::wstring value;
        bool valid;
    } validity[] = {{L"", false},          {box.W("none/quenlyexec.exe"), false}, {box.W("dir/quenlyexec.exe"), false},
                    {renamed, false},      {upper, true},                         {installed, true}};
    for (const auto& v : validity) {
        SetFrontEndPreference(v.value);
        EXPECT_EQ(IsQuenlyFrontEndValid(), v.valid) << hvn::win::WideToUtf8(v.value);
    }

    // 1.0 lacks the location, 1.5.1 is no version key; 2.0 has both values.
    AddInstallation(L"1.0", L"1.0", L"");
    AddInstallation(L"1.5.1", L"1.5.1", box.FrontEnd("v151/quenlyexec.exe", true));
    AddInstallation(L"x2.0", L"2.0", box.FrontEnd("vx/quenlyexec.exe", true));
    AddInstallation(L"2.0", L"2.0", installed);
    SetFrontEndPreference(renamed);
    LocateQuenlyFrontEnd();
    EXPECT_EQ(FrontEndPreference(), installed);

    SetFrontEndPreference(upper);
    LocateQuenlyFrontEnd();
    EXPECT_EQ(FrontEndPreference(), upper) << "a valid preference is kept, the registry not asked";
}

TEST(JobToolSend, FailuresRemoveWhatTheSendWroteAndASuccessHandsTheJobOver)
{
    Sandbox box;
    CorvanCore::Application app;
    CorvanCore::Database* db = app.GetDatabase();
    std::vector<CorvanCore::Part*> parts;
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        auto* mesh = new MStlBase();
        fixtures::AddCube(*mesh, 10);
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
        part->SetSelected(true);
        parts.push_back(part);
    }
    std::vector<std::wstring> names;
    int failAt = -1;
    CurrentExports().part = [&](CorvanCore::Part* part, const std::wstring& path) {
        names.push_back(part->GetName());
        if (int(names.size()) == failAt + 1)
            return false;
        std::ofstream(hvn::win::WideToUtf8(path)) << "part";
        return true;
    };

    // The second of three exports fails: the first file goes, the third is never written.
    failAt = 1;
    SetFrontEndPreference(box.FrontEnd("fe/quenlyexec.exe", true));
    SendData(DataType::SelectedParts);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_TRUE(box.TemporaryFiles().empty());
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_EQ(hvn::win::Prompter::Log()[0].icon, UINT(MB_ICONERROR));

    // The front end cannot start: the data files and the job file all go.
    names.clear();
    failAt = -1;
    hvn::win::Prompter::ClearLog();
    SetFrontEndPreference(box.FrontEnd("broken/quenlyexec.exe", false));
    SendData(DataType::SelectedParts);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_TRUE(box.TemporaryFiles().empty());
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);

    // Started: the front end gets the job file naming the three files in the platform's order.
    names.clear();
    hvn::win::Prompter::ClearLog();
    SetFrontEndPreference(box.FrontEnd("fe/quenlyexec.exe", true));
    SendData(DataType::SelectedParts);
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    const fs::path received = box.root / "received.xml";
    for (int i = 0; i < 100 && !fs::exists(received); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string job = Narrow(ReadBytes(received.wstring()));
    const std::vector<fs::path> left = box.TemporaryFiles();
    EXPECT_EQ(left.size(), 4u) << "three data files and the job file stay for the tool";
    size_t at = 0;
    for (const auto& file : left)
        if (file.extension() != ".xml")
            EXPECT_NE(job.find(file.string()), std::string::npos) << file;
    for (int i = 0; i < 3; ++i) {
        const size_t next = job.find("URI=", at);
        ASSERT_NE(next, std::string::npos);
        at = next + 1;
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

TEST(JobToolSend, WithoutAFrontEndTheUserIsAskedAndCancelEndsTheSend)
{
    Sandbox box;
    bool exported = false;
    CurrentExports().platform = [&](const std::wstring&) { return exported = true; };
    hvn::win::Prompter::Script({IDCANCEL});
    SendData(DataType::Platform);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_EQ(hvn::win::Prompter::Log()[0].buttons, UINT(MB_OKCANCEL));
    EXPECT_FALSE(exported);
    EXPECT_TRUE(box.TemporaryFiles().empty());

    // OK opens the page; the path chosen there lets the send go on.
    hvn::win::Prompter::ClearLog();
    const std::wstring frontEnd = box.FrontEnd("fe/quenlyexec.exe", true);
    int shown = 0;
    ShowFrontEndPreferences() = [&] {
        ++shown;
        SetFrontEndPreference(frontEnd);
    };
    hvn::win::Prompter::Script({IDOK});
    SendData(DataType::Platform);
    ShowFrontEndPreferences() = nullptr;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(exported);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
    // The front end was started and copies its job before the sandbox goes.
    const fs::path received = box.root / "received.xml";
    for (int i = 0; i < 100 && !fs::exists(received); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(received));
}
