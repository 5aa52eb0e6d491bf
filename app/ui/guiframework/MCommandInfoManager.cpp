/*
 * Maps each registrar's local command ids to ids unique across the GUI and keeps what is shown and
 * pressed for them. Registration creates the record; menus, toolbars and accelerator tables
 * imported afterwards are matched to it by registrar and local id, so importing before registering
 * finds nothing to fill. The accelerator table is a cache over the keys of the records: changes
 * made through the methods here drop it, and the next request builds it again. The records belong
 * to the registry, and pointers to them end with RemoveCommandsOf or Clear.
 */
#include "ui/guiframework/MCommandInfoManager.h"

#include <algorithm>

#include "guicontrols/menus/MImageList.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CToolBar.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiRegistrar.h"

namespace {

// Bounds the recursion through nested pop-ups.
constexpr int kMaxMenuDepth = 32;
// Leaves FVIRTKEY out, so comparing keys looks at Shift, Ctrl and Alt alone.
constexpr uint8_t kModifierBits = FSHIFT | FCONTROL | FALT;

uint8_t ModifierBits(bool shift, bool ctrl, bool alt)
{
    return uint8_t((shift ? FSHIFT : 0) | (ctrl ? FCONTROL : 0) | (alt ? FALT : 0));
}

std::wstring KeyName(uint16_t key, bool extended)
{
    return CHotKeyCtrl::GetKeyName(key, extended ? TRUE : FALSE).GetString();
}

// Walks the menu depth first and fills captions in the registry. Items whose local id the
// registrar has not registered are passed over.
void ImportCaptions(MCommandInfoManager& registry, HMENU menu, const MGuiRegistrar* registrar, int depth)
{
    if (depth > kMaxMenuDepth)
        return;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU popup = GetSubMenu(menu, i)) {
            ImportCaptions(registry, popup, registrar, depth + 1);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        // Separators report id 0, and -1 stands for an item that has no command id.
        if (id == 0 || id == UINT(-1))
            continue;
        const int32_t global = registry.FindCommandId(int32_t(id), registrar);
        MCommandInfo* info = global < 0 ? nullptr : registry.FindCommand(uint32_t(global));
        // The first text found wins: a command that appears in several menus keeps the caption of
        // the item met first.
        if (!info || !info->caption.empty())
            continue;
        wchar_t text[512];
        const int n = GetMenuStringW(menu, UINT(i), text, 512, MF_BYPOSITION);
        if (n > 0)
            info->caption.assign(text, size_t(std::min(n, 511)));
    }
}

} // namespace

std::wstring MCommandInfoManager::ImageKindName(int kind)
{
    switch (kind) {
    case 0:
    case 1:
        return L"normal";
    case 2:
        return L"normal_png";
    case 3:
        return L"large_png";
    // An unknown kind gets an empty name, which leads GetImageList to fall back to the normal
    // list.
    default:
        return std::wstring();
    }
}

MCommandInfoManager::MCommandInfoManager() = default;

MCommandInfoManager::~MCommandInfoManager()
{
    Clear();
}

uint32_t MCommandInfoManager::NextCommandId()
{
    if (m_nextId < kCommandIdLimit)
        return m_nextId++;
    // Only after the whole range was handed out, so the walk is rare.
    uint32_t free = kFirstCommandId;
    // The map is ordered, so the first gap in the sequence is the lowest free id: with 10000,
    // 10001 and 10003 held, the walk stops at 10002.
    for (auto it = m_commands.lower_bound(kFirstCommandId); it != m_commands.end() && it->first == free; ++it)
        ++free;
    if (free >= kCommandIdLimit)
        return 0;
    // The id goes to a new owner, so its old name must lose it in both maps. They mirror each
    // other, and the erase below relies on finding the id in the name's list.
    if (auto named = m_nameOfId.find(free); named != m_nameOfId.end()) {
        std::vector<uint32_t>& ids = m_idsOfName[named->second];
        ids.erase(std::find(ids.begin(), ids.end(), free));
        if (ids.empty())
            m_idsOfName.erase(named->second);
        m_nameOfId.erase(named);
    }
    return free;
}

// The pair of registrar and local id is checked first, then a global id is chosen, then both maps
// get their entry. A command without a registrar uses its local id as its global id.
MCommandInfo* MCommandInfoManager::RegisterCommand(MGuiRegistrar* registrar, int32_t localId,
                                                   const std::wstring& name)
{
    const auto key = std::make_pair(static_cast<const MGuiRegistrar*>(registrar), localId);
    if (m_byLocal.count(key))
        return nullptr;
    uint32_t global = uint32_t(localId);
    if (registrar) {
        global = 0;
        // Looks for an id this name had earlier and that nobody holds now. If "A" was given 10004
        // and its registrar's commands were removed, registering "A" again returns to 10004; while
        // 10004 is still held, a second "A" gets another id.
        if (!name.empty())
            if (auto kept = m_idsOfName.find(name); kept != m_idsOfName.end())
                for (uint32_t id : kept->second)
                    if (!m_commands.count(id)) {
                        global = id;
                        break;
                    }
        if (global == 0) {
            global = NextCommandId();
            if (global == 0)
                return nullptr;
            // Remembered for the next registration under this name. A reused id is already in both
            // maps and skips this.
            if (!name.empty()) {
                m_idsOfName[name].push_back(global);
                m_nameOfId.emplace(global, name);
            }
        }
    }
    // Matters for commands without a registrar, whose id was not chosen from the free ones.
    if (m_commands.count(global))
        return nullptr;
    auto info = std::make_unique<MCommandInfo>();
    info->globalId = global;
    info->localId = localId;
    info->name = name;
    info->registrar = registrar;
    // Taken before the move, since the unique_ptr is empty afterwards.
    MCommandInfo* made = info.get();
    m_commands.emplace(global, std::move(info));
    m_byLocal.emplace(key, global);
    return made;
}

int32_t MCommandInfoManager::FindCommandId(int32_t localId, const MGuiRegistrar* registrar) const
{
    auto it = m_byLocal.find(std::make_pair(registrar, localId));
    return it == m_byLocal.end() ? -1 : int32_t(it->second);
}

MCommandInfo* MCommandInfoManager::FindCommand(uint32_t globalId) const
{
    auto it = m_commands.find(globalId);
    return it == m_commands.end() ? nullptr : it->second.get();
}

MCommandInfo* MCommandInfoManager::FindCommandByName(const std::wstring& name) const
{
    // A walk over all records, as names are not indexed for held commands and need not be unique.
    for (const auto& [id, info] : m_commands)
        if (info->name == name)
            return info.get();
    return nullptr;
}

std::wstring MCommandInfoManager::GetCommandCaption(const MCommandInfo& info, bool keepFullStops)
{
    if (keepFullStops)
        return info.caption;
    // Works on a copy and removes all full stops, not just trailing ones: "Save as..." becomes
    // "Save as".
    std::wstring caption = info.caption;
    caption.erase(std::remove(caption.begin(), caption.end(), L'.'), caption.end());
    return caption;
}

std::wstring MCommandInfoManager::GetCommandPrompt(const MCommandInfo& info)
{
    std::wstring text;
    // The controller looks the command up again by its global id, so the text comes from the
    // registry of that controller and not from the record passed in.
    if (MGuiController* controller = MGuiManagement::GetController())
        controller->GetStatusPrompt(info.globalId, text);
    return text;
}

std::wstring MCommandInfoManager::GetCommandTooltip(const MCommandInfo& info)
{
    std::wstring text;
    if (MGuiController* controller = MGuiManagement::GetController())
        controller->GetTooltip(info.globalId, text);
    return text;
}

// Deletes the registrar's records but not the memory of which ids their names had, which lets a
// later registration get the same ids back.
void MCommandInfoManager::RemoveCommandsOf(const MGuiRegistrar* registrar)
{
    for (auto it = m_commands.begin(); it != m_commands.end();) {
        if (it->second->registrar == registrar) {
            // The local id is read from the record, so this entry has to go before the record is
            // erased.
            m_byLocal.erase(std::make_pair(registrar, it->second->localId));
            it = m_commands.erase(it);
        } else {
            ++it;
        }
    }
    // The old table would still translate keys to the ids just removed.
    _DestroyAcceleratorTable();
}

void MCommandInfoManager::ImportMenuCaptions(HMENU menu, const MGuiRegistrar* registrar)
{
    if (menu)
        ImportCaptions(*this, menu, registrar, 0);
}

// Images are numbered from the cells already in the list. With 20 cells held, a button showing
// bitmap cell 2 gives its command image index 22.
long MCommandInfoManager::AddToolbarImages(HINSTANCE module, CToolBar& toolbar, const MGuiRegistrar* registrar,
                                           LPCWSTR resourceName)
{
    // Must be read before the bitmap is appended, as it is both the offset of the new indices and
    // the start for counting the added cells.
    const int base = m_normalImages ? int(m_normalImages->GetItemCount()) : 0;
    const int count = toolbar.GetCount();
    long named = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        if (!toolbar.GetButton(i, &button) || button.idCommand == 0 || (button.fsStyle & TBSTYLE_SEP))
            continue;
        // Counts up to the highest cell a button uses, gaps included: buttons with cells 0, 1 and
        // 4 need 5. Buttons of commands that are not registered count too.
        named = std::max(named, long(button.iBitmap) + 1);
        const int32_t global = FindCommandId(int32_t(button.idCommand), registrar);
        if (MCommandInfo* info = global < 0 ? nullptr : FindCommand(uint32_t(global)))
            info->imageIndex = base + button.iBitmap;
    }
    if (!m_normalImages) {
        // The list takes the toolbar's cell width and mask colour; a toolbar without a
        // bitmap has neither to give.
        const HIMAGELIST own = reinterpret_cast<HIMAGELIST>(toolbar.SendMessage(TB_GETIMAGELIST));
        int width = 0, height = 0;
        if (!own || !ImageList_GetIconSize(own, &width, &height))
            return named;
        const COLORREF mask = ImageList_GetBkColor(own);
        // Magenta is the mask when the toolbar's list has no background colour of its own.
        auto list = std::make_unique<MImageList>(mask == CLR_NONE ? RGB(255, 0, 255) : mask);
        list->Create(width);
        m_normalImages = std::move(list);
    }
    if (!m_normalImages->Add(module, resourceName))
        return named;
    return m_normalImages->GetItemCount() - base;
}

// The list for a new kind is made on first use, with the image size of that call; later calls for
// the same kind ignore the size and just append.
bool MCommandInfoManager::AddImages(const std::wstring& kind, HINSTANCE module, LPCWSTR resourceName, long imageSize,
                                    long cells)
{
    IImageList* list = _ListOfKind(kind);
    if (!list) {
        // The normal list is not made here but by AddToolbarImages, so adding to "normal" before
        // that returns false.
        if (kind.find(L"png") == std::wstring::npos)
            return false;
        auto alpha = std::make_unique<MImageListAlpha>(L"PNG");
        alpha->Create(imageSize);
        list = alpha.get();
        m_images[kind] = std::move(alpha);
    }
    // The cell count applies to alpha lists; for another list, or a negative count, the strip is
    // added whole.
    if (cells >= 0)
        if (auto* alpha = dynamic_cast<MImageListAlpha*>(list))
            return alpha->AddCells(module, resourceName, cells);
    return list->Add(module, resourceName);
}

// Gives null for a missing kind without falling back, so that AddImages can tell it has to make
// the list.
IImageList* MCommandInfoManager::_ListOfKind(const std::wstring& kind) const
{
    if (kind == L"normal")
        return m_normalImages.get();
    auto it = m_images.find(kind);
    return it == m_images.end() ? nullptr : it->second.get();
}

IImageList* MCommandInfoManager::GetImageList(int kind) const
{
    IImageList* list = _ListOfKind(ImageKindName(kind));
    return list ? list : m_normalImages.get();
}

SIZE MCommandInfoManager::GetImageSize(const std::wstring& kind) const
{
    IImageList* list = _ListOfKind(kind);
    if (!list)
        list = m_normalImages.get();
    return list ? SIZE{LONG(list->GetItemWidth()), LONG(list->GetItemHeight())} : SIZE{0, 0};
}

// The first call, without a buffer, just asks for the number of entries. Entries whose command the
// registrar has not registered are dropped.
void MCommandInfoManager::ImportAccelerators(HACCEL table, const MGuiRegistrar* registrar)
{
    const int count = table ? CopyAcceleratorTableW(table, nullptr, 0) : 0;
    if (count <= 0)
        return;
    std::vector<ACCEL> entries(static_cast<size_t>(count));
    const int copied = CopyAcceleratorTableW(table, entries.data(), count);
    for (int i = 0; i < copied; ++i) {
        const int32_t global = FindCommandId(int32_t(entries[size_t(i)].cmd), registrar);
        if (MCommandInfo* info = global < 0 ? nullptr : FindCommand(uint32_t(global)))
            info->keys.push_back(MCommandKey{1, entries[size_t(i)].fVirt, entries[size_t(i)].key});
    }
    _DestroyAcceleratorTable();
}

// The key is checked against all commands, including the one it is meant for. The extended and
// virtual-key flags play no part in the check.
bool MCommandInfoManager::AddAccelerator(MCommandInfo& command, uint16_t key, bool shift, bool ctrl, bool alt,
                                         bool extended, bool virtualKey)
{
    if (FindCommandByKey(key, shift, ctrl, alt))
        return false;
    command.keys.push_back(
        MCommandKey{extended ? 1 : 0, uint8_t(ModifierBits(shift, ctrl, alt) | (virtualKey ? FVIRTKEY : 0)), key});
    _DestroyAcceleratorTable();
    return true;
}

// When several commands hold the same key, the one with the lowest global id is returned.
MCommandInfo* MCommandInfoManager::FindCommandByKey(uint16_t key, bool shift, bool ctrl, bool alt) const
{
    const uint8_t wanted = ModifierBits(shift, ctrl, alt);
    for (const auto& [id, info] : m_commands)
        for (const MCommandKey& k : info->keys)
            if (k.key == key && (k.modifiers & kModifierBits) == wanted)
                return info.get();
    return nullptr;
}

void MCommandInfoManager::ClearAccelerators()
{
    for (auto& [id, info] : m_commands)
        info->keys.clear();
    _DestroyAcceleratorTable();
}

// The handle stays owned by the registry and becomes invalid with the next change of keys, so it
// should be fetched anew for each use.
HACCEL MCommandInfoManager::GetAcceleratorTable()
{
    if (!m_accelerators)
        BuildAcceleratorTable();
    return m_accelerators;
}

void MCommandInfoManager::BuildAcceleratorTable()
{
    _DestroyAcceleratorTable();
    std::vector<ACCEL> entries;
    for (const auto& [id, info] : m_commands) {
        // An entry holds a 16-bit command.
        if (id > 0xFFFFu)
            continue;
        for (const MCommandKey& k : info->keys)
            entries.push_back(ACCEL{BYTE(FVIRTKEY | (k.modifiers & kModifierBits)), k.key, WORD(id)});
    }
    // Without entries the handle stays null, and callers have to expect that.
    if (!entries.empty())
        m_accelerators = CreateAcceleratorTableW(entries.data(), int(entries.size()));
}

// The handle is set to null because that is what makes GetAcceleratorTable build again.
void MCommandInfoManager::_DestroyAcceleratorTable()
{
    if (m_accelerators)
        DestroyAcceleratorTable(m_accelerators);
    m_accelerators = nullptr;
}

// Modifiers come in the fixed order Ctrl, Shift, Alt whatever the flags' bit order, each followed
// by a plus sign.
std::wstring MCommandInfoManager::FormatKey(uint16_t key, bool shift, bool ctrl, bool alt, bool extended)
{
    std::wstring text;
    if (ctrl)
        text += KeyName(VK_CONTROL, false) + L"+";
    if (shift)
        text += KeyName(VK_SHIFT, false) + L"+";
    if (alt)
        text += KeyName(VK_MENU, false) + L"+";
    if (key == VK_TAB)
        return text + L"TAB";
    // Backspace skips the extended lookup and takes its plain name below; other keys get there
    // when their extended lookup gives nothing.
    std::wstring name = key == VK_BACK ? std::wstring() : KeyName(key, extended);
    if (name.empty())
        name = KeyName(key, false);
    return text + name;
}

std::wstring MCommandInfoManager::GetKeyText(const MCommandInfo& info, size_t index)
{
    if (index >= info.keys.size())
        return std::wstring();
    const MCommandKey& k = info.keys[index];
    return FormatKey(k.key, (k.modifiers & FSHIFT) != 0, (k.modifiers & FCONTROL) != 0, (k.modifiers & FALT) != 0,
                     k.extended != 0);
}

// Empties the commands and their keys. The image lists, the ids remembered by name and the next
// fresh id stay, so named commands registered again return to their ids.
void MCommandInfoManager::Clear()
{
    m_commands.clear();
    m_byLocal.clear();
    _DestroyAcceleratorTable();
}
