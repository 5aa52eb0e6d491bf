#pragma once
// What the library's tests share: texts by identifier through the resource-string hook,
// a launcher that records what would start, and the message boxes asked so far.
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/strings/ResStringHooks.h"
#include "platform/mfc/AfxTypes.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"

namespace guitest {

// Installs itself as the resource-string wrapper for its life.
class Texts final : public IResStringWrapper {
public:
    explicit Texts(std::map<unsigned, std::wstring> texts) : m_texts(std::move(texts)) { SetMResStringWrapper(this); }
    ~Texts() { SetMResStringWrapper(nullptr); }
    bool LoadStringEx(std::wstring& text, unsigned int id) override
    {
        auto it = m_texts.find(id);
        text = it == m_texts.end() ? std::wstring() : it->second;
        return it != m_texts.end();
    }
    int LoadCharEx(wchar_t*, int, unsigned int) override { return 0; }
    CString LoadCString(unsigned int id) override
    {
        std::wstring text;
        LoadStringEx(text, id);
        return text.c_str();
    }
    bool LoadCStringEx(CString& text, unsigned int id) override
    {
        std::wstring loaded;
        if (!LoadStringEx(loaded, id))
            return false;
        text = loaded.c_str();
        return true;
    }

private:
    std::map<unsigned, std::wstring> m_texts;
};

struct IdleProcess : hvn::win::IProcess {
    DWORD Id() const override { return 77; }
    bool Ended(DWORD&) override { return false; }
    bool Wait(DWORD) override { return false; }
    bool Terminate(UINT) override { return true; }
};

// Installed for its life; records every request and starts nothing.
class RecordingLauncher final : public hvn::win::ILauncher {
public:
    RecordingLauncher() { m_previous = hvn::win::SetLauncherForTesting(this); }
    ~RecordingLauncher() { hvn::win::SetLauncherForTesting(m_previous); }
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process, DWORD&) override
    {
        requests.push_back(request);
        process = std::make_shared<IdleProcess>();
        return true;
    }
    std::vector<hvn::win::LaunchRequest> requests;

private:
    hvn::win::ILauncher* m_previous = nullptr;
};

// The message boxes asked since the last call, then a clean log.
inline std::vector<hvn::win::Prompt> TakePrompts()
{
    std::vector<hvn::win::Prompt> prompts = hvn::win::Prompter::Log();
    hvn::win::Prompter::ClearLog();
    return prompts;
}

} // namespace guitest

// Readable rectangles and points in failure messages.
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const CPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}
