#pragma once
// The text annotation mode of the 3D view. Attached: a click on a point of a part fixes the
// anchor, the text then follows the cursor and the next click opens the text dialog; free:
// one click opens the dialog for a text that stays at the clicked screen point. OK adds the
// text as one undo step; Cancel adds nothing and leaves the mode.
#include <cstdint>
#include <functional>

#include "measure/ui/FeatureMode.h"

namespace Measure {

class CDlgAnnotationText;

class MMouseMeasureAnnotationText : public MMouseMeasureFeatures {
public:
    static constexpr int kIndex = 32;
    static constexpr int kCursor = 185;
    static constexpr int kSelectionMode = 11;

    explicit MMouseMeasureAnnotationText(CWnd* owner);
    ~MMouseMeasureAnnotationText() override;

    int GetModeIndex() const override { return kIndex; }
    void OnMove(UINT flags, POINT at) override;
    void Reset() override;

    // Whether the text hangs on a picked point (the page's choice, shared by the process).
    static bool& Anchored();
    // Runs the dialog; IDOK when the text is to be made. Replaceable for tests.
    static std::function<int(CDlgAnnotationText&)>& DialogRunner();

protected:
    bool Click(POINT at) override;

private:
    void RebuildPreview(POINT at);
    // The dialog for the text at the window point; the new item on OK.
    void Finish(POINT at, bool anchored);
};

class RPAnnotationText;

// The properties of an existing text in dialog 1137: its text, colour and font change. OK
// with a change is one undo step; true then.
bool EditAnnotationTextProperties(RPAnnotationText& item, CWnd* owner);

// Mode 32 in the mouse-mode factory, and the editor a double click on a text opens.
void RegisterAnnotationTextMode(bool install);

} // namespace Measure
