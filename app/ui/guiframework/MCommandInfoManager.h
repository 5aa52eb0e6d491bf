#pragma once
// The registry of every command the GUI knows. Registrars register their commands under
// their own resource ids (local ids); the registry gives each a global id, keeps its name,
// caption, toolbar image and keys, builds the accelerator table the controller translates
// keys with, and keeps the toolbar image lists of every kind, where a command's image index
// is the same in all of them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/controls/Menu.h"

class CToolBar;
class IImageList;
class MGuiRegistrar;

struct MCommandKey {
    int32_t extended = 0; // non-zero: an extended key
    uint8_t modifiers = 0; // FVIRTKEY 1, FSHIFT 4, FCONTROL 8, FALT 16
    uint16_t key = 0;
};

struct MCommandInfo {
    uint32_t globalId = 0;
    int32_t localId = 0; // -1: none, never available
    std::wstring name;
    std::wstring caption;
    std::wstring buttonText;
    uint8_t showText = 0;
    uint8_t rightAligned = 0;
    uint8_t tabLike = 0;
    int32_t tabValue = 0;
    int32_t imageIndex = -1;
    std::vector<MCommandKey> keys;
    uint8_t unavailable = 0;
    uint8_t hidden = 0;
    uint8_t dropDown = 0;
    MGuiRegistrar* registrar = nullptr; // none for the separator
};

class MCommandInfoManager {
public:
    static constexpr uint32_t kFirstCommandId = 10000;
    // The frame's own command ids start here; registrar commands stay below.
    static constexpr uint32_t kCommandIdLimit = 32000;
    // The kinds of image list by index: 0 and 1 the toolbar bitmaps, 2 the small and 3 the
    // large alpha strips.
    static std::wstring ImageKindName(int kind);

    MCommandInfoManager();
    virtual ~MCommandInfoManager();
    MCommandInfoManager(const MCommandInfoManager&) = delete;
    MCommandInfoManager& operator=(const MCommandInfoManager&) = delete;

    // A fresh id below kCommandIdLimit: never handed out before while the range lasts, then
    // the lowest id no command holds (forgotten by the name it was kept for); 0 when every id
    // of the range is held.
    virtual uint32_t NextCommandId();

    // A new record, or null when the registrar has that local id already, the global id a
    // registrar-less command would take is held, or no id is free. A named registrar command
    // gets the id its name had before (kept through Clear and RemoveCommandsOf) while no
    // other command holds it, so that registering again does not use up the range.
    MCommandInfo* RegisterCommand(MGuiRegistrar* registrar, int32_t localId, const std::wstring& name = {});
    int32_t FindCommandId(int32_t localId, const MGuiRegistrar* registrar) const;
    MCommandInfo* FindCommand(uint32_t globalId) const;
    // The first in id order with exactly that name.
    MCommandInfo* FindCommandByName(const std::wstring& name) const;
    const std::map<uint32_t, std::unique_ptr<MCommandInfo>>& GetCommands() const { return m_commands; }

    static std::wstring GetCommandName(const MCommandInfo& info) { return info.name; }
    static std::wstring GetCommandCaption(const MCommandInfo& info, bool keepFullStops);
    static std::wstring GetButtonText(const MCommandInfo& info) { return info.buttonText; }
    // The controller's status prompt and tooltip of the command; empty without a controller.
    static std::wstring GetCommandPrompt(const MCommandInfo& info);
    static std::wstring GetCommandTooltip(const MCommandInfo& info);

    void RemoveCommandsOf(const MGuiRegistrar* registrar);

    // Menu item texts (at most 511 characters) become the captions of the registrar's
    // commands that have none yet, through every pop-up.
    void ImportMenuCaptions(HMENU menu, const MGuiRegistrar* registrar);
    // The registrar's commands on the loaded toolbar get the images of its bitmap, after the
    // images already held; the bitmap is appended to the normal list. The cells the toolbar
    // takes in the lists: what its bitmap added, else (no bitmap) as many as its buttons name.
    long AddToolbarImages(HINSTANCE module, CToolBar& toolbar, const MGuiRegistrar* registrar, LPCWSTR resourceName);
    // The strip appended to the list of that kind; an alpha list over "PNG" resources is
    // made for a kind named with "png". With a cell count (not -1) an alpha list takes
    // exactly that many cells of the strip, so that a strip wider or narrower than its
    // toolbar's bitmap moves no later command's image.
    bool AddImages(const std::wstring& kind, HINSTANCE module, LPCWSTR resourceName, long imageSize,
                   long cells = -1);
    // The list of that kind, else the normal list (null when neither exists).
    IImageList* GetImageList(int kind) const;
    SIZE GetImageSize(const std::wstring& kind) const;

    void ImportAccelerators(HACCEL table, const MGuiRegistrar* registrar);
    // Refused when any command has the key with the same Shift, Ctrl and Alt already.
    bool AddAccelerator(MCommandInfo& command, uint16_t key, bool shift, bool ctrl, bool alt, bool extended,
                        bool virtualKey);
    MCommandInfo* FindCommandByKey(uint16_t key, bool shift, bool ctrl, bool alt) const;
    void ClearAccelerators();
    // Built on first use after a change of keys.
    HACCEL GetAcceleratorTable();
    void BuildAcceleratorTable();

    static std::wstring FormatKey(uint16_t key, bool shift, bool ctrl, bool alt, bool extended);
    static std::wstring GetKeyText(const MCommandInfo& info, size_t index);

    void Clear();

private:
    IImageList* _ListOfKind(const std::wstring& kind) const;
    void _DestroyAcceleratorTable();

    uint32_t m_nextId = kFirstCommandId;
    // The ids each name was given (more than one when commands of one name were held at
    // once), and back, for the registry's whole life.
    std::map<std::wstring, std::vector<uint32_t>> m_idsOfName;
    std::map<uint32_t, std::wstring> m_nameOfId;
    std::map<uint32_t, std::unique_ptr<MCommandInfo>> m_commands;
    // (registrar, local id) -> global id: a pair is registered once.
    std::map<std::pair<const MGuiRegistrar*, int32_t>, uint32_t> m_byLocal;
    std::unique_ptr<IImageList> m_normalImages;
    std::map<std::wstring, std::unique_ptr<IImageList>> m_images;
    HACCEL m_accelerators = nullptr;
};
