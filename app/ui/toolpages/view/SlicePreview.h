#pragma once
// Whether the slice preview of the active view's data set is open. The slice viewer lives
// above the tool pages, so it installs its answer here; without one the preview is closed.
class ISlicePreviewState {
public:
    virtual ~ISlicePreviewState() = default;
    virtual bool IsSlicePreviewOpen() const = 0;
};

// Installing replaces the previous state; null restores "closed".
void InstallSlicePreviewState(const ISlicePreviewState* state);
bool IsSlicePreviewOpen();
// The message that the sixth shading mode waits until the slice preview closes: a box
// owned by the main window with an OK button.
void ShowSlicePreviewOpenMessage();
