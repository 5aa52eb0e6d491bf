/*
 * Handlers under test ask for windows, facts, messages and modes through interfaces, and the
 * doubles here answer from public members that a test fills beforehand. Requests are appended to
 * vectors for comparison afterwards, mostly as Call entries, and helpers such as Ran, Shown and
 * Box build the expected entries in the same form. The mouse manager writes into a vector owned
 * elsewhere, so handing it the services' calls yields one sequence for both. Several doubles also
 * change their own state while recording, so a later query sees what an earlier request did.
 * EnglishResources and LogLines act through their lifetime instead: the constructor hooks in and
 * the destructor unhooks.
 */
#pragma once
// What the frame's tests share: the services double that records what the handlers start
// and answers their message boxes, the hosts with a module controller and a vendor module,
// a mouse manager that records the modes asked for, an application that records help
// requests, and a registry of the test's own.
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <stdlib.h>

#include "base/logging/ILogWnd.h"
#include "base/logging/MLogManager.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Registry.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/mainframe/tests/PrivateRegistry.h"
#include "ui/mainframe/tests/TestFrameHost.h"

namespace frametest {

using namespace FrameHandling;

// One recorded request: what names its kind, id holds the enum value or resource id, and the rest
// are its arguments. Arguments left out stay 0, so a short expected entry matches just when the
// recorded ones were 0 too.
struct Call {
    std::string what;
    int64_t id = 0, a = 0, b = 0, c = 0;
    bool operator==(const Call& o) const
    {
        return std::tie(what, id, a, b, c) == std::tie(o.what, o.id, o.a, o.b, o.c);
    }
};
// Lets a failed comparison print readable entries; Box(7, 4) comes out as "box 7(4,0,0)".
inline std::ostream& operator<<(std::ostream& out, const Call& c)
{
    return out << c.what << " " << c.id << "(" << c.a << "," << c.b << "," << c.c << ")";
}
inline Call Ran(Action action, int64_t a = 0, int64_t b = 0, int64_t c = 0) { return {"run", int64_t(action), a, b, c}; }
inline Call Shown(Window window, bool show) { return {"show", int64_t(window), show ? 1 : 0}; }
inline Call Box(UINT id, UINT type) { return {"box", id, type}; }

class RecordingServices : public IFrameServices {
public:
    // An entry in facts wins, even one set to 0. Without an entry the answer is 0, except for the
    // three facts below, which read -1 when unset.
    int64_t GetFact(Fact fact) const override
    {
        auto it = facts.find(fact);
        if (it != facts.end())
            return it->second;
        return fact == Fact::FirstPartSupportType || fact == Fact::SelectedSupportSurfaceType ||
                       fact == Fact::FirstPartSupportSurfaces
                   ? -1
                   : 0;
    }
    std::wstring GetActiveMachineVendor() const override { return vendor; }
    bool IsWindowVisible(Window w) const override { return visible.count(w) != 0; }
    // A visible window counts as existing without being listed twice. A window that should survive
    // being hidden must be put into existing, because ShowWindow touches visible alone.
    bool WindowExists(Window w) const override { return existing.count(w) != 0 || visible.count(w) != 0; }
    void ShowWindow(Window w, bool show) override
    {
        calls.push_back(Shown(w, show));
        if (show)
            visible.insert(w);
        else
            visible.erase(w);
    }
    // Both sets must lose the window, or WindowExists would still find it in the other one.
    void DestroyWindow(Window w) override
    {
        calls.push_back({"destroy", int64_t(w)});
        visible.erase(w);
        existing.erase(w);
    }
    // Records the request and leaves both sets as they are, unlike DestroyWindow.
    void CloseWindow(Window w) override { calls.push_back({"close", int64_t(w)}); }
    void SendWindowCommand(Window w, UINT command) override { calls.push_back({"send", int64_t(w), command}); }
    // The call is recorded before onRun runs, so the hook finds its own action at the end of calls
    // and may alter facts in between. The save rule comes last and overwrites what the hook put
    // into SelectedPartDiffers; clear partSaves to play a save that fails.
    void Run(Action action, int64_t a, int64_t b, int64_t c) override
    {
        calls.push_back(Ran(action, a, b, c));
        if (onRun)
            onRun(action);
        // A save that happens leaves the part equal to its file.
        if (action == Action::SaveSelectedPart && partSaves)
            facts[Fact::SelectedPartDiffers] = 0;
    }
    bool CheckContract(Contract contract) override
    {
        calls.push_back({"contract", int64_t(contract)});
        return contractPasses;
    }
    // Answers go by id alone and repeat for each box with that id. An id without an entry returns
    // IDCANCEL, so a test has to list the boxes it wants accepted.
    int MessageBox(UINT id, UINT type) override
    {
        calls.push_back(Box(id, type));
        auto it = answers.find(id);
        return it == answers.end() ? IDCANCEL : it->second;
    }
    // The number is kept apart in values, which leaves the entry in calls equal to a plain Box(id,
    // type).
    int MessageBoxWithValue(UINT id, double value, UINT type) override
    {
        values.push_back(value);
        return MessageBox(id, type);
    }
    // Looked up by the part's address, so a copy of a listed part reports 0 errors.
    int64_t GetMeshErrors(const CorvanCore::Part& part) const override
    {
        auto it = meshErrors.find(&part);
        return it == meshErrors.end() ? 0 : it->second;
    }
    // The caption goes into b, so the entry equals Box(id, type) just when the caption is 0.
    int CaptionedMessageBox(UINT id, UINT caption, UINT type) override
    {
        calls.push_back({"box", id, type, caption});
        auto it = answers.find(id);
        return it == answers.end() ? IDCANCEL : it->second;
    }
    // Besides recording, it updates the fact, so a handler that reads it back sees the new state.
    void SetSelectedPartDiffers(bool differs) override
    {
        calls.push_back({"differs", differs ? 1 : 0});
        facts[Fact::SelectedPartDiffers] = differs ? 1 : 0;
    }
    std::wstring GetSelectedPartFile() const override { return savedPart; }
    // On false the caller's array is left unwritten.
    bool GetFirstCoordinateSystem(double (&transform)[16]) const override
    {
        if (!firstCoordinateSystem)
            return false;
        std::copy(firstCoordinateSystem->begin(), firstCoordinateSystem->end(), transform);
        return true;
    }
    std::wstring GetRepairServiceAddress() const override { return address; }
    std::wstring GetAlignedPartName() const override { return alignedPart; }
    void SendWindowMessage(Window w, UINT message, WPARAM wParam) override
    {
        calls.push_back({"message", int64_t(w), message, int64_t(wParam)});
    }
    // Addresses are kept in opened and do not show up in calls, so their order against other
    // requests is not recorded.
    bool OpenAddress(const std::wstring& a) override
    {
        opened.push_back(a);
        return true;
    }

    std::map<Fact, int64_t> facts;
    std::wstring vendor;
    std::set<Window> visible, existing;
    std::vector<Call> calls;
    std::map<UINT, int> answers;
    std::vector<double> values;                       // put into message boxes
    std::map<const CorvanCore::Part*, int64_t> meshErrors;
    std::vector<std::wstring> opened;
    std::wstring savedPart; // the file of the first selected part
    bool partSaves = true;
    std::function<void(Action)> onRun;
    std::optional<std::array<double, 16>> firstCoordinateSystem;
    std::wstring address;
    std::wstring alignedPart;
    bool contractPasses = true;
};

inline Call Activated(int index) { return {"mode", index}; }
inline Call SubMode(int index, int subMode) { return {"submode", index, subMode}; }
inline Call AlternativeCursor(int index) { return {"cursor", index}; }

// A mouse manager whose modes report their index as kind, except those listed in `kinds`;
// what the handlers ask of it goes into `calls` (the services' record, to keep the order).
class RecordingMouseManager : public CorvanCore::IMouseManager {
public:
    // The vector is held by reference and must outlive the manager.
    explicit RecordingMouseManager(std::vector<Call>& record) : calls(record) {}
    // A refused mode is recorded as well, but active keeps its former value. The result is null
    // either way, so success shows in GetActiveModeIndex.
    MMOUSE* ActivateMode(int index) override
    {
        calls.push_back(Activated(index));
        if (refused.count(index) == 0)
            active = index;
        return nullptr;
    }
    int GetActiveModeIndex() const override { return active; }
    int GetModeKind(int index) const override
    {
        auto it = kinds.find(index);
        return it == kinds.end() ? index : it->second;
    }
    void SetModeSubKind(int index, int subKind) override { calls.push_back(SubMode(index, subKind)); }
    // Switching the cursor off leaves no entry.
    void SetModeAlternativeCursor(int index, bool on) override
    {
        if (on)
            calls.push_back(AlternativeCursor(index));
    }

    std::vector<Call>& calls;
    std::map<int, int> kinds;
    std::set<int> refused; // modes that do not start
    int active = CorvanCore::MouseModes::NoMode;
};

// Preferences that keep whatever is set, as the chapter and the element's name joined by '/'.
class RecordingPreferences : public CorvanCore::IPreferences {
public:
    // Uses find rather than the index operator, so that asking for an unset value does not create
    // it. Chapter "A" and name "B" are looked up as "A/B".
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter, const std::wstring& name) const override
    {
        auto it = values.find(chapter + L"/" + name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const CorvanCore::PreferenceValue& value) override
    {
        values[chapter + L"/" + name] = value;
        return true;
    }
    // The integer set under the path, removed; -1 when none was set.
    int32_t Take(const std::wstring& path)
    {
        auto it = values.find(path);
        if (it == values.end())
            return -1;
        // get_if gives null for a value of another type; that also yields -1, yet the entry is
        // removed all the same.
        const int32_t* v = std::get_if<int32_t>(&it->second);
        // Copied before the erase, since v points into the entry that is about to go.
        const int32_t taken = v ? *v : -1;
        values.erase(it);
        return taken;
    }
    std::map<std::wstring, CorvanCore::PreferenceValue> values;
};

class VendorModule : public MainFrameHooks::IVendorModule {
public:
    // Keeps the whole history in started, while current holds the latest step for GetCurrentStep.
    void StartStep(int32_t step) override { started.push_back(step), current = step; }
    int32_t GetCurrentStep() const override { return current; }
    std::vector<int32_t> started;
    int32_t current = 0;
};

class Controller : public MainFrameHooks::IModuleController {
public:
    bool IsBusy() const override { return busy; }
    // Running a module leaves busy unchanged; the test sets it by hand.
    void RunModule(int32_t module) override { runs.push_back(module); }
    bool busy = false;
    std::vector<int32_t> runs;
};

class Host : public TestFrameHost {
public:
    int32_t GetApplicationMode() const override { return mode; }
    // Records the code and leaves mode as the test set it.
    void ReturnToApplicationMode0(int32_t code) override { returns.push_back(code); }
    MainFrameHooks::IModuleController* GetModuleController() override { return withController ? &controller : nullptr; }
    MainFrameHooks::IVendorModule* GetVendorModule() override { return &vendorModule; }
    int32_t GetModule() const override { return module; }
    // A switch the test refuses leaves the module.
    void SwitchModule(int32_t previous, int32_t next) override
    {
        // A refused switch is recorded too; the refusal shows in GetModule still giving the old
        // module.
        switches.push_back({previous, next});
        if (!refuseSwitch)
            module = next;
    }
    int32_t mode = 0;
    int32_t module = 0;
    std::vector<int32_t> returns;
    std::vector<std::pair<int32_t, int32_t>> switches;
    bool refuseSwitch = false;
    Controller controller;
    bool withController = true;
    VendorModule vendorModule;
};

class HelpApp : public CWinApp {
public:
    HelpApp() : CWinApp(L"FrameHandlersTest") {}
    void WinHelp(DWORD_PTR data, UINT command) override { help.push_back({data, command}); }
    std::vector<std::pair<DWORD_PTR, UINT>> help;
};

using ::PrivateRegistry;

// The English language library as the resource module for the scope.
class EnglishResources {
public:
    EnglishResources() { AfxSetResourceHandle(library); }
    // The former handle goes back first, so the resource handle does not name a library already
    // freed.
    ~EnglishResources()
    {
        AfxSetResourceHandle(previous);
        FreeLibrary(library);
    }
    // A copy would free the same library twice.
    EnglishResources(const EnglishResources&) = delete;
    EnglishResources& operator=(const EnglishResources&) = delete;

    // Members are initialised in this order before the constructor's body runs, so previous is
    // read while the former handle is still in place.
    HINSTANCE previous = AfxGetResourceHandle();
    HMODULE library = LoadLibraryW(L"Corvan_English.dll");
};

// The lines the program writes to its log window, the window opened for as long as the
// object lives.
class LogLines : public ILogWnd {
public:
    LogLines()
    {
        m_manager.OpenLogWnd(this);
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_WND, 15);
    }
    // Runs before the members are destroyed, so the window is closed while lines still exists.
    ~LogLines() { m_manager.CloseLogWnd(); }
    LONG GetShow() const override { return 0; }
    // The text is copied into a string of its own and outlasts the caller's buffer.
    DWORD AddLog(const MLogPlugIn&, LONG, const wchar_t* text) override
    {
        lines.emplace_back(text);
        return 0;
    }
    std::vector<std::wstring> lines;

private:
    MLogManager m_manager;
};

} // namespace frametest
