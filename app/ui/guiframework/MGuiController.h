#pragma once
// The hub of the GUI framework, one per process (MGuiManagement holds it): it owns the
// command registry and the menu painter, keeps the registrars, and answers for every
// command id whether it is available, its texts, who executes it and which key maps to it.
// The main frame routes its commands, update requests, menu and tooltip messages and key
// presses here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/Menu.h"

class CWnd;
class MCommandInfoManager;
class MGuiProfile;
class MGuiRegistrar;
class MMenuEnhancer;
struct MSG;

// The notification sink given to Init: named requests of the GUI with their subject, such
// as "PlaceFloatingControlBarToDefaultPosition" with the control bar.
class IGuiNotificationSink {
public:
    virtual ~IGuiNotificationSink() = default;
    virtual void OnGuiRequest(const std::wstring& request, void* subject) = 0;
};

class MGuiController {
public:
    MGuiController();
    // Deletes the registrars still listed, then the menu painter, then the registry.
    virtual ~MGuiController();
    MGuiController(const MGuiController&) = delete;
    MGuiController& operator=(const MGuiController&) = delete;

    virtual bool IsCommandAvailable(const std::wstring& name, int kind) const;
    // Nothing without a main window. The source of embedded windows and the sink of named
    // requests (an IGuiNotificationSink) are not owned and may be null.
    virtual void Init(CWnd* mainWindow, void* childWindowSource, void* notificationSink);
    // Forgets the main window, its source of embedded windows and its sink if the window is
    // that one, so a window that goes leaves nothing pointing at it.
    virtual void ResetMainWindow(CWnd* mainWindow);
    virtual bool AddRegistrar(MGuiRegistrar* registrar);
    // The profile (may be null) loses what the registrar put in its menus and the registry
    // its commands; the registrar leaves the list, not deleted.
    virtual bool RemoveRegistrar(MGuiRegistrar* registrar, MGuiProfile* profile);
    virtual void FillProfile(MGuiProfile& profile);
    virtual CWnd* GetMainWindow() const { return m_mainWindow; }
    virtual int32_t GetCommandId(const std::wstring& name) const;
    // A registrar's command: its local id and the registrar's name; else id and no name.
    virtual int32_t ToLocalCommand(int32_t id, std::wstring& registrarName) const;
    virtual int32_t GetLocalCommandId(const std::wstring& name) const;
    virtual std::wstring GetCommandCaption(const std::wstring& name) const;
    virtual MCommandInfoManager* GetRegistry() const { return m_registry.get(); }
    // The command reference "Commands.xml" with its pictures into the folder; false when
    // the list could not be written.
    virtual bool ExportCommands(const std::wstring& folder) const;
    virtual MMenuEnhancer* GetMenuEnhancer() const { return m_menuEnhancer.get(); }
    // The separator, then every registrar's RegisterAll in list order.
    virtual void Build();
    virtual void RefreshSkin();
    virtual void OnInitMenuPopup(CMenu* menu, UINT index, BOOL systemMenu);
    virtual LRESULT OnMenuChar(UINT character, UINT flags, CMenu* menu);
    virtual bool OnMeasureItem(int id, MEASUREITEMSTRUCT* measure);
    virtual bool OnDrawItem(int id, DRAWITEMSTRUCT* draw);
    // The string of the local id up to its first line feed.
    virtual bool GetStatusPrompt(uint32_t id, std::wstring& text) const;
    virtual bool OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
    // A toolbar drop-down (NMTOOLBAR) for a registrar's command, its button rectangle given.
    virtual bool RouteMessage(int code, NMHDR* notification, LRESULT* result, RECT* rect);
    // Never for an edit control; key-downs through the accelerator table.
    virtual bool PreTranslateMessage(CWnd* window, MSG* message);
    // The string of the local id after its first line feed.
    virtual bool GetTooltip(uint32_t id, std::wstring& text) const;
    virtual bool IsCommandTooltipRequest(const NMHDR* notification) const;
    virtual bool GetTooltipText(const NMHDR* notification, bool useGivenText, std::wstring& text) const;
    // Into the request's 80-unit buffer, cut to fit (the ANSI request in the ANSI code page).
    virtual void SetTooltipText(NMHDR* notification, const std::wstring& text) const;
    virtual void RegisterSeparator();
    virtual bool TranslateAccelerator(CWnd* window, MSG* message);

    // The global id of the first registrar's command with that local id, or -1.
    int32_t FindGlobalId(int32_t localId) const;
    const std::vector<MGuiRegistrar*>& GetRegistrars() const { return m_registrars; }
    void* GetChildWindowSource() const { return m_childWindowSource; }
    void* GetNotificationSink() const { return m_notificationSink; }

private:
    enum class TextSource { none, kept, string };
    TextSource _TextSource(uint32_t id, uint32_t& localId) const;

    std::unique_ptr<MCommandInfoManager> m_registry;
    std::unique_ptr<MMenuEnhancer> m_menuEnhancer;
    std::vector<MGuiRegistrar*> m_registrars;
    CWnd* m_mainWindow = nullptr;
    void* m_childWindowSource = nullptr;
    void* m_notificationSink = nullptr;
};
