#include "base/testing/TestingUtility.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/files/MFolderLocker.h"
#include "base/logging/MLogManager.h"
#include "common/strings/CharacterSetConversions.h"
#include "common/files/MFileName.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/WallClock.h"

namespace TestingUtility {

namespace {

MLogManager* g_manager = nullptr;
bool g_created = false;

// "2012-Oct-01 10:12:41"
std::string StartTimeText(const std::tm& t)
{
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int month = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%s-%02d %02d:%02d:%02d", t.tm_year + 1900, months[month], t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

} // namespace

bool SetupLoggingForTesting(std::wstring& runFolder, const std::wstring& baseFolder, const std::wstring& runName)
{
    EndLoggingForTesting();
    g_manager = MLogManager::GetManager();
    if (!g_manager) {
        g_manager = new MLogManager();
        g_created = true;
    }
    g_manager->OpenLogStd();

    std::error_code ec;
    if (!std::filesystem::exists(hvn::win::ToFsPath(baseFolder), ec))
        return false;

    std::wstring stamp = ConvertAnsiToUnicode(StartTimeText(hvn::win::LocalTimeNow()));
    MFileUtility::FixFileName(stamp);
    runFolder = baseFolder + L"/" + stamp;
    if (!runName.empty())
        runFolder += L"_" + runName;

    const std::string fsFolder = hvn::win::ToFsPath(runFolder);
    if (!std::filesystem::exists(fsFolder, ec)) {
        std::filesystem::create_directory(fsFolder, ec);
        if (ec)
            return false;
    }

    const std::wstring logFile = runFolder + L"/log.txt";
    g_manager->OpenLogFile(MFileName(logFile.c_str()), true);

    MLogPlugIn& log = MLogManager::GetPlugIn();
    if (log.CanInfo())
        log.InfoF(L"ZRTester: logging to file = %s.", logFile.c_str());
    return true;
}

bool SetupLoggingForTesting()
{
    std::wstring runFolder;
    return SetupLoggingForTesting(runFolder, GetDefaultPathForTesting(), std::wstring());
}

std::wstring GetDefaultPathForTesting()
{
    return L"Z:/ZRTesterOut";
}

void EndLoggingForTesting()
{
    if (g_manager && g_created)
        delete g_manager;
    g_manager = nullptr;
    g_created = false;
}

} // namespace TestingUtility
