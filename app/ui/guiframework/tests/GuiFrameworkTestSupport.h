#pragma once
// What the framework's tests share: a fresh controller for a test's life, a registrar that
// records what comes back to it and a command target that records what it is routed.
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CCmdTarget.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiRegistrar.h"

namespace guiframeworktest {

// The process controller replaced by a fresh one, and back afterwards.
class ControllerScope {
public:
    ControllerScope() : m_previous(MGuiManagement::ReplaceController(new MGuiController)) {}
    ~ControllerScope() { delete MGuiManagement::ReplaceController(m_previous); }
    ControllerScope(const ControllerScope&) = delete;
    ControllerScope& operator=(const ControllerScope&) = delete;
    MGuiController& Controller() const { return *MGuiManagement::GetController(); }

private:
    MGuiController* m_previous;
};

struct Routed {
    UINT id;
    int code;
};

class RecordingTarget : public CCmdTarget {
public:
    BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO*) override
    {
        routed.push_back(Routed{id, code});
        return answer;
    }
    std::vector<Routed> routed;
    BOOL answer = TRUE;
};

struct DropDown {
    uint32_t id;
    int left, top, right, bottom;
};

// Registers what the test lists under `commands` when the controller builds.
class TestRegistrar : public MGuiRegistrar {
public:
    struct Command {
        uint32_t localId;
        std::wstring name;
    };
    explicit TestRegistrar(CCmdTarget* target = nullptr, std::vector<Command> commands = {})
        : MGuiRegistrar(target), m_commands(std::move(commands))
    {
    }
    void FillProfile(MGuiProfile&) override { ++filled; }
    void RegisterCommands() override
    {
        for (const Command& c : m_commands)
            RegisterCommand(c.localId, c.name, false, false, false);
    }
    void RegisterToolbars() override {}
    void RegisterMenus() override {}
    void RegisterExtra1() override {}
    void RegisterExtra2() override {}
    bool ShowDropDown(uint32_t id, int left, int top, int right, int bottom) override
    {
        dropDowns.push_back(DropDown{id, left, top, right, bottom});
        return true;
    }
    bool CheckCommand(const std::wstring& name, int) const override { return name != refused; }

    std::vector<DropDown> dropDowns;
    std::wstring refused;
    int filled = 0;

private:
    std::vector<Command> m_commands;
};

} // namespace guiframeworktest
