// The crash reporter set-up: silent without the library, and a stand-in library told the
// title, the version in its four-part form, the flags and the session's log file, once.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/logging/MLogManager.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/modules/Module.h"
#include "ui/mainframe/services/CrashReporter.h"

namespace {

std::wstring Calls(const CrashReporterLibrary& library)
{
    using Reader = const wchar_t* (*)();
    auto read = reinterpret_cast<Reader>(GetProcAddress(library.GetModule(), "FakeBugTrap_Calls"));
    return read ? read() : L"";
}

// Releasing first drops a reporter that an earlier test in the same process may have set up.
TEST(CrashReporter, WithoutTheLibraryTheProgramRunsOnSilently)
{
    ReleaseCrashReporter();
    EXPECT_FALSE(SetUpCrashReporter(L"NoSuchCrashReporter.dll"));
    EXPECT_EQ(GetCrashReporter(), nullptr);
}

TEST(CrashReporter, TheLibraryGetsTitleVersionFlagsAndLogOnce)
{
    ReleaseCrashReporter();
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(english);
    testsupport::TempFolder folder("corvan-crash-");
    MLogManager log;
    const std::string file = folder.File("session.log");
    ASSERT_TRUE(log.OpenLogFile(MFileName(hvn::win::Utf8ToWide(file).c_str()), false));

    ASSERT_TRUE(SetUpCrashReporter(L"FakeBugTrap.dll"));
    const CrashReporterLibrary* library = GetCrashReporter();
    ASSERT_NE(library, nullptr);
    const std::wstring calls = Calls(*library);
    const std::wregex expected(LR"(BT_SetAppName Corvan
BT_SetAppVersion (\d+\.\d+\.\d+\.\d{2,})?
BT_SetFlags 21
BT_AddLogFile (.*)
)");
    std::wsmatch match;
    ASSERT_TRUE(std::regex_match(calls, match, expected)) << std::string(calls.begin(), calls.end());
    EXPECT_EQ(match[2].str(), std::wstring(log.GetLogFileName().GET()));
    EXPECT_NE(match[2].str().find(L"session.log"), std::wstring::npos);

    // The second set-up reports success, but the unchanged text shows that the library was told
    // nothing again.
    EXPECT_TRUE(SetUpCrashReporter(L"FakeBugTrap.dll"));
    EXPECT_EQ(Calls(*GetCrashReporter()), calls) << "set up once";
    log.CloseLogFile();
    ReleaseCrashReporter();
    // The previous handle goes back before the English library is freed, so the resource handle
    // never names an unloaded module.
    AfxSetResourceHandle(previous);
    FreeLibrary(english);
}

} // namespace
