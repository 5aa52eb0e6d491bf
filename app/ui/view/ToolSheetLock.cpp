/*
 * Disables docked tool boxes and the active view's tab strip on construction and puts back their
 * earlier enabled state on destruction. Between the two it keeps window handles, not pointers, so
 * a window destroyed meanwhile is noticed and skipped. Locks that overlap must end in reverse
 * order, because the inner one records the disabled state left by the outer one and puts that
 * back.
 */
#include "ui/view/ToolSheetLock.h"

#include <algorithm>

#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/IToolsheetManager.h"
#include "ui/view/CorvanView.h"
#include "ui/view/TabCtrlView.h"

namespace {

// A handle may be reused by some other window once its box is gone; the cast then gives null.
CDockToolBox* LiveBox(HWND window)
{
    return window && ::IsWindow(window) ? dynamic_cast<CDockToolBox*>(CWnd::FromHandlePermanent(window)) : nullptr;
}

} // namespace

bool ToolSheetLock::IsFreeSheet(const std::wstring& name, const std::vector<std::wstring>& freeSheets)
{
    if (name.empty())
        return false;
    // A name shorter than the entry compares unequal, so name[free.size()] stays in range. The dot
    // keeps the match to whole name parts: "View.Tool" frees "View.Tool.Section" but not
    // "View.Toolbar".
    for (const std::wstring& free : freeSheets)
        if (name.compare(0, free.size(), free) == 0 && (name.size() == free.size() || name[free.size()] == L'.'))
            return true;
    return false;
}

ToolSheetLock::ToolSheetLock(const std::vector<std::wstring>& freeSheets)
{
    if (IToolsheetManager* sheets = IToolsheetManager::GetInstance())
        for (CDockToolBox* box : sheets->ListToolBoxes()) {
            if (!box || !box->m_hWnd || !box->IsDocked())
                continue;
            const std::vector<CDockToolPage*>& tabs = box->GetTabs();
            if (std::any_of(tabs.begin(), tabs.end(), [&](const CDockToolPage* page) {
                    return IsFreeSheet(sheets->GetSheetNameOfPage(page), freeSheets);
                }))
                continue;
            // Greyed where it stands: folding would re-stack the column under the person.
            m_boxes.push_back({box->m_hWnd, box->IsWindowEnabled() != FALSE});
            // The earlier state is recorded first, so a box that was already disabled stays
            // disabled after the lock.
            box->EnableWindow(FALSE);
        }
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    auto* view = frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
    if (CWnd* strip = view ? view->GetTabStrip() : nullptr; strip && strip->m_hWnd) {
        m_tabs = {strip->m_hWnd, strip->IsWindowEnabled() != FALSE};
        strip->EnableWindow(FALSE);
    }
}

ToolSheetLock::~ToolSheetLock()
{
    for (const Held& held : m_boxes)
        if (CDockToolBox* box = LiveBox(held.window))
            box->EnableWindow(held.enabled ? TRUE : FALSE);
    if (CWnd* strip = m_tabs.window && ::IsWindow(m_tabs.window) ? CWnd::FromHandlePermanent(m_tabs.window) : nullptr)
        strip->EnableWindow(m_tabs.enabled ? TRUE : FALSE);
}
