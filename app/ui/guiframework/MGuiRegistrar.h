#pragma once
// A registrar is how a part of the program contributes to the managed GUI: its commands by
// name under its own resource ids, the toolbars whose images and the menus whose texts
// belong to them, accelerator tables and the defaults of a new GUI profile. Its commands,
// update requests and drop-down requests come back to it under its own ids.
#include <cstdint>
#include <map>
#include <string>

#include "platform/mfc/CCmdTarget.h"
#include "platform/win/controls/Controls.h"

class MGuiController;
class MGuiProfile;

// The process's one controller, made before any window and deleted at exit.
class MGuiManagement {
public:
    MGuiManagement();
    ~MGuiManagement();
    MGuiManagement(const MGuiManagement&) = delete;
    MGuiManagement& operator=(const MGuiManagement&) = delete;

    // Null only before static initialisation or after exit.
    static MGuiController* GetController();
    // Puts another controller in place (owned from then on) and answers the one it
    // replaces, which the caller then owns; tests start from a fresh one this way.
    static MGuiController* ReplaceController(MGuiController* controller);
};

class MGuiRegistrar {
public:
    explicit MGuiRegistrar(CCmdTarget* target);
    virtual ~MGuiRegistrar();
    MGuiRegistrar(const MGuiRegistrar&) = delete;
    MGuiRegistrar& operator=(const MGuiRegistrar&) = delete;

    // The controller's answers: -1 when no command has the name.
    virtual int32_t GetCommandId(const std::wstring& name) const;
    // The help file of the module the registrar speaks for; empty: the application's.
    virtual std::wstring GetHelpFile() const { return std::wstring(); }
    virtual int32_t GetLocalCommandId(const std::wstring& name) const;
    // The last name registered for the id, empty when none.
    virtual std::wstring GetCommandName(uint32_t localId) const;
    virtual CCmdTarget* GetCommandTarget() const { return m_target; }
    // Only this registrar's commands that are not flagged unavailable, as CheckCommand says.
    virtual bool IsCommandAvailable(const std::wstring& name, int kind) const;
    // Commands first, so toolbars and menus find them.
    virtual void RegisterAll();
    virtual void FillProfile(MGuiProfile& profile) = 0;
    // Code 0 a command, -1 an update request whose extra is the CCmdUI.
    virtual bool RouteCommand(uint32_t localId, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
    // The drop-down of a toolbar button (extra: its RECT): result 0, ShowDropDown's answer.
    virtual bool RouteMessage(int code, NMHDR* record, LRESULT* result, void* extra);
    virtual bool ShowDropDown(uint32_t localId, int left, int top, int right, int bottom);
    virtual void RegisterCommands() = 0;
    virtual void RegisterToolbars() = 0;
    virtual void RegisterMenus() = 0;
    virtual void RegisterExtra1() = 0;
    virtual void RegisterExtra2() = 0;
    virtual bool CheckCommand(const std::wstring& name, int kind) const;
    // A second registration of the id changes the tables here but not the registry's record.
    virtual void RegisterCommand(uint32_t localId, const std::wstring& name, bool unavailable, bool dropDown,
                                 bool hidden);
    // A toolbar resource such as "TOOLBAR::MAIN_TOOLS": its button images, then the PNG
    // strips "TOOLBAR_LARGE::..." (24 pixels) and "TOOLBAR_SMALL::..." (16 pixels).
    virtual void RegisterToolbar(HINSTANCE module, LPCWSTR resourceName);
    virtual void RegisterMenu(UINT menuId);
    virtual void RegisterDropDownCommand(uint32_t localId, const std::wstring& name, bool unavailable);
    virtual void RegisterAcceleratorTable(HINSTANCE module, UINT tableId);

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    const std::map<std::wstring, uint32_t>& GetNameTable() const { return m_names; }

private:
    std::map<std::wstring, uint32_t> m_names;
    std::map<uint32_t, std::wstring> m_ids;
    CCmdTarget* m_target;
    std::wstring m_name;
};

// What the internal registrar asks of the toolbar host of the managed GUI.
class IGuiToolbarHost {
public:
    virtual ~IGuiToolbarHost() = default;
    virtual bool IsToolbarVisible(const std::wstring& name) const = 0;
    virtual void ShowToolbar(const std::wstring& name, bool show) = 0;
};

// The managed GUI's own registrar: the "Gui.Toolbars.<name>" commands that show and hide
// the toolbars.
class MGuiRegistrarInternal : public MGuiRegistrar {
public:
    explicit MGuiRegistrarInternal(IGuiToolbarHost* host);

    void FillProfile(MGuiProfile&) override {}
    bool RouteCommand(uint32_t localId, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void RegisterCommands() override {}
    void RegisterToolbars() override {}
    void RegisterMenus() override {}
    void RegisterExtra1() override {}
    void RegisterExtra2() override {}
    virtual void RegisterToolbarCommand(uint32_t localId, const std::wstring& name);

private:
    IGuiToolbarHost* m_host;
};

// The part after the first line feed of the resource string of the id; false (the text
// left alone) when the string is missing or has no line feed.
bool GetCommandToolTip(uint32_t localId, std::wstring& text);
