// The frame services the shell fills, asked through the program as it runs: each filled
// row's command enables and its work changes what it owns (the mesh and the undo list, the
// mouse mode, the document, the questions asked); the work without a command of its own is
// run through the installed services.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/commands/CommandReasons.h"
#include "document/tooling/ToolingFiles.h"
#include "exchange/ordrix/OrdrixBridge.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "model/operations/parts/PartCollection.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/shell/Clipboard.h"
#include "platform/win/shell/Mail.h"
#include "platform/win/system/Process.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Window.h"
#include "platform/win/window/Prompter.h"
#include "shell/CorvanApp.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "support/editing/edit2d/SupportEditors.h"
#include "document/DocumentHooks.h"
#include "tooling/model/ToolingGlobal.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/guiframework/toolbars/CToolBarEx.h"
#include "ui/guiframework/toolbars/CToolBarTabbed.h"
#include "ui/controlkit/toolbars/FlowToolbar.h"
#include "ui/mainframe/bars/MStatusBar.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"
#include "ui/history/PartHistoryDialog.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingInformation.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/sliceviewer/SliceManager.h"
#include "ui/view/CorvanView.h"

namespace {

using FrameHandling::Action;
using FrameHandling::Fact;
namespace fs = std::filesystem;

// Two closed cubes that overlap by half: one part of two shells, as binary STL.
void WriteTwoOverlappingCubes(const std::string& path)
{
    std::vector<std::array<float, 9>> faces;
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (float offset : {0.0f, 5.0f}) {
        float v[8][3];
        for (int i = 0; i < 8; ++i) {
            v[i][0] = offset + ((i == 1 || i == 2 || i == 5 || i == 6) ? 10.0f : 0.0f);
            v[i][1] = offset + ((i == 2 || i == 3 || i == 6 || i == 7) ? 10.0f : 0.0f);
            v[i][2] = offset + (i >= 4 ? 10.0f : 0.0f);
        }
        for (const auto& q : quads)
            for (const auto& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}})
                faces.push_back({v[t[0]][0], v[t[0]][1], v[t[0]][2], v[t[1]][0], v[t[1]][1], v[t[1]][2], v[t[2]][0],
                                 v[t[2]][1], v[t[2]][2]});
    }
    std::ofstream f(path, std::ios::binary);
    const std::string header(80, '\0');
    f.write(header.data(), 80);
    const uint32_t count = uint32_t(faces.size());
    f.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& face : faces) {
        const float normal[3] = {0, 0, 0};
        f.write(reinterpret_cast<const char*>(normal), 12);
        f.write(reinterpret_cast<const char*>(face.data()), 36);
        f.write("\0\0", 2);
    }
}

// The product definition of the program folder.
void WriteProductDefinition(const std::string& folder)
{
    std::ofstream(folder + "/Corvan.mpd")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductDefinition><ProductLine>Corvan</ProductLine>"
           "<Product>Corvan</Product><Title>Corvan</Title><Language>English</Language><BuildVersion><Major>2"
           "</Major><Minor>1</Minor><Fixed>0</Fixed><Build>7</Build></BuildVersion></ProductDefinition>\n";
}

// The program started in process on one selected part of two shells; questions get their
// default answers.
struct FrameServiceRows : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(temp.IsValid());
        for (const char* d : {"/program", "/config", "/registry", "/home"})
            fs::create_directories(temp.Path() + d);
        SetEnv("CORVAN_CONFIG_DIR", temp.Path() + "/config");
        SetEnv("CORVAN_SHELL_ROOT", temp.Path() + "/home");
        hvn::win::SetRegistryFolder(temp.Path() + "/registry");
        hvn::win::Prompter::SetResponder(
            [](const hvn::win::Prompt& q) { return hvn::win::Prompter::DefaultAnswer(q.type); });
        WriteProductDefinition(temp.Path() + "/program");
        const std::string part = temp.File("two-shells.stl");
        WriteTwoOverlappingCubes(part);
        app = std::make_unique<CCorvanApp>();
        app->SetProgramFolder(hvn::win::Utf8ToWide(temp.Path() + "/program"));
        app->SetArguments({hvn::win::Utf8ToWide(part)});
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(Part(), nullptr);
        Part()->SetSelected(true);
        hvn::win::Prompter::ClearLog();
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        hvn::win::Prompter::SetResponder(nullptr);
        hvn::win::SetRegistryFolder("");
        for (auto& [name, value] : saved)
            value.second ? (void)::setenv(name.c_str(), value.first.c_str(), 1) : (void)::unsetenv(name.c_str());
    }
    void SetEnv(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        saved[name] = {old ? old : "", old != nullptr};
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    static std::vector<CorvanCore::Part*> ActiveParts()
    {
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectPartsOfDataSet(parts, CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
        return parts;
    }
    static CorvanCore::Part* Part()
    {
        const std::vector<CorvanCore::Part*> parts = ActiveParts();
        return parts.size() == 1 ? parts.front() : nullptr;
    }
    static size_t UndoSteps() { return GetGlobalOperationManager()->GetUndoList().size(); }
    // The update request as the idle pass asks it; the reason when greyed.
    std::pair<bool, std::wstring> Update(UINT id)
    {
        ReasonRecordingCmdUI ui;
        ui.m_nID = id;
        frame->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        return {ui.m_bEnabled != FALSE, ui.GetReason()};
    }

    testsupport::TempFolder temp{"corvan-rows-"};
    std::map<std::string, std::pair<std::string, bool>> saved;
    std::unique_ptr<CCorvanApp> app;
    CMainFrame* frame = nullptr;
};

// The status bar tells the menu entry under the pointer: a greyed one why, in a sentence of
// the language library, an enabled one what it does; the idle text once the menu closes.
// The button's tooltip carries the reason after its own text.
TEST_F(FrameServiceRows, AGreyedCommandSaysWhyInTheStatusBarAndItsTooltip)
{
    MGuiController* controller = MGuiManagement::GetController();
    ASSERT_NE(controller, nullptr);
    const MCommandInfo* enter = controller->GetRegistry()->FindCommandByName(L"Quotation.Enter");
    ASSERT_NE(enter, nullptr);
    const UINT greyed = UINT(enter->globalId), enabled = 38704; // the part list has no machine
    ASSERT_EQ(Update(greyed), std::make_pair(false, std::wstring(CommandReason::kNoMachine)));
    ASSERT_TRUE(Update(enabled).first);
    MStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    const auto status = [&] {
        CString text;
        bar->GetWindowText(text);
        return std::wstring(text.GetString());
    };
    const std::wstring sentence = ReasonSentence(CommandReason::kNoMachine);
    EXPECT_EQ(sentence.rfind(L"Needs a machine: ", 0), 0u) << hvn::win::WideToUtf8(sentence);
    const struct {
        const char* what;
        WPARAM select;
        std::wstring expected;
    } rows[] = {
        {"a greyed entry", MAKEWPARAM(WORD(greyed), 0), sentence},
        {"an enabled entry", MAKEWPARAM(WORD(enabled), 0), L""},
        {"the menu closed", MAKEWPARAM(0, 0xFFFF), L"Ready"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        frame->SendMessage(WM_MENUSELECT, row.select, 0);
        if (row.expected.empty()) {
            EXPECT_NE(status(), sentence);
            EXPECT_NE(status(), L"Ready");
        } else {
            EXPECT_EQ(status(), row.expected);
        }
    }
    const std::wstring tip = frame->GetTooltipText(greyed);
    EXPECT_NE(tip.find(sentence), std::wstring::npos) << hvn::win::WideToUtf8(tip);
    EXPECT_EQ(frame->GetTooltipText(enabled).find(L"Needs"), std::wstring::npos);
}

// The frame's fixed bars: the flow bar, each step's tools and, unless `stepsOnly`, the view
// toolbar (whose buttons go to the view, not to the frame).
std::vector<CSimpleToolbar*> FixedBars(CMainFrame& frame, bool stepsOnly = false)
{
    std::vector<CSimpleToolbar*> bars;
    for (CControlBar* bar : frame.GetControlBars())
        if (auto* simple = dynamic_cast<CSimpleToolbar*>(bar)) {
            auto* flow = dynamic_cast<CFlowToolbar*>(simple);
            if (!flow && stepsOnly)
                continue;
            bars.push_back(simple);
            if (flow)
                for (UINT step : {FixedToolbars::kPlatformStep, FixedToolbars::kPartsStep, FixedToolbars::kPositionStep,
                                  FixedToolbars::kVerifyStep, FixedToolbars::kReportStep})
                    if (CSimpleToolbar* sub = flow->GetSubToolbar(step))
                        bars.push_back(sub);
        }
    return bars;
}

// The three-row bars' blank fillers (no picture; real commands share their ids' range, the
// Platform step's Load among them) and the flow bar's spacers stand for nothing.
bool StandsForACommand(const TBBUTTON& button)
{
    const UINT id = UINT(button.idCommand);
    const bool filler =
        button.iBitmap == -1 && id >= CSimpleToolbar::kFirstFillerId && id < CSimpleToolbar::kFirstFillerId + 16;
    return !(button.fsStyle & TBSTYLE_SEP) && id != 0 && !filler && id < CFlowToolbar::kFirstSpacerId;
}

// Every button of the fixed bars (the steps, their tools, the view toolbar) has a caption or
// a tooltip, and neither is a command's registered name.
TEST_F(FrameServiceRows, EveryFixedBarButtonHasACaptionOrATooltipInWords)
{
    MGuiController* controller = MGuiManagement::GetController();
    ASSERT_NE(controller, nullptr);
    std::set<std::wstring> names; // the dotted ones: "Parts" is a word as well
    for (const auto& [id, info] : controller->GetRegistry()->GetCommands())
        if (info->name.find(L'.') != std::wstring::npos)
            names.insert(info->name);
    const std::vector<CSimpleToolbar*> bars = FixedBars(*frame);
    ASSERT_GE(bars.size(), 7u) << "the flow bar, its five steps' tools and the view toolbar";
    std::set<std::string> wordless;
    size_t buttons = 0;
    for (CSimpleToolbar* bar : bars)
        for (int i = 0; i < bar->GetCount(); ++i) {
            TBBUTTON button{};
            if (!bar->GetButton(i, &button) || !StandsForACommand(button))
                continue;
            wchar_t text[128] = {};
            TBBUTTONINFOW info{};
            info.cbSize = sizeof info;
            info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
            info.pszText = text;
            info.cchText = 128;
            bar->SendMessage(TB_GETBUTTONINFOW, WPARAM(i), reinterpret_cast<LPARAM>(&info));
            const std::wstring caption = text, tip = frame->GetTooltipText(UINT(button.idCommand));
            // A greyed button's reason tells why, not what the button is.
            const std::wstring reason = GreyedReason(*frame, UINT(button.idCommand));
            const bool onlyWhy = !reason.empty() && tip == ReasonSentence(reason);
            ++buttons;
            if ((caption.empty() && (tip.empty() || onlyWhy)) || names.count(caption) || names.count(tip))
                wordless.insert(std::to_string(button.idCommand) + " \"" + hvn::win::WideToUtf8(caption) + "\" \"" +
                                hvn::win::WideToUtf8(tip) + "\"");
        }
    EXPECT_GT(buttons, 30u);
    EXPECT_EQ(wordless, std::set<std::string>{}) << "a button with neither caption nor tooltip in words";
}

// The menu's repair of shells unites the part's two shells as one undo step.
TEST_F(FrameServiceRows, AutoFixShellsUnitesTheShellsAndUndoBringsThemBack)
{
    EXPECT_EQ(Update(38704), std::make_pair(true, std::wstring()));
    MStlBase* mesh = Part()->GetStl();
    const size_t before = mesh->CountTriangles(), steps = UndoSteps();
    ASSERT_EQ(before, 24u);
    frame->SendMessage(WM_COMMAND, 38704);
    EXPECT_NE(Part()->GetStl()->CountTriangles(), before);
    ASSERT_GT(UndoSteps(), steps);
    // One user step back.
    ASSERT_TRUE(GetGlobalOperationManager()->Undo());
    EXPECT_EQ(Part()->GetStl()->CountTriangles(), before);
}

// Split by colour: the part of a red and a blue cube becomes two parts of one colour
// each, as one undo step.
TEST_F(FrameServiceRows, SplitByColourMakesAPartOfEachColourAndUndoJoinsThem)
{
    MStlBase& mesh = *Part()->GetStl();
    uint32_t n = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) { SetTriangleColor(mesh, t, n++ < 12 ? 0x0000FFu : 0xFF0000u); });
    EXPECT_EQ(Update(33621), std::make_pair(true, std::wstring()));
    frame->SendMessage(WM_COMMAND, 33621);
    std::vector<CorvanCore::Part*> parts = ActiveParts();
    ASSERT_EQ(parts.size(), 2u);
    for (CorvanCore::Part* part : parts) {
        EXPECT_EQ(part->GetStl()->CountTriangles(), 12u);
        EXPECT_TRUE(part->IsSelected());
    }
    // Each part of one colour, the two different.
    const auto colours = [](CorvanCore::Part* part) {
        std::set<MStlColor> seen;
        part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { seen.insert(GetTriangleColor(*part->GetStl(), t)); });
        return seen;
    };
    const std::set<MStlColor> first = colours(parts[0]), second = colours(parts[1]);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(*first.begin(), *second.begin());
    ASSERT_TRUE(GetGlobalOperationManager()->Undo());
    parts = ActiveParts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->GetStl()->CountTriangles(), 24u);
    // A part of one colour stays as it is: nothing to split, no undo step.
    const size_t steps = UndoSteps();
    MStlBase& whole = *parts[0]->GetStl();
    whole.ForEachTriangle([&](MStlTriangle* t) { SetTriangleColor(whole, t, 0x00FF00u); });
    frame->SendMessage(WM_COMMAND, 33621);
    EXPECT_EQ(ActiveParts().size(), 1u);
    EXPECT_EQ(UndoSteps(), steps);
}

// File › Import: the open dialog's choice comes in as a part, as one undo step; a cancelled
// dialog changes nothing.
TEST_F(FrameServiceRows, ImportAddsTheChosenFilesAsOneUndoStep)
{
    const std::string second = temp.File("second.stl");
    WriteTwoOverlappingCubes(second);
    EXPECT_EQ(Update(32925), std::make_pair(true, std::wstring()));
    hvn::win::PromptStep cancel;
    cancel.answer = IDCANCEL;
    hvn::win::Prompter::ScriptSteps({cancel});
    frame->SendMessage(WM_COMMAND, 32925);
    EXPECT_EQ(ActiveParts().size(), 1u);
    const size_t steps = UndoSteps();
    hvn::win::PromptStep choose;
    choose.answer = IDOK;
    choose.text = hvn::win::Utf8ToWide(second);
    hvn::win::Prompter::ScriptSteps({choose});
    frame->SendMessage(WM_COMMAND, 32925);
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
    hvn::win::Prompter::ClearScript();
    const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().kind, L"FileOpen");
    EXPECT_EQ(ActiveParts().size(), 2u);
    EXPECT_GT(UndoSteps(), steps);
    ASSERT_TRUE(GetGlobalOperationManager()->Undo());
    EXPECT_EQ(ActiveParts().size(), 1u);
}

// Each row: a command whose work the shell fills, what must hold before and what its work
// changes after it ran.
TEST_F(FrameServiceRows, FilledCommandsEnableAndDoTheirWork)
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    ASSERT_NE(mouse, nullptr);
    struct MailRecorder : hvn::win::IMailTransport {
        ULONG Send(const hvn::win::MailMessage& message) override
        {
            sent.push_back(message);
            return SUCCESS_SUCCESS;
        }
        std::vector<hvn::win::MailMessage> sent;
    } mails;
    hvn::win::IMailTransport* previous = hvn::win::SetMailTransport(&mails);
    struct Row {
        const char* name;
        UINT id;
        std::function<bool()> done;
    } rows[] = {
        {"label planning takes its mouse mode", 32829, [&] { return mouse->IsModeActive(63); }},
        {"the machine file update asks its dialog", 38735, [] { return !hvn::win::Prompter::Log().empty(); }},
        {"the part history shows", 38548,
         [] { return CDlgPartHistory::GetInstance() && CDlgPartHistory::GetInstance()->IsWindowVisible(); }},
        {"the part goes by mail", 828, [&] { return mails.sent.size() == 1 && mails.sent[0].attachments.size() == 1; }},
        // Edit's part list actions reach the list through the tool sheets, in this order.
        {"the selection inverted", 38533, [] { return !Part()->IsSelected(); }},
        {"the unselected part hidden", 38532, [] { return !Part()->IsVisible(); }},
        {"and every part shown again", 38500, [] { return Part()->IsVisible(); }},
    };
    // The part list shown, as View > Tool sheets > Part > List shows it (a later start in one
    // process lays out no boxes).
    CToolSheetManager& sheets = *frame->GetToolSheetManager();
    if (!sheets.IsShown(sheets.GetPage(CToolSheetManager::PartList)))
        frame->SendMessage(WM_COMMAND, 38284);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        hvn::win::Prompter::ClearLog();
        EXPECT_EQ(Update(row.id), std::make_pair(true, std::wstring()));
        frame->SendMessage(WM_COMMAND, row.id);
        EXPECT_TRUE(row.done());
    }
    hvn::win::SetMailTransport(previous);
}

// Send selected parts in the running program: the front end comes from the job tool's
// version key, the selected part goes out as a project file and the front end gets the job
// file naming it. Send platform stays greyed with its reason on the parts scene.
TEST_F(FrameServiceRows, TheSelectedPartGoesToTheJobToolsFrontEnd)
{
    const std::string frontEnd = temp.File("quenly/quenlyexec.exe");
    fs::create_directories(temp.Path() + "/quenly");
    fs::create_directories(temp.Path() + "/tmp");
    std::ofstream(frontEnd) << "#!/bin/sh\ncp \"$1\" \"" << temp.File("job.xml") << "\"\n";
    fs::permissions(frontEnd, fs::perms::owner_all);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Harrowgrove\\Quenly\\2.0", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] :
         {std::pair<const wchar_t*, std::wstring>{L"Version", L"2.0"}, {L"Front End location", hvn::win::Utf8ToWide(frontEnd)}})
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD((value.size() + 1) * 2));
    RegCloseKey(key);
    SetEnv("TMP", temp.Path() + "/tmp");

    EXPECT_EQ(Update(32900), std::make_pair(true, std::wstring()));
    const std::pair<bool, std::wstring> platform = Update(32844);
    EXPECT_FALSE(platform.first);
    EXPECT_FALSE(platform.second.empty()) << "greyed with its reason";
    frame->SendMessage(WM_COMMAND, 32900);
    EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << "no question, no error";
    const fs::path job = temp.File("job.xml");
    for (int i = 0; i < 100 && !fs::exists(job); ++i)
        ::usleep(50000);
    std::ifstream in(job, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i];
    std::vector<fs::path> data;
    for (const auto& entry : fs::directory_iterator(temp.Path() + "/tmp"))
        if (entry.path().extension() == ".HvnAMX")
            data.push_back(entry.path());
    ASSERT_EQ(data.size(), 1u);
    EXPECT_GT(fs::file_size(data[0]), 0u) << "the part was written";
    EXPECT_NE(text.find("URI=\"" + data[0].string() + "\""), std::string::npos) << text;
}

// The order system's picture of a platform that is not the active one, drawn in the running
// program: the file is a JPEG and the parts scene is active again afterwards.
TEST_F(FrameServiceRows, APlatformsPictureForTheOrderSystemLeavesTheActiveDataSet)
{
    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    CorvanCore::DataSet* active = db->GetActiveDataSet();
    auto* platform = new CorvanCore::DataSet();
    db->AddDataSet(platform);
    const std::string path = temp.File("platform.jpg");
    EXPECT_TRUE(Ordrix::SavePlatformPicture(platform, hvn::win::Utf8ToWide(path)));
    EXPECT_EQ(db->GetActiveDataSet(), active);
    std::ifstream in(path, std::ios::binary);
    char head[2] = {};
    in.read(head, 2);
    EXPECT_EQ(std::string(head, 2), "\xFF\xD8") << "a JPEG file";
}

// The order system's part picture and its request for a platform, served by the running
// program: the picture is a JPEG, and the main window makes a new platform the active one.
TEST_F(FrameServiceRows, TheOrderSystemsPartPictureAndNewPlatformComeFromTheRunningProgram)
{
    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    auto* mesh = new MStlBase();
    fixtures::AddCube(*mesh, 100000);
    auto* part = new CorvanCore::Part(mesh);
    db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
    const std::string path = temp.File("part.jpg");
    ASSERT_TRUE(Ordrix::Plugin().SavePartPicture(part, hvn::win::Utf8ToWide(path)));
    std::ifstream in(path, std::ios::binary);
    char head[2] = {};
    in.read(head, 2);
    EXPECT_EQ(std::string(head, 2), "\xFF\xD8") << "a JPEG file";

    const std::vector<CorvanCore::DataSet*> before = db->GetDataSets();
    CorvanCore::DataSet* platform = Ordrix::Plugin().GetActivePlatform();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform, db->GetActiveDataSet());
    EXPECT_EQ(std::count(before.begin(), before.end(), platform), 0) << "a new platform";
    EXPECT_EQ(db->GetDataSets().size(), before.size() + 1);
}

// The tool dialogs of other modules that the frame opens and closes: the command opens its
// dialog, and the frame's closing of its tool windows closes every one.
TEST_F(FrameServiceRows, ToolDialogsOpenByTheirCommandsAndCloseWithTheFramesToolWindows)
{
    using FrameHandling::Window;
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    struct Row {
        Window window;
        UINT command; // 0: none of its own; the services open it
    } rows[] = {
        {Window::FoamCreator, 38824},      // Nestora.Enter
        {Window::OriginalPosition, 41511}, // Tools.RestoreOriginalPosition
        {Window::InteractiveTranslate, 0}, {Window::InteractiveRotate, 0},
        {Window::OrientationTool, 0},      {Window::TrappedVolumes, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(hvn::win::WideToUtf8(FrameHandling::NameOf(row.window)));
        ASSERT_TRUE(FrameHandling::IsFrameWindowFilled(row.window));
        EXPECT_FALSE(services.IsWindowVisible(row.window));
        if (row.command) {
            EXPECT_EQ(Update(row.command), std::make_pair(true, std::wstring()));
            frame->SendMessage(WM_COMMAND, row.command);
        } else {
            services.ShowWindow(row.window, true);
        }
        EXPECT_TRUE(services.IsWindowVisible(row.window));
    }
    frame->CloseToolWindows();
    for (const Row& row : rows)
        EXPECT_FALSE(services.IsWindowVisible(row.window)) << hvn::win::WideToUtf8(FrameHandling::NameOf(row.window));
}

// The cut window stays open over other tools (its preview ends in the view): Tools.Cut
// itself shows and hides it.
TEST_F(FrameServiceRows, ToolsCutTogglesTheCutWindow)
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    ASSERT_TRUE(FrameHandling::IsFrameWindowFilled(FrameHandling::Window::Cut));
    EXPECT_EQ(Update(32896), std::make_pair(true, std::wstring()));
    frame->SendMessage(WM_COMMAND, 32896);
    EXPECT_TRUE(services.IsWindowVisible(FrameHandling::Window::Cut));
    frame->SendMessage(WM_COMMAND, 32896);
    EXPECT_FALSE(services.IsWindowVisible(FrameHandling::Window::Cut));
}

TEST_F(FrameServiceRows, TheSupport2DEditWindowShowsAndHidesByItsCommandInTheSupportModule)
{
    EXPECT_FALSE(Update(38398).first) << "not in the standard module";
    app->SwitchModule(app->GetActiveModule(), 1);
    ASSERT_EQ(app->GetActiveModule(), 1);
    EXPECT_EQ(Update(38398), std::make_pair(true, std::wstring()));
    frame->SendMessage(WM_COMMAND, 38398);
    CDlgEdit2D* editor = CDlgEdit2D::Instance();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->m_hWnd);
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(frame->GetToolWindow(FrameToolWindow::SupportEdit2D), editor);
    frame->SendMessage(WM_COMMAND, 38398);
    EXPECT_FALSE(editor->IsWindowVisible());
}

// 33741 and 33742 turn the 2D support windows to below and above and keep the choice; undo
// and redo first ask the support windows whether they may run.
TEST_F(FrameServiceRows, TheSupport2DOrientationCommandsAreStoredAndTheUndoGuardIsFilled)
{
    EXPECT_TRUE(bool(DocumentHooks::GetUndoStepGuard()));
    EXPECT_TRUE(Update(33741).first);
    EXPECT_TRUE(Update(33742).first);
    frame->SendMessage(WM_COMMAND, 33741);
    EXPECT_FALSE(SupportGeneration::SupportViewOrientation2D());
    frame->SendMessage(WM_COMMAND, 33742);
    EXPECT_TRUE(SupportGeneration::SupportViewOrientation2D());
}

// The work that commands of other owners start, run as they run it.
TEST_F(FrameServiceRows, FilledWorkRunsThroughTheInstalledServices)
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    CorvanCore::Application& application = *CorvanCore::Application::Instance();
    CorvanCore::IMouseManager& mouse = *CorvanCore::IMouseManager::GetInstance();
    CCorvanDoc& document = *CCorvanDoc::GetCurrent();
    CorvanCore::IPreferences& preferences = *CorvanCore::IPreferences::GetInstance();
    const auto SetShading = [&](int32_t mode) {
        preferences.SetValue(ViewFit::kShadingChapter, ViewFit::kShadingElement, CorvanCore::PreferenceValue(mode));
    };
    const auto Shading = [&] { return preferences.FindValue(ViewFit::kShadingChapter, ViewFit::kShadingElement); };
    struct Row {
        const char* name;
        Action action;
        int64_t a;
        std::function<void()> before;
        std::function<bool()> done;
    } rows[] = {
        {"the interaction reset leaves pick and place", Action::ResetViewInteraction, 0,
         [&] {
             application.SetPickAndPlace(true);
             mouse.ActivateMode(CorvanCore::MouseModes::PickAndPlace);
         },
         [&] {
             return !application.IsPickAndPlace() && !mouse.IsModeActive(CorvanCore::MouseModes::PickAndPlace);
         }},
        {"shaded with the wireframe", Action::ShadeAndWire, 0, [&] { SetShading(1); },
         [&] { return Shading() == CorvanCore::PreferenceValue(int32_t(3)); }},
        {"the mouse mode", Action::MouseMode, 63, [] {}, [&] { return mouse.IsModeActive(63); }},
        {"the selected parts refreshed", Action::RefreshSelectedParts, 0, [&] { document.SetModifiedFlag(FALSE); },
         [&] { return document.IsModified() != FALSE; }},
        {"the progress dialog over the disabled main window", Action::ProgressBegin, 35450, [] {},
         [&] { return !frame->IsWindowEnabled(); }},
        {"and gone again", Action::ProgressEnd, 0, [] {}, [&] { return frame->IsWindowEnabled() != FALSE; }},
        {"the undo history cleared", Action::ClearUndoWithoutRecovery, 0,
         [&] { frame->SendMessage(WM_COMMAND, 38704); }, [] { return UndoSteps() == 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(FrameHandling::IsFrameActionFilled(row.action));
        row.before();
        services.Run(row.action, row.a);
        EXPECT_TRUE(row.done());
    }
    // One item selected: the part.
    EXPECT_EQ(services.GetFact(Fact::SelectedItems), 1);

    // The frame's menu loop, as the menu tells the frame while it is open.
    const auto menu = [&] {
        return std::make_pair(services.GetFact(Fact::MenuTracking), services.GetFact(Fact::MenuCommandUnderCursor));
    };
    EXPECT_EQ(menu(), std::make_pair(int64_t(0), int64_t(0)));
    frame->SendMessage(WM_ENTERMENULOOP, FALSE, 0);
    EXPECT_EQ(menu(), std::make_pair(int64_t(1), int64_t(0)));
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(38704, MF_HILITE), 0);
    EXPECT_EQ(menu(), std::make_pair(int64_t(1), int64_t(38704)));
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(2, MF_HILITE | MF_POPUP), 0);
    EXPECT_EQ(menu(), std::make_pair(int64_t(1), int64_t(0)));
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    frame->SendMessage(WM_EXITMENULOOP, FALSE, 0);
    EXPECT_EQ(menu(), std::make_pair(int64_t(0), int64_t(0)));
}

// The facts of the slice viewer and of the tooling work answer from their owners: the
// preview does not open over slices shown in the view, the slicing tool asks before it
// drops the part's slice sets, and the tooling work counts as valid only while its moulded
// part is in the database with its field.
TEST_F(FrameServiceRows, TheSliceAndToolingFactsAnswerFromTheirOwners)
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    EXPECT_EQ(services.GetFact(Fact::SliceManagerHoldsSlices), 0);
    CorvanCore::GetOrCreatePartMaterial(*Part())->SetViewMode(SliceViewer::kSliceDisplayMode);
    EXPECT_EQ(services.GetFact(Fact::SliceManagerHoldsSlices), 1);
    EXPECT_TRUE(CCorvanView::Hooks().hasStoredSlices(set)) << "pick and place warns";
    frame->SendMessage(WM_COMMAND, 32973);
    std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, LoadResourceText(38894));
    EXPECT_EQ(asked[0].caption, LoadResourceText(34053));
    CorvanCore::GetOrCreatePartMaterial(*Part())->SetViewMode(0);
    EXPECT_EQ(services.GetFact(Fact::SliceManagerHoldsSlices), 0);

    // The slicing tool on a part that keeps slice sets asks first; Yes keeps the part.
    EXPECT_EQ(services.GetFact(Fact::SelectedPartSliceData), 0);
    Part()->SetProperty(SliceViewer::kSupportSlicesProperty, new SliceViewer::SliceSetProperty(nullptr, nullptr));
    EXPECT_EQ(services.GetFact(Fact::SelectedPartSliceData), 1);
    hvn::win::Prompter::ClearLog();
    frame->StartSlicePreviewTool();
    asked = hvn::win::Prompter::Log();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, LoadResourceText(35592));
    // A lone part stays selected (the part list selects its only row), so the fact is shown
    // to follow the slice sets themselves.
    Part()->RemoveProperty(SliceViewer::kSupportSlicesProperty);
    EXPECT_EQ(services.GetFact(Fact::SelectedPartSliceData), 0) << "the part keeps no slice sets";

    MToolingGlobal& tooling = *CCorvanDoc::GetCurrent()->GetToolingGlobal();
    EXPECT_EQ(services.GetFact(Fact::ToolingValid), 0);
    tooling.SetMainPart(Part());
    EXPECT_EQ(services.GetFact(Fact::ToolingValid), 0) << "no field yet";
    GetOrCreateToolingInformation(Part());
    EXPECT_EQ(services.GetFact(Fact::ToolingValid), 1);
    tooling.Reset();
    EXPECT_EQ(services.GetFact(Fact::ToolingValid), 0);
}

// Entering the quotation makes its data anew, bound to the selected part and named after
// it; relinking binds the first part when none is selected.
TEST_F(FrameServiceRows, NewQuotationBindsTheSelectedPartAndRelinkFindsOne)
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    CCorvanDoc& document = *CCorvanDoc::GetCurrent();
    ASSERT_TRUE(FrameHandling::IsFrameActionFilled(Action::NewQuotation));
    ASSERT_FALSE(Part()->GetName().empty());
    services.Run(Action::NewQuotation, 1);
    MPricoraData* quotation = document.GetQuotationData();
    ASSERT_NE(quotation, nullptr);
    EXPECT_EQ(quotation->currentPart, Part());
    EXPECT_EQ(quotation->fileName, Part()->GetName() + L".mte");

    quotation->snapshots.push_back({.name = L"snap", .pictureFile = L"snap.jpg"});
    services.Run(Action::NewQuotation, 0);
    quotation = document.GetQuotationData();
    ASSERT_NE(quotation, nullptr);
    EXPECT_EQ(quotation->currentPart, nullptr);
    EXPECT_TRUE(quotation->fileName.empty());
    EXPECT_TRUE(quotation->snapshots.empty());

    Part()->SetSelected(false);
    quotation->snapshots.push_back({.name = L"kept", .pictureFile = L"kept.jpg"});
    services.Run(Action::RelinkQuotation);
    EXPECT_EQ(document.GetQuotationData()->currentPart, Part());
    ASSERT_EQ(quotation->snapshots.size(), 1u) << "relinking keeps the snapshots";
    EXPECT_EQ(quotation->snapshots.front().name, L"kept");
    // Without quotation data there is nothing to relink.
    document.ReleaseQuotationData();
    services.Run(Action::RelinkQuotation);
    EXPECT_EQ(document.GetQuotationData(), nullptr);
}

// Relinking the same part (after a move or an alignment step) keeps the tooling work on it
// but marks the document changed; relinking another part starts the work over on that one.
TEST_F(FrameServiceRows, RelinkingAnotherPartStartsTheToolingAnewAndTheSamePartKeepsIt)
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    CCorvanDoc& document = *CCorvanDoc::GetCurrent();
    CorvanCore::Part* first = Part();
    services.Run(Action::NewQuotation, 1);
    ASSERT_NE(document.GetQuotationData(), nullptr);
    MToolingGlobal& tooling = *document.GetToolingGlobal();
    tooling.SetMainPart(first);
    tooling.SetMode(4);
    document.SetModifiedFlag(FALSE);
    services.Run(Action::RelinkQuotation);
    EXPECT_EQ(tooling.GetMode(), 4);
    EXPECT_EQ(tooling.GetMainPart(), first);
    EXPECT_TRUE(document.IsModified());

    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    CorvanCore::Part* other = first->CreateCopy();
    other->SetName(L"other");
    db->MoveItemToDataSet(db->GetActiveDataSet(), other, false);
    first->SetSelected(false);
    other->SetSelected(true);
    services.Run(Action::RelinkQuotation);
    EXPECT_EQ(document.GetQuotationData()->currentPart, other);
    EXPECT_EQ(tooling.GetMode(), MToolingGlobal::NO_WORK);
    EXPECT_EQ(tooling.GetMainPart(), other);
}

// Relinking the part the quotation holds, as it was, keeps what was found for it; the same
// part moved since, or another part, has its results dropped and is measured anew.
TEST_F(FrameServiceRows, RelinkingKeepsTheResultsUnlessThePartChanged)
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    CCorvanDoc& document = *CCorvanDoc::GetCurrent();
    services.Run(Action::NewQuotation, 1);
    MPricoraData* quotation = document.GetQuotationData();
    ASSERT_NE(quotation, nullptr);
    ASSERT_EQ(quotation->currentPart, Part());
    quotation->projectedSurface = 12.5;
    services.Run(Action::RelinkQuotation);
    EXPECT_EQ(quotation->currentPart, Part());
    EXPECT_EQ(quotation->projectedSurface, 12.5) << "the same part, unchanged";
    Part()->Translate(50000, 0, 0);
    services.Run(Action::RelinkQuotation);
    EXPECT_EQ(quotation->currentPart, Part());
    EXPECT_EQ(quotation->projectedSurface, 0.0) << "moved: found again";
    quotation->projectedSurface = 3;
    services.Run(Action::RelinkQuotation);
    EXPECT_EQ(quotation->projectedSurface, 3.0) << "unchanged since the last relink";
}

// The frame's enter command quotes the selected part; leaving releases the data.
TEST_F(FrameServiceRows, EnteringTheQuotationBindsTheSelectedPartAndLeavingReleasesIt)
{
    CCorvanDoc& document = *CCorvanDoc::GetCurrent();
    frame->SendMessage(WM_COMMAND, 33680);
    MPricoraData* quotation = document.GetQuotationData();
    ASSERT_NE(quotation, nullptr);
    EXPECT_EQ(quotation->currentPart, Part());
    EXPECT_EQ(quotation->fileName, Part()->GetName() + L".mte");
    frame->SendMessage(WM_COMMAND, 33679);
    EXPECT_EQ(document.GetQuotationData(), nullptr);
}

// The shell README's list of the commands greyed until their work lands, one "- " line each.
std::set<std::string> ListedAsGreyedUntilTheirWorkLands()
{
    std::ifstream notes(CORVAN_TEST_DATA "/../../README.md");
    std::set<std::string> listed;
    bool inside = false;
    for (std::string line; std::getline(notes, line);) {
        if (line.rfind("### ", 0) == 0 || line.rfind("## ", 0) == 0)
            inside = line == "### Commands greyed until their work lands";
        else if (inside && line.rfind("- ", 0) == 0)
            listed.insert(line.substr(2));
    }
    return listed;
}

// A recorder of the outside programs the commands start (help pages, mail, viewers).
struct LaunchRecorder : hvn::win::ILauncher {
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>&, DWORD& error) override
    {
        launched.push_back(request.program);
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    std::vector<std::string> launched;
};

struct MailRecorder : hvn::win::IMailTransport {
    ULONG Send(const hvn::win::MailMessage&) override
    {
        ++sent;
        return SUCCESS_SUCCESS;
    }
    size_t sent = 0;
};

// The windows of this thread a person sees: top-level ones by title, the frame's visible
// descendants (tool boxes, bars, pages) by handle.
std::string VisibleWindows(HWND frame)
{
    struct Collect {
        std::string text;
        static BOOL TopLevel(HWND window, LPARAM self)
        {
            if (IsWindowVisible(window)) {
                wchar_t title[128] = {};
                GetWindowTextW(window, title, 128);
                reinterpret_cast<Collect*>(self)->text +=
                    std::to_string(uintptr_t(window)) + ":" + hvn::win::WideToUtf8(title) + ";";
            }
            return TRUE;
        }
        static BOOL Child(HWND window, LPARAM self)
        {
            if (IsWindowVisible(window))
                reinterpret_cast<Collect*>(self)->text += std::to_string(uintptr_t(window)) + ",";
            return TRUE;
        }
    } collect;
    EnumThreadWindows(GetCurrentThreadId(), &Collect::TopLevel, LPARAM(&collect));
    EnumChildWindows(frame, &Collect::Child, LPARAM(&collect));
    return collect.text;
}

// Every file under a folder with its size and time of change.
std::string FilesUnder(const std::string& folder)
{
    std::string text;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        text += it->path().string() + ":" + std::to_string(it->file_size(error)) + ":" +
                std::to_string(fs::last_write_time(it->path(), error).time_since_epoch().count()) + ";";
    }
    return text;
}

std::string Matrix(const MMTransformMatrix& m)
{
    std::string text;
    for (double value : m.matrix)
        text += std::to_string(value) + ",";
    return text;
}

// A sentence a person reads: it begins with a capital and ends in a full stop, and no word
// of it is a program's identifier (a dotted or joined name, an underscore).
bool IsReadableSentence(const std::string& text)
{
    static const std::regex identifier(R"([A-Za-z]\.[A-Za-z]|[a-z][A-Z]|_)");
    return !text.empty() && std::isupper(static_cast<unsigned char>(text.front())) && text.back() == '.' &&
           !std::regex_search(text, identifier);
}

// What a command may change that a person could tell: each entry a part of the program's state.
using StateRecord = std::map<std::string, std::string>;

// The names of the entries that differ.
std::string Changed(const StateRecord& before, const StateRecord& after)
{
    std::string names;
    for (const auto& [name, value] : after) {
        const auto it = before.find(name);
        if (it == before.end() || it->second != value)
            names += name + " ";
    }
    return names;
}

// Every command the registrars offer a person, every entry of the standard and the support
// module's menu bars and of the view's context menus, asked as the idle pass asks it with
// one part selected: a greyed command names why, an enabled one, sent to the frame, changes
// what a person can tell of the program or asks something. The ones greyed pending are
// listed. The commands that end the program or stop it answering run in a child process.
TEST_F(FrameServiceRows, EveryOfferedCommandIsEnabledOrGreyedWithItsReason)
{
    MGuiController* controller = MGuiManagement::GetController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetRegistry(), nullptr);
    std::map<UINT, std::string> offered; // id the menus and bars carry, "local id name"
    for (const auto& [id, info] : controller->GetRegistry()->GetCommands()) {
        if (!info->registrar || info->localId <= 0 || info->hidden || info->unavailable)
            continue;
        // The id the menus and bars carry; the controller hands it to its registrar.
        offered[UINT(info->globalId)] = std::to_string(info->localId) + " " + hvn::win::WideToUtf8(info->name);
    }
    // A menu's entries into `into`, with the registrars' names where they have one.
    std::function<void(HMENU, std::map<UINT, std::string>&)> walk = [&](HMENU menu, std::map<UINT, std::string>& into) {
        for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
            if (HMENU sub = GetSubMenu(menu, i)) {
                walk(sub, into);
                continue;
            }
            const UINT id = GetMenuItemID(menu, i);
            if (id == 0 || id == UINT(-1) || into.count(id))
                continue;
            wchar_t text[128] = {};
            GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION);
            into[id] = offered.count(id) ? offered[id] : std::to_string(id) + " " + hvn::win::WideToUtf8(text);
        }
    };
    // The entries of the menu bar's menus as a person reads them: "File" and "Import part".
    std::set<std::pair<std::string, std::string>> entries;
    const auto plain = [](HMENU menu, int i) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION);
        std::string s = hvn::win::WideToUtf8(std::wstring(text).substr(0, std::wstring(text).find(L'\t')));
        s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
        while (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    };
    std::function<void(HMENU, const std::string&)> collect = [&](HMENU menu, const std::string& top) {
        for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
            entries.insert({top, plain(menu, i)});
            if (HMENU sub = GetSubMenu(menu, i))
                collect(sub, top);
        }
    };
    const auto collectBar = [&] {
        HMENU bar = GetMenu(frame->m_hWnd);
        for (int i = 0; bar && i < GetMenuItemCount(bar); ++i)
            collect(GetSubMenu(bar, i), plain(bar, i));
    };
    collectBar();
    // What the frame shows in the module it is in: its menu bar, the toolbar host's fixed
    // bar and tabs, and the keys of its accelerator table.
    const auto walkFrame = [&](std::map<UINT, std::string>& into) {
        walk(GetMenu(frame->m_hWnd), into);
        const auto add = [&](UINT id, const std::string& what) {
            if (id != 0 && !into.count(id))
                into[id] = offered.count(id) ? offered[id] : std::to_string(id) + " " + what;
        };
        if (auto* host = dynamic_cast<CToolBarTabbed*>(frame->GetToolbarHost())) {
            std::vector<CToolBarEx*> bars{host->GetFixedBar()};
            for (size_t i = 0; i < host->GetTabs().GetCount(); ++i)
                bars.push_back(host->GetTabs().GetObjectAt(i));
            for (CToolBarEx* bar : bars)
                for (size_t i = 0; bar && i < bar->GetItems().size(); ++i)
                    add(bar->GetItems()[i]->m_command, "(a button)");
        }
        if (HACCEL table = controller->GetRegistry()->GetAcceleratorTable()) {
            std::vector<ACCEL> keys(size_t(std::max(0, CopyAcceleratorTableW(table, nullptr, 0))));
            CopyAcceleratorTableW(table, keys.data(), int(keys.size()));
            for (const ACCEL& key : keys)
                add(key.cmd, "(a key)");
        }
    };
    walkFrame(offered);
    // The step bar's buttons and their tools, the same in every module.
    for (CSimpleToolbar* bar : FixedBars(*frame, true))
        for (int i = 0; i < bar->GetCount(); ++i) {
            TBBUTTON button{};
            if (bar->GetButton(i, &button) && StandsForACommand(button) && !offered.count(UINT(button.idCommand)))
                offered[UINT(button.idCommand)] = std::to_string(button.idCommand) + " (a step button)";
        }
    // The 3D view's context menus: over a tooling project and in the cut mode.
    for (UINT menu : {CCorvanView::kContextMenu, CCorvanView::kCutContextMenu}) {
        HMENU loaded = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menu));
        EXPECT_NE(loaded, nullptr) << menu;
        walk(loaded, offered);
        if (loaded)
            DestroyMenu(loaded);
    }

    LaunchRecorder launches;
    hvn::win::ILauncher* previousLauncher = hvn::win::SetLauncherForTesting(&launches);
    MailRecorder mails;
    hvn::win::IMailTransport* previousMail = hvn::win::SetMailTransport(&mails);
    CorvanCore::IMouseManager& mouse = *CorvanCore::IMouseManager::GetInstance();
    // The parts scene switched off and the next scene take the view to another scene, and
    // the document's commands with it, for good: they are walked last.
    std::set<UINT> sceneChanges;
    for (const wchar_t* name : {L"View.PartsScene", L"View.ActivateNextScene"})
        if (const MCommandInfo* info = controller->GetRegistry()->FindCommandByName(name))
            sceneChanges.insert(UINT(info->globalId));
    const int startMode = mouse.GetActiveModeIndex();
    const std::string scene = temp.File("two-shells.stl");
    bool quit = false;

    // Each command's own answer: enabled, its reason, its tick (a switch shows its state there).
    const auto ask = [&](UINT command) {
        ReasonRecordingCmdUI ui;
        ui.m_nID = command;
        const bool answered = frame->OnCmdMsg(command, int(CN_UPDATE_COMMAND_UI), &ui, nullptr) != FALSE;
        return std::make_tuple(answered && ui.m_bEnabled, ui.GetReason(), ui.m_nCheck);
    };
    const auto record = [&] {
        StateRecord r;
        OperationManager& undo = *GetGlobalOperationManager();
        r["undo"] = std::to_string(undo.GetUndoList().size()) + "/" + std::to_string(undo.GetRedoList().size()) + "/" +
                    (undo.GetUndoList().empty() ? "" : std::to_string(uintptr_t(undo.GetUndoList().back().get())));
        r["questions"] = std::to_string(hvn::win::Prompter::Log().size());
        r["windows"] = VisibleWindows(frame->m_hWnd);
        r["mouse mode"] = std::to_string(mouse.GetActiveModeIndex()) + "/" + std::to_string(mouse.GetActiveModeSubKind());
        r["module"] = std::to_string(app->GetActiveModule()) + "/" + std::to_string(app->GetApplicationMode());
        r["files"] = FilesUnder(temp.Path());
        r["clipboard"] = std::to_string(GetClipboardSequenceNumber());
        r["launches"] = std::to_string(launches.launched.size()) + "/" + std::to_string(mails.sent);
        r["quit"] = quit ? "yes" : "no";
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        r["document"] = document ? std::to_string(uintptr_t(document)) + "/" + std::to_string(document->IsModified())
                                 : std::string("none");
        CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
        CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
        std::string items = std::to_string(uintptr_t(active)) + ";";
        if (active) {
            for (CorvanCore::IDataItem* item : active->GetItems()) {
                items += std::to_string(uintptr_t(item));
                if (auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(item))
                    items += selectable->IsSelected() ? "s" : "-";
                if (auto* part = dynamic_cast<CorvanCore::Part*>(item)) {
                    items += std::string(part->IsVisible() ? "v" : "h") + Matrix(part->GetTransformation()) +
                             hvn::win::WideToUtf8(part->GetName());
                    if (MStlBase* mesh = part->GetStl())
                        items += "#" + std::to_string(mesh->CountTriangles());
                    if (part->GetMarking())
                        items += "m" + std::to_string(part->GetMarking()->CountMarkedTriangles());
                }
                items += ";";
            }
            const CorvanCore::ViewPoint& view = active->GetViewPoint();
            double a[3], window[6];
            view.GetAngles(a[0], a[1], a[2]);
            view.GetViewWindow(window);
            r["camera"] = std::to_string(a[0]) + "," + std::to_string(a[1]) + "," + std::to_string(a[2]) + "," +
                          std::to_string(window[0]) + "," + std::to_string(window[1]) + "," +
                          std::to_string(window[2]) + "," + std::to_string(window[3]);
        }
        r["scene"] = items;
        return r;
    };
    // What the cheap record misses: the preferences and every offered command's tick.
    const auto recordMore = [&] {
        StateRecord r;
        const std::string saved = temp.Path() + "/preferences.xml";
        if (CPreferencesRP* preferences = CPreferencesRP::GetInstance(); preferences && preferences->Save(hvn::win::Utf8ToWide(saved))) {
            std::ifstream in(saved, std::ios::binary);
            r["preferences"].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            fs::remove(saved);
        }
        for (const auto& [id, line] : offered)
            r["ticks"] += std::to_string(std::get<2>(ask(id)));
        return r;
    };
    // Posted work runs as the message loop would run it; a quit is noted, not acted on.
    const auto pump = [&] {
        MSG message;
        for (int n = 0; n < 500 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n) {
            if (message.message == WM_QUIT) {
                quit = true;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    };
    int module = 0;
    // Back to the scene each row starts from: one selected, shown part of the walked
    // module, no tool open, the starting mouse mode.
    const auto settle = [&] {
        pump();
        quit = false;
        frame->CloseToolWindows();
        struct Others {
            HWND frame;
            std::vector<HWND> open;
            static BOOL Add(HWND window, LPARAM self)
            {
                auto* others = reinterpret_cast<Others*>(self);
                if (window != others->frame && IsWindowVisible(window))
                    others->open.push_back(window);
                return TRUE;
            }
        } others{frame->m_hWnd, {}};
        EnumThreadWindows(GetCurrentThreadId(), &Others::Add, LPARAM(&others));
        for (HWND window : others.open)
            if (IsWindow(window))
                SendMessageW(window, WM_CLOSE, 0, 0);
        if (app->GetActiveModule() != module)
            app->SwitchModule(app->GetActiveModule(), module);

        if (mouse.GetActiveModeIndex() != startMode) {
            mouse.PopAllModes();
            mouse.ActivateMode(startMode);
        }
        if (ActiveParts().size() != 1) {
            if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
                document->SetModifiedFlag(FALSE);
            app->OpenDocumentFile(hvn::win::Utf8ToWide(scene).c_str());
        }
        if (CorvanCore::Part* part = Part()) {
            part->SetVisible(true);
            part->SetSelected(true);
        }
        // The camera a little off the fitted view, so that fitting shows.
        if (CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet())
            set->GetViewPoint().Zoom(0.9);
        pump();
    };

    std::set<std::string> pending, silent, quiet, pendingElsewhere, unreadable, told;
    std::set<UINT> sent;
    // One module's commands: every answer first, in the scene the module starts with; then
    // the enabled ones sent (with `once`, only those no module before has sent: the walk
    // stays short). Rows of other modules than the standard one carry its number.
    const auto walkModule = [&](const std::map<UINT, std::string>& commands, bool once = false) {
        settle();
        const std::string prefix = module ? "module " + std::to_string(module) + ": " : "";
        const std::vector<std::pair<UINT, std::string>> order(commands.begin(), commands.end());
        std::set<UINT> enabledCommands;
        for (const auto& [command, line] : order) {
            const auto [enabled, reason, check] = ask(command);
            if (enabled)
                enabledCommands.insert(command);
            else if (reason.empty())
                silent.insert(prefix + line);
            else if (const std::string told = hvn::win::WideToUtf8(ReasonSentence(reason)); !IsReadableSentence(told))
                unreadable.insert(prefix + line + " - " + told);
            if (!enabled)
                told.insert(hvn::win::WideToUtf8(ReasonSentence(reason)));
            if (!enabled && std::getenv("CORVAN_ROWS_TRACE"))
                std::printf("greyed %s%s: %s\n", prefix.c_str(), line.c_str(),
                            hvn::win::WideToUtf8(ReasonSentence(reason)).c_str());
            if (!enabled && reason.rfind(L"pending: ", 0) == 0) {
                (module ? pendingElsewhere : pending).insert(line + " - " + hvn::win::WideToUtf8(reason));
                // The part of the program that lacks is no reason a person understands.
                if (ReasonSentence(reason).find(reason.substr(9)) != std::wstring::npos)
                    unreadable.insert(prefix + line + " - " + hvn::win::WideToUtf8(ReasonSentence(reason)));
            }
        }
        for (const auto& [command, line] : order) {
            if (!enabledCommands.count(command) || (once && sent.count(command)))
                continue;
            const int local = std::stoi(line);
            if (local == 57665 || local == 38740 || local == 38741)
                continue; // in a child below
            settle();
            if (!std::get<0>(ask(command)))
                continue; // settling took what it needs; its answer above stands
            const StateRecord before = record(), beforeMore = recordMore();
            frame->SendMessage(WM_COMMAND, command);
            pump();
            sent.insert(command);
            const std::string changed = Changed(before, record()) + Changed(beforeMore, recordMore());
            if (std::getenv("CORVAN_ROWS_TRACE"))
                std::printf("sent %s%s: %s\n", prefix.c_str(), line.c_str(), changed.c_str());
            if (changed.empty())
                quiet.insert(prefix + line);
        }
    };
    std::map<UINT, std::string> sceneCommands;
    for (UINT id : sceneChanges)
        if (offered.count(id)) {
            sceneCommands[id] = offered[id];
            offered.erase(id);
        }
    walkModule(offered);
    // The support module's own menu bar.
    module = 1;
    settle();
    std::map<UINT, std::string> supportMenus;
    walkFrame(supportMenus);
    collectBar();
    EXPECT_FALSE(supportMenus.empty());
    walkModule(supportMenus);
    // The other modules: tooling, alignment, fixtures, the volume removal wizard's,
    // quotation and the front end. The front end has no mode of its own in this edition's
    // profile, so the frame there shows nothing to walk.
    for (int other : {2, 3, 4, 5, 6, 8}) {
        module = other;
        settle();
        EXPECT_EQ(app->GetActiveModule(), other);
        std::map<UINT, std::string> commands;
        walkFrame(commands);
        EXPECT_EQ(commands.empty(), other == 8) << other;
        walkModule(commands, true);
    }
    module = 0;
    walkModule(sceneCommands);
    settle();
    hvn::win::SetMailTransport(previousMail);
    hvn::win::SetLauncherForTesting(previousLauncher);

    std::printf("offered commands: %zu sent, %zu greyed pending\n", sent.size(), pending.size());
    for (const std::string& line : pending)
        std::printf("  %s\n", line.c_str());
    for (const std::string& line : pendingElsewhere)
        if (!pending.count(line))
            std::printf("  (another module) %s\n", line.c_str());
    EXPECT_GT(sent.size(), 100u);
    EXPECT_EQ(silent, std::set<std::string>{}) << "greyed without naming why";
    EXPECT_EQ(unreadable, std::set<std::string>{}) << "a reason a person cannot read";
    // A way a reason points to ("File > Import part") is an entry of that menu.
    static const std::regex way(R"(([A-Z][A-Za-z]*) > ([A-Z][^.:,;]*))");
    std::set<std::string> nowhere;
    for (const std::string& sentence : told)
        for (auto m = std::sregex_iterator(sentence.begin(), sentence.end(), way); m != std::sregex_iterator(); ++m) {
            const std::string menu = (*m)[1], rest = (*m)[2];
            const bool found = std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
                return e.first == menu && !e.second.empty() && rest.rfind(e.second, 0) == 0;
            });
            if (!found)
                nowhere.insert(m->str() + " (" + sentence + ")");
        }
    EXPECT_EQ(nowhere, std::set<std::string>{}) << "a reason names a menu entry the menus do not have";
    // Enabled, sent, and nothing the record reads changed: only these, each for its reason.
    const std::map<std::string, const char*> unseen = {
        {"38350 PopupMenu.StlHybridState.Standard", "a part's memory state, not read by the record"},
        {"38351 PopupMenu.StlHybridState.Compact", "a part's memory state"},
        {"38352 PopupMenu.StlHybridState.OnDisk", "a part's memory state"},
        {"38477 View.ShowFramerate", "drawn in the view only"},
        {"module 1: 38477 View.ShowFramerate", "drawn in the view only"},
        {"38502 View.DoRenderTest", "needs a drawing context this process has not"},
        {"38589 Tools", "a sub-menu's header"},
        {"38592 Edit.Units", "a sub-menu's header"},
        {"38593 View", "a sub-menu's header"},
        {"38595 View.Toolsheets", "a sub-menu's header"},
        {"38624 View.Toolsheet.View", "a sub-menu's header"},
        {"38625 View.Toolsheet.Fix", "a sub-menu's header"},
        {"38627 View.Toolsheet.Part", "a sub-menu's header"},
        {"38628 View.Toolsheet.Measure", "a sub-menu's header"},
        {"38675 Platforms", "a sub-menu's header"},
        {"38678 Parts", "a sub-menu's header"},
        {"38680 Tools.Textures", "a sub-menu's header"},
        {"38843 File.Zirov3I", "a sub-menu's header"},
    };
    // A bar's own entry in the menu: its id is handed out as the menus are built, which
    // depends on what ran before in the process.
    static const std::regex barEntry(R"(^(module \d+: )?\d+ (Standard|&Mark)$)");
    std::set<std::string> unexplained;
    for (const std::string& line : quiet)
        if (!unseen.count(line) && !std::regex_match(line, barEntry))
            unexplained.insert(line);
    EXPECT_EQ(unexplained, std::set<std::string>{}) << "enabled, sent, and nothing a person could tell changed";
    EXPECT_EQ(ListedAsGreyedUntilTheirWorkLands(), pending) << "app/shell/README.md's list of commands greyed pending";
}

// The commands that end the program or stop it answering, sent in a child process of the
// running program: Exit ends it normally, Crash by its fault, and Hang stops answering
// (ended after two seconds).
TEST_F(FrameServiceRows, ExitCrashAndHangEndOrStopTheProgramInAChild)
{
    enum class End { Normally, ByFault, StopsAnswering };
    const struct {
        UINT command;
        End expected;
    } rows[] = {{57665, End::Normally}, {38740, End::ByFault}, {38741, End::StopsAnswering}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        EXPECT_TRUE(Update(row.command).first);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const HWND window = frame->m_hWnd; // the frame object goes with its window
            frame->SendMessage(WM_COMMAND, row.command);
            // The frame goes, or the loop is told to quit.
            MSG message;
            bool quit = !IsWindow(window);
            for (int n = 0; n < 500 && !quit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n) {
                quit = message.message == WM_QUIT;
                if (!quit)
                    DispatchMessageW(&message);
            }
            _exit(quit || !IsWindow(window) ? 0 : 3);
        }
        int status = 0;
        bool ended = false;
        for (int waited = 0; waited < 2000 && !ended; waited += 20) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended)
                usleep(20000);
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        End seen = End::StopsAnswering;
        if (ended)
            seen = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? End::Normally : End::ByFault;
        EXPECT_EQ(int(seen), int(row.expected)) << "status " << status;
        if (ended && WIFEXITED(status))
            EXPECT_NE(WEXITSTATUS(status), 3) << "the command left the program running";
    }
}

} // namespace
