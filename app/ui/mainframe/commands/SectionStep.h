#pragma once
// Stepping the current section plane of the active data set from the keyboard, while the
// section page or the multi-section page shows.
class CMainFrame;

namespace CorvanCore {
class SectionParameters;
}

namespace SectionStep {

// One step down (-1) or up (+1); a position that would leave the plane's range stays.
// True when it moved.
bool StepPlane(CorvanCore::SectionParameters& plane, int direction);

// Nothing without an active view or without a shown section page; else the active plane
// steps, the pages refresh and the views are redrawn.
void StepShownSectionPlane(CMainFrame& frame, int direction);

// The status text of the step.
constexpr unsigned kStatusText = 35984;

} // namespace SectionStep
