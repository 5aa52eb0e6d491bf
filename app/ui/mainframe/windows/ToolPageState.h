#pragma once
// The state of particular tool pages as the frame reads and restores it: the marking tool
// chosen on the fix page that drives the marking mouse mode, as one code; the active
// measurement page's state as one record; and the measurement pages' projection choice
// kept on a data set while it is shown in 2D.
//
// The fix and measurement pages belong to their own subsystems, which the frame does not
// see: at start-up the program fills the access below with the pages, each behind the small
// interface the frame needs of it. Without a page the helpers do nothing.
#include <cstdint>
#include <functional>
#include <vector>

namespace CorvanCore {
class PropertyCollection;
}

namespace ToolPages {

class IFixToolPage {
public:
    enum class Kind { Basic, Triangle, Hole, Point, Automatic, Other };
    virtual ~IFixToolPage() = default;
    virtual Kind GetKind() const = 0;
    // The tool number the page reports as chosen.
    virtual int32_t GetChosenTool() const = 0;
    // The triangle and point pages' tool setter.
    virtual void SetChosenTool(int32_t /*tool*/) {}
    // The page's marking buttons by position, 1 to 3 (on the point page 1 is control 4128,
    // 2 is control 4129).
    virtual void SetMarkingButton(int32_t position, bool checked) = 0;
    // The page's data from its controls, and its controls from its data.
    virtual void ReadControls() = 0;
    virtual void ShowData() = 0;
    // The page's values again from the current fix profile.
    virtual void ReloadFromProfile() {}
};

class IMeasurePage {
public:
    enum class Kind { AllInOne, Distance, Radius, Angle, Information, Annotation };
    virtual ~IMeasurePage() = default;
    virtual Kind GetKind() const = 0;
    // The page's values: 0 and 1 its selections (the one selection of the radius and
    // information pages is 0), 2 its third value.
    virtual int32_t GetValue(int32_t which) const = 0;
    // The distance and angle pages' three option getters (0 to 2).
    virtual bool GetOption(int32_t /*which*/) const { return false; }
    virtual int32_t GetComboIndex() const { return -1; }
    // The page takes a value of a selection (0 or 1) with the third value.
    virtual void TakeValue(int32_t /*which*/, int32_t /*value*/, int32_t /*third*/) {}
    virtual void RefreshControls() = 0;
    // The axis of the projection the page measures in (its axis menu's selection).
    virtual int32_t GetProjectionChoice() const { return 0; }
    virtual void SetProjectionChoice(int32_t /*choice*/) {}
};

struct MeasurePageState {
    // 0 all-in-one and distance, 1 angle, 2 radius, 3 information, 4 annotation.
    int32_t type = 0;
    int32_t values[3] = {0, 0, 0};
    int32_t comboIndex = 0;
    bool flags[4] = {false, false, false, false};
};

struct ToolPageAccess {
    // The fix page that drives the marking mouse mode; null: none.
    std::function<IFixToolPage*()> activeFixPage;
    // Every fix page that exists.
    std::function<std::vector<IFixToolPage*>()> fixPages;
    // The measurement page that is active; null: none.
    std::function<IMeasurePage*()> activeMeasurePage;
    // The measurement page of the kind when it exists.
    std::function<IMeasurePage*(IMeasurePage::Kind)> measurePage;
};
ToolPageAccess& GetToolPageAccess();

// The fix tool code (0 to 11) of the active fix page's chosen tool; without an active fix
// page `code` stays as it was.
void GetFixToolCode(int32_t& code);
// Puts the code's tool on its page: 0 unsets the active page's tool, 1 and 2 the triangle
// page's marking buttons, 3 and 4 the basic page's, 5 re-reads the triangle page, 6 and 9
// the hole page's, 7 and 8 the point page's; other codes, and codes for a page that is not
// active, do nothing.
void SetFixToolCode(int32_t code);

// Every fix page takes the current fix profile's values again (after the profile changed).
void ReloadFixPagesFromProfile();

// Nothing without an active measurement page.
void SaveMeasurePageState(MeasurePageState& state);
// Values out of a page's range only refresh its controls; a missing page is skipped.
void RestoreMeasurePageState(const MeasurePageState& state);

// Entering 2D (save): the distance, angle and all-in-one pages' projection choices are kept
// on the data set under "2dView.Measurement.*" and the pages measure in the view plane (3);
// leaving it: each page gets back the choice kept for it, when one was.
void SaveMeasureProjection(bool save, CorvanCore::PropertyCollection& viewItem);

} // namespace ToolPages
