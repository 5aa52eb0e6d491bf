/*
 * Turns a frame's dock state into "Bar" records and back, and merges a user's toolbar layout into
 * a newer default one. On loading, each record takes its own tags while m_readList owns it;
 * InitAfterLoading then sorts the records, corrects their positions and turns them into entries of
 * m_arrBarInfo. Write starts from m_arrBarInfo, so records still waiting in m_readList are not
 * saved. The entries are plain owning pointers: code here that erases one deletes it first.
 * MergeDockState works on finished entries on both sides, so it belongs after InitAfterLoading.
 */
#include "ui/guiframework/MGuiProfileDockState.h"

#include <algorithm>

#include "platform/win/system/SystemFacts.h"
#include "ui/guiframework/FitRectToScreen.h"
#include "ui/guiframework/GuiProfileValues.h"
#include "ui/guiframework/MGuiProfile.h"
#include "xmlpersist/SAXError.h"

using namespace guiprofile;

// ---------------------------------------------------------------- bar record

MGuiProfileControlBarInfo::MGuiProfileControlBarInfo(const CControlBarInfo& info) : m_info(info)
{
    // The pointer may refer to a live bar window, which a record can outlive.
    m_info.m_pBar = nullptr;
}

void MGuiProfileControlBarInfo::SetDefaults()
{
    m_barIndex = 0;
    m_info = CControlBarInfo();
}

bool MGuiProfileControlBarInfo::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    CControlBarInfo& i = m_info;
    if (tag == L"BarIndex")
        return ReadNumber(reader, m_barIndex);
    if (tag == L"BarID")
        return ReadNumber(reader, i.m_nBarID);
    if (tag == L"Visible")
        return ReadNumber(reader, i.m_bVisible);
    if (tag == L"Horz")
        return ReadNumber(reader, i.m_bHorz);
    if (tag == L"Floating")
        return ReadNumber(reader, i.m_bFloating);
    if (tag == L"XPos")
        return ReadNumber(reader, i.m_pointPos.x);
    if (tag == L"YPos")
        return ReadNumber(reader, i.m_pointPos.y);
    if (tag == L"MRUWidth")
        return ReadNumber(reader, i.m_nMRUWidth);
    if (tag == L"Docking")
        return ReadNumber(reader, i.m_bDocking);
    if (tag == L"MRUDockID")
        return ReadNumber(reader, i.m_uMRUDockID);
    if (tag == L"MRUDockLeftPos")
        return ReadNumber(reader, i.m_rectMRUDockPos.left);
    if (tag == L"MRUDockTopPos")
        return ReadNumber(reader, i.m_rectMRUDockPos.top);
    if (tag == L"MRUDockRightPos")
        return ReadNumber(reader, i.m_rectMRUDockPos.right);
    if (tag == L"MRUDockBottomPos")
        return ReadNumber(reader, i.m_rectMRUDockPos.bottom);
    if (tag == L"MRUFloatStyle")
        return ReadNumber(reader, i.m_dwMRUFloatStyle);
    if (tag == L"MRUFloatXPos")
        return ReadNumber(reader, i.m_ptMRUFloatPos.x);
    if (tag == L"MRUFloatYPos")
        return ReadNumber(reader, i.m_ptMRUFloatPos.y);
    // A piece that is no number, is negative or exceeds 32 bits becomes 0 instead of being
    // dropped, so later pieces keep their place: 4294967296 is stored as 0. A 0 is also what
    // separates the rows of a dock bar.
    if (tag == L"Bars") {
        std::wstring text;
        ReadText(reader, text);
        for (const std::wstring& piece : SplitAtBars(text)) {
            // Checked before each append: exactly kMaxBars ids are accepted, and one more throws.
            if (i.m_arrBarID.size() == kMaxBars)
                throw MSAXError::MContentMismatch();
            int64_t value = 0;
            const bool number = ParseNumber(piece, value) && value >= 0 && value <= int64_t(UINT32_MAX);
            i.m_arrBarID.push_back(number ? DWORD(value) : 0);
        }
        return true;
    }
    return false;
}

void MGuiProfileControlBarInfo::InitAfterLoading()
{
    // The file does not say which records are dock bars: their ids do, and a floating frame
    // is rebuilt only from a record marked as one.
    m_info.m_bDockBar = m_info.m_nBarID >= AFX_IDW_DOCKBAR_TOP && m_info.m_nBarID <= AFX_IDW_DOCKBAR_FLOAT;
    const int cx = GetSystemMetrics(SM_CXFRAME);
    const int cy = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYSMCAPTION);
    CPoint& p = m_info.m_pointPos;
    if (m_info.m_bFloating) {
        // A small box around the point is fitted and its middle becomes the position. With cx 4
        // and cy 20 the point (100, 50) gives the box (96, 30, 104, 70); if that is moved 10 to
        // the right, the point becomes (110, 50).
        const RECT r = FitRectToScreen(RECT{p.x - cx, p.y - cy, p.x + cx, p.y + cy});
        p.x = (r.left + r.right) / 2;
        p.y = (r.top + r.bottom) / 2;
    } else if (p != CPoint(-1, -1)) {
        // (-1, -1) is no position at all: the bar docks where the frame puts it.
        p.x = std::max<LONG>(p.x, cx);
        // A position with just one coordinate of -1 is raised like any other: with cx 4 and cy 20,
        // (-1, 50) becomes (4, 50).
        p.y = std::max<LONG>(p.y, cy);
    }
}

// A dock bar's id list begins with the 0 of its first row, so a list of one element names no bar
// and does not count.
bool MGuiProfileControlBarInfo::IsWorthWriting() const
{
    return !m_info.m_bVisible || m_info.m_bFloating || m_info.m_pointPos != CPoint(-1, -1) ||
           m_info.m_arrBarID.size() >= 2;
}

// Reading touches only the tags it meets, so a value left out comes back as the one a fresh
// CControlBarInfo has; a new condition here must agree with those defaults. m_bDockBar is not
// written, as InitAfterLoading derives it from the id.
bool MGuiProfileControlBarInfo::Write(MSAXWriter& writer) const
{
    const CControlBarInfo& i = m_info;
    WriteNumber(writer, L"BarIndex", m_barIndex);
    WriteNumber(writer, L"BarID", i.m_nBarID);
    if (i.m_bVisible == 0)
        WriteNumber(writer, L"Visible", 0);
    if (i.m_bFloating) {
        WriteNumber(writer, L"Horz", i.m_bHorz);
        WriteNumber(writer, L"Floating", i.m_bFloating);
    }
    if (i.m_pointPos.x != -1)
        WriteNumber(writer, L"XPos", i.m_pointPos.x);
    if (i.m_pointPos.y != -1)
        WriteNumber(writer, L"YPos", i.m_pointPos.y);
    if (i.m_nMRUWidth != 32767)
        WriteNumber(writer, L"MRUWidth", i.m_nMRUWidth);
    // Without this flag the last docked and floating places are not stored, and loading does not
    // scale them.
    if (i.m_bDocking) {
        WriteNumber(writer, L"Docking", i.m_bDocking);
        WriteNumber(writer, L"MRUDockID", i.m_uMRUDockID);
        WriteNumber(writer, L"MRUDockLeftPos", i.m_rectMRUDockPos.left);
        WriteNumber(writer, L"MRUDockTopPos", i.m_rectMRUDockPos.top);
        WriteNumber(writer, L"MRUDockRightPos", i.m_rectMRUDockPos.right);
        WriteNumber(writer, L"MRUDockBottomPos", i.m_rectMRUDockPos.bottom);
        WriteNumber(writer, L"MRUFloatStyle", i.m_dwMRUFloatStyle);
        WriteNumber(writer, L"MRUFloatXPos", i.m_ptMRUFloatPos.x);
        WriteNumber(writer, L"MRUFloatYPos", i.m_ptMRUFloatPos.y);
    }
    if (i.m_arrBarID.size() >= 2) {
        std::wstring bars;
        for (size_t k = 0; k < i.m_arrBarID.size(); ++k)
            bars += (k ? L"|" : L"") + std::to_wstring(i.m_arrBarID[k]);
        WriteText(writer, L"Bars", bars);
    }
    return true;
}

void MGuiProfileControlBarInfo::SetDocked(uint32_t barId, CPoint position, const CRect& dockedRect,
                                          uint32_t floatStyle)
{
    m_info.m_nBarID = barId;
    m_info.m_bDocking = TRUE;
    m_info.m_pointPos = position;
    m_info.m_rectMRUDockPos = dockedRect;
    m_info.m_dwMRUFloatStyle = floatStyle;
}

// Appended as given, so the zeros that separate rows must be part of the list.
void MGuiProfileControlBarInfo::AddBarIds(const std::vector<uint32_t>& ids)
{
    m_info.m_arrBarID.insert(m_info.m_arrBarID.end(), ids.begin(), ids.end());
}

// ---------------------------------------------------------------- dock state

bool MGuiProfileDockState::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"ScreenCX")
        return ReadNumber(reader, m_screenCXRead);
    if (tag == L"ScreenCY")
        return ReadNumber(reader, m_screenCYRead);
    if (tag == L"SubItems")
        return true;
    if (tag == L"Bar") {
        auto record = std::make_unique<MGuiProfileControlBarInfo>();
        // The reader gets the plain pointer while m_readList takes ownership; moving the
        // unique_ptr does not move the record. Ids are not compared here, so several floating
        // frames, which share one id, all survive loading.
        reader.PushTagHandler(record.get());
        m_readList.push_back(std::move(record));
        return true;
    }
    return false;
}

void MGuiProfileDockState::InitAfterLoading()
{
    std::stable_sort(m_readList.begin(), m_readList.end(),
                     [](const auto& a, const auto& b) { return a->m_barIndex < b->m_barIndex; });
    for (const auto& record : m_readList) {
        // Has to come before the copy, so that the entry gets the corrected position and the
        // dock-bar mark.
        record->InitAfterLoading();
        auto* info = new CControlBarInfo(record->m_info);
        if (info->m_bDocking) {
            ScaleRectPos(info->m_rectMRUDockPos);
            ScalePoint(info->m_ptMRUFloatPos);
        }
        m_arrBarInfo.push_back(info);
    }
    // The entries are copies, so the records can go; a second call then adds nothing twice.
    m_readList.clear();
}

bool MGuiProfileDockState::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"SubItems");
    uint32_t written = 0;
    for (const CControlBarInfo* info : m_arrBarInfo) {
        MGuiProfileControlBarInfo record(*info);
        if (!record.IsWorthWriting())
            continue;
        // Numbered while writing, so skipped entries leave no gap: of three entries with the
        // second not worth writing, the others get 0 and 1.
        record.m_barIndex = written++;
        writer.WriteStartTag(L"Bar");
        record.Write(writer);
        writer.WriteEndTag(L"Bar");
    }
    writer.WriteEndTag(L"SubItems");
    const CSize screen = GetScreenSize();
    WriteNumber(writer, L"ScreenCX", screen.cx);
    WriteNumber(writer, L"ScreenCY", screen.cy);
    return true;
}

// Takes ownership. A replacement deletes the old record but stands in its position, which decides
// the order among equal bar indexes.
void MGuiProfileDockState::AddBarRecord(MGuiProfileControlBarInfo* record)
{
    if (!record)
        return;
    if (record->m_info.m_nBarID != 0) {
        for (auto& held : m_readList)
            if (held->m_info.m_nBarID == record->m_info.m_nBarID) {
                held.reset(record);
                return;
            }
    }
    m_readList.emplace_back(record);
}

CControlBarInfo* MGuiProfileDockState::SetBar(const MGuiProfileControlBarInfo& record)
{
    // Works on the finished entries, not on m_readList. The held entry is assigned in place, so
    // pointers to it stay valid.
    for (CControlBarInfo* held : m_arrBarInfo)
        if (held->m_nBarID == record.m_info.m_nBarID) {
            *held = record.m_info;
            return held;
        }
    m_arrBarInfo.push_back(new CControlBarInfo(record.m_info));
    return m_arrBarInfo.back();
}

// ---------------------------------------------------------------- merge

namespace {

// Working note for one source entry. With keep set, the entry is copied with its whole list;
// otherwise it is copied only if one of its ids is marked, and then with the marked ids alone.
struct SourceSet {
    uint32_t barId;
    size_t index;
    bool keep = false;
    std::vector<std::pair<uint32_t, bool>> ids; // non-zero bar ids, marked or not
};

// Marks a bar in both roles it can have: as an entry of its own and as an id in another entry's
// list. It therefore goes through all sets instead of stopping at the first hit. The result tells
// whether the source knows the bar at all.
bool MarkBar(std::vector<SourceSet>& sets, uint32_t id)
{
    bool found = false;
    for (SourceSet& set : sets) {
        if (set.barId == id) {
            set.keep = true;
            found = true;
            continue;
        }
        for (auto& [bar, marked] : set.ids)
            if (bar == id) {
                marked = true;
                found = true;
            }
    }
    return found;
}

bool Holds(const std::vector<uint32_t>& list, uint32_t id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

} // namespace

void MergeDockState(MGuiProfileDockState& target, const MGuiProfileDockState& source, const MGuiProfileMode& mode)
{
    std::vector<SourceSet> sets;
    for (size_t k = 0; k < source.m_arrBarInfo.size(); ++k) {
        SourceSet set{source.m_arrBarInfo[k]->m_nBarID, k, false, {}};
        for (DWORD bar : source.m_arrBarInfo[k]->m_arrBarID)
            if (bar != 0)
                set.ids.emplace_back(bar, false);
        sets.push_back(std::move(set));
    }

    std::vector<uint32_t> removed;
    auto& entries = target.m_arrBarInfo;
    for (size_t i = 0; i < entries.size();) {
        const uint32_t barId = entries[i]->m_nBarID;
        const auto& toolbars = mode.m_toolbars;
        auto toolbar = std::find_if(toolbars.begin(), toolbars.end(),
                                    [barId](const auto& t) { return t->m_resourceId == barId; });
        if (toolbar == toolbars.end()) {
            ++i;
            continue;
        }
        // For a toolbar the source does not know, the bar named by its m_separatedBar is marked
        // instead. The toolbar's target entry goes in either case.
        if (!MarkBar(sets, barId))
            MarkBar(sets, (*toolbar)->m_separatedBar);
        removed.push_back(barId);
        delete entries[i];
        entries.erase(entries.begin() + std::ptrdiff_t(i));
        auto& pairs = target.m_dockingPairs;
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                   [barId](const auto& p) { return p.first == barId || p.second == barId; }),
                    pairs.end());
    }

    // Done after the loop above, when the removed ids are complete: a list may name a toolbar
    // whose entry comes later.
    for (CControlBarInfo* entry : entries) {
        auto& bars = entry->m_arrBarID;
        bars.erase(std::remove_if(bars.begin(), bars.end(), [&removed](DWORD b) { return Holds(removed, b); }),
                   bars.end());
    }
    for (size_t i = 0; i < entries.size();) {
        const auto& bars = entries[i]->m_arrBarID;
        // A dock bar that lost its last bar has only row separators left: {0, 500, 0} without 500
        // is {0, 0} and goes. An entry with an empty list stays; it needs the extra test because
        // all_of is true for an empty range.
        if (!bars.empty() && std::all_of(bars.begin(), bars.end(), [](DWORD b) { return b == 0; })) {
            delete entries[i];
            entries.erase(entries.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }

    auto& placements = target.m_floatingPlacements;
    // The source's place wins over a default floating request: the test marks the bar for copying
    // and also reports whether the source has it. A request for a bar unknown to the source stays.
    placements.erase(std::remove_if(placements.begin(), placements.end(),
                                    [&sets](const auto& p) { return MarkBar(sets, p.barId); }),
                     placements.end());

    // All marking has to be finished here, since unmarked ids are now lost.
    for (SourceSet& set : sets)
        if (!set.keep)
            set.ids.erase(std::remove_if(set.ids.begin(), set.ids.end(), [](const auto& id) { return !id.second; }),
                          set.ids.end());
    sets.erase(std::remove_if(sets.begin(), sets.end(), [](const SourceSet& s) { return !s.keep && s.ids.empty(); }),
               sets.end());

    for (const SourceSet& set : sets) {
        auto* copy = new CControlBarInfo(*source.m_arrBarInfo[set.index]);
        copy->m_pBar = nullptr;
        auto& bars = copy->m_arrBarID;
        // Zeros stay, so the row breaks survive. With the source list {0, 500, 600, 0} and only
        // 500 marked, the copy holds {0, 500, 0}.
        bars.erase(std::remove_if(bars.begin(), bars.end(),
                                  [&set](DWORD b) {
                                      return b != 0 && std::none_of(set.ids.begin(), set.ids.end(),
                                                                    [b](const auto& id) { return id.first == b; });
                                  }),
                   bars.end());
        entries.push_back(copy);
    }
}

void RemoveEmptyFloatingFrames(CDockState& state)
{
    auto& entries = state.m_arrBarInfo;
    for (size_t i = 0; i < entries.size();) {
        // An empty frame's list is just the leading 0. After an erase the index stays, because the
        // next entry has moved into the freed position.
        if (entries[i]->m_nBarID == AFX_IDW_DOCKBAR_FLOAT && entries[i]->m_arrBarID.size() == 1) {
            delete entries[i];
            entries.erase(entries.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}
