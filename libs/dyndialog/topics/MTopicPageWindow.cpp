#include "dyndialog/topics/MTopicPageBase.h"

#include <algorithm>

#include "dyndialog/topics/WindowClasses.h"
#include "guicontrols/drawing/WDC.h"
#include "platform/win/gdi/ExtPen.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/ScrollBar.h"

using MControls::IControl;
using MControls::MTopic;

namespace {

constexpr const wchar_t* kPageClass = L"MTopicPageBase";
constexpr int kInset = 5;
// Tool tips that show without fading in (TTS_NOANIMATE).
constexpr DWORD kNoAnimate = 0x10;

// A 4 x 4 rounded corner of single pixels growing from (x, y) by (dx, dy).
void DrawCorner(HDC dc, int x, int y, int dx, int dy, COLORREF outer, COLORREF edge, COLORREF inner)
{
    static constexpr char kPattern[4][5] = {"oooo", "ooee", "oeii", "oeii"};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const char k = kPattern[row][column];
            ::SetPixel(dc, x + dx * column, y + dy * row, k == 'o' ? outer : k == 'e' ? edge : inner);
        }
}

void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
}

int LabelBoxRight(int left, const CString& label)
{
    return left + 10 * label.GetLength();
}

} // namespace

namespace MControls {

void MTopic::Draw(CDC& cdc, const MDrawInfo& info) const
{
    HDC dc = cdc.m_hDC;
    MTopicPageBase* page = GetParent();
    const int h = page->GetDefaultItemHeight();
    HGDIOBJ oldFont = info.font && info.font->GetSafeHandle() ? ::SelectObject(dc, info.font->GetSafeHandle()) : nullptr;
    ::SetTextColor(dc, info.colorText);
    ::SetBkColor(dc, info.colorBack);
    RECT box = info.rect;
    const CString& label = GetLabel();
    ::ExtTextOutW(dc, h + 2 + page->GetLeadingSpace() + int(m_topicIndent), int(info.rect.top), ETO_CLIPPED | ETO_OPAQUE,
                  &box, label, UINT(label.GetLength()), nullptr);
    HPEN black = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = ::SelectObject(dc, black);
    const CRect& e = m_expandBox;
    ::Rectangle(dc, e.left, e.top, e.right, e.bottom);
    const int cy = (e.top + e.bottom) / 2, cx = (e.left + e.right) / 2;
    Line(dc, e.left + 2, cy, e.right - 2, cy);
    if (!m_expanded)
        Line(dc, cx, e.top + 2, cx, e.bottom - 2);
    if (oldFont)
        ::SelectObject(dc, oldFont);
    if (m_image) {
        long top = 0, bottom = 0;
        GetTopBottom(top, bottom);
        const int x = h + page->GetLabelColumnWidth() + 1;
        HDC source = m_image->GetDC();
        MControlDrawing::AlphaBlend(dc, x, int(top), m_cellSize.cx, m_cellSize.cy, source, m_imageIndex * m_cellSize.cx, 0,
                                    m_cellSize.cx, m_cellSize.cy, 255);
        m_image->ReleaseDC();
        const POINT outline[] = {{x, int(top)}, {x, int(top) + 12}, {x + 12, int(top) + 12}, {x + 12, int(top)}, {x, int(top)}};
        ::Polyline(dc, outline, 5);
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(black);
}

} // namespace MControls

bool MTopicPageBase::Create(const CWnd* parent, unsigned long id)
{
    if (!MControls::RegisterTopicsClass(kPageClass, CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW))
        return false;
    const BOOL created = CWnd::CreateEx(0, kPageClass, L"",
                                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP,
                                        CRect(0, 0, 100, 100), const_cast<CWnd*>(parent), UINT(id));
    if (created && m_toolTip.Create(this, WS_POPUP | kNoAnimate | TTS_NOPREFIX | TTS_ALWAYSTIP)) {
        m_toolTip.Activate(TRUE);
        m_toolTip.SetDelayTime(TTDT_INITIAL, 100);
        m_toolTip.SetDelayTime(TTDT_AUTOPOP, 5000);
        m_toolTip.SetDelayTime(TTDT_RESHOW, 0);
    }
    return created != FALSE;
}

void MTopicPageBase::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    delete m_buffer;
    m_buffer = cx > 0 && cy > 0 ? new WDC(cx, cy) : nullptr;
    _UpdateScrollRanges();
    InvalidateAll();
}

int MTopicPageBase::TopicsHeight(const std::vector<MTopic*>& topics) const
{
    int total = 0;
    for (const MTopic* topic : topics) {
        if (!topic->IsVisible())
            continue;
        total += m_rowHeight + 2;
        if (!topic->IsExpanded())
            continue;
        if (!topic->SubTopics().empty()) {
            total += _GetTotalHeightOfSubTopics(topic);
            continue;
        }
        for (const IControl* control : topic->Controls())
            if (control->IsVisible())
                total += control->GetMinHeight() + 2;
    }
    return total;
}

int MTopicPageBase::_GetTotalHeightOfSubTopics(const MTopic* topic) const
{
    return TopicsHeight(topic->SubTopics());
}

int MTopicPageBase::_GetTotalHeight() const
{
    return TopicsHeight(m_topics);
}

void MTopicPageBase::_UpdateScrollRanges()
{
    if (!m_hWnd)
        return;
    CRect inner;
    GetClientRect(&inner);
    inner.DeflateRect(kInset, kInset);
    const int total = _GetTotalHeight();
    if (inner.Height() < total) {
        ::ShowScrollBar(m_hWnd, SB_VERT, TRUE);
        ::EnableScrollBar(m_hWnd, SB_VERT, ESB_ENABLE_BOTH);
        // The range first: a page is cut to the range it is set against.
        ::SetScrollRange(m_hWnd, SB_VERT, 0, total, TRUE);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_PAGE;
        info.nPage = UINT(inner.Height());
        ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    } else {
        ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
        ::EnableScrollBar(m_hWnd, SB_VERT, ESB_ENABLE_BOTH);
        ::SetScrollPos(m_hWnd, SB_VERT, 0, TRUE);
    }
    GetClientRect(&inner);
    inner.DeflateRect(kInset, kInset);
    const CPoint origin(inner.left, inner.top - ::GetScrollPos(m_hWnd, SB_VERT));
    if (origin != m_origin) {
        m_origin = origin;
        InvalidateAll();
    }
}

void MTopicPageBase::_DoScroll(UINT bar, UINT code, UINT position)
{
    int pos = ::GetScrollPos(m_hWnd, int(bar));
    bool set = true;
    switch (code) {
    case SB_LINEUP: pos -= 25; break;
    case SB_LINEDOWN: pos += 25; break;
    case SB_PAGEUP: pos -= 100; break;
    case SB_PAGEDOWN: pos += 100; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = int(position); break;
    default: set = false;
    }
    if (set)
        ::SetScrollPos(m_hWnd, int(bar), pos, TRUE);
    _UpdateScrollRanges();
}

void MTopicPageBase::_DoScroll(long delta)
{
    int pos = ::GetScrollPos(m_hWnd, SB_VERT);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE;
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    const int page = int(info.nPage), total = _GetTotalHeight();
    if (pos > 0 && delta > 0)
        pos -= int(delta);
    if (page < total - pos && delta < 0)
        pos -= int(delta);
    ::SetScrollPos(m_hWnd, SB_VERT, pos, TRUE);
    _UpdateScrollRanges();
}

void MTopicPageBase::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    _StopTracking();
    _DoScroll(SB_VERT, code, position);
    CWnd::OnVScroll(code, position, bar);
}

void MTopicPageBase::OnParentEraseBkgnd(CDC* dc)
{
    if (!m_hWnd || !dc)
        return;
    CRect own;
    GetWindowRect(&own);
    GetParent()->ScreenToClient(&own);
    ::ExcludeClipRect(dc->m_hDC, own.left, own.top, own.right, own.bottom);
}

void MTopicPageBase::_RecalcLayoutSubTopics(MTopic* topic, CRect& cursor)
{
    for (MTopic* sub : topic->SubTopics()) {
        if (!sub->IsVisible())
            continue;
        LayOutTopic(sub, cursor);
    }
}

void MTopicPageBase::LayOutTopic(MTopic* topic, CRect& cursor)
{
    long y = cursor.top;
    topic->SetTopBottom(y, y + m_rowHeight + 1);
    cursor.top = int(y + m_rowHeight + 2);
    if (!topic->IsExpanded())
        return;
    if (!topic->SubTopics().empty()) {
        _RecalcLayoutSubTopics(topic, cursor);
        return;
    }
    for (IControl* control : topic->Controls()) {
        if (!control->IsVisible())
            continue;
        const long top = cursor.top, h = control->GetMinHeight();
        control->SetTopBottom(top, top + h + 1);
        cursor.top = int(top + h + 1);
        if (m_labelToolTips && m_toolTip.m_hWnd) {
            ++m_toolCount;
            const CRect tip(m_rowHeight + 2, int(top), m_rowHeight + m_labelWidth + 1, int(top + h));
            m_toolTip.AddTool(this, control->GetLabel(), &tip, m_toolCount);
        }
    }
}

void MTopicPageBase::_RecalcLayout()
{
    if (m_layoutValid || !m_hWnd)
        return;
    if (m_toolTip.m_hWnd)
        for (; m_toolCount > 0; --m_toolCount)
            m_toolTip.DelTool(this, m_toolCount);
    m_toolCount = 0;
    _UpdateScrollRanges();
    GetClientRect(&m_client);
    CRect cursor(0, m_client.top + m_origin.y, 0, 0);
    for (MTopic* topic : m_topics)
        if (topic->IsVisible())
            LayOutTopic(topic, cursor);
    m_layoutValid = true;
}

BOOL MTopicPageBase::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void MTopicPageBase::OnPaint()
{
    CPaintDC paint(this);
    if (m_topics.empty() || !m_buffer)
        return;
    _PrintClient(*m_buffer->GetDC());
    m_buffer->Draw(&paint, CPoint(0, 0));
}

LRESULT MTopicPageBase::OnPrintClient(WPARAM hdc, LPARAM)
{
    if (!m_topics.empty() && hdc) {
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(hdc));
        _PrintClient(dc);
        dc.Detach();
    }
    return 0;
}

void MTopicPageBase::_PrintClient(CDC& cdc)
{
    _RecalcLayout();
    HDC dc = cdc.m_hDC;
    const int saved = ::SaveDC(dc);
    const int h = m_rowHeight, r = int(m_client.right);
    cdc.FillSolidRect(0, int(m_client.top), r, int(m_client.bottom), m_topicBack);
    cdc.FillSolidRect(0, 0, r, kInset, m_topicBack);
    const IControl* last = nullptr;
    for (auto it = m_topics.begin(); it != m_topics.end(); ++it) {
        MTopic* topic = *it;
        if (!topic->IsVisible())
            continue;
        long top = 0, bottom = 0;
        topic->GetTopBottom(top, bottom);
        MControls::MDrawInfo info{m_topicFont, m_topicText, m_topicBack,
                                  CRect(h + 2, int(top), LabelBoxRight(h + 2, topic->GetLabel()), int(bottom))};
        topic->Draw(cdc, info);
        last = topic;
        if (m_topLevelTreeLines)
            _DrawTreeStructureLines(cdc, it, m_topics.end());
        if (!topic->IsExpanded() || (topic->Controls().empty() && topic->SubTopics().empty())) {
            HPEN pen = ::CreatePen(PS_SOLID, 1, m_background);
            HGDIOBJ old = ::SelectObject(dc, pen);
            Line(dc, h + 2, int(bottom), r, int(bottom));
            ::SelectObject(dc, old);
            ::DeleteObject(pen);
        } else if (topic->SubTopics().empty()) {
            last = DrawBlock(cdc, topic, bottom);
        } else {
            last = _DrawSubTopics(cdc, topic);
        }
    }
    if (last) {
        long top = 0, bottom = 0;
        last->GetTopBottom(top, bottom);
        const CRect rest(h + 2, int(bottom), r, int(m_client.bottom));
        cdc.FillSolidRect(&rest, m_topicBack);
    }
    DrawCorner(dc, int(m_client.left), int(m_client.top), 1, 1, m_background, m_topicBack, m_topicBack);
    DrawCorner(dc, int(m_client.left), int(m_client.bottom) - 1, 1, -1, m_background, m_topicBack, m_topicBack);
    ::RestoreDC(dc, saved);
}

const IControl* MTopicPageBase::_DrawSubTopics(CDC& cdc, const MTopic* topic)
{
    const IControl* last = topic;
    const int h = m_rowHeight;
    const auto& subs = topic->SubTopics();
    for (auto it = subs.begin(); it != subs.end(); ++it) {
        MTopic* sub = *it;
        if (!sub->IsVisible())
            continue;
        long top = 0, bottom = 0;
        sub->GetTopBottom(top, bottom);
        const int left = h + 2 + int(sub->GetIndent());
        MControls::MDrawInfo info{m_topicFont, m_topicText, m_topicBack,
                                  CRect(left, int(top), LabelBoxRight(left, sub->GetLabel()), int(bottom))};
        sub->Draw(cdc, info);
        last = sub;
        _DrawTreeStructureLinesForSubtopic(cdc, it, subs.end());
        if (!sub->IsExpanded())
            continue;
        if (!sub->SubTopics().empty())
            last = _DrawSubTopics(cdc, sub);
        else if (!sub->Controls().empty())
            last = DrawBlock(cdc, sub, bottom);
    }
    return last;
}

// Answers the block's last visible row, or the topic when none shows: the page's background
// is filled below it.
const IControl* MTopicPageBase::DrawBlock(CDC& cdc, const MTopic* topic, long blockTop)
{
    const IControl* last = topic;
    HGDIOBJ oldFont = m_controlFont && m_controlFont->GetSafeHandle()
                          ? ::SelectObject(cdc.m_hDC, m_controlFont->GetSafeHandle())
                          : nullptr;
    std::vector<std::pair<int, IControl*>> rows;
    rows.emplace_back(int(blockTop), topic->Controls().front());
    for (IControl* control : topic->Controls()) {
        if (!control->IsVisible())
            continue;
        long top = 0, bottom = 0;
        control->GetTopBottom(top, bottom);
        rows.emplace_back(int(bottom - 1), control);
        _DrawControl(cdc, control);
        last = control;
    }
    _DrawSeparatorsAndRounding(cdc, rows);
    if (oldFont)
        ::SelectObject(cdc.m_hDC, oldFont);
    return last;
}

void MTopicPageBase::_DrawControl(CDC& cdc, const IControl* control) const
{
    HDC dc = cdc.m_hDC;
    const int h = m_rowHeight, r = int(m_client.right), u = m_unitsWidth;
    long top = 0, bottom = 0;
    control->GetTopBottom(top, bottom);
    COLORREF text = control->GetColorText(), back = control->GetColorBack();
    if (IsSelected(control)) {
        text = m_selectedText;
        back = m_selectedBack;
    } else if (control->IsReadOnly()) {
        text = m_readOnlyText;
    }
    ::SetTextColor(dc, text);
    CRect label(h + 2 + int(control->GetIndent()), int(top), h + m_labelWidth + 1, int(bottom - 1));
    cdc.FillSolidRect(&label, back);
    label.left += m_leadingSpace;
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    if (control->HasLabel()) {
        RECT cell = label;
        ::DrawTextW(dc, control->GetLabel(), -1, &cell, format);
    }
    if (u != 0) {
        CRect units(r - u, int(top), r, int(bottom - 1));
        cdc.FillSolidRect(&units, back);
        units.left += m_leadingSpace;
        const CString unitsText = control->GetUnitsString();
        if (!unitsText.IsEmpty()) {
            RECT cell = units;
            ::DrawTextW(dc, unitsText, -1, &cell, format);
        }
    }
    const bool readOnly = control->IsReadOnly();
    const COLORREF valueText = readOnly ? m_readOnlyText : m_controlText;
    const COLORREF valueBack = readOnly ? m_readOnlyBack : m_controlBack;
    ::SetTextColor(dc, valueText);
    const CRect value(control->HasLabel() ? h + m_labelWidth + 1 : h + 2, int(top), r - u, int(bottom - 1));
    const MControls::MDrawInfo info{m_controlFont, valueText, valueBack, value};
    control->EraseBackGround(cdc, info);
    control->Draw(cdc, info);
}

void MTopicPageBase::_DrawSeparatorsAndRounding(CDC& cdc, const std::vector<std::pair<int, IControl*>>& rows)
{
    HDC dc = cdc.m_hDC;
    HGDIOBJ oldFont = m_controlFont && m_controlFont->GetSafeHandle() ? ::SelectObject(dc, m_controlFont->GetSafeHandle())
                                                                        : nullptr;
    const int h = m_rowHeight, r = int(m_client.right), u = m_unitsWidth;
    int x = h + 2;
    const int top = rows.front().first, bottom = rows.back().first;
    HPEN gap = ::CreatePen(PS_SOLID, 1, m_topicBack);
    HGDIOBJ oldPen = ::SelectObject(dc, gap);
    for (size_t i = 1; i < rows.size(); ++i) {
        x = h + 2 + int(rows[i].second->GetIndent());
        Line(dc, x, rows[i].first, r, rows[i].first);
    }
    HPEN frame = ::CreatePen(PS_SOLID, 1, m_background);
    ::SelectObject(dc, frame);
    ::MoveToEx(dc, r, top, nullptr);
    ::LineTo(dc, x, top);
    ::LineTo(dc, x, bottom);
    ::LineTo(dc, r, bottom);
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].second->HasLabel())
            Line(dc, h + m_labelWidth + 1, rows[i - 1].first, h + m_labelWidth + 1, rows[i].first);
        if (u != 0)
            Line(dc, r - u, rows[i - 1].first, r - u, rows[i].first);
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(gap);
    ::DeleteObject(frame);
    if (oldFont)
        ::SelectObject(dc, oldFont);
    const COLORREF topInner = IsSelected(rows.front().second) ? m_selectedBack : m_controlBack;
    const COLORREF bottomInner = IsSelected(rows.back().second) ? m_selectedBack : m_controlBack;
    DrawCorner(dc, x, top, 1, 1, m_topicBack, m_background, topInner);
    DrawCorner(dc, x, bottom, 1, -1, m_topicBack, m_background, bottomInner);
}

void MTopicPageBase::DrawTreeLines(CDC& cdc, TopicIterator topic, TopicIterator end)
{
    if (m_treeLineType == MSettings::TreeStructureLineNone)
        return;
    HDC dc = cdc.m_hDC;
    HPEN pen = nullptr;
    if (m_treeLineType == MSettings::TreeStructureLineDotted) {
        LOGBRUSH brush{BS_SOLID, m_treeLineColour, 0};
        pen = ::ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &brush, 0, nullptr);
    } else {
        pen = ::CreatePen(PS_SOLID, 0, m_treeLineColour);
    }
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    const MTopic* t = *topic;
    const CRect& box = t->GetExpandBox();
    const int centreX = (box.left + box.right) / 2, centreY = (box.top + box.bottom) / 2;
    long top = 0, bottom = 0;
    t->GetTopBottom(top, bottom);
    Line(dc, box.right, centreY, m_rowHeight + 2 + int(t->GetIndent()) + 8, int((top + bottom - 1) / 2));
    if (t->IsExpanded() && !t->SubTopics().empty()) {
        const CRect& sub = t->SubTopics().front()->GetExpandBox();
        const int subX = (sub.left + sub.right) / 2;
        Line(dc, subX, centreY, subX, sub.top);
    }
    for (auto next = topic + 1; next != end; ++next) {
        if (!(*next)->IsVisible())
            continue;
        const CRect& n = (*next)->GetExpandBox();
        Line(dc, centreX, box.bottom, (n.left + n.right) / 2, n.top);
        break;
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}

void MTopicPageBase::_DrawTreeStructureLines(CDC& cdc, TopicIterator topic, TopicIterator end)
{
    DrawTreeLines(cdc, topic, end);
}

void MTopicPageBase::_DrawTreeStructureLinesForSubtopic(CDC& cdc, TopicIterator topic, TopicIterator end)
{
    DrawTreeLines(cdc, topic, end);
}
