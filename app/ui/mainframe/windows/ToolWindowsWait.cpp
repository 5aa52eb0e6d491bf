/*
 * Disables the controls of a set of tool windows and later enables exactly those again.
 * WaitingToolWindows gathers windows that Grey can take as roots; Grey records in m_disabled what
 * it turned off, and Restore works from that record alone. m_greyed pairs the two calls, so a
 * repeated Grey cannot overwrite the remembered focus.
 */
#include "ui/mainframe/windows/ToolWindowsWait.h"

#include <algorithm>

#include "platform/win/window/Input.h"

// A window already disabled is not recorded, so Restore leaves it disabled. This also keeps a
// window reached through two overlapping roots from being listed twice.
void CToolWindowsWait::Disable(HWND window)
{
    if (!IsWindowEnabled(window))
        return;
    m_disabled.push_back(window);
    EnableWindow(window, FALSE);
}

void CToolWindowsWait::Grey(const std::vector<HWND>& roots)
{
    if (m_greyed)
        return;
    m_greyed = true;
    m_focus = GetFocus();
    bool focusInside = false;
    for (HWND root : roots) {
        if (!IsWindow(root) || !IsWindowVisible(root))
            continue;
        if (m_focus && (m_focus == root || IsChild(root, m_focus)))
            focusInside = true;
        // The children first: disabling a window that holds the focus takes it away, and the
        // list is walked before anything changes.
        std::vector<HWND> inside;
        // Walks all descendants, not just direct children, so controls nested in pages are
        // included.
        EnumChildWindows(
            root,
            [](HWND child, LPARAM list) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
                return TRUE;
            },
            LPARAM(&inside));
        for (HWND child : inside)
            Disable(child);
        // A docked root is a child window, not its own GA_ROOT, so only its contents are disabled.
        if (GetAncestor(root, GA_ROOT) == root)
            Disable(root);
    }
    // Focus held elsewhere is forgotten; otherwise Restore would pull it back from a window that
    // was never greyed.
    if (!focusInside)
        m_focus = nullptr;
}

void CToolWindowsWait::Restore()
{
    if (!m_greyed)
        return;
    m_greyed = false;
    // Parents after their children were disabled: enabling goes the other way round.
    for (auto it = m_disabled.rbegin(); it != m_disabled.rend(); ++it)
        if (IsWindow(*it))
            EnableWindow(*it, TRUE);
    m_disabled.clear();
    if (m_focus && IsWindow(m_focus) && IsWindowVisible(m_focus) && IsWindowEnabled(m_focus))
        SetFocus(m_focus);
    m_focus = nullptr;
}

namespace {

struct TopLevelSearch {
    HWND frame;
    bool (*keeps)(HWND);
    std::vector<HWND>* out;
};

// Climbs the owner chain, so a dialog owned by another owned window counts too; the frame itself
// does not.
bool OwnedBy(HWND window, HWND frame)
{
    for (HWND owner = GetWindow(window, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER))
        if (owner == frame)
            return true;
    return false;
}

} // namespace

std::vector<HWND> WaitingToolWindows(HWND frame, const std::vector<HWND>& boxes, bool (*keeps)(HWND))
{
    std::vector<HWND> out;
    for (HWND box : boxes)
        if (box && IsWindow(box))
            out.push_back(box);
    if (!frame)
        return out;
    TopLevelSearch search{frame, keeps, &out};
    // The enumeration finishes before returning, so the callback can safely point at the local
    // search. A floating box may already be in the list from the loop above, hence the duplicate
    // check.
    EnumThreadWindows(
        GetWindowThreadProcessId(frame, nullptr),
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<TopLevelSearch*>(data);
            if (IsWindowVisible(window) && OwnedBy(window, s.frame) && !(s.keeps && s.keeps(window)) &&
                std::find(s.out->begin(), s.out->end(), window) == s.out->end())
                s.out->push_back(window);
            return TRUE;
        },
        LPARAM(&search));
    return out;
}
