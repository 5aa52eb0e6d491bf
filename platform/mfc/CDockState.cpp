#include "platform/mfc/CDockState.h"

#include <algorithm>

#include "platform/win/system/SystemFacts.h"

namespace {

int Scale(int value, int to, int from)
{
    return from == 0 ? value : int((int64_t(value) * to) / from);
}

} // namespace

CDockState::CDockState()
    : m_sizeLogical(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), m_sizeDevice(m_sizeLogical)
{
}

CDockState::~CDockState()
{
    Clear();
}

void CDockState::Clear()
{
    for (CControlBarInfo* info : m_arrBarInfo)
        delete info;
    m_arrBarInfo.clear();
}

void CDockState::SetScreenSize(const CSize& size)
{
    m_sizeLogical = size;
    m_bScaling = size.cx > 0 && size.cy > 0 && size != m_sizeDevice;
}

void CDockState::ScalePoint(CPoint& point) const
{
    if (!m_bScaling)
        return;
    point.x = Scale(point.x, m_sizeDevice.cx, m_sizeLogical.cx);
    point.y = Scale(point.y, m_sizeDevice.cy, m_sizeLogical.cy);
}

void CDockState::ScaleRectPos(CRect& rect) const
{
    if (!m_bScaling)
        return;
    CPoint corner = rect.TopLeft();
    ScalePoint(corner);
    const int width = rect.Width(), height = rect.Height();
    // Kept on the current screen as far as its size allows.
    corner.x = std::max(0, std::min<int>(corner.x, m_sizeDevice.cx - width));
    corner.y = std::max(0, std::min<int>(corner.y, m_sizeDevice.cy - height));
    rect = CRect(corner.x, corner.y, corner.x + width, corner.y + height);
}
