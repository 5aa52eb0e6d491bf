// The registry the frame services' defaults read: what an owner registers answers through
// the defaults, an empty registration restores the quiet answer, a second one replaces the
// first, and an installed double still answers everything itself.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/logging/MLogManager.h"
#include "document/commands/CommandReasons.h"
#include "platform/mfc/CString.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/window/Prompter.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/tests/FrameTestSupport.h"

namespace {

using namespace FrameHandling;
using namespace frametest;

class FrameServiceRegistry : public ::testing::Test {
protected:
    FrameServiceRegistry() { MainFrameHooks::InstallFrameHost(&host); }
    ~FrameServiceRegistry() override
    {
        for (Fact fact : {Fact::PartsPresent, Fact::SelectedParts, Fact::ActiveMachine})
            RegisterFrameFact(fact, nullptr);
        RegisterFrameAction(Action::SplitByColour, nullptr);
        RegisterFrameAction(Action::RefreshViews, nullptr);
        RegisterFrameFact(Fact::PartsPresent, nullptr);
        GetServiceSlots().workingFolder = nullptr;
        GetServiceSlots().checkContract = nullptr;
        InstallFrameServices(nullptr);
        MainFrameHooks::InstallFrameHost(nullptr);
    }

    bool Enabled(unsigned id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_bEnabled = TRUE;
        EXPECT_TRUE(frame.OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << id;
        return ui.m_bEnabled != FALSE;
    }
    void Command(unsigned id) { EXPECT_TRUE(frame.OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr)) << id; }

    HelpApp app;
    Host host;
    CMainFrame frame;
};

// Without an application the counts are 0, so each rule below greys until its fact is
// registered; unregistering brings the quiet answer back.
TEST_F(FrameServiceRegistry, ARegisteredFactAnswersTheRulesAndUnregisteringRestoresTheQuietAnswer)
{
    struct Row {
        Fact fact;
        unsigned id;
    };
    const Row rows[] = {
        {Fact::PartsPresent, 33621}, // Tools.SplitPartByColor
        {Fact::SelectedParts, 38697}, // Tools.AutoFix.Normal
        {Fact::ActiveMachine, 33680},
    };
    // Splitting needs its owner before its rule is asked.
    RegisterFrameAction(Action::SplitByColour, [](int64_t, int64_t, int64_t) {});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_FALSE(Enabled(row.id));
        RegisterFrameFact(row.fact, [] { return int64_t(2); });
        EXPECT_EQ(Services().GetFact(row.fact), 2);
        EXPECT_TRUE(Enabled(row.id));
        RegisterFrameFact(row.fact, nullptr);
        EXPECT_EQ(Services().GetFact(row.fact), 0);
        EXPECT_FALSE(Enabled(row.id));
    }
}

TEST_F(FrameServiceRegistry, ARegisteredActionRunsWithItsArgumentsAndASecondReplacesTheFirst)
{
    std::vector<std::string> runs;
    RegisterFrameAction(Action::SplitByColour, [&](int64_t, int64_t, int64_t) { runs.push_back("first"); });
    RegisterFrameAction(Action::RefreshViews, [&](int64_t, int64_t, int64_t) { runs.push_back("refresh"); });
    Command(33621);
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "refresh"}));

    RegisterFrameAction(Action::SplitByColour, [&](int64_t, int64_t, int64_t) { runs.push_back("second"); });
    runs.clear();
    Command(33621);
    EXPECT_EQ(runs, (std::vector<std::string>{"second", "refresh"}));

    int64_t got[3] = {};
    RegisterFrameAction(Action::SplitByColour, [&](int64_t a, int64_t b, int64_t c) {
        got[0] = a, got[1] = b, got[2] = c;
    });
    Services().Run(Action::SplitByColour, 4, 5, 6);
    EXPECT_EQ(got[0], 4);
    EXPECT_EQ(got[1], 5);
    EXPECT_EQ(got[2], 6);

    RegisterFrameAction(Action::SplitByColour, nullptr);
    RegisterFrameAction(Action::RefreshViews, nullptr);
    runs.clear();
    Command(33621);
    EXPECT_TRUE(runs.empty());
}

TEST_F(FrameServiceRegistry, AnInstalledDoubleWinsOverTheRegistry)
{
    bool registryRan = false;
    RegisterFrameAction(Action::SplitByColour, [&](int64_t, int64_t, int64_t) { registryRan = true; });
    RegisterFrameFact(Fact::PartsPresent, [] { return int64_t(0); });
    GetServiceSlots().checkContract = [](Contract) { return false; };

    RecordingServices services;
    services.facts[Fact::PartsPresent] = 3;
    InstallFrameServices(&services);
    EXPECT_EQ(Services().GetFact(Fact::PartsPresent), 3);
    EXPECT_TRUE(Enabled(33621));
    Command(33621);
    EXPECT_FALSE(registryRan);
    EXPECT_EQ(services.calls, (std::vector<Call>{Ran(Action::SplitByColour), Ran(Action::RefreshViews)}));
    EXPECT_TRUE(Services().CheckContract(Contract::NoAssembly));

    InstallFrameServices(nullptr);
    EXPECT_FALSE(Services().CheckContract(Contract::NoAssembly));
    Command(33621);
    EXPECT_TRUE(registryRan);
}

TEST_F(FrameServiceRegistry, TheOtherCallsAnswerThroughTheirSlots)
{
    IFrameServices& services = Services();
    EXPECT_EQ(services.GetWorkingFolder(), L"");
    EXPECT_TRUE(services.CheckContract(Contract::StandardMode));

    ServiceSlots& slots = GetServiceSlots();
    slots.workingFolder = [] { return std::wstring(L"/work/a"); };
    EXPECT_EQ(services.GetWorkingFolder(), L"/work/a");
    slots.workingFolder = [] { return std::wstring(L"/work/b"); };
    EXPECT_EQ(services.GetWorkingFolder(), L"/work/b");
    slots.checkContract = [](Contract c) { return c == Contract::NoAssembly; };
    EXPECT_TRUE(services.CheckContract(Contract::NoAssembly));
    EXPECT_FALSE(services.CheckContract(Contract::StandardMode));

    slots.workingFolder = nullptr;
    slots.checkContract = nullptr;
    EXPECT_FALSE(slots.workingFolder);
    EXPECT_EQ(services.GetWorkingFolder(), L"");
    EXPECT_TRUE(services.CheckContract(Contract::StandardMode));
    EXPECT_STREQ(slots.firstCoordinateSystem.Name(), L"firstCoordinateSystem");
}

// Commands without work whose need carries a sentence grey with that sentence, told to the
// person as it stands, whatever their rule says.
TEST_F(FrameServiceRegistry, AWorklessCommandGreysWithASentenceTellingWhy)
{
    EnglishResources english;
    RegisterFrameFact(Fact::PartsPresent, [] { return int64_t(1); });
    const struct {
        unsigned id;
        unsigned sentence;
    } rows[] = {{33012, 48882}, {178, 48883}, {185, 48883}, {189, 48883}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        CString text;
        ASSERT_TRUE(text.LoadString(row.sentence));
        ReasonRecordingCmdUI ui;
        ui.m_nID = row.id;
        EXPECT_TRUE(frame.OnCmdMsg(row.id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
        EXPECT_FALSE(ui.m_bEnabled);
        EXPECT_EQ(ui.GetReason(), text.GetString());
        EXPECT_EQ(ToldReason(frame, row.id), text.GetString());
        EXPECT_EQ(ReasonSentence(ui.GetReason()), text.GetString()) << "shown as it stands";
    }
}

// Each row's rule would enable it (a part selected and present); its unfilled need greys
// it first, with the need as the reason, and the command does nothing.
TEST_F(FrameServiceRegistry, AnUnfilledNeedGreysWithItsReasonBeforeTheRuleRuns)
{
    RegisterFrameFact(Fact::PartsPresent, [] { return int64_t(1); });
    RegisterFrameFact(Fact::SelectedParts, [] { return int64_t(1); });
    struct Row {
        unsigned id;
        const wchar_t* reason;
    } rows[] = {
        {38704, L"pending: action ShellRepair"}, // Tools.AutoFix.Shells
        {33621, L"pending: action SplitByColour"},
        {32896, L"pending: window Cut"},          // Tools.Cut
        {38214, L"pending: remeshing"},           // Fluxmere.Remesh: no work anywhere yet
        {33008, L"pending: action SupportSelect"}, // the need before its module rule
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ReasonRecordingCmdUI ui;
        ui.m_nID = row.id;
        EXPECT_TRUE(frame.OnCmdMsg(row.id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
        EXPECT_FALSE(ui.m_bEnabled);
        EXPECT_EQ(ui.GetReason(), row.reason);
        EXPECT_EQ(UnfilledNeed(row.id), std::wstring(row.reason).substr(9));
    }
    // Filled, the rule answers; a rule that greys names the fact that failed.
    bool split = false;
    RegisterFrameAction(Action::SplitByColour, [&](int64_t, int64_t, int64_t) { split = true; });
    EXPECT_TRUE(Enabled(33621));
    Command(33621);
    EXPECT_TRUE(split);
    RegisterFrameFact(Fact::PartsPresent, nullptr);
    ReasonRecordingCmdUI ui;
    ui.m_nID = 33621;
    EXPECT_TRUE(frame.OnCmdMsg(33621, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    EXPECT_FALSE(ui.m_bEnabled);
    EXPECT_EQ(ui.GetReason(), L"no part");
    // An unfilled command does not run when its id arrives anyway.
    split = false;
    RegisterFrameAction(Action::SplitByColour, nullptr);
    Command(33621);
    EXPECT_FALSE(split);
}

// A handler that throws abandons its command, not the program: the user is told what
// failed, the log gets the line, the next command runs; a status rule that throws greys.
TEST_F(FrameServiceRegistry, AThrowingCommandIsReportedAndAThrowingStatusGreysAndTheFrameGoesOn)
{
    const testsupport::TempFolder folder{"frame-command-failure-"};
    const std::filesystem::path file = folder.File("failure.log");
    MLogManager log;
    ASSERT_TRUE(log.OpenLogFile(MFileName(file.wstring().c_str()), false));
    hvn::win::Prompter::ClearLog();

    RegisterFrameFact(Fact::PartsPresent, [] { return int64_t(1); });
    RegisterFrameFact(Fact::SelectedParts, [] { return int64_t(1); });
    int runs = 0;
    RegisterFrameAction(Action::SplitByColour, [&](int64_t, int64_t, int64_t) {
        if (++runs == 1)
            throw std::runtime_error("the reader found a broken facet");
    });
    Command(33621);
    const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.find(L"the reader found a broken facet"), std::wstring::npos) << asked[0].text;
    EXPECT_EQ(asked[0].icon, UINT(MB_ICONEXCLAMATION));
    Command(33621);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);

    // A status rule that throws greys its command and asks nothing (it runs every idle pass).
    RegisterFrameFact(Fact::PartsPresent, []() -> int64_t { throw std::bad_alloc(); });
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_FALSE(Enabled(33621));
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);

    log.CloseLogFile();
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("command 33621 could not be completed: the reader found a broken facet"), std::string::npos)
        << text;
    EXPECT_NE(text.find("command 33621 failed (greyed): not enough memory"), std::string::npos) << text;
    std::filesystem::remove(file);
}

TEST(FrameServiceNames, EveryValueHasItsName)
{
    EXPECT_STREQ(NameOf(Action::ShellRepair), L"ShellRepair");
    EXPECT_STREQ(NameOf(Action::ProgressEnd), L"ProgressEnd");
    EXPECT_STREQ(NameOf(Window::Cut), L"Cut");
    EXPECT_STREQ(NameOf(Window::TrappedVolumes), L"TrappedVolumes");
    EXPECT_STREQ(NameOf(Fact::SelectedPartMeshErrors), L"SelectedPartMeshErrors");
    EXPECT_STREQ(NameOf(static_cast<Action>(-1)), L"?");
}

} // namespace
