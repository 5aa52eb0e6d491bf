#pragma once
// What the report screen tests share: a one-document Word template whose body holds the
// given paragraphs, a path typed key by key into the focused field, the steps of choosing a
// template in the report template chooser, and a desktop opener that only records.
#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "reports/tests/WordTemplates.h"

namespace app_screen {

inline void WriteWordTemplate(const std::string& path, const std::vector<std::string>& paragraphs)
{
    std::string body;
    for (const std::string& text : paragraphs)
        body += reports_test::Para(text);
    reports_test::WriteWordTemplate(hvn::win::Utf8ToWide(path), body);
}

// Letters (shifted when capital), digits and the few signs of the tests' folder names.
inline void TypePath(const std::string& text)
{
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            AppScreenHarness::Key(XK_a + (c - 'a'));
        else if (c >= 'A' && c <= 'Z')
            AppScreenHarness::Key(XK_a + (c - 'A'), {XK_Shift_L});
        else if (c >= '0' && c <= '9')
            AppScreenHarness::Key(XK_0 + (c - '0'));
        else if (c == '/')
            AppScreenHarness::Key(XK_slash);
        else if (c == '.')
            AppScreenHarness::Key(XK_period);
        else if (c == '-')
            AppScreenHarness::Key(XK_minus);
        else if (c == '_')
            AppScreenHarness::Key(XK_underscore, {XK_Shift_L});
    }
}

class OpenerRecorder : public hvn::win::ILauncher {
public:
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>&, DWORD&) override
    {
        requests.push_back(request);
        return true;
    }
    std::vector<hvn::win::LaunchRequest> requests;
};

// The report template chooser's windows as the steps found them.
struct TemplateChooser {
    HWND window = nullptr, name = nullptr;
};

// Once something opened the chooser: its name field clicked, the path typed over what it
// holds, and Enter.
inline std::vector<Step> ChooseTemplateSteps(const std::string& path, TemplateChooser& seen)
{
    return {
        {"the template chooser on the screen",
         [&seen] {
             seen.window = ::FindWindowW(nullptr, L"Choose a report template");
             seen.name = seen.window ? ::GetDlgItem(seen.window, 104) : nullptr;
             return seen.name && AppScreenHarness::Mapped(seen.window);
         },
         [&seen] {
             AppScreenHarness::FocusOnScreen(seen.window);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(seen.name)));
         }},
        {"the name field has the focus", [&seen] { return ::GetFocus() == seen.name; },
         [path] {
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_End, {XK_Shift_L});
             TypePath(path);
         }},
        {"the template's path typed",
         [&seen, path] {
             wchar_t text[1024] = {};
             ::GetWindowTextW(seen.name, text, 1024);
             return hvn::win::WideToUtf8(text) == path;
         },
         [] { AppScreenHarness::Key(XK_Return); }},
    };
}

} // namespace app_screen
