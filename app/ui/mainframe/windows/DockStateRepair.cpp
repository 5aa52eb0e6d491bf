/*
 * Edits the bar records of a docking layout in place, either dropping repeated bar names or
 * removing one bar altogether. The layout owns its records through raw pointers, so each record
 * taken out is deleted before its list entry is erased. The loops step forward only when nothing
 * was erased, because an erase moves the next entry into the current index.
 */
#include "ui/mainframe/windows/DockStateRepair.h"

#include <unordered_set>

#include "base/logging/MLogManager.h"
#include "platform/mfc/CControlBar.h"
#include "ui/guiframework/MGuiProfile.h"

bool RepairDockState(CDockState& state, const std::wstring& modeName)
{
    // One set serves all records, so the first mention in record order wins and a later one goes,
    // even from a different record. Only the low 16 bits of an entry identify the bar.
    std::unordered_set<DWORD> seen;
    bool changed = false;
    auto& records = state.m_arrBarInfo;
    for (size_t i = 0; i < records.size();) {
        CControlBarInfo* record = records[i];
        // A floating frame's record lists its bars; a floating bar's own record lists none
        // and must stay, or the bar loses its place.
        const bool floating = record->m_nBarID == AFX_IDW_DOCKBAR_FLOAT || (record->m_bFloating && record->m_bDockBar);
        bool empty = floating;
        auto& bars = record->m_arrBarID;
        for (size_t b = 0; b < bars.size();) {
            // Zeros are row breaks: they repeat freely and do not count as content. A floating
            // frame listing 0, 5, 0 after bar 5 was seen elsewhere shrinks to 0, 0 and is dropped
            // below.
            if (bars[b] == 0) {
                ++b;
            } else if (seen.insert(bars[b] & 0xFFFFu).second) {
                empty = false;
                ++b;
            } else {
                bars.erase(bars.begin() + std::ptrdiff_t(b));
                changed = true;
            }
        }
        if (floating && empty) {
            delete record;
            records.erase(records.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    if (changed)
        if (MLogManager* log = MLogManager::GetManager()) {
            const std::wstring text =
                modeName.empty() ? std::wstring(L"Corrupted toolsheet layout data has been partially restored")
                                 : L"Corrupted toolsheet layout data for mode \"" + modeName +
                                       L"\" has been partially restored";
            log->Error(nullptr, text.c_str());
        }
    return changed;
}

void RepairProfileDockStates(MGuiProfile& profile)
{
    for (const auto& mode : profile.GetModes())
        if (mode && mode->m_dockState)
            RepairDockState(*mode->m_dockState, mode->m_name);
}

void DropBarFromDockState(CDockState& state, UINT barId)
{
    auto& records = state.m_arrBarInfo;
    for (size_t i = 0; i < records.size();) {
        CControlBarInfo* record = records[i];
        if (record && record->m_nBarID == barId) {
            delete record;
            records.erase(records.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (record) {
            auto& bars = record->m_arrBarID;
            for (size_t b = 0; b < bars.size();) {
                // The entry is masked but barId is not, so barId must fit in 16 bits to be found.
                // Dropping 5 from 0, 5, 0, 7, 0 leaves 0, 0, 7, 0, and the check below then makes
                // it 0, 7, 0.
                if (bars[b] == 0 || (bars[b] & 0xFFFFu) != barId) {
                    ++b;
                    continue;
                }
                bars.erase(bars.begin() + std::ptrdiff_t(b));
                // Two row breaks in a row: the row the bar stood in alone is gone.
                if (b > 0 && b < bars.size() && bars[b - 1] == 0 && bars[b] == 0)
                    bars.erase(bars.begin() + std::ptrdiff_t(b));
            }
        }
        ++i;
    }
}
