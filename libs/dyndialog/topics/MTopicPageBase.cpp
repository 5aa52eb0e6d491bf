/*
 * Builds and edits a tree of topics whose rows hold controls, and tracks which control is selected
 * (m_selected) and which has its editor open (m_active). A control sits in two lists: its topic's,
 * through which it is deleted, and the flat m_controls, which keyboard traversal walks in the
 * order of adding. A topic must be added before its controls, since m_lastTopic decides where a
 * new control goes. Changes to the tree mark the layout stale through InvalidateAll, while changes
 * to one control normally repaint just its row. Because m_selected, m_active and m_lastTopic are
 * plain pointers into the tree, they are cleared or redirected before topics are deleted.
 */
#include "dyndialog/topics/MTopicPageBase.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "dyndialog/topics/MControlTrackWnd.h"
#include "guicontrols/drawing/WDC.h"

#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"

namespace MControls {

MTopic::MTopic(MTopicPageBase* page) : MControl(page) {}

// Frees the image alone. The controls and sub-topics are deleted by MTopicPageBase::DeleteTopic,
// so deleting a topic directly would leak them.
MTopic::~MTopic()
{
    delete m_image;
}

// Overwrites the flag on the topic's own controls, so restoring a topic also restores a control
// that had been removed singly before. Sub-topics are not touched.
void MTopic::SetRemoved(bool removed)
{
    MControl::SetRemoved(removed);
    for (IControl* control : m_controls)
        control->SetRemoved(removed);
}

void MTopic::SetReadOnly(bool readOnly)
{
    MControl::SetReadOnly(readOnly);
    for (IControl* control : m_controls) {
        control->SetReadOnly(readOnly);
        control->Invalidate();
    }
}

// The box is 9 by 9 pixels around its centre. With a row height of 16, an indent of 10 and a row
// from 0 to 18, cx is 19 / 2 + 10 = 19 and cy is 17 / 2 = 8, giving the rectangle (15, 4, 24, 13).
void MTopic::SetTopBottom(long top, long bottom)
{
    MControl::SetTopBottom(top, bottom);
    const long cx = (GetParent()->GetDefaultItemHeight() + 3) / 2 + m_topicIndent;
    const long cy = (top + bottom - 1) / 2;
    m_expandBox.SetRect(int(cx - 4), int(cy - 4), int(cx + 5), int(cy + 5));
}

bool MTopic::SetPNGImage(const CString& resourceName, CSize cellSize, int index)
{
    m_cellSize = cellSize;
    m_imageIndex = index;
    // The old image goes before the new one is loaded, and the pointer is cleared so that a failed
    // load leaves no dangling image for the destructor to delete again.
    delete m_image;
    m_image = nullptr;
    HMODULE module = AfxFindResourceHandle(resourceName, L"PNG");
    UINT cells = 0;
    CGuiImage* image = nullptr;
    if (!MControlDrawing::ReadPng(&image, cells, module, resourceName, L"PNG", m_cellSize))
        return false;
    m_image = image;
    return true;
}

} // namespace MControls

namespace {

// Mixes channel by channel, rounding down: 255 and 240 give 247.
COLORREF Average(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

} // namespace

// WM_PRINTCLIENT and the page's own stop message go through ON_MESSAGE, whose handlers must take a
// WPARAM and an LPARAM and return an LRESULT.
BEGIN_MESSAGE_MAP(MTopicPageBase, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_WM_SIZE()
ON_MESSAGE(WM_TOPICPAGE_STOPTRACKING, OnStopTracking)
ON_WM_VSCROLL()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
END_MESSAGE_MAP()

MTopicPageBase::MTopicPageBase()
{
    // Usable colours and row height before the owner sets its own.
    SetDefaultColours();
    _UpdateSettings();
}

MTopicPageBase::~MTopicPageBase()
{
    Destroy();
}

// Runs while the window handle still exists, so an open editor is closed before the window is
// gone. The destructor's later call to Destroy then finds empty lists and null pointers.
void MTopicPageBase::OnDestroy()
{
    Destroy();
    CWnd::OnDestroy();
}

// Works depth first and knows nothing of the page, being static. The caller must take the deleted
// controls out of m_controls and the topic out of whichever list holds it.
void MTopicPageBase::DeleteTopic(MTopic* topic)
{
    for (MTopic* sub : topic->SubTopics())
        DeleteTopic(sub);
    topic->SubTopics().clear();
    for (IControl* control : topic->Controls())
        delete control;
    topic->Controls().clear();
    delete topic;
}

void MTopicPageBase::DestroySubTopics(MTopic* topic)
{
    if (!topic)
        return;
    // The page's own references into the sub-topics go before they are deleted: its control
    // list, the selection, an open editor and the topic new controls are added to.
    std::unordered_set<const IControl*> controls;
    // Gathers the whole subtree with an explicit stack, starting below the topic itself, so that
    // the topic's own controls stay out of both sets.
    std::unordered_set<const MTopic*> topics;
    std::vector<MTopic*> pending(topic->SubTopics().begin(), topic->SubTopics().end());
    while (!pending.empty()) {
        MTopic* t = pending.back();
        pending.pop_back();
        topics.insert(t);
        controls.insert(t->Controls().begin(), t->Controls().end());
        pending.insert(pending.end(), t->SubTopics().begin(), t->SubTopics().end());
    }
    // The editor must close while its control still exists, because _StopTracking calls into that
    // control.
    if (controls.count(m_active))
        _StopTracking();
    m_controls.erase(std::remove_if(m_controls.begin(), m_controls.end(),
                                    [&](const IControl* c) { return controls.count(c) != 0; }),
                     m_controls.end());
    // The selection is dropped without OnSelect or the selection notifications, unlike in
    // _SelectControl.
    if (controls.count(m_selected))
        m_selected = nullptr;
    // Later controls then go under the surviving topic instead of a deleted one.
    if (topics.count(m_lastTopic))
        m_lastTopic = topic;
    for (MTopic* sub : topic->SubTopics())
        DeleteTopic(sub);
    topic->SubTopics().clear();
    InvalidateAll();
}

void MTopicPageBase::Destroy()
{
    _StopTracking();
    for (MTopic* topic : m_topics)
        DeleteTopic(topic);
    m_topics.clear();
    m_controls.clear();
    m_selected = m_active = nullptr;
    m_lastTopic = nullptr;
    delete m_buffer;
    m_buffer = nullptr;
}

void MTopicPageBase::SetDefaultColours()
{
    m_topicBack = Average(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNFACE));
    m_topicText = GetSysColor(COLOR_WINDOWTEXT);
    m_controlBack = GetSysColor(COLOR_WINDOW);
    m_controlText = GetSysColor(COLOR_WINDOWTEXT);
    m_readOnlyBack = GetSysColor(COLOR_WINDOW);
    m_readOnlyText = GetSysColor(COLOR_GRAYTEXT);
    m_selectedBack = GetSysColor(COLOR_HIGHLIGHT);
    m_selectedText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_background = GetSysColor(COLOR_BTNFACE);
}

void MTopicPageBase::_SetDefaultSettings()
{
    // Without a window there is no parent to ask, so both fonts stay as they are and just the
    // colours and row metrics are refreshed.
    if (CWnd* parent = m_hWnd ? GetParent() : nullptr) {
        m_controlFont = CFont::FromHandle(reinterpret_cast<HFONT>(parent->SendMessage(WM_GETFONT)));
        m_topicFont = CFont::FromHandle(reinterpret_cast<HFONT>(parent->SendMessage(WM_GETFONT)));
    }
    SetDefaultColours();
    _UpdateSettings();
}

// Measures on the screen's device context, so it works before the page has a window, as the
// constructor needs. With no topic font set, the context's default font is measured.
void MTopicPageBase::_UpdateSettings()
{
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ previous = nullptr;
    if (m_topicFont && m_topicFont->GetSafeHandle())
        previous = ::SelectObject(dc, m_topicFont->GetSafeHandle());
    RECT measured{0, 0, 100, 100};
    ::DrawTextW(dc, L"8j", -1, &measured, DT_CALCRECT | DT_SINGLELINE);
    if (previous)
        ::SelectObject(dc, previous);
    ::ReleaseDC(nullptr, dc);
    m_rowHeight = int(measured.bottom - measured.top);
    // An odd height is rounded up so that it halves exactly: a measured 13 becomes 14, with a
    // leading space of 7.
    if (m_rowHeight % 2)
        ++m_rowHeight;
    m_leadingSpace = m_rowHeight / 2;
    if (m_hWnd)
        InvalidateLayout();
}

void MTopicPageBase::SetTopicFont(CFont* font)
{
    m_topicFont = font;
    _UpdateSettings();
}

// The row height comes from the topic font alone; the call to _UpdateSettings serves here to mark
// the layout stale and repaint.
void MTopicPageBase::SetControlFont(CFont* font)
{
    m_controlFont = font;
    _UpdateSettings();
}

// Without a window just the flag changes, so this may be called while the page is still being
// filled.
void MTopicPageBase::InvalidateAll()
{
    m_layoutValid = false;
    if (m_hWnd)
        CWnd::InvalidateRect(nullptr, TRUE);
}

void MTopicPageBase::InvalidateLayout()
{
    InvalidateAll();
}

IControlNotify::TopicHandle MTopicPageBase::AddTopic(const CString& label, bool expanded)
{
    auto* topic = new MTopic(this);
    m_topics.push_back(topic);
    topic->SetExpanded(expanded);
    topic->SetVisible(true);
    topic->SetLabel(label);
    m_lastTopic = topic;
    return TopicHandle(topic);
}

IControlNotify::TopicHandle MTopicPageBase::AddTopic(TopicHandle parent, const CString& label, bool expanded)
{
    auto* topic = new MTopic(this);
    // Nesting adds 10 per level: 0, 10, 20. The indent is set before controls arrive because
    // _AddControl copies it into them.
    topic->SetIndent(parent->GetIndent() + 10);
    // A sub-topic is held by its parent and never enters m_topics, so code that must reach all
    // topics has to recurse.
    parent->SubTopics().push_back(topic);
    topic->SetExpanded(expanded);
    topic->SetVisible(true);
    topic->SetLabel(label);
    m_lastTopic = topic;
    return TopicHandle(topic);
}

// Takes ownership of the control in either outcome, so the caller must not use its raw pointer
// after getting an empty handle. A control added to a collapsed topic starts hidden.
IControlNotify::ControlHandle MTopicPageBase::_AddControl(IControl* control, const CString& label)
{
    // A control belongs under a topic; without one it is refused (and deleted, being ours).
    if (!m_lastTopic) {
        delete control;
        return ControlHandle();
    }
    m_controls.push_back(control);
    control->SetVisible(m_lastTopic->IsExpanded());
    control->SetLabel(label);
    m_lastTopic->Controls().push_back(control);
    control->SetIndent(m_lastTopic->GetIndent());
    return ControlHandle(control);
}

void MTopicPageBase::Expand(TopicHandle topic, bool expand)
{
    topic->SetExpanded(expand);
    for (IControl* control : topic->Controls())
        control->SetVisible(expand);
    InvalidateAll();
}

bool MTopicPageBase::IsExpanded(TopicHandle topic) const
{
    return topic->IsExpanded();
}

bool MTopicPageBase::SetPNGImage(TopicHandle topic, const CString& resourceName, CSize cellSize, int index)
{
    const bool loaded = topic->SetPNGImage(resourceName, cellSize, index);
    // Repaints even after a failed load, since the previous image is gone by then.
    InvalidateControl(topic.Get());
    return loaded;
}

void MTopicPageBase::Remove(TopicHandle topic)
{
    topic->SetRemoved(true);
    InvalidateAll();
}

void MTopicPageBase::Restore(TopicHandle topic)
{
    topic->SetRemoved(false);
    InvalidateAll();
}

void MTopicPageBase::Remove(ControlHandle control)
{
    // Deselecting first also closes the control's editor if it is open, and the owner hears of it
    // while the control is not yet flagged as removed.
    if (control.Get() == m_selected)
        _SelectControl(nullptr);
    control->SetRemoved(true);
    InvalidateAll();
}

void MTopicPageBase::Restore(ControlHandle control)
{
    control->SetRemoved(false);
    InvalidateAll();
}

void MTopicPageBase::SetReadOnly(ControlHandle control, bool readOnly)
{
    control->SetReadOnly(readOnly);
    InvalidateControl(control.Get());
}

void MTopicPageBase::SetLabel(ControlHandle control, const CString& label)
{
    control->SetLabel(label);
    InvalidateControl(control.Get());
}

void MTopicPageBase::SetControlColorText(ControlHandle control, COLORREF colour)
{
    control->SetColorText(colour);
    InvalidateControl(control.Get());
}

void MTopicPageBase::SetControlColorBack(ControlHandle control, COLORREF colour)
{
    control->SetColorBack(colour);
    InvalidateControl(control.Get());
}

// The four cell getters share one set of column edges and stop a pixel above the row's bottom.
// With a row height of 16, a label width of 150, no units column and a client right edge of 400,
// the margin spans 1 to 18, the label 18 to 167 and the value 167 to 400.
void MTopicPageBase::GetRectMargin(const IControl* control, CRect& rect) const
{
    long top = 0, bottom = 0;
    control->GetTopBottom(top, bottom);
    rect.SetRect(1, int(top), m_rowHeight + 2, int(bottom - 1));
}

void MTopicPageBase::GetRectLabel(const IControl* control, CRect& rect) const
{
    long top = 0, bottom = 0;
    control->GetTopBottom(top, bottom);
    rect.SetRect(m_rowHeight + 2, int(top), m_rowHeight + m_labelWidth + 1, int(bottom - 1));
}

void MTopicPageBase::GetRectControl(const IControl* control, CRect& rect) const
{
    long top = 0, bottom = 0;
    control->GetTopBottom(top, bottom);
    // A control without a label starts its value cell where the label would have begun, 18 instead
    // of 167 in that example.
    const int left = control->HasLabel() ? m_rowHeight + m_labelWidth + 1 : m_rowHeight + 2;
    rect.SetRect(left, int(top), int(m_client.right) - m_unitsWidth, int(bottom - 1));
}

void MTopicPageBase::GetRectUnits(const IControl* control, CRect& rect) const
{
    long top = 0, bottom = 0;
    control->GetTopBottom(top, bottom);
    rect.SetRect(int(m_client.right) - m_unitsWidth, int(top), int(m_client.right), int(bottom - 1));
}

void MTopicPageBase::InvalidateControl(const IControl* control)
{
    if (!control)
        return;
    long top = 0, bottom = 0;
    control->GetTopBottom(top, bottom);
    // Halving before comparing ignores some one-pixel differences: 16 against 17 counts as equal,
    // 17 against 18 does not. A real change moves the rows below, so the whole layout is marked
    // stale.
    if (control->GetMinHeight() / 2 != (bottom - top) / 2)
        InvalidateAll();
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const CRect row(client.left, int(top), client.right, int(bottom));
    CWnd::InvalidateRect(&row, TRUE);
}

void MTopicPageBase::InvalidateControl(const IControl*, CRect rect)
{
    if (m_hWnd)
        CWnd::InvalidateRect(&rect, TRUE);
}

// Selecting the current control again does nothing and notifies nobody. Otherwise another
// control's editor closes first, then the old control is deselected while m_selected still names
// it. Both notifications come after the change, with an empty handle when nothing is selected.
void MTopicPageBase::_SelectControl(IControl* control)
{
    if (control == m_selected)
        return;
    if (m_active && m_active != control)
        _StopTracking();
    if (IControl* old = m_selected) {
        old->OnSelect(false);
        InvalidateControl(old);
    }
    m_selected = control;
    if (control) {
        control->OnSelect(true);
        InvalidateControl(control);
    }
    OnSelectionChanging(ControlHandle(control));
    OnSelectionChanged(ControlHandle(control));
}

// Refuses a null or read-only control before changing anything. It sets m_selected directly, so
// OnSelect and the selection notifications are not called. If the control declines to start, it
// stays selected but nothing is active.
bool MTopicPageBase::_StartTracking(IControl* control, UINT message, CPoint point, bool label)
{
    if (!control || control->IsReadOnly())
        return false;
    if (m_active)
        m_active->StopTracking();
    m_selected = control;
    const bool started = label ? control->StartLabelTracking(message, point) : control->StartTracking(message, point);
    m_active = started ? control : nullptr;
    if (m_hWnd)
        CWnd::InvalidateRect(nullptr, TRUE);
    return started;
}

void MTopicPageBase::_StopTracking()
{
    IControl* active = m_active;
    if (!active)
        return;
    // Cleared before the calls below, so a nested _StopTracking finds nothing active and returns
    // at once.
    m_active = nullptr;
    active->StopTracking();
    // Which of the two editors was opened is not recorded, so both are told to stop.
    active->StopLabelTracking();
    active->Invalidate();
    _PostStopTracking();
}

// Compares window handles so that a late message from an editor already replaced does not close
// the current one.
LRESULT MTopicPageBase::OnStopTracking(WPARAM window, LPARAM)
{
    if (!m_active)
        return 0;
    const CWnd* label = m_active->GetLabelTrackWnd();
    if (label && label->m_hWnd && reinterpret_cast<HWND>(window) == label->m_hWnd)
        _StopTracking();
    const CWnd* box = MControls::MControlTrackWnd::GetTrackWnd();
    // m_active is tested again because the label branch above may have cleared it. The shared edit
    // window counts only for controls derived from MControlTrackWnd.
    if (m_active && dynamic_cast<MControls::MControlTrackWnd*>(m_active) && box && box->m_hWnd &&
        reinterpret_cast<HWND>(window) == box->m_hWnd)
        _StopTracking();
    return 0;
}

// Hidden controls are skipped and the search does not wrap. With nothing selected, at is -1:
// forward starts at index 0, and backward at n - 1, so at 2 for three controls. Signed indices let
// the backward loop end below zero.
MTopicPageBase::IControl* MTopicPageBase::_GetNextControl(bool forward) const
{
    const auto n = static_cast<std::ptrdiff_t>(m_controls.size());
    std::ptrdiff_t at = -1;
    if (m_selected) {
        const auto it = std::find(m_controls.begin(), m_controls.end(), m_selected);
        if (it == m_controls.end())
            return nullptr;
        at = it - m_controls.begin();
    }
    if (forward) {
        for (std::ptrdiff_t i = at + 1; i < n; ++i)
            if (m_controls[size_t(i)]->IsVisible())
                return m_controls[size_t(i)];
    } else {
        for (std::ptrdiff_t i = (at < 0 ? n : at) - 1; i >= 0; --i)
            if (m_controls[size_t(i)]->IsVisible())
                return m_controls[size_t(i)];
    }
    return nullptr;
}

bool MTopicPageBase::OnTraverseControls(UINT key, bool shift, bool)
{
    const bool forward = key == VK_TAB ? !shift : (key == VK_RIGHT || key == VK_DOWN);
    IControl* next = _GetNextControl(forward);
    if (!next) {
        // Clearing the selection closes any open editor before the focus moves on. It also makes a
        // later traversal start from the first or last control again.
        _SelectControl(nullptr);
        if (CWnd* parent = m_hWnd ? GetParent() : nullptr) {
            HWND after = ::GetNextDlgTabItem(parent->m_hWnd, m_hWnd, forward ? FALSE : TRUE);
            // GetNextDlgTabItem can return the page itself when the parent has no other tab stop,
            // and then the focus stays.
            if (after && after != m_hWnd)
                ::SetFocus(after);
        }
        return true;
    }
    _SelectControl(next);
    _EnsureVisible(next);
    if (next->IsReadOnly()) {
        if (m_active) {
            m_active->StopTracking();
            m_active = nullptr;
        }
        return true;
    }
    if (m_active)
        m_active->StopTracking();
    // Keyboard entry is presented to the control as a button press at (0, 0), which is not a real
    // mouse position.
    const bool started = next->StartTracking(WM_LBUTTONDOWN, CPoint(0, 0));
    m_active = started ? next : nullptr;
    if (m_hWnd)
        CWnd::InvalidateRect(nullptr, TRUE);
    return true;
}
