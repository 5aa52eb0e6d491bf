#pragma once
// The docking layout a GUI profile's mode holds: the frame's control-bar entries as a dock
// state, their records in a ".uip" file, the requests a default layout leaves for the next
// application (bars docked beside others, bars floated at a place), and the merge that
// carries a user's toolbar layout into a newer default layout.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/mfc/CDockState.h"
#include "xmlpersist/SAXPersist.h"

class MGuiProfileMode;

class MGuiProfileControlBarInfo : public ISAXPersist {
public:
    // A dock bar or floating frame read from a file lists at most this many bars.
    static constexpr size_t kMaxBars = 4096;

    MGuiProfileControlBarInfo() = default;
    explicit MGuiProfileControlBarInfo(const CControlBarInfo& info);

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Floating frames back onto the screen, docked positions clear of the frame border.
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

    void SetDocked(uint32_t barId, CPoint position, const CRect& dockedRect, uint32_t floatStyle);
    void AddBarIds(const std::vector<uint32_t>& ids);
    // Whether Write has anything to say of the bar: hidden, floating, placed or a row.
    bool IsWorthWriting() const;

    uint32_t m_barIndex = 0;
    CControlBarInfo m_info;
};

class MGuiProfileDockState : public CDockState, public ISAXPersist {
public:
    struct Placement {
        uint32_t barId;
        int32_t x; // -1 with y -1: the bar's default place
        int32_t y;
        uint32_t floatStyle;
    };

    MGuiProfileDockState() = default;
    ~MGuiProfileDockState() override = default;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The read records in bar-index order become the entries.
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

    // One record per bar id (0 aside): a later record replaces an earlier one.
    void AddBarRecord(MGuiProfileControlBarInfo* record);
    // The entry of the bar's id takes the record's fields in its place, else the record is
    // appended; the entry is returned.
    CControlBarInfo* SetBar(const MGuiProfileControlBarInfo& record);

    std::vector<std::unique_ptr<MGuiProfileControlBarInfo>> m_readList;
    int32_t m_screenCXRead = 0;
    int32_t m_screenCYRead = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_dockingPairs;
    std::vector<Placement> m_floatingPlacements;
};

// The toolbars of `mode` (by resource id) decide which entries of the target are toolbar
// bars: those, with their rows and floating frames, come from the source.
void MergeDockState(MGuiProfileDockState& target, const MGuiProfileDockState& source, const MGuiProfileMode& mode);
// Floating frames that hold no bar.
void RemoveEmptyFloatingFrames(CDockState& state);
