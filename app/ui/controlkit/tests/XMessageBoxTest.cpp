// The message box with buttons of its own and the assembly-conversion question it asks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/strings/LoadResourceText.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Prompter.h"
#include "ui/controlkit/XMessageBox.h"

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
    // Without buttons of its own it is the platform box.
    Prompter::ClearLog();
    EXPECT_EQ(XMessageBox(nullptr, L"plain", L"Title", MB_YESNO, &params), IDYES);
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].kind, L"MessageBox");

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

} // namespace
