#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestRoots.h"
#include "base/logging/MLogManager.h"
#include "base/testing/TestingUtility.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/DriveRoots.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/WallClock.h"

namespace fs = std::filesystem;

namespace {

// Drives C: and Z: on private folders and the clock at 2012-10-01 10:12:41.
class TestLogSetup : public ::testing::Test {
protected:
    TestLogSetup()
        : m_c(L'C', m_root.Path() + "/C"), m_z(L'Z', m_root.Path() + "/Z"), m_time(Start())
    {
        fs::create_directories(m_root.Path() + "/C");
        fs::create_directories(m_root.Path() + "/Z");
    }
    ~TestLogSetup() override { TestingUtility::EndLoggingForTesting(); }

    static std::tm Start()
    {
        std::tm t{};
        t.tm_year = 2012 - 1900;
        t.tm_mon = 9;
        t.tm_mday = 1;
        t.tm_hour = 10;
        t.tm_min = 12;
        t.tm_sec = 41;
        return t;
    }
    std::string C(const std::string& rest) const { return m_root.Path() + "/C" + rest; }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TestRoot m_root;
    hvn::win::DriveRootScope m_c;
    hvn::win::DriveRootScope m_z;
    hvn::win::FixedLocalTimeScope m_time;
};

TEST_F(TestLogSetup, LogsIntoADatedRunFolder)
{
    const struct {
        const wchar_t* runName;
        const wchar_t* folder;
    } cases[] = {
        {L"suite", L"C:/logs/2012-Oct-01 10_12_41_suite"},
        {L"", L"C:/logs/2012-Oct-01 10_12_41"},
    };
    fs::create_directories(C("/logs"));
    for (const auto& c : cases) {
        std::wstring runFolder;
        ASSERT_TRUE(TestingUtility::SetupLoggingForTesting(runFolder, L"C:/logs", c.runName));
        EXPECT_EQ(runFolder, c.folder);
        MLogManager* manager = MLogManager::GetManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->IsLogStd());
        EXPECT_TRUE(manager->IsLogFile());
        const std::string file = hvn::win::ToFsPath(runFolder + L"/log.txt");
        EXPECT_EQ(file.rfind(m_root.Path(), 0), 0u);
        const std::string line = "ZRTester: logging to file = " + hvn::win::WideToUtf8(runFolder) + "/log.txt.";
        EXPECT_NE(Read(file).find(line), std::string::npos) << Read(file);
        TestingUtility::EndLoggingForTesting();
        EXPECT_EQ(MLogManager::GetManager(), nullptr);
    }
}

TEST_F(TestLogSetup, MissingBaseGivesFalseAndCreatesNothing)
{
    std::wstring runFolder = L"unchanged";
    EXPECT_FALSE(TestingUtility::SetupLoggingForTesting(runFolder, L"C:/logs", L"suite"));
    EXPECT_EQ(runFolder, L"unchanged");
    EXPECT_TRUE(fs::is_empty(C("")));
    // The manager stays recorded with its debugger output until the end.
    ASSERT_NE(MLogManager::GetManager(), nullptr);
    EXPECT_TRUE(MLogManager::GetManager()->IsLogStd());
    EXPECT_FALSE(MLogManager::GetManager()->IsLogFile());
    TestingUtility::EndLoggingForTesting();
    EXPECT_EQ(MLogManager::GetManager(), nullptr);
}

TEST_F(TestLogSetup, DefaultBaseIsOnZ)
{
    EXPECT_EQ(TestingUtility::GetDefaultPathForTesting(), L"Z:/ZRTesterOut");
    EXPECT_FALSE(TestingUtility::SetupLoggingForTesting());
    fs::create_directories(m_root.Path() + "/Z/ZRTesterOut");
    EXPECT_TRUE(TestingUtility::SetupLoggingForTesting());
    EXPECT_TRUE(fs::exists(m_root.Path() + "/Z/ZRTesterOut/2012-Oct-01 10_12_41/log.txt"));
}

TEST_F(TestLogSetup, SecondSetupEndsTheFirst)
{
    fs::create_directories(C("/logs"));
    std::wstring runFolder;
    ASSERT_TRUE(TestingUtility::SetupLoggingForTesting(runFolder, L"C:/logs", L"one"));
    ASSERT_TRUE(TestingUtility::SetupLoggingForTesting(runFolder, L"C:/logs", L"two"));
    TestingUtility::EndLoggingForTesting();
    // Had the first manager survived, it would be current now.
    EXPECT_EQ(MLogManager::GetManager(), nullptr);
}

TEST_F(TestLogSetup, NeverDeletesAManagerItFound)
{
    TestingUtility::EndLoggingForTesting(); // without a set-up: nothing happens
    MLogManager own;
    TestingUtility::EndLoggingForTesting();
    EXPECT_EQ(MLogManager::GetManager(), &own);

    fs::create_directories(C("/logs"));
    std::wstring runFolder;
    ASSERT_TRUE(TestingUtility::SetupLoggingForTesting(runFolder, L"C:/logs", L"suite"));
    EXPECT_EQ(MLogManager::GetManager(), &own);
    EXPECT_TRUE(own.IsLogFile());
    ASSERT_TRUE(TestingUtility::SetupLoggingForTesting(runFolder, L"C:/logs", L"again"));
    TestingUtility::EndLoggingForTesting();
    EXPECT_EQ(MLogManager::GetManager(), &own);
    own.CloseLogFile();
}

} // namespace
