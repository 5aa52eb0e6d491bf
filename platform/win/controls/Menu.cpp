/*
 * Keeps menus, menu bars, system menus and accelerator tables as plain data in one process-wide
 * state and implements the Win32 menu calls on top of it. Handles are numbers looked up in maps;
 * templates from resources or memory are decoded into the same item lists that the append and
 * insert calls build. Showing a pop-up turns the menu into text, puts it to the prompter as a
 * question and reports the answer to the owner window as a command. One non-recursive mutex guards
 * the state, so helpers that expect it held must not call the exported functions, and messages go
 * out with it released.
 */
#include "platform/win/controls/Menu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/win/Errors.h"
#include "platform/win/window/DisplayBackend.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/WindowSystem.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/modules/TemplateReader.h"

namespace {

// One menu entry. A non-null popup marks it as a sub-menu; otherwise it is a command or a
// separator, told apart by MF_SEPARATOR in type.
struct Item {
    UINT type = MF_STRING;  // MF_SEPARATOR, MF_OWNERDRAW, MF_BITMAP, MFT_RADIOCHECK, breaks
    UINT state = 0;         // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_DEFAULT
    // MakeItem leaves this 0 for a pop-up item, which is why command lookups skip pop-ups when
    // comparing ids.
    UINT id = 0;
    // A handle into the menus map, not a pointer to the sub-menu, so it has to go through
    // FindLocked and may turn out to be unknown.
    HMENU popup = nullptr;
    std::wstring text;
    // For an owner-drawn item MakeItem stores the text argument here as a raw value and leaves the
    // text empty.
    ULONG_PTR data = 0;
};

struct Menu {
    bool popup = false;
    std::vector<Item> items;
};

struct Menus {
    std::mutex lock;
    // Each Menu sits in its own allocation, so a Menu pointer stays good while other menus are
    // added or erased. It ends when its own entry is destroyed.
    std::map<HMENU, std::unique_ptr<Menu>> menus;
    // Associates a window with a bar without owning the menu: taking the bar off a window erases
    // the entry and leaves the menu alive.
    std::map<HWND, HMENU> bars;
    std::map<HWND, HMENU> systemMenus;
    std::map<HACCEL, std::vector<ACCEL>> accelerators;
    // Next handle value, shared by menus and accelerator tables so that the two kinds never get
    // the same number. It only moves forward in steps of 0x10: 0x2000, 0x2010, 0x2020 and so on.
    uintptr_t next = 0x2000;
    // Record of shown pop-ups, oldest first, trimmed to 64 entries by TrackPopupMenuEx.
    std::vector<hvn::win::TrackedMenu> tracked;
};

Menus& State()
{
    // Allocated once and never deleted, so menu calls made while static objects are being
    // destroyed at exit still find a live mutex and maps.
    static auto* state = new Menus;
    return *state;
}

// Needs the lock held. An unknown or null handle gives nullptr, since no menu is ever registered
// under 0; the pointer must not be used after the lock is released.
Menu* FindLocked(HMENU menu)
{
    auto it = State().menus.find(menu);
    return it == State().menus.end() ? nullptr : it->second.get();
}

// Takes the lock itself, so it must be called with the lock free. The handle is a counter value,
// not an address, and must never be dereferenced.
HMENU NewMenu(bool popup)
{
    std::lock_guard<std::mutex> guard(State().lock);
    auto h = reinterpret_cast<HMENU>(State().next);
    State().next += 0x10;
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    State().menus.emplace(h, std::move(m));
    return h;
}

// The item named by position or command (searching pop-ups for commands); its menu too.
Item* Locate(HMENU menu, UINT which, UINT flags, Menu** owner = nullptr, size_t* index = nullptr)
{
    // Runs under the caller's lock. The returned item and owner point into live vectors, so
    // inserting into or erasing from that menu invalidates the item pointer. MF_BYCOMMAND is 0, so
    // a command lookup is simply one without MF_BYPOSITION.
    Menu* m = FindLocked(menu);
    if (!m)
        return nullptr;
    // Positions count only this menu's own items; pop-ups are not entered.
    if (flags & MF_BYPOSITION) {
        if (which >= m->items.size())
            return nullptr;
        if (owner)
            *owner = m;
        if (index)
            *index = which;
        return &m->items[which];
    }
    // This menu's own commands are tried before any pop-up, so with a duplicate id the outer item
    // wins. Separators are passed over because they usually carry id 0 and would otherwise answer
    // a search for command 0.
    for (size_t i = 0; i < m->items.size(); ++i) {
        Item& it = m->items[i];
        if (!it.popup && it.id == which && !(it.type & MF_SEPARATOR)) {
            if (owner)
                *owner = m;
            if (index)
                *index = i;
            return &it;
        }
    }
    // Depth first, in item order. Owner and index are filled in by the level that finds the item,
    // so callers edit the nested menu and not the one they named.
    for (Item& it : m->items)
        if (it.popup)
            if (Item* found = Locate(it.popup, which, flags, owner, index))
                return found;
    // A pop-up can be named by its handle as a command.
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].popup && reinterpret_cast<UINT_PTR>(m->items[i].popup) == which) {
            if (owner)
                *owner = m;
            if (index)
                *index = i;
            return &m->items[i];
        }
    return nullptr;
}

// Splits the combined MF_ flags into type and state. MF_POPUP and MF_BYPOSITION are kept in
// neither: the first shows as a non-null popup, the second only says how to look an item up.
Item MakeItem(UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    Item it;
    it.type = flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY);
    it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    if (flags & MF_POPUP)
        it.popup = reinterpret_cast<HMENU>(idOrPopup);
    else
        it.id = static_cast<UINT>(idOrPopup);
    // The text argument means different things by type: an opaque value for owner-drawn items,
    // ignored for separators and bitmaps, and otherwise a string that is copied, with null leaving
    // the text empty.
    if (flags & MF_OWNERDRAW)
        it.data = reinterpret_cast<ULONG_PTR>(text);
    else if (!(flags & (MF_SEPARATOR | MF_BITMAP)) && text)
        it.text = text;
    return it;
}

// Destroys a menu and its pop-ups recursively with the lock already held; an unknown handle is
// ignored.
void DestroyLocked(HMENU menu)
{
    auto it = State().menus.find(menu);
    if (it == State().menus.end())
        return;
    // The menu leaves the map before its pop-ups are visited. If a pop-up leads back to this
    // handle, the lookup misses and the recursion ends.
    std::unique_ptr<Menu> m = std::move(it->second);
    State().menus.erase(it);
    for (Item& i : m->items)
        if (i.popup)
            DestroyLocked(i.popup);
}

// Reads one level of a menu template into `menu`; false on a malformed template.
bool ReadLevel(hvn::win::TemplateReader& r, HMENU menu, int depth)
{
    // Levels 0 to 16 are accepted and level 17 fails, which bounds the recursion whatever the
    // template holds.
    if (depth > 16)
        return false;
    for (;;) {
        WORD option = 0, id = 0;
        if (!r.Word(option))
            return false;
        // A pop-up entry has no id word: its text follows the option word directly. Reading an id
        // here would shift everything after it by two bytes.
        const bool popup = (option & MF_POPUP) != 0;
        if (!popup && !r.Word(id))
            return false;
        std::wstring text;
        if (!r.String(text))
            return false;
        const UINT state = option & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
        if (popup) {
            // CreatePopupMenu, DestroyMenu and AppendMenuW each take the lock, so this function
            // has to run without it.
            HMENU sub = CreatePopupMenu();
            // The nested level comes right after the pop-up's text, and the reader is left at the
            // next entry of this level. On failure the sub-menu is not attached to its parent yet,
            // so it must be destroyed here; those attached earlier go when the caller destroys the
            // parent.
            if (!ReadLevel(r, sub, depth + 1)) {
                DestroyMenu(sub);
                return false;
            }
            // The sub-menu is attached only once it is fully read, and from then on it is
            // destroyed along with its parent.
            AppendMenuW(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), text.c_str());
        } else if (id == 0 && text.empty() && !(option & ~MF_END)) {
            // An entry with id 0, no text and no option bits beyond MF_END is a separator. MF_END
            // has to be tolerated because a separator can be the last entry of its level.
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, MF_STRING | state | (option & (MF_MENUBREAK | MF_MENUBARBREAK | MF_OWNERDRAW)), id,
                        text.c_str());
        }
        // MF_END marks the last entry of a level and is checked after the entry has been added, so
        // that entry is kept.
        if (option & MF_END)
            return true;
    }
}

HMENU LoadTemplate(const void* bytes, size_t size)
{
    hvn::win::TemplateReader r(bytes, size);
    WORD version = 0, offset = 0;
    // The header is a version word, which must be 0, and a word saying how far to skip before the
    // first entry.
    if (!r.Word(version) || !r.Word(offset) || version != 0 || !r.Skip(offset)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    if (!ReadLevel(r, menu, 0)) {
        // Frees the partly built tree, including the pop-ups already attached to it.
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return menu;
}

// Whether `id` is an enabled command somewhere in the menu.
bool EnabledCommand(HMENU menu, UINT id)
{
    std::lock_guard<std::mutex> guard(State().lock);
    // Locate can also match a pop-up by its handle value, so the result is checked for being a
    // real command.
    Item* it = Locate(menu, id, MF_BYCOMMAND);
    return it && !it->popup && !(it->state & (MF_GRAYED | MF_DISABLED));
}

// Writes one line per item, indented two spaces per level; the lock must be held. At depth 1, a
// grayed item "Open" with id 5 becomes "  Open [5] disabled". Pop-ups show no id, and their items
// follow on the next lines.
void Describe(HMENU menu, int depth, std::wstring& out)
{
    Menu* m = FindLocked(menu);
    // The depth limit also ends the walk if a menu contains itself through its pop-ups.
    if (!m || depth > 16)
        return;
    for (const Item& it : m->items) {
        out.append(static_cast<size_t>(depth) * 2, L' ');
        if (it.type & MF_SEPARATOR)
            out += L"-";
        else
            out += it.text + (it.popup ? L"" : L" [" + std::to_wstring(it.id) + L"]") +
                   ((it.state & (MF_GRAYED | MF_DISABLED)) ? L" disabled" : L"") +
                   ((it.state & MF_CHECKED) ? L" checked" : L"");
        out += L"\n";
        if (it.popup)
            Describe(it.popup, depth + 1, out);
    }
}

} // namespace

extern "C" {

HMENU CreateMenu()
{
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard<std::mutex> guard(State().lock);
    if (!FindLocked(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // Pop-ups attached to the menu are destroyed too. To keep one, detach it first with
    // RemoveMenu.
    DestroyLocked(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    std::lock_guard<std::mutex> guard(State().lock);
    return FindLocked(menu) != nullptr;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    // InsertMenuW clamps the position to the item count, so the largest UINT means the end.
    return InsertMenuW(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Menu* m = FindLocked(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    Item item = MakeItem(flags, idOrPopup, text);
    if (flags & MF_BYPOSITION) {
        // With 3 items, position 1 inserts before the second item, while 3 or more appends.
        const size_t at = std::min<size_t>(position, m->items.size());
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return TRUE;
    }
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) {
        m->items.push_back(std::move(item)); // an unknown command appends, as on Windows
        return TRUE;
    }
    // The named command may sit in a nested pop-up, so the insertion goes into the menu that holds
    // it, just before it.
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    return TRUE;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Item* it = Locate(menu, position, flags);
    if (!it) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (it->popup && !(flags & MF_POPUP))
        DestroyLocked(it->popup);
    *it = MakeItem(flags, idOrPopup, text);
    return TRUE;
}

// Detaches an item without destroying its pop-up, whose handle stays valid and is then the
// caller's to destroy or attach elsewhere. DeleteMenu is the variant that destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // Copied out first because the erase destroys the item that holds the handle.
    const HMENU popup = owner->items[index].popup;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (popup)
        DestroyLocked(popup);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Menu* m = FindLocked(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard<std::mutex> guard(State().lock);
    // Negative positions are refused before the cast, which would turn them into large unsigned
    // ones.
    Item* it = position < 0 ? nullptr : Locate(menu, static_cast<UINT>(position), MF_BYPOSITION);
    // A pop-up answers 0xFFFFFFFF, the same as a missing item; GetSubMenu tells the two apart.
    return !it || it->popup ? 0xFFFFFFFFu : it->id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Item* it = position < 0 ? nullptr : Locate(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return it ? it->popup : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Item* it = Locate(menu, item, flags);
    if (!it)
        return 0xFFFFFFFFu;
    // An enabled, unchecked text item yields 0, so failure is reported as 0xFFFFFFFF instead.
    UINT state = it->type | it->state;
    if (it->popup) {
        Menu* sub = FindLocked(it->popup);
        // The pop-up's item count goes in from bit 8 up. A plain pop-up with 3 items gives 0x300 |
        // 0x10 = 0x310.
        state |= MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
    }
    return state;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int bufferChars, UINT flags)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Item* it = Locate(menu, item, flags);
    if (!it)
        return 0;
    // Without a usable buffer the full length is returned, so a caller can size one; the
    // terminator is not counted.
    if (!buffer || bufferChars <= 0)
        return static_cast<int>(it->text.size());
    // One place is kept for the terminator. "Open" into 3 characters copies "Op" and returns 2.
    const size_t n = std::min(it->text.size(), static_cast<size_t>(bufferChars - 1));
    std::copy_n(it->text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    std::lock_guard<std::mutex> guard(State().lock);
    // The check argument carries both the lookup mode and the new state, so it is passed on as the
    // lookup flags.
    Item* it = Locate(menu, item, check);
    if (!it)
        return 0xFFFFFFFFu;
    // Returns the old check state, either 0 or MF_CHECKED; 0xFFFFFFFF means no such item.
    const DWORD before = it->state & MF_CHECKED;
    it->state = (it->state & ~MF_CHECKED) | (check & MF_CHECKED);
    return before;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Item* it = Locate(menu, item, enable);
    if (!it)
        return -1;
    const UINT before = it->state & (MF_GRAYED | MF_DISABLED);
    // MF_ENABLED is 0, so both bits are cleared before the requested ones are set. The return
    // value is the old pair of bits, or -1 if the item is not found.
    it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(before);
}

// Checks one item of a range and clears the others. With first 10, last 12 and check 11, items 10
// and 12 lose their check and 11 gains it. Gaps in the range are skipped, and the result is FALSE
// unless the item to check was found.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    std::lock_guard<std::mutex> guard(State().lock);
    bool found = false;
    for (UINT i = first; i <= last; ++i) {
        Item* it = Locate(menu, i, flags);
        if (!it)
            continue;
        if (i == check) {
            it->state |= MF_CHECKED;
            it->type |= MFT_RADIOCHECK;
            found = true;
        } else {
            it->state &= ~MF_CHECKED;
        }
        if (i == last)
            break;
    }
    return found;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Menu* m = FindLocked(menu);
    if (!m)
        return FALSE;
    for (Item& it : m->items)
        it.state &= ~MF_DEFAULT;
    // 0xFFFFFFFF asks for no default at all, which the clearing above has already achieved.
    if (item == 0xFFFFFFFFu)
        return TRUE;
    Item* it = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it)
        return FALSE;
    it->state |= MF_DEFAULT;
    return TRUE;
}

// Looks only at this menu's own items, not into pop-ups, and ignores the last argument. The answer
// is a position or an id depending on byPosition.
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Menu* m = FindLocked(menu);
    if (!m)
        return 0xFFFFFFFFu;
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].state & MF_DEFAULT)
            return byPosition ? static_cast<UINT>(i) : m->items[i].id;
    return 0xFFFFFFFFu;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Item* it = info ? Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND) : nullptr;
    if (!it) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // Only the fields named in fMask are written. The older MIIM_TYPE stands for type and text
    // together, so it appears in two tests.
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        info->fType = it->type;
    if (info->fMask & MIIM_STATE)
        info->fState = it->state;
    if (info->fMask & MIIM_ID)
        info->wID = it->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = it->popup;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = it->data;
    if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
        // On entry cch is the buffer size with the terminator; on return it is the length without
        // it. For "Open", a null buffer yields 4, and a second call with cch 5 copies the whole
        // text, whereas cch 4 would give "Ope" and 3.
        if (info->dwTypeData && info->cch > 0) {
            const size_t n = std::min<size_t>(it->text.size(), info->cch - 1);
            std::copy_n(it->text.data(), n, info->dwTypeData);
            info->dwTypeData[n] = 0;
            info->cch = static_cast<UINT>(n);
        } else {
            info->cch = static_cast<UINT>(it->text.size());
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    std::lock_guard<std::mutex> guard(State().lock);
    Item* it = info ? Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND) : nullptr;
    if (!it) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // The type is applied before the text because the text test at the end looks at the item's new
    // type.
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) {
        it->type = info->fType;
        // An owner-drawn item keeps no text of its own (its item data stands for it); a
        // pop-up item keeps its pop-up.
        if (it->type & MF_OWNERDRAW)
            it->text.clear();
    }
    if (info->fMask & MIIM_STATE)
        it->state = info->fState;
    if (info->fMask & MIIM_ID)
        it->id = info->wID;
    if (info->fMask & MIIM_SUBMENU)
        it->popup = info->hSubMenu;
    if (info->fMask & MIIM_DATA)
        it->data = info->dwItemData;
    if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && !(it->type & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)))
        it->text = info->dwTypeData ? info->dwTypeData : L"";
    return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    if (!info)
        return FALSE;
    // The item counts as a pop-up only if the mask names the sub-menu field and the handle is
    // non-null; otherwise wID is used as a command id.
    const UINT flags = (byPosition ? MF_BYPOSITION : MF_BYCOMMAND) | ((info->fMask & MIIM_SUBMENU) && info->hSubMenu ? MF_POPUP : 0);
    const UINT_PTR id = (flags & MF_POPUP) ? reinterpret_cast<UINT_PTR>(info->hSubMenu) : info->wID;
    if (!InsertMenuW(menu, item, flags, id, L""))
        return FALSE;
    // The new item now stands at the position (or before the command) given.
    MENUITEMINFOW copy = *info;
    // InsertMenuW has already stored the pop-up handle, so this second step only fills in the
    // remaining fields.
    copy.fMask &= ~static_cast<UINT>(MIIM_SUBMENU);
    if (byPosition) {
        const int count = GetMenuItemCount(menu);
        // Repeats the clamping done by the insertion. With 3 items and position 9, the new item
        // lands at 3, the count becomes 4, and min(9, 3) finds it again.
        const UINT at = std::min<UINT>(item, static_cast<UINT>(count - 1));
        return SetMenuItemInfoW(menu, at, TRUE, &copy);
    }
    return SetMenuItemInfoW(menu, info->wID, FALSE, &copy);
}

HMENU LoadMenuIndirectW(const void* menuTemplate)
{
    // Without a size the template is trusted as far as its own end markers go.
    return menuTemplate ? LoadTemplate(menuTemplate, 1u << 20) : nullptr;
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC found = FindResourceW(instance, name, RT_MENU);
    if (!found)
        return nullptr;
    return LoadTemplate(LockResource(LoadResource(instance, found)), SizeofResource(instance, found));
}

BOOL SetMenu(HWND window, HMENU menu)
{
    // Child windows are refused because Win32 uses their menu slot for a control id and they have
    // no menu bar.
    if (!IsWindow(window) || (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        // The lock ends with this block. SetWindowPos can run window procedures that call menu
        // functions, and they would deadlock on a mutex still held here.
        std::lock_guard<std::mutex> guard(State().lock);
        if (menu)
            State().bars[window] = menu;
        else
            State().bars.erase(window);
    }
    // The bar takes its strip above the client area (or gives it back).
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

HMENU GetMenu(HWND window)
{
    std::lock_guard<std::mutex> guard(State().lock);
    // Entries of windows that no longer exist are dropped on each call, before the lookup. The
    // erase returns the next iterator, which keeps the loop valid.
    for (auto it = State().bars.begin(); it != State().bars.end();)
        it = IsWindow(it->first) ? std::next(it) : State().bars.erase(it);
    auto it = State().bars.find(window);
    return it == State().bars.end() ? nullptr : it->second;
}

BOOL DrawMenuBar(HWND window)
{
    if (!IsWindow(window))
        return FALSE;
    // The strip lies above the client area: the display draws it again.
    if (auto* display = hvn::win::detail::Backend()) {
        RECT client{};
        GetClientRect(window, &client);
        // The strip has negative y in client coordinates. A height of 20 over a client width of
        // 300 damages {0, -20, 300, 0}; a height of 0 means there is nothing to redraw.
        if (const int strip = hvn::win::detail::MenuBarHeight(window))
            display->Damaged(window, RECT{0, -strip, client.right, 0});
    }
    return TRUE;
}

// Builds a window's system menu on first request and returns the same handle afterwards, so
// changes the caller makes to it persist. Reverting destroys it and returns null, and the next
// plain call builds a fresh default one.
HMENU GetSystemMenu(HWND window, BOOL revert)
{
    if (!IsWindow(window))
        return nullptr;
    HMENU existing = nullptr;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        auto it = State().systemMenus.find(window);
        if (it != State().systemMenus.end())
            existing = it->second;
        if (revert && existing) {
            DestroyLocked(existing);
            State().systemMenus.erase(window);
            return nullptr;
        }
    }
    if (revert || existing)
        return existing;
    // The lock is free here because creating and appending each take it.
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, SC_RESTORE, L"&Restore");
    AppendMenuW(menu, MF_STRING, SC_MOVE, L"&Move");
    AppendMenuW(menu, MF_STRING, SC_SIZE, L"&Size");
    AppendMenuW(menu, MF_STRING, SC_MINIMIZE, L"Mi&nimize");
    AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, L"Ma&ximize");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, SC_CLOSE, L"&Close\tAlt+F4");
    std::lock_guard<std::mutex> guard(State().lock);
    State().systemMenus[window] = menu;
    return menu;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// Runs a whole pop-up session in one call: notify the owner, ask, check the answer, record it and
// deliver the command. The lock is taken only for short steps in between, since the owner's
// handlers may call any menu function.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS*)
{
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Sent before the menu is described, so items the owner adds, checks or grays in its handlers
    // show up in the question.
    if (!(flags & TPM_NONOTIFY)) {
        SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELONG(0, 0));
    }
    hvn::win::Prompt question;
    question.kind = L"Menu";
    question.owner = owner;
    question.subject = menu;
    question.at = POINT{x, y};
    question.flags = flags;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        Describe(menu, 0, question.text);
    }
    const hvn::win::Prompt asked = hvn::win::Ask(question, 0);
    UINT picked = asked.answer > 0 ? static_cast<UINT>(asked.answer) : 0;
    // Checked against the menu as it stands after the answer. An id that is unknown, grayed or
    // disabled counts as nothing picked, the same as an answer of 0 or below.
    if (picked && !EnabledCommand(menu, picked))
        picked = 0;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        auto& tracked = State().tracked;
        tracked.push_back(hvn::win::TrackedMenu{menu, owner, flags, POINT{x, y}, picked});
        // The 65th entry pushes out the oldest.
        if (tracked.size() > 64)
            tracked.erase(tracked.begin());
    }
    if (!(flags & TPM_NONOTIFY))
        SendMessageW(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    // With TPM_RETURNCMD the id is the return value, 0 for no choice, and no WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(picked);
    // Posted, not sent, so the owner handles the command after this call has returned. The high
    // word 0 marks a menu as the source; TranslateAcceleratorW uses 1.
    if (picked && !(flags & TPM_NONOTIFY))
        PostMessageW(owner, WM_COMMAND, MAKELONG(picked, 0), 0);
    return TRUE;
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count)
{
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(State().lock);
    auto h = reinterpret_cast<HACCEL>(State().next);
    State().next += 0x10;
    // The entries are copied, so the caller's array need not outlive the call.
    State().accelerators.emplace(h, std::vector<ACCEL>(entries, entries + count));
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().accelerators.erase(table) ? TRUE : FALSE;
}

int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count)
{
    std::lock_guard<std::mutex> guard(State().lock);
    auto it = State().accelerators.find(table);
    if (it == State().accelerators.end())
        return 0;
    const int n = static_cast<int>(it->second.size());
    // A null buffer asks for the number of entries. With 5 entries and room for 3, the first 3 are
    // copied and 3 is returned.
    if (!entries)
        return n;
    const int copied = std::min(n, count);
    std::copy_n(it->second.begin(), std::max(copied, 0), entries);
    return copied;
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC found = FindResourceW(instance, name, RT_ACCELERATOR);
    if (!found)
        return nullptr;
    hvn::win::TemplateReader r(LockResource(LoadResource(instance, found)), SizeofResource(instance, found));
    std::vector<ACCEL> entries;
    for (;;) {
        // Each entry is four words, the last of them padding that must still be read to stay
        // aligned with the next entry.
        WORD flags = 0, key = 0, cmd = 0, pad = 0;
        if (!r.Word(flags) || !r.Word(key) || !r.Word(cmd) || !r.Word(pad)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Bit 0x80 only marks the last entry and is masked off before storing. Flags of 0x89 store
        // 0x09, FVIRTKEY with FCONTROL, and end the loop. Data that runs out before such an entry
        // makes the load fail.
        entries.push_back(ACCEL{static_cast<BYTE>(flags & 0x7F), key, cmd});
        if (flags & 0x80)
            break;
    }
    return CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}

// Sends the command of the first entry that matches the key message and returns 1, whatever the
// window made of it; 0 tells the message loop to go on with normal handling.
int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* msg)
{
    if (!msg || !window)
        return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg)
        return 0;
    std::vector<ACCEL> entries;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        auto it = State().accelerators.find(table);
        if (it == State().accelerators.end()) {
            SetLastError(ERROR_INVALID_ACCEL_HANDLE);
            return 0;
        }
        // Works on a copy so the lock is released before SendMessageW; the handler may then use
        // menu functions or even destroy this table.
        entries = it->second;
    }
    // GetKeyState sets the high bit while a key is down, which makes the result negative.
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    // A system key message says whether Alt was held in its context bit: with no focus window every
    // key reaches the active window as a system key, and Ctrl+Z there is still Ctrl+Z.
    const bool sysMessage = msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR;
    const bool alt = GetKeyState(VK_MENU) < 0 || (sysMessage && (msg->lParam & (LPARAM(1) << 29)) != 0);
    for (const ACCEL& a : entries) {
        bool match = false;
        // Virtual-key entries match key-down messages only and need the exact modifiers: an entry
        // for Ctrl+S does not fire on Ctrl+Shift+S. Character entries match character messages and
        // compare only Alt, because Shift and Ctrl have already shaped the character.
        if (a.fVirt & FVIRTKEY)
            match = keyDown && a.key == static_cast<WORD>(msg->wParam) && shift == ((a.fVirt & FSHIFT) != 0) &&
                    control == ((a.fVirt & FCONTROL) != 0) && alt == ((a.fVirt & FALT) != 0);
        else
            match = charMsg && a.key == static_cast<WORD>(msg->wParam) && alt == ((a.fVirt & FALT) != 0);
        if (!match)
            continue;
        // Ids from 0xF000 to 0xF1FF travel as WM_SYSCOMMAND; SC_CLOSE, 0xF060, is one of them.
        if (a.cmd >= 0xF000 && a.cmd < 0xF200) // system commands
            SendMessageW(window, WM_SYSCOMMAND, a.cmd, 0);
        else
            SendMessageW(window, WM_COMMAND, MAKELONG(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

} // extern "C"

namespace hvn::win {

// Returns a copy taken under the lock, so later pop-ups or a clear do not affect what the caller
// holds.
std::vector<TrackedMenu> TrackedMenus()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().tracked;
}

void ClearTrackedMenus()
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().tracked.clear();
}

// Gives the same text that TrackPopupMenuEx puts in its question; an unknown handle gives an empty
// string.
std::wstring DescribeMenu(HMENU menu)
{
    std::lock_guard<std::mutex> guard(State().lock);
    std::wstring out;
    Describe(menu, 0, out);
    return out;
}

} // namespace hvn::win
