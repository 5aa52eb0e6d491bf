#pragma once
// The six section planes of a data set with the three global switches and the active
// section, kept in the data set's properties under "Sections" (never copied with them) and
// written into the project file inside the data set's "Properties".
#include <array>
#include <cstdint>
#include <functional>

#include "common/MColor.h"
#include "kernel/geometry/MMPoint.h"
#include "xmlpersist/SAXPersist.h"

namespace CorvanCore {

class DataSet;

class SectionParameters : public ISAXReference {
public:
    bool Enable = false;
    bool HideFront = false;
    bool FlipFront = false;
    // Internal length units; the file keeps them as 32-bit values.
    int32_t Position = 0;
    int32_t Step = 10000;
    int32_t SliderMin = 0;
    int32_t SliderMax = 0;
    MMPoint3d<double> NormalVector{0, 0, 0};
    // All -1: none set.
    MColor Color{-1, -1, -1, -1};
};

class SectionData : public ISAXReference {
public:
    static constexpr int COUNT = 6;

    // Sections 1 to 5 take the normals x, y, z, x, y and the colours "section1" to
    // "section5"; every section its step from "step0" to "step5" (10000 without them); the
    // sixth keeps the zero normal and the unset colour.
    SectionData();

    bool SectionsOnly = false;
    bool SolidSections = false;
    bool SliceOnly = false;
    // 0..5, or -1 for none.
    int32_t ActiveSection = -1;
    SectionParameters sections[COUNT];
    // While set no section clips (not saved).
    bool Suppressed = false;
    // The slice preview's plane as the view last set it (not saved).
    struct PreviewPlane {
        bool active = false;
        MMPoint3d<double> normal{0, 0, 0};
        double height = 0;
    } previewPlane;
};

// The section data of the data set's "Sections" property (also inside a complex property);
// made and stored on first request; null when the name holds another type.
SectionData* GetOrCreateSectionData(DataSet& set);

// The slice preview's horizontal plane and display as the main frame reports them.
struct SlicePreviewPlane {
    // The preview window shows; the plane is on while it hides the front, and the scene is
    // then clipped there.
    bool shown = false;
    bool planeOn = false;
    // Internal units.
    double height = 0;
    // The view's transform turns the plane's upper side away: the normal points down.
    bool downward = false;
    // Hatch lines inside the closed contours.
    bool hatchings = false;
    // Off: the parts are hidden and only their slices drawn.
    bool showParts = true;
    // The contour categories 100, 104, 101, 102, 103, 105 and 106 in the order the slice
    // renderer takes them.
    std::array<bool, 7> kinds{true, true, true, true, true, true, true};
    // A Zuduv machine's further contours inside each cut: how many, and the distance from
    // one to the next (internal units); none at 0.
    int32_t insideContours = 0;
    int32_t insideOffset = 0;
    // The parts' supports cut at the height too, in the support colour.
    bool supports = true;
};

// Filled by the main frame while it has a slice preview; empty: no such plane.
using SlicePreviewPlaneSlot = std::function<SlicePreviewPlane()>;
void SetSlicePreviewPlaneSlot(SlicePreviewPlaneSlot slot);
const SlicePreviewPlaneSlot& GetSlicePreviewPlaneSlot();

// The view hands the preview the lowest and highest point (internal units) of the parts it
// cuts, each time it draws them; `any` is false without parts.
using SlicePreviewSpanSlot = std::function<void(bool any, int32_t lowest, int32_t highest)>;
void SetSlicePreviewSpanSlot(SlicePreviewSpanSlot slot);
const SlicePreviewSpanSlot& GetSlicePreviewSpanSlot();

// The preview is open with its parts switched off, which hides the parts as the
// sections-only display does.
bool SlicePreviewHidesParts();

// The cutting plane a*x + b*y + c*z + d = 0 (mesh coordinates, internal units) that the
// view clips with, for tools that clip the same way. 0 to 5: the active data set's
// sections that are enabled and clip, the normal negated for a flipped one; 6 and above:
// the slice preview's plane. False, with the plane untouched, for a plane not in use.
bool GetClipPlane(int index, float plane[4]);

class SAXSectionParameters : public MSAXPersistHelper<SectionParameters> {
public:
    explicit SAXSectionParameters(SectionParameters* section) : MSAXPersistHelper<SectionParameters>(section) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

// Items beyond the sixth are declined: the data has exactly six sections.
class SAXSectionData : public MSAXPersistHelper<SectionData> {
public:
    explicit SAXSectionData(SectionData* data) : MSAXPersistHelper<SectionData>(data) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    int m_itemsRead = 0;
};

} // namespace CorvanCore
