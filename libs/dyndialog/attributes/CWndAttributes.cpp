#include "dyndialog/attributes/CWndAttributes.h"

#include <cmath>

BEGIN_MESSAGE_MAP(CWndAttributes, CWndGrid)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWndAttributes::CWndAttributes() = default;

CWndAttributes::~CWndAttributes()
{
    Destroy();
}

void CWndAttributes::Destroy()
{
    for (auto& [handle, topic] : m_topics)
        delete topic;
    m_topics.clear();
    m_controls.clear();
}

void CWndAttributes::OnDestroy()
{
    Destroy();
    CWndGrid::OnDestroy();
}

CDynCtrlTopic* CWndAttributes::_GetTopicFromHandle(uint32_t h) const
{
    const auto it = m_topics.find(h);
    return it == m_topics.end() ? nullptr : it->second;
}

CDynCtrl* CWndAttributes::_GetControlFromHandle(uint32_t h) const
{
    const auto it = m_controls.find(h);
    return it == m_controls.end() ? nullptr : it->second;
}

uint32_t CWndAttributes::_AddTopic(const wchar_t* label, bool expanded)
{
    auto* topic = new CDynCtrlTopic(this, ++m_lastHandle, m_nextId, label);
    const long row = _GetGrid().AddRow();
    topic->Place(0, row, static_cast<long>(_GetGrid().m_columns.size()));
    topic->SetOwner(this);
    topic->SetExpanded(expanded);
    m_topics[topic->m_handle] = topic;
    return topic->m_handle;
}

uint32_t CWndAttributes::_AddControl(CDynCtrl* control, CDynCtrlTopic* topic, long column, long span, long row)
{
    control->SetOwner(this);
    control->Place(column, row, span);
    topic->m_controls.push_back(control);
    control->Show(topic->m_expanded);
    m_controls[control->m_handle] = control;
    return control->m_handle;
}

template <class C, class... A>
uint32_t CWndAttributes::Add(uint32_t topicHandle, long column, long span, long row, A&&... args)
{
    CDynCtrlTopic* topic = _GetTopicFromHandle(topicHandle);
    if (!topic)
        return 0;
    auto* control = new C(this, ++m_lastHandle, m_nextId, std::forward<A>(args)...);
    if (row < 0)
        row = _GetGrid().AddRow();
    return _AddControl(control, topic, column, span, row);
}

uint32_t CWndAttributes::_AddBool(uint32_t t, const wchar_t* l, long c, long r) { return Add<CDynCtrlBool>(t, c, 1, r, l); }
uint32_t CWndAttributes::_Add3State(uint32_t t, const wchar_t* l, long c, long r) { return Add<CDynCtrl3State>(t, c, 1, r, l); }
uint32_t CWndAttributes::_AddFloat(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlNumber<float>>(t, c, s, r, l, false); }
uint32_t CWndAttributes::_AddFloatRanged(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlNumber<float>>(t, c, s, r, l, true); }
uint32_t CWndAttributes::_AddFloat2D(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlNumberDim>(t, c, s, r, l, 2); }
uint32_t CWndAttributes::_AddFloat3D(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlNumberDim>(t, c, s, r, l, 3); }
uint32_t CWndAttributes::_AddLong(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlNumber<int32_t>>(t, c, s, r, l, false); }
uint32_t CWndAttributes::_AddLongRanged(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlNumber<int32_t>>(t, c, s, r, l, true); }
uint32_t CWndAttributes::_AddULong(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlNumber<uint32_t>>(t, c, s, r, l, false); }
uint32_t CWndAttributes::_AddString(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlString>(t, c, s, r, l); }
uint32_t CWndAttributes::_AddButton(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlButton>(t, c, s, r, l); }
uint32_t CWndAttributes::_AddFileNameOpen(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlFileName>(t, c, s, r, l, true, false); }
uint32_t CWndAttributes::_AddFileNameSave(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlFileName>(t, c, s, r, l, false, false); }
uint32_t CWndAttributes::_AddPathName(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlFileName>(t, c, s, r, l, true, true); }
uint32_t CWndAttributes::_AddRadio(uint32_t t, long i, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlRadio>(t, c, s, r, l, i); }
uint32_t CWndAttributes::_AddStatic(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlStatic>(t, c, s, r, l); }
uint32_t CWndAttributes::_AddColor(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlColor>(t, c, s, r, l); }
uint32_t CWndAttributes::_AddMaterial(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlMaterial>(t, c, s, r, l); }
uint32_t CWndAttributes::_AddComboBox(uint32_t t, const wchar_t* l, long c, long s, long r) { return Add<CDynCtrlComboBox>(t, c, s, r, l); }

uint32_t CWndAttributes::_AddListBox(uint32_t t, const wchar_t* l, long c, long s, long r, DWORD style)
{
    if (!_GetTopicFromHandle(t))
        return 0;
    if (r < 0)
        r = _GetGrid().AddRow();
    if (static_cast<size_t>(r) < _GetGrid().m_rows.size())
        _GetGrid().m_rows[size_t(r)].m_size *= 4;
    return Add<CDynCtrlListBox>(t, c, s, r, l, style);
}

uint32_t CWndAttributes::_AddListBoxMultiColor(uint32_t t, const wchar_t* l, long c, long s, long r, DWORD style)
{
    return _AddListBox(t, l, c, s, r, style | LBS_OWNERDRAWFIXED);
}

// ---- values ---------------------------------------------------------------------------------

namespace {

template <class W> int Check(W& button)
{
    return static_cast<int>(button.SendMessage(BM_GETCHECK));
}

} // namespace

void CWndAttributes::_SetBool(uint32_t h, bool value)
{
    if (auto* c = As<CDynCtrlBool>(h))
        c->m_button.SetCheck(value ? BST_CHECKED : BST_UNCHECKED);
}

bool CWndAttributes::_GetBool(uint32_t h, bool& value)
{
    auto* c = As<CDynCtrlBool>(h);
    if (!c)
        return false;
    value = Check(c->m_button) != 0;
    return true;
}

bool CWndAttributes::_GetBool(uint32_t h)
{
    bool value = false;
    _GetBool(h, value);
    return value;
}

void CWndAttributes::_Set3State(uint32_t h, int state)
{
    if (auto* c = As<CDynCtrl3State>(h))
        c->m_button.SetCheck(state);
}

bool CWndAttributes::_Get3State(uint32_t h, int& state)
{
    auto* c = As<CDynCtrl3State>(h);
    if (!c)
        return false;
    state = Check(c->m_button);
    return true;
}

int CWndAttributes::_Get3State(uint32_t h)
{
    int state = 0;
    _Get3State(h, state);
    return state;
}

void CWndAttributes::_SetFloat(uint32_t h, float value)
{
    if (auto* c = As<CDynCtrlNumber<float>>(h))
        c->m_edit.SetValue(value);
}

void CWndAttributes::_SetFloatRanged(uint32_t h, float value, float minimum, float maximum)
{
    if (auto* c = As<CDynCtrlNumber<float>>(h)) {
        c->m_edit.m_minimum = minimum;
        c->m_edit.m_maximum = maximum;
        c->m_edit.SetValue(value);
    }
}

void CWndAttributes::_SetFloat2D(uint32_t h, float x, float y)
{
    if (auto* c = As<CDynCtrlNumberDim>(h); c && c->m_edits.size() >= 2) {
        c->m_edits[0]->SetValue(x);
        c->m_edits[1]->SetValue(y);
    }
}

void CWndAttributes::_SetFloat3D(uint32_t h, float x, float y, float z)
{
    if (auto* c = As<CDynCtrlNumberDim>(h); c && c->m_edits.size() >= 3) {
        c->m_edits[0]->SetValue(x);
        c->m_edits[1]->SetValue(y);
        c->m_edits[2]->SetValue(z);
    }
}

bool CWndAttributes::_GetFloat(uint32_t h, float& value)
{
    auto* c = As<CDynCtrlNumber<float>>(h);
    return c && c->m_edit.GetValue(value);
}

float CWndAttributes::_GetFloat(uint32_t h)
{
    float value = 0.0f;
    _GetFloat(h, value);
    return value;
}

bool CWndAttributes::_GetFloat2D(uint32_t h, float& x, float& y)
{
    auto* c = As<CDynCtrlNumberDim>(h);
    if (!c || c->m_edits.size() < 2)
        return false;
    const bool a = c->m_edits[0]->GetValue(x);
    return c->m_edits[1]->GetValue(y) && a;
}

bool CWndAttributes::_GetFloat3D(uint32_t h, float& x, float& y, float& z)
{
    auto* c = As<CDynCtrlNumberDim>(h);
    if (!c || c->m_edits.size() < 3)
        return false;
    const bool a = c->m_edits[0]->GetValue(x), b = c->m_edits[1]->GetValue(y);
    return c->m_edits[2]->GetValue(z) && a && b;
}

void CWndAttributes::_SetLong(uint32_t h, int32_t value)
{
    if (auto* c = As<CDynCtrlNumber<int32_t>>(h))
        c->m_edit.SetValue(value);
}

void CWndAttributes::_SetLongRanged(uint32_t h, int32_t value, int32_t minimum, int32_t maximum)
{
    if (auto* c = As<CDynCtrlNumber<int32_t>>(h)) {
        c->m_edit.m_minimum = minimum;
        c->m_edit.m_maximum = maximum;
        c->m_edit.SetValue(value);
    }
}

bool CWndAttributes::_GetLong(uint32_t h, int32_t& value)
{
    auto* c = As<CDynCtrlNumber<int32_t>>(h);
    return c && c->m_edit.GetValue(value);
}

int32_t CWndAttributes::_GetLong(uint32_t h)
{
    int32_t value = 0;
    _GetLong(h, value);
    return value;
}

void CWndAttributes::_SetULong(uint32_t h, uint32_t value)
{
    if (auto* c = As<CDynCtrlNumber<uint32_t>>(h))
        c->m_edit.SetValue(value);
}

bool CWndAttributes::_GetULong(uint32_t h, uint32_t& value)
{
    auto* c = As<CDynCtrlNumber<uint32_t>>(h);
    return c && c->m_edit.GetValue(value);
}

uint32_t CWndAttributes::_GetULong(uint32_t h)
{
    uint32_t value = 0;
    _GetULong(h, value);
    return value;
}

void CWndAttributes::_SetString(uint32_t h, const wchar_t* text)
{
    if (auto* c = As<CDynCtrlString>(h))
        c->m_edit.SetWindowText(text ? text : L"");
}

bool CWndAttributes::_GetString(uint32_t h, CString& text)
{
    auto* c = As<CDynCtrlString>(h);
    if (!c)
        return false;
    c->m_edit.GetWindowText(text);
    return true;
}

void CWndAttributes::_SetFileName(uint32_t h, const wchar_t* path)
{
    if (auto* c = As<CDynCtrlFileName>(h))
        c->m_path.SetWindowText(path ? path : L"");
}

bool CWndAttributes::_GetFileName(uint32_t h, CString& path)
{
    auto* c = As<CDynCtrlFileName>(h);
    if (!c)
        return false;
    c->m_path.GetWindowText(path);
    return true;
}

OPENFILENAMEW* CWndAttributes::_GetFileNameOptions(uint32_t h)
{
    auto* c = As<CDynCtrlFileName>(h);
    return c ? &c->Options() : nullptr;
}

namespace {

bool IsRadio(HWND w)
{
    return w && (::SendMessageW(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

bool StartsGroup(HWND w)
{
    return (::GetWindowLongW(w, GWL_STYLE) & WS_GROUP) != 0;
}

} // namespace

HWND CWndAttributes::_FindGroupRadio(HWND radio)
{
    HWND w = radio;
    while (w && IsRadio(w) && !StartsGroup(w)) {
        HWND previous = ::GetWindow(w, GW_HWNDPREV);
        if (!previous)
            break;
        w = previous;
    }
    return w;
}

void CWndAttributes::_SetRadio(uint32_t h)
{
    auto* c = As<CDynCtrlRadio>(h);
    if (!c)
        return;
    HWND mine = c->m_button.GetSafeHwnd();
    for (HWND w = _FindGroupRadio(mine); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (!IsRadio(w) || (w != _FindGroupRadio(mine) && StartsGroup(w)))
            break;
        if (::SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED) {
            ::SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
            break;
        }
    }
    c->m_button.SetCheck(BST_CHECKED);
}

uint32_t CWndAttributes::_GetRadio(uint32_t h)
{
    auto* c = As<CDynCtrlRadio>(h);
    if (!c)
        return ~0u;
    uint32_t count = 0;
    HWND mine = c->m_button.GetSafeHwnd();
    for (HWND w = mine; w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (w != mine && StartsGroup(w))
            break;
        if (!IsRadio(w))
            continue;
        if (::SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return count;
        ++count;
    }
    return ~0u;
}

void CWndAttributes::_SetStatic(uint32_t h, const wchar_t* text)
{
    if (auto* c = As<CDynCtrlStatic>(h))
        c->SetLabel(CString(text ? text : L""));
}

bool CWndAttributes::_GetColor(uint32_t h, MColor& colour) const
{
    auto* c = As<CDynCtrlColor>(h);
    if (!c)
        return false;
    colour = c->m_button.m_color;
    return true;
}

MColor CWndAttributes::_GetColor(uint32_t h) const
{
    MColor colour;
    _GetColor(h, colour);
    return colour;
}

void CWndAttributes::_SetColor(uint32_t h, const MColor& colour)
{
    auto* c = As<CDynCtrlColor>(h);
    if (!c)
        return;
    c->m_button.m_color = colour;
    auto channel = [](float v) { return static_cast<BYTE>(static_cast<unsigned>(v * 255.0f + 0.5f) & 0xFFu); };
    c->m_button.SetColor(RGB(channel(colour.red), channel(colour.green), channel(colour.blue)), true);
}

bool CWndAttributes::_GetMaterial(uint32_t h, MMaterial& material)
{
    auto* c = As<CDynCtrlMaterial>(h);
    if (!c)
        return false;
    material = c->m_button.GetMaterial();
    return true;
}

MMaterial CWndAttributes::_GetMaterial(uint32_t h)
{
    MMaterial material;
    _GetMaterial(h, material);
    return material;
}

void CWndAttributes::_SetMaterial(uint32_t h, const MMaterial& material)
{
    if (auto* c = As<CDynCtrlMaterial>(h)) {
        c->m_button.GetMaterial() = material;
        c->m_button.SetColor(material.GetDiffuse() & 0xFFFFFFu, true);
    }
}

CComboBox* CWndAttributes::_GetComboBoxCtrl(uint32_t h)
{
    auto* c = As<CDynCtrlComboBox>(h);
    return c ? &c->m_combo : nullptr;
}

CListBox* CWndAttributes::_GetListBoxCtrl(uint32_t h)
{
    auto* c = As<CDynCtrlListBox>(h);
    return c ? &c->m_list : nullptr;
}

// ---- visibility and state -------------------------------------------------------------------

void CWndAttributes::_SetTopicVisible(uint32_t topic, bool visible)
{
    if (CDynCtrlTopic* t = _GetTopicFromHandle(topic))
        t->Show(visible);
}

void CWndAttributes::_SetTopicExpanded(uint32_t topic, bool expanded)
{
    if (CDynCtrlTopic* t = _GetTopicFromHandle(topic))
        t->SetExpanded(expanded);
}

void CWndAttributes::_SetControlVisible(uint32_t h, bool visible)
{
    if (CDynCtrl* c = _GetControlFromHandle(h))
        c->Show(visible);
}

void CWndAttributes::_EnableControl(uint32_t h, bool enable)
{
    if (CDynCtrl* c = _GetControlFromHandle(h))
        c->Enable(enable);
}

void CWndAttributes::_ChangeLabel(uint32_t h, const CString& label)
{
    if (CDynCtrl* c = _GetControlFromHandle(h))
        c->SetLabel(label);
}

void CWndAttributes::_UpdatePosition(uint32_t h)
{
    if (CDynCtrl* c = _GetControlFromHandle(h))
        c->Place(c->m_column, c->m_row, c->m_span);
}

long CWndAttributes::_GetRowIndex(uint32_t h) const
{
    const CDynCtrl* c = _GetControlFromHandle(h);
    return c ? c->m_row : -1;
}
