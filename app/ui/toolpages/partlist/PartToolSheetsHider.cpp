/*
 * Hides a fixed set of tool sheets on construction and restores them on destruction, so the
 * lifetime of one object spans the mode that needs the screen. The constructor records the box's
 * window text, the front page's caption and the sheets it really took away; the destructor looks
 * box and pages up again by those names. Both reach the windows through the callbacks set by
 * SetToolSheets, which therefore has to run before an object is made.
 */
#include "ui/toolpages/partlist/PartToolSheetsHider.h"

#include <algorithm>
#include <utility>

#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/MGuiProfileRecords.h"

namespace {

PartToolSheetsHider::ToolSheets& Sheets()
{
    static PartToolSheetsHider::ToolSheets sheets;
    return sheets;
}

std::wstring NameOf(const CDockToolBox& box)
{
    CString text;
    if (box.m_hWnd)
        box.GetWindowText(text);
    return text.GetString();
}

// The box's record lists the group itself or one of its sheets.
bool ListsGroup(const CDockToolBox& box, const std::wstring& group)
{
    // The dot keeps names that merely begin alike from matching: for the group
    // "View.Toolsheet.Part", "View.Toolsheet.Part.List" matches but "View.Toolsheet.Particle" does
    // not.
    MGuiProfileToolbox record;
    box.GetToolBoxInfo(&record);
    const std::wstring prefix = group + L'.';
    for (const std::unique_ptr<MGuiProfileToolsheet>& sheet : record.GetToolsheets())
        if (sheet && (sheet->m_name == group || sheet->m_name.compare(0, prefix.size(), prefix) == 0))
            return true;
    return false;
}

CDockToolBox* FindBox(const std::wstring& name)
{
    if (name.empty() || !Sheets().toolBoxes)
        return nullptr;
    for (CDockToolBox* box : Sheets().toolBoxes())
        if (box && box->m_hWnd && NameOf(*box) == name)
            return box;
    return nullptr;
}

bool Shown(const CDockToolBox& box)
{
    return box.IsVisible() != FALSE;
}

} // namespace

void PartToolSheetsHider::SetToolSheets(ToolSheets sheets)
{
    Sheets() = std::move(sheets);
}

PartToolSheetsHider::PartToolSheetsHider()
{
    if (!Sheets().toolBoxes || !Sheets().page)
        return;
    for (CDockToolBox* box : Sheets().toolBoxes())
        if (box && ListsGroup(*box, kGroup)) {
            // The caption is read before any page is hidden, since hiding can change which page is
            // in front.
            m_toolBox = NameOf(*box);
            if (box->m_hWnd && Shown(*box))
                if (CDockToolPage* active = box->GetActivePage())
                    m_activeCaption = active->GetCaption();
            break;
        }
    CDockToolBox* box = FindBox(m_toolBox);
    if (!box || !Shown(*box))
        return;
    for (const wchar_t* sheet : kSheets) {
        CDockToolPage* page = Sheets().page(sheet);
        CDockToolBox* holder = page && page->m_hWnd ? page->GetParentToolBox() : nullptr;
        if (!holder)
            continue;
        // The state is tested before HidePage changes it. A sheet that was hidden already, or
        // whose box was not shown, stays out of m_hidden and so is not brought up at the end.
        const std::vector<CDockToolPage*>& hidden = holder->GetHiddenPages();
        if (Shown(*holder) && std::find(hidden.begin(), hidden.end(), page) == hidden.end())
            m_hidden.emplace_back(sheet);
        // The box goes with its last tab.
        holder->HidePage(page);
    }
    // Read after the hiding: false here means the box vanished with its tabs, so the destructor
    // does not mistake it for one the user closed.
    m_boxVisible = Shown(*box);
}

PartToolSheetsHider::~PartToolSheetsHider()
{
    if (m_toolBox.empty() || (m_activeCaption.empty() && m_hidden.empty()) || !Sheets().page)
        return;
    CDockToolBox* box = FindBox(m_toolBox);
    // A box the user closed meanwhile stays closed.
    if (!box || (m_boxVisible && !Shown(*box)))
        return;
    for (const std::wstring& sheet : m_hidden) {
        CDockToolPage* page = Sheets().page(sheet);
        if (CDockToolBox* holder = page ? page->GetParentToolBox() : nullptr)
            holder->ShowPage(page, false);
    }
    // Tabs are searched only after the sheets are back, because the page to activate may be one of
    // them.
    if (!Shown(*box))
        return;
    for (CDockToolPage* page : box->GetTabs())
        if (page && page->GetCaption() == m_activeCaption) {
            box->Activate(page);
            break;
        }
}
