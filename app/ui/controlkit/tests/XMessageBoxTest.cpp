// The message box with buttons of its own and the assembly-conversion question it asks.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/system/ClipboardText.h"
#include "common/strings/LoadResourceText.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/files/Registry.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/dialogs/XMessageBox.h"

namespace {

using hvn::win::Prompt;
using hvn::win::Prompter;

// What the box showed while it was asked.
struct Seen {
    std::wstring text, caption, buttons;
    UINT icon = 0;
    std::wstring kind;
};

class Answering {
public:
    explicit Answering(int answer)
    {
        Prompter::SetResponder([this, answer](const Prompt& p) {
            const auto* params = static_cast<const XMessageBoxParams*>(p.subject);
            seen.push_back(Seen{p.text, p.caption, params ? params->customButtons : L"", p.icon, p.kind});
            return answer;
        });
    }
    ~Answering() { Prompter::SetResponder(nullptr); }
    std::vector<Seen> seen;
};

TEST(XMessageBox, TheAssemblyQuestionHasTwoButtonsTheTitleAndTheWarningIcon)
{
    ResourceTextTable texts;
    texts.Set(2164, L"Convert");
    texts.Set(33821, L"Keep them");
    texts.Set(57344, L"Corvan");
    ScopedResourceTextProvider provider(&texts);
    const struct {
        int answer;
        bool converts;
    } cases[] = {{IDCUSTOM1, true}, {IDCUSTOM2, false}, {IDCANCEL, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Answering answering(c.answer);
        EXPECT_EQ(AskAssemblyConversion(L"Convert the parts?"), c.converts);
        ASSERT_EQ(answering.seen.size(), 1u);
        const Seen& s = answering.seen[0];
        EXPECT_EQ(s.kind, L"XMessageBox");
        EXPECT_EQ(s.text, L"Convert the parts?");
        EXPECT_EQ(s.caption, L"Corvan");
        EXPECT_EQ(s.buttons, L"Convert\nKeep them");
        EXPECT_EQ(s.icon, UINT(MB_ICONWARNING));
    }
}

TEST(XMessageBox, CustomButtonsAnswerFrom23AndTheDefaultIsTheStylesButton)
{
    XMessageBoxParams params;
    InitMessageBoxParams(params);
    EXPECT_EQ(params.x, -1);
    EXPECT_EQ(params.y, -1);
    EXPECT_EQ(params.timeoutSeconds, 0);
    EXPECT_EQ(params.customButtons[0], L'\0');
    // Without buttons of its own it is still the box's own window, with the style's set.
    Prompter::ClearLog();
    EXPECT_EQ(XMessageBox(nullptr, L"plain", L"Title", MB_YESNO, &params), IDYES);
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].kind, L"XMessageBox");

    wcscpy(params.customButtons, L"One\nTwo\nThree");
    const struct {
        UINT style;
        int answer;
    } defaults[] = {{0, IDCUSTOM1}, {MB_DEFBUTTON2, IDCUSTOM2}, {MB_DEFBUTTON3, IDCUSTOM3}, {0x300, IDCUSTOM1}};
    for (const auto& d : defaults)
        EXPECT_EQ(XMessageBox(nullptr, L"three", L"Title", d.style, &params), d.answer) << d.style;
    Prompter::Script({IDCUSTOM2});
    EXPECT_EQ(XMessageBox(nullptr, L"three", L"Title", 0, &params), IDCUSTOM2);
    Prompter::ClearScript();
}

TEST(XMessageBox, CaptionsDefaultsAndTheClipboardText)
{
    EXPECT_EQ(XMessageBoxCustomButtons(L"A\nB\nC\nD\nE"), (std::vector<std::wstring>{L"A", L"B", L"C", L"D"}));
    EXPECT_EQ(XMessageBoxCustomButtons(L"Only\n"), std::vector<std::wstring>{L"Only"});
    const struct {
        UINT style;
        int count, index;
    } defaults[] = {{MB_DEFBUTTON3, 2, 0}, {MB_DEFBUTTON2, 2, 1}, {0, 4, 0}, {0x500, 4, 0}};
    for (const auto& d : defaults)
        EXPECT_EQ(XMessageBoxDefaultIndex(d.style, d.count), d.index) << d.style;

    const std::wstring dashes(27, L'-');
    EXPECT_EQ(XMessageBoxClipboardText(L"Title", L"Message", {L"&Yes", L"Fish && Chips"}),
              dashes + L"\r\nTitle\r\n" + dashes + L"\r\nMessage\r\n" + dashes + L"\r\nYes   Fish  Chips   \r\n" +
                  dashes + L"\r\n");
}

TEST(XMessageBox, RememberedAnswersByModuleAndLine)
{
    EXPECT_EQ(XMessageBoxRegistryKey(L"Maker", L"corvan"), L"Software\\Maker\\corvan\\XMessageBox");
    EXPECT_EQ(XMessageBoxRegistryKey(L"", L"corvan"), L"Software\\corvan\\XMessageBox");
    // The name is made of the module's UTF-16 units: a character beyond them takes two.
    const std::wstring plain = XMessageBoxValueName(L"Parts.cpp", 120);
    EXPECT_EQ(plain.size(), 9u + 3u);
    EXPECT_EQ(plain.substr(9), L"120");
    EXPECT_EQ(XMessageBoxValueName(L"\U0001F600", 7).size(), 2u + 1u);
    EXPECT_EQ(XMessageBoxValueName(std::wstring(600, L'a'), 1).size(), 490u + 1u);
    EXPECT_NE(XMessageBoxValueName(L"ab", 1), XMessageBoxValueName(L"ba", 1));

    testsupport::TempFolder folder{"xmessagebox-"};
    const std::wstring company = hvn::win::Utf8ToWide(folder.Path().substr(folder.Path().rfind('-') + 1));
    XMessageBoxParams params;
    InitMessageBoxParams(params);
    wcscpy(params.companyKey, company.c_str());
    params.moduleName = L"Parts.cpp";
    params.lineNumber = 42;
    const UINT style = MB_YESNO | MB_DONOTASKAGAIN;
    Prompter::ClearLog();
    // Not ticked: asked again next time.
    Prompter::Script({IDNO, IDYES + int(MB_DONOTASKAGAIN)});
    EXPECT_EQ(XMessageBox(nullptr, L"Again?", L"Title", style, &params), IDNO);
    EXPECT_EQ(XMessageBox(nullptr, L"Again?", L"Title", style, &params), IDYES + int(MB_DONOTASKAGAIN));
    EXPECT_EQ(Prompter::Log().size(), 2u);
    EXPECT_EQ(XMessageBox(nullptr, L"Again?", L"Title", style, &params), IDYES + int(MB_DONOTASKAGAIN));
    EXPECT_EQ(Prompter::Log().size(), 2u); // not shown
    // Another line, or no module name, is asked.
    params.lineNumber = 43;
    EXPECT_EQ(XMessageBox(nullptr, L"Again?", L"Title", style, &params), IDYES);
    params.moduleName = nullptr;
    EXPECT_EQ(XMessageBox(nullptr, L"Again?", L"Title", style, &params), IDYES);
    EXPECT_EQ(Prompter::Log().size(), 4u);
    Prompter::ClearScript();
    Prompter::ClearLog();
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + company).c_str());
}

// ---------------------------------------------------------------- the box's window

std::wstring Text(HWND w)
{
    wchar_t buffer[512] = {};
    ::GetWindowTextW(w, buffer, 512);
    return buffer;
}

struct ShownButton {
    int id;
    std::wstring text;
    RECT rect; // in the box's client area
    bool isDefault;
    bool enabled;
};

// The push buttons of the box from left to right (the check box left out).
std::vector<ShownButton> ButtonsOf(HWND box)
{
    std::vector<ShownButton> out;
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        ::GetClassNameW(c, cls, 32);
        const int id = ::GetDlgCtrlID(c);
        if (std::wstring(cls) != L"Button" || id == IDXMBCHECKBOX)
            continue;
        RECT r{};
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
        const bool def = (::GetWindowLongW(c, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
        out.push_back({id, Text(c), r, def, ::IsWindowEnabled(c) != FALSE});
    }
    return out;
}

std::vector<int> Ids(const std::vector<ShownButton>& buttons)
{
    std::vector<int> ids;
    for (const ShownButton& b : buttons)
        ids.push_back(b.id);
    return ids;
}

bool CloseEnabled(HWND box)
{
    return !(::GetMenuState(::GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
}

// Posts a key to the box's focus as the keyboard would.
void Key(HWND box, WPARAM key)
{
    HWND focus = ::GetFocus();
    ::PostMessageW(focus ? focus : box, WM_KEYDOWN, key, 0);
    hvn::win::PumpMessages();
}

void Report(LPCWSTR message, DWORD data);
std::vector<std::pair<std::wstring, DWORD>> g_reports;
void Report(LPCWSTR message, DWORD data) { g_reports.emplace_back(message, data); }

class XMessageBoxWindow : public ::testing::Test {
protected:
    XMessageBoxWindow()
    {
        InitMessageBoxParams(params);
        Prompter::ClearLog();
        hvn::win::ClearBeeps();
    }
    ~XMessageBoxWindow() override
    {
        Prompter::ClearScript();
        Prompter::ClearLog();
        hvn::win::SetSystemFactsForTesting(nullptr);
    }
    // Shows the box, looks at it once, then answers.
    int Show(UINT style, int answer, const std::function<void(HWND)>& look, const wchar_t* message = L"Message")
    {
        Prompter::ScriptSteps({{0, look, {}}, {answer, nullptr, {}}});
        return XMessageBox(nullptr, message, L"Title", style, &params);
    }
    XMessageBoxParams params;
};

TEST_F(XMessageBoxWindow, ButtonSetsCustomCaptionsAndTheDefault)
{
    const struct {
        UINT style;
        const wchar_t* custom;
        bool report;
        std::vector<int> ids;
        int defaultId;
        bool closable;
    } cases[] = {
        {MB_OK, L"", false, {IDOK}, IDOK, true},
        {MB_YESNO, L"", false, {IDYES, IDNO}, IDYES, false},
        {MB_YESNOCANCEL | MB_YESTOALL | MB_NOTOALL | MB_DEFBUTTON2, L"", false,
         {IDYES, IDYESTOALL, IDNO, IDNOTOALL, IDCANCEL}, IDYESTOALL, true},
        // Yes to all belongs to the Yes/No sets only.
        {MB_OKCANCEL | MB_YESTOALL, L"", false, {IDOK, IDCANCEL}, IDOK, true},
        {MB_CANCELTRYCONTINUE, L"", false, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL, true},
        {MB_CONTINUEABORT, L"", false, {IDCONTINUE, IDABORT}, IDCONTINUE, false},
        {MB_SKIPSKIPALLCANCEL | MB_DEFBUTTON3, L"", false, {IDSKIP, IDSKIPALL, IDCANCEL}, IDCANCEL, true},
        {MB_IGNOREIGNOREALLCANCEL, L"", false, {IDIGNORE, IDIGNOREALL, IDCANCEL}, IDIGNORE, true},
        {12, L"", false, {IDOK}, IDOK, false},
        {MB_OK | MB_HELP, L"", true, {IDOK, IDXMBHELP, IDXMBREPORT}, IDOK, true},
        // Five captions give four buttons; a default past them is the first.
        {MB_YESNO, L"A\nB\nC\nD\nE", false, {IDCUSTOM1, IDCUSTOM2, IDCUSTOM3, IDCUSTOM4}, IDCUSTOM1, false},
        {MB_DEFBUTTON3, L"Keep\nDrop", false, {IDCUSTOM1, IDCUSTOM2}, IDCUSTOM1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << std::wstring(c.custom).size());
        wcscpy(params.customButtons, c.custom);
        params.reportFunction = c.report ? Report : nullptr;
        std::vector<ShownButton> shown;
        bool closable = false;
        int focused = 0;
        const int answer = Show(c.style, 0, [&](HWND d) {
            shown = ButtonsOf(d);
            closable = CloseEnabled(d);
            focused = ::GetDlgCtrlID(::GetFocus());
        });
        EXPECT_EQ(Ids(shown), c.ids);
        EXPECT_EQ(focused, c.defaultId);
        for (const ShownButton& b : shown)
            EXPECT_EQ(b.isDefault, b.id == c.defaultId) << b.id;
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_LT(shown[i - 1].rect.right, shown[i].rect.left) << "left to right, apart";
        EXPECT_EQ(closable, c.closable);
        // Past the script the default button answers.
        EXPECT_EQ(answer, c.defaultId);
    }
}

TEST_F(XMessageBoxWindow, CaptionsFromLanguageTextsTheCallerOrTheDefaults)
{
    ResourceTextTable texts;
    texts.Set(9007, L"&Ja");
    texts.Set(9008, L"&Nein");
    texts.Set(9010, L"Nicht mehr fragen");
    texts.Set(77, L"Frage");
    ScopedResourceTextProvider provider(&texts);
    const struct {
        UINT style;
        bool caller;
        std::vector<std::wstring> captions;
        std::wstring check;
    } cases[] = {
        {MB_YESNO | MB_DONOTASKAGAIN, false, {L"&Ja", L"&Nein"}, L"Nicht mehr fragen"},
        {MB_YESNO | MB_DONOTASKAGAIN | MB_NORESOURCE, false, {L"&Yes", L"&No"}, L"Don't ask me again"},
        {MB_YESNO | MB_DONOTSHOWAGAIN, true, {L"Sure", L"&No"}, L"Don't show again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        params.useCallerCaptions = c.caller;
        wcscpy(params.callerCaptions[kXmbYes], L"Sure");
        std::vector<std::wstring> captions;
        std::wstring check, title;
        Show(c.style, IDNO, [&](HWND d) {
            for (const ShownButton& b : ButtonsOf(d))
                captions.push_back(b.text);
            check = Text(::GetDlgItem(d, IDXMBCHECKBOX));
            title = Text(d);
        });
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(check, c.check);
        EXPECT_EQ(title, L"Title");
    }
    // Message and caption by text id; no caption at all is "Error".
    std::wstring message, title;
    Prompter::ScriptSteps({{0, [&](HWND d) { message = Text(::GetDlgItem(d, IDXMBMESSAGE)); title = Text(d); }, {}},
                           {IDOK, nullptr, {}}});
    XMessageBox(nullptr, MAKEINTRESOURCEW(77), nullptr, MB_OK, &params);
    EXPECT_EQ(message, L"Frage");
    EXPECT_EQ(title, L"Error");
}

TEST_F(XMessageBoxWindow, TheTimeoutCountsDownOnTheDefaultButtonAndPressesIt)
{
    hvn::win::VirtualClockScope clock;
    params.timeoutSeconds = 5;
    std::vector<std::wstring> seen;
    // Looks at the default button, then lets a second pass.
    const auto tick = [&](HWND d) {
        seen.push_back(Text(::GetDlgItem(d, IDNO)));
        hvn::win::AdvanceVirtualClock(1000);
        hvn::win::PumpMessages();
    };
    std::vector<hvn::win::PromptStep> steps(8, hvn::win::PromptStep{0, tick, {}});
    Prompter::ScriptSteps(steps);
    EXPECT_EQ(XMessageBox(nullptr, L"Wait", L"Title", MB_YESNO | MB_DEFBUTTON2, &params),
              int(IDNO | kXMessageBoxTimedOut));
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"&No", L"&No = 5", L"&No = 4", L"&No = 3", L"&No = 2", L"&No = 1"}));
    EXPECT_EQ(Prompter::StepsLeft(), 2u);
    Prompter::ClearScript();

    // A click anywhere in the box stops it and gives the caption back.
    seen.clear();
    Prompter::ScriptSteps({{0, tick, {}},
                           {0, tick, {}},
                           {0,
                            [&](HWND d) {
                                ::PostMessageW(::GetDlgItem(d, IDXMBMESSAGE), WM_LBUTTONDOWN, 0, 0);
                                hvn::win::PumpMessages();
                                seen.push_back(Text(::GetDlgItem(d, IDNO)));
                                hvn::win::AdvanceVirtualClock(20000);
                                hvn::win::PumpMessages();
                                seen.push_back(Text(::GetDlgItem(d, IDNO)));
                            },
                            {}},
                           {IDYES, nullptr, {}}});
    EXPECT_EQ(XMessageBox(nullptr, L"Wait", L"Title", MB_YESNO | MB_DEFBUTTON2, &params), IDYES);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"&No", L"&No = 5", L"&No", L"&No"}));
}

TEST_F(XMessageBoxWindow, TheDisabledTimeCountsInTheTitleThenFreesTheButtons)
{
    hvn::win::VirtualClockScope clock;
    params.disabledSeconds = 3;
    struct State {
        std::wstring title;
        bool okEnabled, checkEnabled, closable;
    };
    std::vector<State> seen;
    const auto look = [&](HWND d) {
        seen.push_back({Text(d), ::IsWindowEnabled(::GetDlgItem(d, IDOK)) != FALSE,
                        ::IsWindowEnabled(::GetDlgItem(d, IDXMBCHECKBOX)) != FALSE, CloseEnabled(d)});
    };
    const auto tick = [&](HWND d) {
        hvn::win::AdvanceVirtualClock(1000);
        hvn::win::PumpMessages();
        look(d);
    };
    // An OK pressed, Escape typed or the window closed while disabled does nothing.
    const auto escape = [](HWND d) {
        Key(d, VK_ESCAPE);
        ::PostMessageW(d, WM_CLOSE, 0, 0);
        hvn::win::PumpMessages();
    };
    Prompter::ScriptSteps({{0, look, {}}, {IDOK, nullptr, {}}, {0, escape, {}},
                           {0, tick, {}}, {0, tick, {}}, {0, tick, {}}, {0, tick, {}}, {IDOK, nullptr, {}}});
    EXPECT_EQ(XMessageBox(nullptr, L"Read this", L"Title", MB_OKCANCEL | MB_DONOTTELLAGAIN, &params), IDOK);
    ASSERT_EQ(seen.size(), 5u);
    const std::wstring titles[] = {L"Title", L"Title 3", L"Title 2", L"Title 1", L"Title"};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].title, titles[i]);
        EXPECT_EQ(seen[i].okEnabled, i == 4);
        EXPECT_EQ(seen[i].closable, i == 4);
        EXPECT_TRUE(seen[i].checkEnabled);
    }
    EXPECT_EQ(Prompter::StepsLeft(), 0u);
}

TEST_F(XMessageBoxWindow, EscapeCancelsOnlyWhereTheSetAllows)
{
    const struct {
        UINT style;
        int result;
    } cases[] = {{MB_YESNO, IDNO}, {MB_OK, IDOK}, {MB_YESNOCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDIGNORE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // Escape, then (should the box still be there) the last button.
        Prompter::ScriptSteps({{0, [](HWND d) { Key(d, VK_ESCAPE); }, {}}, {c.result, nullptr, {}}});
        EXPECT_EQ(XMessageBox(nullptr, L"Escape?", L"Title", c.style, &params), c.result);
        EXPECT_EQ(Prompter::StepsLeft(), c.style == MB_YESNO || c.style == MB_ABORTRETRYIGNORE ? 0u : 1u);
        Prompter::ClearScript();
    }
}

TEST_F(XMessageBoxWindow, TheTickedCheckBoxAddsItsBitAndCancelIgnoresIt)
{
    const auto tick = [](HWND d) { ::SendMessageW(::GetDlgItem(d, IDXMBCHECKBOX), BM_CLICK, 0, 0); };
    EXPECT_EQ(Show(MB_YESNO | MB_DONOTASKAGAIN, IDYES, tick), IDYES + int(MB_DONOTASKAGAIN));
    EXPECT_EQ(Show(MB_OK | MB_DONOTSHOWAGAIN, IDOK, tick), IDOK + int(MB_DONOTSHOWAGAIN));
    EXPECT_EQ(Show(MB_YESNOCANCEL | MB_DONOTTELLAGAIN, IDCANCEL, tick), IDCANCEL);
    EXPECT_EQ(Show(MB_YESNO | MB_DONOTASKAGAIN, IDNO, [](HWND) {}), IDNO);
}

TEST_F(XMessageBoxWindow, CtrlCCopiesTheWholeBox)
{
    const std::wstring dashes(27, L'-');
    EXPECT_EQ(Show(MB_YESNO | MB_DONOTASKAGAIN | MB_NORESOURCE, IDNO,
                   [](HWND d) {
                       hvn::win::InjectKey(VK_CONTROL, true);
                       hvn::win::InjectKeyPress('C');
                       hvn::win::InjectKey(VK_CONTROL, false);
                       hvn::win::PumpMessages();
                       EXPECT_TRUE(::IsWindow(d)) << "the key is the copy's alone";
                   },
                   L"Copy me"),
              IDNO);
    std::wstring text;
    ASSERT_TRUE(GetTextFromClipboard(text));
    EXPECT_EQ(text, dashes + L"\r\nTitle\r\n" + dashes + L"\r\nCopy me\r\n" + dashes +
                        L"\r\nYes   No   Don't ask me again   \r\n" + dashes + L"\r\n");
}

TEST_F(XMessageBoxWindow, HelpAndReportKeepTheBoxOpen)
{
    hvn::win::HelpViewer::Instance().Reset();
    g_reports.clear();
    params.reportFunction = Report;
    params.reportData = 77;
    params.helpContextId = 4711;
    Prompter::ScriptSteps({{IDXMBHELP, nullptr, {}}, {IDXMBREPORT, nullptr, {}}, {IDOK, nullptr, {}}});
    EXPECT_EQ(XMessageBox(nullptr, L"Something broke", L"Title", MB_OK | MB_HELP, &params), IDOK);
    const auto requests = hvn::win::HelpViewer::Instance().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file.substr(requests[0].file.size() - 4), L".hlp");
    EXPECT_EQ(requests[0].data, 4711u);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], std::make_pair(std::wstring(L"Something broke"), DWORD(77)));
}

TEST_F(XMessageBoxWindow, SoundsOwnerAndTheSystemModalError)
{
    Show(MB_OK | MB_ICONWARNING, IDOK, [](HWND) {});
    EXPECT_EQ(hvn::win::Beeps(), std::vector<UINT>{MB_ICONWARNING});

    HWND owner = ::CreateWindowExW(0, L"Static", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                   nullptr, nullptr);
    bool ownerEnabled = true;
    HWND ownedBy = nullptr;
    Prompter::ScriptSteps({{0,
                            [&](HWND d) {
                                ownerEnabled = ::IsWindowEnabled(owner) != FALSE;
                                ownedBy = ::GetWindow(d, GW_OWNER);
                            },
                            {}},
                           {IDOK, nullptr, {}}});
    // A control of the owner stands for its top-level window.
    HWND control = ::CreateWindowExW(0, L"Button", L"b", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, owner, nullptr,
                                     nullptr, nullptr);
    EXPECT_EQ(XMessageBox(control, L"Quiet", L"Title", MB_OK | MB_NOSOUND, &params), IDOK);
    EXPECT_FALSE(ownerEnabled) << "disabled while the box is up";
    EXPECT_EQ(ownedBy, owner);
    EXPECT_TRUE(::IsWindowEnabled(owner));
    EXPECT_EQ(hvn::win::Beeps().size(), 1u) << "no sound asked";

    Prompter::ClearLog();
    Prompter::Script({IDOK});
    EXPECT_EQ(XMessageBox(owner, L"Fatal", L"Title", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL, &params), IDOK);
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].kind, L"MessageBox") << "the system's own box";
    ::DestroyWindow(owner);
}

TEST_F(XMessageBoxWindow, LaterSystemsPutTheButtonsRightOthersCentreThem)
{
    hvn::win::SystemFacts old = hvn::win::GetSystemFacts();
    old.majorVersion = 5;
    const struct {
        bool later;
        DWORD options;
        bool right;
    } cases[] = {{true, 0, true}, {false, 0, false}, {false, kXmbRightJustify, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options + (c.later ? 10 : 0));
        hvn::win::SetSystemFactsForTesting(c.later ? nullptr : &old);
        params.options = c.options;
        RECT client{};
        std::vector<ShownButton> shown;
        RECT message{};
        Show(
            MB_YESNO | MB_ICONQUESTION, IDYES,
            [&](HWND d) {
                ::GetClientRect(d, &client);
                shown = ButtonsOf(d);
                ::GetWindowRect(::GetDlgItem(d, IDXMBMESSAGE), &message);
                ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&message), 2);
            },
            L"A message long enough that the box is wider than its two buttons need");
        ASSERT_EQ(shown.size(), 2u);
        const int leftGap = shown.front().rect.left, rightGap = client.right - shown.back().rect.right;
        if (c.right) {
            EXPECT_GT(leftGap, rightGap + 8);
            EXPECT_NEAR(rightGap, 16, 4);
        } else {
            EXPECT_NEAR(leftGap, rightGap, 4);
        }
        EXPECT_GT(shown.front().rect.top, message.bottom) << "the row below the message";
        EXPECT_GT(message.left, ::GetSystemMetrics(SM_CXICON)) << "the message right of the icon";
    }
}

} // namespace
