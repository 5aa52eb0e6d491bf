#include "guicontrols/resize/ResizeLogic.h"

namespace ResizeLogic {

void MDefaultResizeTargetPack::GetRect(CRect& rect, IResizeTarget* target)
{
    if (target)
        target->GetTargetRect(rect);
}

void MDefaultResizeTargetPack::SetRect(IResizeTarget* target, const CRect& rect)
{
    if (target)
        target->SetTargetRect(rect);
}

MDefaultResizeTargetPack& MDefaultResizeTargetPack::Instance()
{
    static MDefaultResizeTargetPack pack;
    return pack;
}

void MAnchor::GetPoint(CPoint& point, const CRect& rect) const
{
    switch (m_grip) {
    case CResizeParams::eGripTopLeft: point = CPoint(rect.left, rect.top); break;
    case CResizeParams::eGripTopRight: point = CPoint(rect.right, rect.top); break;
    case CResizeParams::eGripBottomLeft: point = CPoint(rect.left, rect.bottom); break;
    case CResizeParams::eGripBottomRight: point = CPoint(rect.right, rect.bottom); break;
    case CResizeParams::eGripCenter: point = CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); break;
    default: break;
    }
}

// ---------------------------------------------------------------- one binding

IResizeTargetPack& MResizeParams::Pack() const
{
    return m_pack ? *m_pack : MDefaultResizeTargetPack::Instance();
}

CRect MResizeParams::_GetSourceRect() const
{
    CRect r;
    Pack().GetRect(r, _GetSource());
    return r;
}

CRect MResizeParams::_GetParentRect() const
{
    CRect r;
    Pack().GetRect(r, _GetParent());
    return r;
}

CPoint MResizeParams::_GetSourceAnchor() const
{
    CPoint p;
    m_source.GetPoint(p, _GetSourceRect());
    return p;
}

CPoint MResizeParams::_GetParentAnchor() const
{
    CPoint p;
    m_parent.GetPoint(p, _GetParentRect());
    return p;
}

void MResizeParams::_CalculateError(CPoint& error) const
{
    const CPoint s = _GetSourceAnchor(), p = _GetParentAnchor();
    error = CPoint(p.x - s.x - m_distance.cx, p.y - s.y - m_distance.cy);
}

int MResizeParams::_GetWidthDifference() const
{
    CPoint e;
    _CalculateError(e);
    const int w = _GetSourceRect().Width() + e.x;
    return w < kMinimumPane ? kMinimumPane - w : 0;
}

int MResizeParams::_GetHeightDifference() const
{
    CPoint e;
    _CalculateError(e);
    const int h = _GetSourceRect().Height() + e.y;
    return h < kMinimumPane ? kMinimumPane - h : 0;
}

void MResizeParams::_Stretch(int dx, int dy)
{
    if (m_source.IsGripTypeLeft() && m_parent.IsGripTypeRight())
        _StretchX(dx);
    if (m_source.IsGripTypeTop() && m_parent.IsGripTypeBottom())
        _StretchY(dy);
}

bool MResizeParams::_ValidateVerticalSplitterDeviation(int& dy, const CRect& upper, const CRect& lower)
{
    return upper.Height() + dy >= kMinimumPane && lower.Height() - dy >= kMinimumPane;
}

bool MResizeParams::_ValidateHorizontalSplitterDeviation(int& dx, const CRect& left, const CRect& right)
{
    return left.Width() + dx >= kMinimumPane && right.Width() - dx >= kMinimumPane;
}

bool MResizeParams::MoveSplitter(bool vertical, int delta)
{
    MResizeParams* neighbour = vertical ? m_bottom : m_right;
    if (!neighbour)
        return false;
    IResizeTargetPack& pack = Pack();
    pack.Discard();
    CRect a = _GetSourceRect(), b = neighbour->_GetSourceRect();
    if (vertical ? !_ValidateVerticalSplitterDeviation(delta, a, b)
                 : !_ValidateHorizontalSplitterDeviation(delta, a, b))
        return false;
    (vertical ? a.bottom : a.right) += delta;
    pack.SetRect(_GetSource(), a);
    (vertical ? b.top : b.left) += delta;
    (vertical ? neighbour->m_distance.cy : neighbour->m_distance.cx) -= delta;
    pack.SetRect(neighbour->_GetSource(), b);
    return pack.Flush();
}

// ---------------------------------------------------------------- the resizer

MResizer::MResizer(IResizeTargetPack* pack) : m_pack(pack ? pack : &MDefaultResizeTargetPack::Instance()) {}

MResizer::~MResizer() = default;

MResizer::MResizer(MResizer&& other) noexcept
    : m_pack(other.m_pack), m_bindings(std::move(other.m_bindings)), m_bindNeeded(other.m_bindNeeded),
      m_initRect(other.m_initRect)
{
    other.m_bindings.clear();
    other.m_bindNeeded = true;
}

MResizer& MResizer::operator=(MResizer&& other) noexcept
{
    if (this != &other) {
        m_pack = other.m_pack;
        m_bindings = std::move(other.m_bindings);
        m_bindNeeded = other.m_bindNeeded;
        m_initRect = other.m_initRect;
        other.m_bindings.clear();
        other.m_bindNeeded = true;
    }
    return *this;
}

int MResizer::Bind(const MResizeParams& binding)
{
    m_bindNeeded = true;
    for (size_t i = 0; i < m_bindings.size(); ++i)
        if (m_bindings[i]->IsSameSource(binding)) {
            *m_bindings[i] = MResizeParams(binding, m_pack);
            return int(i);
        }
    m_bindings.push_back(std::unique_ptr<MResizeParams>(new MResizeParams(binding, m_pack)));
    return int(m_bindings.size() - 1);
}

void MResizer::BindAll()
{
    m_initRect.SetRectEmpty();
    for (auto& b : m_bindings) {
        const CRect child = b->_GetSourceRect();
        if (m_initRect.IsRectEmpty())
            m_initRect = child;
        else
            m_initRect.UnionRect(&m_initRect, &child);
        const CPoint s = b->_GetSourceAnchor(), p = b->_GetParentAnchor();
        b->m_distance = CSize(p.x - b->m_move.cx - s.x, p.y - b->m_move.cy - s.y);
    }
    m_bindNeeded = false;
}

void MResizer::UnbindAll()
{
    m_bindings.clear();
    m_bindNeeded = true;
}

MResizeParams* MResizer::GetResizeParam(int index) const
{
    return index >= 0 && size_t(index) < m_bindings.size() ? m_bindings[size_t(index)].get() : nullptr;
}

bool MResizer::SetupVerticalSplitter(MResizeParams* binding, MResizeParams* lower)
{
    if (!binding || binding->_GetSplittedAtBottom())
        return false;
    binding->_SetSplittedAtBottom(lower);
    return true;
}

bool MResizer::SetupHorizontalSplitter(MResizeParams* binding, MResizeParams* right)
{
    if (!binding || binding->_GetSplittedAtRight())
        return false;
    binding->_SetSplittedAtRight(right);
    return true;
}

bool MResizer::AdjustAll(int, int)
{
    if (m_bindings.empty())
        return false;
    if (m_bindNeeded)
        BindAll();
    m_pack->Discard();
    // A stretched child whose neighbour would fall below 50 pixels gives up the deficit;
    // the next stretched child in the list takes exactly 50 pixels in that direction.
    int carryW = 0, carryH = 0;
    for (auto& b : m_bindings) {
        CRect r = b->_GetSourceRect();
        CPoint e;
        b->_CalculateError(e);
        const int dW = b->m_right ? b->m_right->_GetWidthDifference() : 0;
        const int dH = b->m_bottom ? b->m_bottom->_GetHeightDifference() : 0;
        switch (b->GetBindType()) {
        case CResizeParams::eBindMove: r.OffsetRect(e.x, e.y); break;
        case CResizeParams::eBindStretch: {
            const int height = r.Height();
            const int top = r.top - carryH;
            r.right = carryW != 0 ? r.left + kMinimumPane : r.right - dW + e.x;
            r.bottom = carryH != 0 ? top + kMinimumPane : top + (height - dH + e.y);
            r.top = top;
            b->_Stretch(carryW + e.x, carryH + e.y);
            carryW = dW;
            carryH = dH;
            break;
        }
        case CResizeParams::eBindMoveYSizeX:
        case CResizeParams::eBindMoveYSizeX2:
            r.OffsetRect(0, e.y);
            r.right += e.x;
            break;
        case CResizeParams::eBindMoveXSizeY:
        case CResizeParams::eBindMoveXSizeY2:
            r.OffsetRect(e.x, 0);
            r.bottom += e.y;
            break;
        default: break;
        }
        m_pack->SetRect(b->_GetSource(), r);
    }
    return m_pack->Flush();
}

MResizer::EHitTestResult MResizer::HitTest(MResizeParams*& binding, CPoint point)
{
    m_pack->Discard();
    for (auto& b : m_bindings) {
        CRect a = b->_GetSourceRect();
        a.right += 1;
        a.bottom += 1;
        if (b->m_bottom) {
            const CRect lower = b->m_bottom->_GetSourceRect();
            if (CRect(a.left, a.bottom, a.right, lower.top).PtInRect(point)) {
                binding = b.get();
                return eHitBottomSplitter;
            }
        }
        if (b->m_right) {
            const CRect right = b->m_right->_GetSourceRect();
            if (CRect(a.right, a.top, right.left, a.bottom).PtInRect(point)) {
                binding = b.get();
                return eHitRightSplitter;
            }
        }
    }
    for (auto& b : m_bindings) {
        CRect a = b->_GetSourceRect();
        a.right += 1;
        a.bottom += 1;
        if (a.PtInRect(point)) {
            binding = b.get();
            return eHitInside;
        }
    }
    return eHitNothing;
}

} // namespace ResizeLogic
