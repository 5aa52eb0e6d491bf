#pragma once
// The draft tool page's state: which cavity parts it works on, the kind of draft problem a
// click marks, the draft and mark angles the user keeps between sessions, and the marker
// that finds the triangles whose draft angle lies in the mark range.
#include <cstdint>
#include <limits>

#include "tooling/model/draft/DraftTrianglesMarker.h"

class MToolingGlobal;
struct MStlTriangle;

namespace CorvanCore {
class Part;
}

// The draft page as the draft sees it: told of a draft type another place chose.
class IToolingDraftPage {
public:
    virtual ~IToolingDraftPage() = default;
    virtual void DraftTypeChanged(int32_t type) = 0;
};

class MToolingDraft {
public:
    // The status text that shows the marked count.
    static constexpr uint32_t kMarkedCountText = 34778;
    // Where the two angles live between sessions.
    static constexpr const wchar_t* kPreferenceChapter = L"Module_Settings/Tooling";
    static constexpr const wchar_t* kDraftAngleName = L"DraftAngles";
    static constexpr const wchar_t* kMarkRangeName = L"VerticalAngles";

    explicit MToolingDraft(void* document = nullptr);
    MToolingDraft(const MToolingDraft&) = delete;
    MToolingDraft& operator=(const MToolingDraft&) = delete;
    // The two angles go back to the preferences.
    virtual ~MToolingDraft();

    // The angles from the preferences, the marker's range from the mark range, no draft
    // type, and only the cavity parts that exist taken.
    int32_t InitDraft(MToolingGlobal* tooling, IToolingDraftPage* draftPage, int32_t value);
    // False, with nothing changed, for the current type. The page is told unless it asked.
    bool SetDraftType(int32_t type, const IToolingDraftPage* caller);
    void SetMarkRange(float degrees);
    // Every candidate of the taken cavity parts toggled.
    void MarkAllOfKind();
    // The click's marking on one cavity part, by the draft type (1-4: single, flat region,
    // smooth flood, flood); nothing for any other part or type.
    void MarkFromTriangle(CorvanCore::Part* part, MStlTriangle* seed);
    // The marked triangles of the taken cavity parts, also shown in the status bar.
    uint32_t ReportMarkedCount();
    // The marks cleared on the taken cavity parts.
    void UnmarkCavities();

    CorvanCore::Part* LowerCavity() const;
    CorvanCore::Part* UpperCavity() const;
    MDraftTrianglesMarker& Marker() { return marker; }
    const MDraftTrianglesMarker& Marker() const { return marker; }

    // What the views draw of the draft (its candidates, the parts' marks and classes, the
    // display and side switches) changes with this number: every writer counts its change
    // here, the page's switches and the undo that reads the tooling back too.
    uint64_t Generation() const { return m_generation + marker.RangeGeneration(); }
    void NoteChanged() { ++m_generation; }

    IToolingDraftPage* page = nullptr;
    void* document = nullptr;
    int32_t pageValue = 0;
    MToolingGlobal* toolingState = nullptr;
    int32_t draftType = 0;
    uint8_t doUpper = 1;
    uint8_t doLower = 1;
    uint8_t reverseFlag = 0;
    float draftAngle = 1;
    float planeNormalAngle = 10;
    float markRange = 1;
    int32_t planeDistanceTolerance = 1000;
    int32_t draftDistance = std::numeric_limits<int32_t>::min();
    uint8_t flagA = 1, flagB = 1, flagC = 1;
    // The walls of the chosen cavity parts that lean by the draft angle are shown apart.
    uint8_t showDrafted = 0;

private:
    void RefreshParts();

    MDraftTrianglesMarker marker;
    uint64_t m_generation = 0;
};
