#pragma once
// The view's frame timing: the rate of the last full and the last fast frame, and the
// decision that a full frame slower than the preferences' minimum makes the next camera drag
// run in fast frames until it ends. Also the frame-rate texts of the overlay.
#include "model/scene/core/Application.h"
#include "platform/mfc/CWnd.h"
#include "ui/view/CorvanView.h"

class CCorvanView::PerformanceMeasurer {
public:
    PerformanceMeasurer(CCorvanView& view, CorvanCore::RenderSettings& settings) : m_view(view), m_settings(settings) {}

    // Around one paint's passes.
    void Start();
    // Ends the timing; the time counts as a frame's only when `record`.
    void Stop(bool record = true);
    // A camera drag starts and ends.
    void BeginInteraction();
    void EndInteraction();

    double GetFullFrameRate() const { return m_fullFrameRate; }
    double GetFastFrameRate() const { return m_fastFrameRate; }
    bool IsFastWanted() const { return m_fastWanted; }

    // "Full frame" and "Fast frame" with their rates in white at the top left.
    void DrawFrameRates(CDC& dc) const;
    // The last full-frame rate alone in (5, 25)-(100, 40).
    void DrawFullFrameRate(CDC& dc) const;

private:
    CCorvanView& m_view;
    CorvanCore::RenderSettings& m_settings;
    bool m_measuring = false;
    int64_t m_start = 0;
    double m_fullFrameRate = 0;
    double m_fastFrameRate = 0;
    bool m_fastWanted = false;
};
