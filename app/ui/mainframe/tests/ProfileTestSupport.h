#pragma once
// Shared by the settings-profile and support-request tests: sandbox paths as the program's
// Windows text, small files written and read back, and the steps of a modal dialog's script.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/win/CodePage.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace profiletest {

// A file-system path as the program holds it: "\" separators.
inline std::wstring Wide(const std::filesystem::path& p)
{
    std::wstring w = hvn::win::Utf8ToWide(p.string());
    std::replace(w.begin(), w.end(), L'/', L'\\');
    return w;
}

inline void Put(const std::filesystem::path& p, const std::string& bytes)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::optional<std::string> Get(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A click on a button of the waiting dialog.
inline hvn::win::PromptStep Press(int button)
{
    hvn::win::PromptStep step;
    step.action = [button](HWND dialog) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); };
    return step;
}

// The answer to the next question (with its text, for a file dialog).
inline hvn::win::PromptStep Answer(int answer, const std::wstring& text = L"")
{
    hvn::win::PromptStep step;
    step.answer = answer;
    step.text = text;
    return step;
}

} // namespace profiletest
