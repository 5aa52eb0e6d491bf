#pragma once
// The records of a GUI profile's mode: menus with their entries, toolbars, accelerators,
// tool boxes with their tool sheets and the remembered placements of modal dialogs. Each
// reads and writes itself as the elements of a ".uip" file; all are plain values.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xmlpersist/SAXPersist.h"

class MGuiRegistrar;

// An entry of a menu: a command or a pop-up.
class IGuiProfileMenuSubItem : public ISAXPersist {
public:
    virtual void AddSubItem(IGuiProfileMenuSubItem* item) = 0;
    virtual std::unique_ptr<IGuiProfileMenuSubItem> Clone() const = 0;
};

class MGuiProfileMenuItem : public IGuiProfileMenuSubItem {
public:
    MGuiProfileMenuItem() = default;
    explicit MGuiProfileMenuItem(const std::wstring& command) : m_command(command) {}

    void SetDefaults() override { m_command.clear(); }
    // Has no children: accepts everything, reads nothing.
    bool HandleTag(const std::wstring&, MSAXReader&) override { return true; }
    bool Write(MSAXWriter& writer) const override;
    void AddSubItem(IGuiProfileMenuSubItem* item) override;
    std::unique_ptr<IGuiProfileMenuSubItem> Clone() const override;

    // "Gui.Separator" for a separator.
    std::wstring m_command;
};

class MGuiProfileMenu : public IGuiProfileMenuSubItem {
public:
    // Pop-ups read from a file nest at most this deep; deeper is a malformed file.
    static constexpr int kMaxDepth = 32;

    MGuiProfileMenu() = default;
    explicit MGuiProfileMenu(const std::wstring& id) : m_id(id) {}
    MGuiProfileMenu(const std::wstring& id, const std::wstring& name) : m_id(id), m_name(name) {}
    MGuiProfileMenu(const MGuiProfileMenu& other);
    // Appends copies of the other's entries (callers clear first) and takes its Id and Name.
    MGuiProfileMenu& operator=(const MGuiProfileMenu& other);

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // A nested pop-up read without entries is dropped.
    void HandleEndTag(const std::wstring& tag) override;
    bool Write(MSAXWriter& writer) const override;
    void AddSubItem(IGuiProfileMenuSubItem* item) override;
    std::unique_ptr<IGuiProfileMenuSubItem> Clone() const override;

    bool ContainsCommand(const std::wstring& name) const;
    void InsertSubItemAfter(IGuiProfileMenuSubItem* item, const std::wstring& command);
    void RemoveSubItem(IGuiProfileMenuSubItem* item);
    bool RemoveCommand(const std::wstring& name);
    void Clear() { m_subItems.clear(); }
    void RemoveRegistrarCommands(const MGuiRegistrar* registrar);
    // The caption of the command named by Id, else Name.
    std::wstring GetCaption() const;

    const std::vector<std::unique_ptr<IGuiProfileMenuSubItem>>& GetSubItems() const { return m_subItems; }
    // The depth a read pop-up sits at (1 for a mode's menu).
    void SetReadDepth(int depth) { m_readDepth = depth; }

    std::wstring m_id;
    std::wstring m_name;

private:
    bool _RemoveCommand(const std::wstring& name, bool& removed);

    std::vector<std::unique_ptr<IGuiProfileMenuSubItem>> m_subItems;
    int m_readDepth = 1;
};

class MGuiProfileToolbar : public ISAXPersist {
public:
    MGuiProfileToolbar() = default;
    explicit MGuiProfileToolbar(const std::wstring& id) : m_id(id) {}
    MGuiProfileToolbar(const std::wstring& id, const std::wstring& name) : m_id(id), m_name(name) {}

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    void AddCommand(const std::wstring& name) { m_commands.push_back(name); }
    void InsertCommand(size_t index, const std::wstring& name);
    std::wstring GetCommand(size_t index) const;
    int CountAvailableCommands(bool skipSeparators) const;
    std::wstring GetCaption() const;

    std::wstring m_id;
    std::wstring m_name;
    uint32_t m_separatedBar = 0;
    uint32_t m_resourceId = 0;
    bool m_visible = true;
    bool m_showInToolbarMenu = true;
    bool m_communicateWithApplication = false;
    int32_t m_imageType = 3;
    uint32_t m_dockStyle = 0xF000;
    std::vector<std::wstring> m_commands;
};

class MGuiProfileAccelerator : public ISAXPersist {
public:
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    std::wstring m_command;
    uint16_t m_key = 0;
    bool m_shift = false;
    bool m_ctrl = false;
    bool m_alt = false;
    bool m_extended = false;
    bool m_virtual = true;
};

class MGuiProfileToolsheet : public ISAXPersist {
public:
    MGuiProfileToolsheet() = default;
    MGuiProfileToolsheet(const std::wstring& name, bool visible) : m_name(name), m_visible(visible) {}

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    std::wstring m_name;
    uint32_t m_tabPosition = 0;
    bool m_visible = true;
    bool m_grouped = true;
};

class MGuiProfileToolbox : public ISAXPersist {
public:
    // The name is both Id and caption.
    explicit MGuiProfileToolbox(const std::wstring& name = std::wstring()) : m_id(name), m_caption(name) {}
    MGuiProfileToolbox(const MGuiProfileToolbox& other);
    MGuiProfileToolbox& operator=(const MGuiProfileToolbox& other);

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The sheets by tab position.
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

    void ClearToolsheets() { m_toolsheets.clear(); }
    void AddToolsheet(MGuiProfileToolsheet* sheet);
    std::wstring GetCaption() const;
    const std::wstring& GetId() const { return m_id; }
    const std::vector<std::unique_ptr<MGuiProfileToolsheet>>& GetToolsheets() const { return m_toolsheets; }

    uint32_t m_toolboxId = 0xFFFFFFFFu;
    int32_t m_minimized = 0;
    int32_t m_pushpin = 0;
    uint32_t m_activeTab = 0;
    std::wstring m_id;
    std::wstring m_caption;
    int32_t m_width = -1;
    int32_t m_height = -1;

private:
    std::vector<std::unique_ptr<MGuiProfileToolsheet>> m_toolsheets;
};

class MGuiProfileModalDialog : public ISAXPersist {
public:
    static constexpr size_t kMaxFoldouts = 256;

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The placement back onto the screen; the size stays.
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

    // Open when not recorded.
    bool IsFoldoutOpen(size_t index) const;
    void SetFoldoutOpen(size_t index, bool open);

    int32_t m_posX = 0;
    int32_t m_posY = 0;
    int32_t m_sizeX = 100;
    int32_t m_sizeY = 100;
    int32_t m_activeTab = 0;
    std::vector<bool> m_foldouts;
    uint32_t m_dialogId = 0;
};
