/*
 * Times paints and turns the result into the choice between full and fast frames. A recorded full
 * frame decides whether fast drawing is wanted; the next interaction call consumes that wish by
 * setting the shared fastFrame setting, and the end of the drag clears it and asks for a full
 * frame. That frame is timed in turn and decides anew. The stored rates are also written onto the
 * overlay through a scoped GDI text helper.
 */
#include "ui/view/PerformanceMeasurer.h"

#include <algorithm>

#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CString.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/PerfCounter.h"

namespace {

// One line of text vertically centred in the rectangle, in the rates' white 10-point font.
class RateText {
public:
    explicit RateText(HDC dc) : m_dc(dc)
    {
        // Adding 36, half of 72, rounds to the nearest pixel: at 96 dpi 996 / 72 gives 13, at 120
        // dpi 1236 / 72 gives 17. The minus sign asks for character height instead of cell height.
        const int height = -(10 * ::GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72;
        m_font = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0,
                               0, 0, 0, L"Tahoma");
        m_previousFont = m_font ? ::SelectObject(dc, m_font) : nullptr;
        m_previousMode = ::SetBkMode(dc, TRANSPARENT);
        m_previousColour = ::SetTextColor(dc, RGB(255, 255, 255));
    }
    ~RateText()
    {
        ::SetTextColor(m_dc, m_previousColour);
        ::SetBkMode(m_dc, m_previousMode);
        // The old font goes back first, because GDI does not properly delete a font still selected
        // into a device context.
        if (m_font) {
            ::SelectObject(m_dc, m_previousFont);
            ::DeleteObject(m_font);
        }
    }
    // A copy would restore the context and delete the same font twice.
    RateText(const RateText&) = delete;
    RateText& operator=(const RateText&) = delete;

    void Write(const wchar_t* text, RECT rect, UINT align) { ::DrawTextW(m_dc, text, -1, &rect, align | DT_SINGLELINE | DT_VCENTER); }
    void Write(double rate, RECT rect, UINT align)
    {
        CString text;
        text.Format(L"%.2f", rate);
        Write(text.GetString(), rect, align);
    }

private:
    HDC m_dc;
    HFONT m_font = nullptr;
    HGDIOBJ m_previousFont = nullptr;
    int m_previousMode = 0;
    COLORREF m_previousColour = 0;
};

} // namespace

void CCorvanView::PerformanceMeasurer::Start()
{
    m_measuring = true;
    m_start = hvn::win::PerformanceCounter();
}

void CCorvanView::PerformanceMeasurer::Stop(bool record)
{
    if (!m_measuring)
        return;
    m_measuring = false;
    if (!record)
        return;
    const int64_t end = hvn::win::PerformanceCounter();
    const double milliseconds = double(end - m_start) * 1000.0 / double(hvn::win::PerformanceFrequency());
    // Anything quicker than one millisecond counts as one, which caps the rate at 1000 and rules
    // out a division by zero.
    const double rate = 1000.0 / std::max(milliseconds, 1.0);
    // The flag is read when the frame ends, so it must not change between Start and Stop, or the
    // time lands under the wrong kind.
    if (m_settings.fastFrame) {
        m_fastFrameRate = rate;
    } else {
        m_fullFrameRate = rate;
        // Only full frames decide. With the default minimum of 5, a frame of 250 ms gives a rate
        // of 4 and asks for fast drawing; one of 100 ms gives 10 and does not.
        m_fastWanted = CorvanCore::GetPreference<bool>(L"Visualisation/Renderer", L"fast_render", true) &&
                       double(CorvanCore::GetPreference<float>(L"Visualisation/Renderer", L"minimum_framerate", 5.0f)) >
                           m_fullFrameRate;
    }
}

void CCorvanView::PerformanceMeasurer::BeginInteraction()
{
    if (m_fastWanted) {
        m_settings.fastFrame = true;
        m_fastWanted = false;
    }
    m_view.RequestRedraw();
    // Each step of the drag is drawn before the next move is taken, full frames too: a
    // paint left to the message queue waits while the moves keep coming, and a slow frame
    // would show only after the release.
    if (m_view.m_hWnd)
        m_view.UpdateWindow();
}

void CCorvanView::PerformanceMeasurer::EndInteraction()
{
    // Without fast frames the last picture is already a full one, so no further redraw is needed.
    if (!m_settings.fastFrame)
        return;
    m_settings.fastFrame = false;
    m_view.RequestRedraw();
}

void CCorvanView::PerformanceMeasurer::DrawFrameRates(CDC& dc) const
{
    RateText text(dc.GetSafeHdc());
    text.Write(L"Full frame", RECT{0, 0, 200, 22}, DT_LEFT);
    text.Write(m_fullFrameRate, RECT{200, 0, 250, 22}, DT_CENTER);
    text.Write(L"Fast frame", RECT{0, 22, 200, 44}, DT_LEFT);
    text.Write(m_fastFrameRate, RECT{200, 22, 250, 44}, DT_CENTER);
}

void CCorvanView::PerformanceMeasurer::DrawFullFrameRate(CDC& dc) const
{
    RateText text(dc.GetSafeHdc());
    text.Write(m_fullFrameRate, RECT{5, 25, 100, 40}, DT_LEFT);
}
