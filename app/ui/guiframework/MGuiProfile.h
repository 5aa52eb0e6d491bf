#pragma once
// A GUI profile: per mode of the application the menus, toolbars, accelerators, tool boxes,
// modal-dialog placements and docking layout the user interface is built from, with the
// product and application that wrote it. It reads and writes ".uip" files (also just their
// header, for the version check) and is rebuilt from the registrars keeping the user's
// layout.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/guiframework/MGuiProfileDockState.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "xmlpersist/SAXCompatibility.h"

class MGuiRegistrar;

class MGuiProfileMode : public ISAXPersist {
public:
    MGuiProfileMode() = default;
    explicit MGuiProfileMode(const std::wstring& name) : m_name(name) {}
    MGuiProfileMode(const MGuiProfileMode&) = delete;
    MGuiProfileMode& operator=(const MGuiProfileMode&) = delete;

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    virtual void RemoveRegistrarCommands(const MGuiRegistrar* registrar);
    virtual void Clear();

    // The first menu (toolbar) of that Id emptied of its entries (commands), else a new one.
    MGuiProfileMenu* GetOrCreateMenu(const std::wstring& id);
    MGuiProfileMenu* GetOrCreateMenu(const std::wstring& id, const std::wstring& name);
    MGuiProfileToolbar* GetOrCreateToolbar(const std::wstring& id);
    MGuiProfileToolbar* GetOrCreateToolbar(const std::wstring& id, const std::wstring& name);
    // Taken over; the menu (may be null) gets one entry per tool sheet, after a separator
    // when it has entries already.
    void AddToolbox(MGuiProfileMenu* menu, MGuiProfileToolbox* toolbox);
    MGuiProfileDockState* CreateDockState();

    static MGuiProfileMenu* FindMenu(const std::vector<std::unique_ptr<MGuiProfileMenu>>& menus, const std::wstring& id);
    // By Id, or by caption when not.
    static MGuiProfileToolbar* FindToolbar(const std::vector<std::unique_ptr<MGuiProfileToolbar>>& toolbars,
                                           const std::wstring& key, bool byId);
    static bool MenusContainCommand(const std::vector<std::unique_ptr<MGuiProfileMenu>>& menus,
                                    const std::wstring& command);

    std::wstring m_name;
    std::vector<std::unique_ptr<MGuiProfileMenu>> m_menus;
    std::vector<std::unique_ptr<MGuiProfileToolbar>> m_toolbars;
    std::wstring m_activeTabbedToolbar;
    std::vector<std::unique_ptr<MGuiProfileAccelerator>> m_accelerators;
    std::vector<std::unique_ptr<MGuiProfileModalDialog>> m_modalDialogs;
    std::vector<std::unique_ptr<MGuiProfileToolbox>> m_toolboxes;
    std::unique_ptr<MGuiProfileDockState> m_dockState;
    std::wstring m_mainHelpPage;
};

class MGuiProfile : public virtual ISAXPersist {
public:
    // The running program's records, copied; the stated ones start as the same. The further
    // argument is kept for the profile's makers (0 in this program).
    MGuiProfile(const MSAXProductInfo& product, const MSAXApplicationInfo& application, int32_t further = 0);
    ~MGuiProfile() override;
    MGuiProfile(const MGuiProfile&) = delete;
    MGuiProfile& operator=(const MGuiProfile&) = delete;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Stops a header-only read once "ApplicationInfo" has ended.
    void HandleEndTag(const std::wstring& tag) override;
    // Always the running program's records, then the modes.
    bool Write(MSAXWriter& writer) const override;

    virtual void ResetToDefaults(bool deleteModes, bool clearToolboxes, const MSAXApplicationInfo* info);
    // Rebuilt from the registrars, keeping each mode's docking layout, the toolbars' visible,
    // separated-bar and toolbar-menu settings and the tool boxes' active tabs.
    virtual void RefreshFromDefaults();
    // This profile holds new defaults; the user's layout comes from the older profile, which
    // gives up its docking layouts where they are taken whole.
    virtual void TakeOverLayout(MGuiProfile& older);
    virtual void AddMode(MGuiProfileMode* mode);
    virtual MGuiProfileMode* FindMode(const std::wstring& name) const;
    virtual const MSAXApplicationInfo& GetApplicationInfo() const { return m_statedApplication; }
    virtual const MSAXProductInfo& GetProductInfo() const { return m_statedProduct; }
    virtual void RemoveRegistrarCommands(const MGuiRegistrar* registrar);
    virtual void Clear(bool keepRunningInfo);

    // A missing file: false, nothing changed. A file that fails to read: its message,
    // false, and the profile as it was. Header only: the stated records, no modes.
    bool LoadFile(const std::wstring& path);
    void FinishLoading();
    void DeleteModes() { m_modes.clear(); }

    const std::vector<std::unique_ptr<MGuiProfileMode>>& GetModes() const { return m_modes; }
    const MSAXProductInfo& GetRunningProductInfo() const { return m_runningProduct; }
    const MSAXApplicationInfo& GetRunningApplicationInfo() const { return m_runningApplication; }
    int32_t GetFurtherArgument() const { return m_further; }
    bool m_headerOnly = false;
    std::wstring m_filePath;

private:
    MSAXProductInfo m_runningProduct;
    MSAXApplicationInfo m_runningApplication;
    MSAXProductInfo m_statedProduct;
    MSAXApplicationInfo m_statedApplication;
    std::vector<std::unique_ptr<MGuiProfileMode>> m_modes;
    int32_t m_further;
};

// Creates the folder when the file does not exist yet. False when it cannot be opened or a
// record fails to write (the reference error of the writer also shows its message).
bool SaveGuiProfileFile(const std::wstring& path, const MGuiProfile& profile);
