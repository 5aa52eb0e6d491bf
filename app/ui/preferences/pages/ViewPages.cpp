/*
 * Connects four view pages with their preferences: renderer, lighting, wireframe and rulers. The
 * renderer page splits one stored type id into a radio choice, a software variant and a buffer
 * object flag, and joins them again when it stores; its rule greys whatever does not fit the
 * choice or cannot run here. The lighting page works live: every scroll writes the preferences,
 * redraws the views and reads the values back. The wireframe and rulers pages only copy values
 * between members and preferences.
 */
#include "ui/preferences/pages/ViewPages.h"

#include <cmath>

#include "platform/win/system/SystemFacts.h"
#include "render/Render.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/PreferencesDialog.h"

namespace {

const wchar_t* const kRenderer = L"Visualisation/Renderer";
const wchar_t* const kLighting = L"Visualisation/Lighting";

// The structure's size must be filled in before the call, or GetVersionExW fails, and a failure
// counts as an older system.
bool WindowsSixOrLater()
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) && info.dwMajorVersion >= 6;
}

void SetItemNumber(CWnd& page, int id, int value)
{
    CString text;
    text.Format(L"%d", value);
    page.SetDlgItemText(id, text);
}

void EnableItem(CWnd& page, int id, bool enable)
{
    if (CWnd* item = page.GetDlgItem(id))
        item->EnableWindow(enable);
}

} // namespace

// ------------------------------------------------------------------ renderer

BEGIN_MESSAGE_MAP(CPreferencesPageRPRenderer, CPreferencesPageRP)
ON_BN_CLICKED(1063, OnEnableRule)
ON_BN_CLICKED(5876, OnEnableRule)
ON_BN_CLICKED(5877, OnEnableRule)
ON_BN_CLICKED(5878, OnEnableRule)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

int32_t CPreferencesPageRPRenderer::TypeOfChoice(int choice, int variant, bool bufferObjects)
{
    switch (choice) {
    case 0:
        return variant == 1 ? kRenderSoftwareDirectDraw : kRenderSoftware;
    case 1:
        return bufferObjects ? kRenderOpenGLBufferObjects : kRenderOpenGLVertexArrays;
    case 2:
        return kRenderDirect3D7Hardware;
    case 3:
        return kRenderDirect3D9Hardware;
    default:
        return 0;
    }
}

// Writes only the detail that belongs to the type found and leaves the other as the caller had it.
// A stored Direct3D 9 type returns 3 and touches neither, so the caller's values remain as the
// preset should the user change to software or OpenGL. An unknown id gives -1, which selects no
// radio button.
int CPreferencesPageRPRenderer::ChoiceOfType(int32_t type, int& variant, int& bufferObjects)
{
    switch (type) {
    case kRenderSoftware:
    case kRenderSoftwareDirectDraw:
        variant = type == kRenderSoftwareDirectDraw ? 1 : 0;
        return 0;
    case kRenderOpenGLVertexArrays:
    case kRenderOpenGLBufferObjects:
        bufferObjects = type == kRenderOpenGLBufferObjects ? 1 : 0;
        return 1;
    case kRenderDirect3D7Hardware:
        return 2;
    case kRenderDirect3D9Hardware:
        return 3;
    default:
        return -1;
    }
}

BOOL CPreferencesPageRPRenderer::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Each choice is asked about in its plain form: software without DirectDraw, OpenGL with
    // vertex arrays. DirectDraw gets a flag of its own because it is greyed on its own. Without
    // the hook the flags keep their initial values.
    if (const auto& runs = PreferencesHooks().rendererUsable) {
        for (int choice = 0; choice < 4; ++choice)
            m_choiceRuns[choice] = runs(TypeOfChoice(choice, 0, false));
        m_directDrawRuns = runs(kRenderSoftwareDirectDraw);
    }
    // Set before _UpdateControls, which overwrites it only when an OpenGL type is stored. For the
    // other types this is the preset: buffer objects from Windows version 6 on.
    m_bufferObjects = WindowsSixOrLater() && PreferenceValue<int32_t>(kRenderer, L"type") != kRenderOpenGLVertexArrays;
    _UpdateControls();
    if (m_slider.GetSafeHwnd()) {
        m_slider.SetRange(1, 25);
        m_slider.SetPos(10);
    }
    return TRUE;
}

void CPreferencesPageRPRenderer::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 5508, m_slider);
    DDX_Radio(dx, 1063, m_choice);
    DDX_Radio(dx, 4923, m_variant);
    DDX_Check(dx, 4925, m_bufferObjects);
    DDX_Check(dx, 4924, m_noFrameCache);
    DDX_Check(dx, 4927, m_smoothShading);
    DDX_Check(dx, 4841, m_materialEditor);
    DDX_Check(dx, 4843, m_staticArrays);
    DDX_Check(dx, 4842, m_fastRender);
    DDX_Slider(dx, 5508, m_frameRate);
}

bool CPreferencesPageRPRenderer::_UpdateControls()
{
    m_choice = ChoiceOfType(PreferenceValue<int32_t>(kRenderer, L"type"), m_variant, m_bufferObjects);
    m_noFrameCache = PreferenceValue<bool>(kRenderer, L"opengl_disable_frame_cache");
    m_smoothShading = PreferenceValue<bool>(L"Visualisation/General", L"enable_smooth_shading");
    m_materialEditor = PreferenceValue<bool>(L"General/Other", L"use_material_editor");
    m_staticArrays = PreferenceValue<bool>(kRenderer, L"static_vertex_arrays");
    m_fastRender = PreferenceValue<bool>(kRenderer, L"fast_render");
    m_frameRate = int(PreferenceValue<float>(kRenderer, L"minimum_framerate"));
    // The order matters: OnEnableRule starts by reading the controls back, so the loaded values
    // must be in them first, or the old contents would replace the members just set.
    UpdateData(FALSE);
    OnEnableRule();
    return true;
}

// Reads all controls into the members, then derives the states. With OpenGL, choice 1, the
// software variants 4923 and 4926 are greyed and 4924 and 4925 enabled. With no radio button set
// the choice is -1, which is not software, so 4927 and 4841 stay enabled.
void CPreferencesPageRPRenderer::OnEnableRule()
{
    UpdateData(TRUE);
    // A back-end this machine cannot run is greyed; stored, it stays chosen (greyed) and is
    // kept unless another is picked.
    const int radios[4] = {1063, 5876, 5877, 5878};
    for (int choice = 0; choice < 4; ++choice)
        EnableItem(*this, radios[choice], m_choiceRuns[choice]);
    for (int id : {4923, 5879})
        EnableItem(*this, id, m_choice == 0);
    EnableItem(*this, 4926, m_choice == 0 && m_directDrawRuns);
    for (int id : {4924, 4925})
        EnableItem(*this, id, m_choice == 1);
    for (int id : {4927, 4841})
        EnableItem(*this, id, m_choice != 0);
    SetItemNumber(*this, 5509, m_frameRate);
}

void CPreferencesPageRPRenderer::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // The base class handles the scroll first; the rule then reads the slider's position and
    // writes the number beside it.
    CPreferencesPageRP::OnHScroll(code, pos, bar);
    OnEnableRule();
}

bool CPreferencesPageRPRenderer::_UpdateValues()
{
    // No control stands for this flag; storing the page turns it off.
    SetPreferenceValue(kRenderer, L"direct3d_use_vertex_buffers", false);
    // An id the page does not offer stays while nothing was chosen.
    if (const int32_t type = TypeOfChoice(m_choice, m_variant, m_bufferObjects == BST_CHECKED))
        SetPreferenceValue(kRenderer, L"type", type);
    SetPreferenceValue(kRenderer, L"opengl_disable_frame_cache", m_noFrameCache == BST_CHECKED);
    SetPreferenceValue(L"Visualisation/General", L"enable_smooth_shading", m_smoothShading == BST_CHECKED);
    SetPreferenceValue(L"General/Other", L"use_material_editor", m_materialEditor == BST_CHECKED);
    SetPreferenceValue(kRenderer, L"static_vertex_arrays", m_staticArrays == BST_CHECKED);
    SetPreferenceValue(kRenderer, L"fast_render", m_fastRender == BST_CHECKED);
    SetPreferenceValue(kRenderer, L"minimum_framerate", float(m_frameRate));
    return true;
}

void CPreferencesPageRPRenderer::ResetToDefaults()
{
    ResetPreferences(kRenderer, {L"opengl_disable_frame_cache", L"direct3d_use_vertex_buffers", L"type"});
    ResetPreferences(L"Visualisation/General", {L"enable_smooth_shading"});
    ResetPreferences(L"General/Other", {L"use_material_editor"});
    ResetPreferences(kRenderer, {L"static_vertex_arrays", L"fast_render", L"minimum_framerate"});
}

// ------------------------------------------------------------------ lighting

namespace {

// One light of the lighting page: its slider, the label with the number, the caption, and the tag
// of its colour.
struct LightRow {
    int slider, label, caption;
    const wchar_t* tag;
};
// Entry i belongs to m_sliders[i], in the exchange as well as in loading and storing.
const LightRow kLights[3] = {
    {1373, 4906, 4683, L"ambient"}, {4905, 4907, 4684, L"diffuse"}, {1376, 4908, 4685, L"specular"}};

} // namespace

BEGIN_MESSAGE_MAP(CPreferencesPageRPLighting, CPreferencesPageRP)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

BOOL CPreferencesPageRPLighting::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The range comes before _UpdateControls sets the positions, because a slider holds a position
    // within its current range.
    for (CSliderCtrl& slider : m_sliders)
        slider.SetRange(0, 100);
    _UpdateControls();
    // The software back-ends draw without this light: it is shown, not edited.
    const int32_t type = PreferenceValue<int32_t>(kRenderer, L"type");
    const bool enable = type != kRenderSoftware && type != kRenderSoftwareDirectDraw;
    for (const LightRow& row : kLights) {
        EnableItem(*this, row.slider, enable);
        EnableItem(*this, row.caption, enable);
    }
    return TRUE;
}

void CPreferencesPageRPLighting::DoDataExchange(CDataExchange* dx)
{
    for (int i = 0; i < 3; ++i)
        DDX_Control(dx, kLights[i].slider, m_sliders[i]);
}

// A light is shown as one brightness, taken from the red part: a stored 0.4 gives position 40 and
// the label 40. Sliders without a window are passed over.
bool CPreferencesPageRPLighting::_UpdateControls()
{
    for (int i = 0; i < 3; ++i) {
        if (!m_sliders[i].GetSafeHwnd())
            continue;
        // Rounded: a stored 0.53f is 52.99..., and truncating it would store 0.52 at the next scroll.
        m_sliders[i].SetPos(int(std::lround(PreferenceValue<MColor>(kLighting, kLights[i].tag).red * 100)));
        SetItemNumber(*this, kLights[i].label, m_sliders[i].GetPos());
    }
    return true;
}

bool CPreferencesPageRPLighting::_UpdateValues()
{
    for (int i = 0; i < 3; ++i) {
        auto* light = PreferenceSimple<MColor>(kLighting, kLights[i].tag);
        if (!light || !m_sliders[i].GetSafeHwnd())
            continue;
        // Starts from the stored colour, then gives red, green and blue the same value, so the
        // light becomes a grey: position 53 stores 0.53 in all three.
        MColor colour = light->GetValue();
        colour.red = colour.green = colour.blue = m_sliders[i].GetPos() / 100.0f;
        light->SetValue(colour);
    }
    RedrawViewsNow();
    return true;
}

// Storing and loading again is stable thanks to the rounding: position 53 stores 0.53 and comes
// back as 53, so the slider does not jump under the user's hand. Since each scroll stores, the
// preferences change before the page is left.
void CPreferencesPageRPLighting::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    CPreferencesPageRP::OnHScroll(code, pos, bar);
    _UpdateValues();
    _UpdateControls();
}

// The sliders still show the old values afterwards. _UpdateControls has to run before the next
// _UpdateValues, which would otherwise store the old positions over the defaults.
void CPreferencesPageRPLighting::ResetToDefaults()
{
    ResetPreferences(kLighting, {L"ambient", L"specular", L"diffuse"});
    RedrawViewsNow();
}

// ------------------------------------------------------------------ wireframe, rulers

void CPreferencesPageRPWireframe::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, 4929, m_angle);
}

// Loads the member only; the edit shows it at the next UpdateData(FALSE).
bool CPreferencesPageRPWireframe::_UpdateControls()
{
    m_angle = PreferenceValue<int32_t>(L"Visualisation/Wireframe", L"wireframe_angle");
    return true;
}

bool CPreferencesPageRPWireframe::_UpdateValues()
{
    SetPreferenceValue<int32_t>(L"Visualisation/Wireframe", L"wireframe_angle", m_angle);
    return true;
}

void CPreferencesPageRPWireframe::ResetToDefaults()
{
    ResetPreferences(L"Visualisation/Wireframe", {L"wireframe_angle"});
}

void CPreferencesPageRPRulers::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, 6823, m_bottom);
    DDX_Check(dx, 6824, m_left);
}

bool CPreferencesPageRPRulers::_UpdateControls()
{
    m_bottom = PreferenceValue<bool>(L"Visualisation/Rulers", L"bottom");
    m_left = PreferenceValue<bool>(L"Visualisation/Rulers", L"left");
    return true;
}

// Stores what the last exchange left in the members, so the check boxes must have been read with
// UpdateData(TRUE) first.
bool CPreferencesPageRPRulers::_UpdateValues()
{
    SetPreferenceValue(L"Visualisation/Rulers", L"bottom", m_bottom == BST_CHECKED);
    SetPreferenceValue(L"Visualisation/Rulers", L"left", m_left == BST_CHECKED);
    return true;
}

void CPreferencesPageRPRulers::ResetToDefaults()
{
    ResetPreferences(L"Visualisation/Rulers", {L"bottom", L"left"});
}
