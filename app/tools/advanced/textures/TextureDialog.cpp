/*
 * Runs the modeless dialog that edits the current texture live. Reload copies the texture's
 * parameters into members and controls; an edit goes the other way, through the members and
 * ReadParameters to the controller, with flags naming the fields to write. Slider moves for size
 * and rotation, and picked edges, are written into the matching edit field first, so they share
 * the path of a typed value. OK commits and Cancel takes the edit back, but both only hide the
 * window, which is refreshed when shown again. The flags m_coupling, m_sliding and g_inNotice keep
 * these paths from entering themselves.
 */
#include "tools/advanced/textures/TextureDialog.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "kernel/mesh/textures/MStlTexture.h"
#include "platform/mfc/CString.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "tools/advanced/textures/TextureEditController.h"
#include "tools/advanced/textures/TextureModes.h"
#include "ui/mouse/DlgOpenImage.h"
#include "ui/mouse/MouseManager.h"

namespace Textures {

namespace {

// Notices are not handled inside one another.
bool g_inNotice = false;

constexpr UINT kNumericEdits[] = {CDlgTexture::kTileWidth, CDlgTexture::kTileHeight, CDlgTexture::kRotation,
                                  CDlgTexture::kSizeU,     CDlgTexture::kSizeV,      CDlgTexture::kOffsetStep,
                                  CDlgTexture::kRotationInTurn, CDlgTexture::kStepSpin};
constexpr UINT kSliders[] = {CDlgTexture::kSizeUSlider, CDlgTexture::kSizeVSlider, CDlgTexture::kRotationSlider,
                             CDlgTexture::kOffsetUSlider, CDlgTexture::kOffsetVSlider};
// Enabled only while there is a texture to edit.
constexpr UINT kTextureControls[] = {CDlgTexture::kImage,         CDlgTexture::kName,          CDlgTexture::kAlign,
                                     CDlgTexture::kUniform,       CDlgTexture::kOffsetUPlus,   CDlgTexture::kOffsetUMinus,
                                     CDlgTexture::kOffsetVPlus,   CDlgTexture::kOffsetVMinus,  CDlgTexture::kResetOffsets,
                                     CDlgTexture::kApply,         IDOK,                        CDlgTexture::kTile};

MMouseManager* Mouse() { return MMouseManager::GetInstance(); }

// An angle brought into [0, 360) by whole turns; fmod rather than repeated turns, so a huge
// typed angle cannot keep the loop going.
double InOneTurn(double degrees)
{
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 below, while 450 gives 90.
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0)
        angle += 360;
    // A tiny negative angle plus 360 can round to exactly 360, which belongs to the next turn.
    return angle >= 360 ? 0 : angle;
}

void RedrawViews() { CorvanCore::RedrawAllViews(); }

} // namespace

CDlgTexture::CDlgTexture(TextureEditController& controller, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), DialogWithLog(this), m_controller(controller)
{
    // The provider captures this, so the destructor has to clear it before the object goes.
    m_controller.SetLogProvider([this] { return BuildLogText(); });
}

CDlgTexture::~CDlgTexture()
{
    m_controller.SetLogProvider(nullptr);
    if (m_alignMode)
        m_alignMode->RemoveListener(this);
    m_controller.GetNotifier().RemoveListener(this);
    // Destroyed here, while WindowProc of this class still receives the messages; in a base
    // destructor it no longer would.
    if (m_hWnd)
        DestroyWindow();
}

bool CDlgTexture::CreateHidden()
{
    if (!Create(kTemplate, m_pParentWnd))
        return false;
    ShowWindow(SW_HIDE);
    return true;
}

BOOL CDlgTexture::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    for (UINT group : {kSizeGroup, kRotationGroup, kOffsetGroup})
        if (GetDlgItem(int(group)))
            AddDropContainer(nullptr, group, false, true, true);
    if (GetDlgItem(int(kProjectionGroup)))
        AddDropContainer(nullptr, kProjectionGroup, true, false, true);
    InitDropContainers();
    m_controller.GetNotifier().AddListener(this);
    SetEnabled(true);
    // The position in the list serves as the type, 0 planar and 1 cylindrical, so the order of the
    // texts matters.
    for (UINT text : {kPlanarText, kCylindricalText}) {
        CString item;
        item.LoadString(text);
        SendDlgItemMessage(int(kType), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.GetString()));
    }
    // Offset sliders have their zero at 100 and the rotation slider at 180. The ranges must be set
    // before Reload, since a trackbar limits each position to its range.
    for (UINT id : {kSizeUSlider, kSizeVSlider, kOffsetUSlider, kOffsetVSlider})
        SendDlgItemMessage(int(id), TBM_SETRANGE, TRUE, MAKELPARAM(0, 200));
    SendDlgItemMessage(int(kRotationSlider), TBM_SETRANGE, TRUE, MAKELPARAM(0, 360));
    SendDlgItemMessage(int(kSizeUSlider), TBM_SETTICFREQ, 5, 0);
    Reload();
    return TRUE;
}

int CDlgTexture::Slider(UINT id) const { return int(SendDlgItemMessage(int(id), TBM_GETPOS)); }

void CDlgTexture::SetSlider(UINT id, int position) { SendDlgItemMessage(int(id), TBM_SETPOS, TRUE, position); }

float CDlgTexture::ReadFloat(UINT id, float fallback) const
{
    CString text;
    GetDlgItemText(int(id), text);
    std::wstring s = text.GetString();
    // A comma typed as the decimal separator reads as a point.
    std::replace(s.begin(), s.end(), L',', L'.');
    wchar_t* end = nullptr;
    const double value = std::wcstod(s.c_str(), &end);
    // Text that does not start with a number, an empty field, infinity and NaN all give the
    // fallback. Anything after the number is ignored, so "12 mm" reads as 12.
    if (end == s.c_str() || !std::isfinite(value))
        return fallback;
    return float(value);
}

void CDlgTexture::WriteFloat(UINT id, double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.4f", value);
    SetDlgItemText(int(id), text);
}

// Shows the members in the controls. Both angle fields come from m_rotation: -90 appears as -90 in
// one and as 270 in the other.
void CDlgTexture::WriteFields()
{
    WriteFloat(kTileWidth, m_sizes.tileWidth);
    WriteFloat(kTileHeight, m_sizes.tileHeight);
    WriteFloat(kSizeU, m_sizes.sizeU);
    WriteFloat(kSizeV, m_sizes.sizeV);
    WriteFloat(kRotation, m_rotation);
    WriteFloat(kRotationInTurn, InOneTurn(m_rotation));
    WriteFloat(kOffsetStep, m_offsetStep);
    CheckDlgButton(int(kUniform), m_sizes.uniform ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kTile), m_tile ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessage(int(kType), CB_SETCURSEL, WPARAM(m_type));
}

// Takes the members afresh from the current texture, or resets them when there is none. Values not
// yet applied are lost, so call it only when the texture is the one to believe.
void CDlgTexture::Reload()
{
    MStlTexture* texture = m_controller.GetCurrent();
    if (texture) {
        const TextureParameters p = m_controller.GetParameters(texture, kParamAll);
        m_rotation = std::clamp(p.rotation, -180.0f, 180.0f);
        // Size is a percentage and the inverse of scale: scale 2 shows as 50, and 0.5 as 200. A
        // zero scale, which cannot be inverted, shows as 100.
        m_sizes.sizeU = p.scaleU != 0 ? 100.0 / p.scaleU : 100;
        m_sizes.sizeV = p.scaleV != 0 ? 100.0 / p.scaleV : 100;
        // The reference sizes start out equal to the tile sizes just computed: a bitmap width of
        // 40 at 50 percent gives 20 for both.
        m_sizes.tileWidth = m_sizes.referenceWidth = p.bitmapWidth * m_sizes.sizeU / 100;
        m_sizes.tileHeight = m_sizes.referenceHeight = p.bitmapHeight * m_sizes.sizeV / 100;
        m_sizes.uniform = p.scaleU == p.scaleV;
        m_offsetU = p.offsetU;
        m_offsetV = p.offsetV;
        m_tile = p.tile;
        m_type = p.type == 1 ? 1 : 0;
        // No control shows this value; it is kept so that ReadParameters can hand it back
        // unchanged.
        m_keepHeight = p.keepHeight;
        SetDlgItemText(int(kName), p.name.c_str());
    } else {
        m_sizes = TextureSizes();
        m_rotation = m_offsetU = m_offsetV = 0;
        m_tile = false;
        m_type = 0;
        SetDlgItemText(int(kName), L"");
    }
    if (!m_hWnd)
        return;
    WriteFields();
    SetSliders();
    UpdateEnabled();
}

void CDlgTexture::SetSliders()
{
    // While a slider is being dragged the size sliders are left alone, or the rounded size would
    // pull the thumb from under the mouse.
    if (!m_sliding) {
        SetSlider(kSizeUSlider, SizeToSliderPosition(m_sizes.sizeU));
        SetSlider(kSizeVSlider, SizeToSliderPosition(m_sizes.sizeV));
    }
    // Rotation and V run against their sliders: a rotation of 90 sits at 90, -90 at 270, and a V
    // offset of 0.25 at 75, where the same U offset sits at 125. Offsets beyond one tile rest at
    // the slider's end while the member keeps the full value.
    SetSlider(kRotationSlider, int(std::lround(180 - m_rotation)));
    SetSlider(kOffsetUSlider, int(std::lround(m_offsetU * 100 + 100)));
    SetSlider(kOffsetVSlider, int(std::lround(100 - m_offsetV * 100)));
}

void CDlgTexture::UpdateEnabled()
{
    const BOOL on = m_controller.GetCurrent() ? TRUE : FALSE;
    auto enable = [this](UINT id, BOOL state) {
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(state);
    };
    for (UINT id : kNumericEdits)
        enable(id, on);
    for (UINT id : kSliders)
        enable(id, on);
    for (UINT id : kTextureControls)
        enable(id, on);
    // The type stays selectable without a texture; Apply then does nothing.
    enable(kType, TRUE);
    // The properties edit a record; a texture without one gets it on the textures page.
    enable(k3D, m_controller.Find3DTexture(m_controller.GetCurrent()) ? TRUE : FALSE);
}

// Gathers a full set of parameters whichever flags are applied. Name, tile and type come from the
// controls; offsets, rotation and sizes come from the members, so a number still being typed does
// not count until its field is left.
TextureParameters CDlgTexture::ReadParameters()
{
    TextureParameters p;
    CString name;
    GetDlgItemText(int(kName), name);
    p.name = name.GetString();
    p.offsetU = m_offsetU;
    p.offsetV = m_offsetV;
    p.rotation = m_rotation;
    p.tile = IsDlgButtonChecked(int(kTile)) == BST_CHECKED;
    const LRESULT type = SendDlgItemMessage(int(kType), CB_GETCURSEL);
    p.type = type == 1 ? 1 : 0;
    p.keepHeight = m_keepHeight;
    // The inverse of the conversion in Reload: size 50 gives scale 2.
    p.scaleU = float(100.0 / m_sizes.sizeU);
    p.scaleV = float(100.0 / m_sizes.sizeV);
    // The dialog shows no 3D switch: an apply of every field keeps the record as it is.
    p.displacement = m_controller.Find3DTexture(m_controller.GetCurrent()) != nullptr;
    return p;
}

void CDlgTexture::Apply(uint32_t flags)
{
    MStlTexture* texture = m_controller.GetCurrent();
    if (!texture || !flags)
        return;
    m_controller.ApplyParameters(ReadParameters(), texture, flags);
    RedrawViews();
}

void CDlgTexture::FieldLeft(UINT id)
{
    // Blocks a second entry while the fields are being rewritten below.
    if (m_coupling)
        return;
    m_coupling = true;
    // Read first, because the size setters work with the uniform state held in m_sizes.
    m_sizes.uniform = IsDlgButtonChecked(int(kUniform)) == BST_CHECKED;
    uint32_t flags = 0;
    switch (id) {
    case kTileWidth: flags = m_sizes.SetTileWidth(ReadFloat(id, float(m_sizes.tileWidth))); break;
    case kTileHeight: flags = m_sizes.SetTileHeight(ReadFloat(id, float(m_sizes.tileHeight))); break;
    case kSizeU: flags = m_sizes.SetSizeU(ReadFloat(id, float(m_sizes.sizeU))); break;
    case kSizeV: flags = m_sizes.SetSizeV(ReadFloat(id, float(m_sizes.sizeV))); break;
    case kRotation:
        // This field clamps where the other one wraps: 200 typed here becomes 180, but 200 in the
        // turn field becomes -160.
        m_rotation = std::clamp(ReadFloat(id, m_rotation), -180.0f, 180.0f);
        flags = kParamRotation;
        break;
    case kRotationInTurn: {
        // The same direction as the angle field can show it: 270 in a turn is -90 there.
        const double turn = InOneTurn(ReadFloat(id, float(InOneTurn(m_rotation))));
        m_rotation = float(turn > 180 ? turn - 360 : turn);
        flags = kParamRotation;
        break;
    }
    // The step belongs to the dialog and not to the texture, so flags stays 0 and Apply returns at
    // once.
    case kOffsetStep: m_offsetStep = std::max(0.0f, ReadFloat(id, m_offsetStep)); break;
    default: break;
    }
    WriteFields();
    SetSliders();
    m_coupling = false;
    // Comes after the members are complete, since ReadParameters takes the values from them.
    // Without a usable field id the flags are 0 and nothing is applied.
    Apply(flags);
}

void CDlgTexture::SliderMoved(UINT id)
{
    if (m_sliding)
        return;
    // The size sliders keep where they are dragged to while their fields follow them.
    m_sliding = true;
    const int position = Slider(id);
    switch (id) {
    case kSizeUSlider:
    case kSizeVSlider: {
        const bool u = id == kSizeUSlider;
        // The value goes through the edit field, so the slider gets the same coupling, limits and
        // flags as typing.
        WriteFloat(u ? kSizeU : kSizeV, SliderPositionToSize(position));
        FieldLeft(u ? kSizeU : kSizeV);
        // SetSliders skips both size sliders during a drag, so the partner of a uniform pair has
        // to be moved here. FieldLeft has just refreshed the uniform state.
        if (m_sizes.uniform)
            SetSlider(u ? kSizeVSlider : kSizeUSlider, position);
        break;
    }
    case kRotationSlider:
        WriteFloat(kRotation, 180 - position);
        FieldLeft(kRotation);
        break;
    case kOffsetUSlider:
        m_offsetU = (position - 100) / 100.0f;
        Apply(kParamOffsetU);
        break;
    case kOffsetVSlider:
        // Mirrors SetSliders: position 75 gives 0.25 and position 100 gives 0.
        m_offsetV = -(position - 100) / 100.0f;
        Apply(kParamOffsetV);
        break;
    default: break;
    }
    m_sliding = false;
}

void CDlgTexture::StepSpun(int delta)
{
    // Starts from the text in the field, so a step typed but not yet left is counted. A delta of
    // -1 raises the step by 1, and it stops at 0.
    m_offsetStep = std::max(0.0f, ReadFloat(kOffsetStep, m_offsetStep) - float(delta));
    WriteFloat(kOffsetStep, m_offsetStep);
}

// Takes the route of the angle field, so the value is clamped to -180 to 180, shown and applied.
void CDlgTexture::SetRotation(float degrees)
{
    WriteFloat(kRotation, degrees);
    FieldLeft(kRotation);
}

void CDlgTexture::OpenImage()
{
    CDlgOpenImage dialog(this, true);
    if (dialog.DoModal() != IDOK)
        return;
    const std::wstring path = dialog.GetPathName().GetString();
    if (!path.empty())
        m_controller.CreateTextureFromFile(path);
    // Runs even for an empty path, so the fields match whichever texture is current afterwards.
    Reload();
}

void CDlgTexture::Open3DProperties()
{
    if (!m_controller.Find3DTexture(m_controller.GetCurrent()))
        return;
    CDlg3DTextureProperties properties(m_controller, this);
    properties.DoModal();
    // The 3D button depends on the record just edited, so its state is worked out again.
    UpdateEnabled();
}

void CDlgTexture::ToggleAlignMode()
{
    MMouseManager* mouse = Mouse();
    if (!mouse)
        return;
    if (mouse->IsModeActive(kAlignMode)) {
        EndAlignMode();
        return;
    }
    // Activation may yield null or a mode of another type; the button is then unchecked again and
    // no listener is added.
    auto* mode = dynamic_cast<MMouseAlignWireframe*>(mouse->ActivateMode(kAlignMode));
    if (!mode) {
        CheckDlgButton(int(kAlign), BST_UNCHECKED);
        return;
    }
    m_alignMode = mode;
    mode->AddListener(this);
    CheckDlgButton(int(kAlign), BST_CHECKED);
}

void CDlgTexture::EndAlignMode()
{
    // The dialog stops listening and forgets the mode before it is popped, so a notice sent while
    // the mode ends does not come back here.
    if (m_alignMode)
        m_alignMode->RemoveListener(this);
    m_alignMode = nullptr;
    if (m_hWnd)
        CheckDlgButton(int(kAlign), BST_UNCHECKED);
    MMouseManager* mouse = Mouse();
    // PopMode names no mode, so it is called only while the align mode is the active one; under
    // another mode it is left in place.
    if (mouse && mouse->IsModeActive(kAlignMode) && mouse->GetActiveModeIndex() == kAlignMode)
        mouse->PopMode(true);
}

BOOL CDlgTexture::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Edits are taken when a field loses the focus, not at each key, so a half-typed number is
    // never applied.
    if (code == EN_KILLFOCUS) {
        if (id == kTileWidth || id == kTileHeight || id == kSizeU || id == kSizeV || id == kRotation ||
            id == kRotationInTurn || id == kOffsetStep) {
            FieldLeft(id);
            return TRUE;
        }
        if (id == kName) {
            Apply(kParamName);
            return TRUE;
        }
    }
    if (id == kType && code == CBN_SELCHANGE) {
        m_type = int(SendDlgItemMessage(int(kType), CB_GETCURSEL));
        UpdateEnabled();
        // A new type writes every field, not just the type.
        Apply(kParamAll);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return CDialogCorvan::OnCommand(wParam, lParam);
    // These divide the offset step below, so a missing tile size counts as 1.
    const float tileWidth = float(m_sizes.tileWidth > 0 ? m_sizes.tileWidth : 1);
    const float tileHeight = float(m_sizes.tileHeight > 0 ? m_sizes.tileHeight : 1);
    switch (id) {
    case kApply:
        // Commits but stays open, unlike OnOK, and then shows what the controller holds.
        m_controller.CommitEdit(true);
        Reload();
        return TRUE;
    case kImage: OpenImage(); return TRUE;
    case k3D: Open3DProperties(); return TRUE;
    case kAlign: ToggleAlignMode(); return TRUE;
    case kTile: Apply(kParamTile); return TRUE;
    // Ticking the box changes no size by itself; the next size edit uses it.
    case kUniform: m_sizes.uniform = IsDlgButtonChecked(int(kUniform)) == BST_CHECKED; return TRUE;
    case kResetOffsets:
        m_offsetU = m_offsetV = 0;
        SetSliders();
        Apply(kParamOffsetU | kParamOffsetV);
        return TRUE;
    case kOffsetUPlus:
    case kOffsetUMinus:
        // Offsets are fractions of a tile: a step of 5 on a tile 20 wide moves the offset by 0.25.
        m_offsetU += (id == kOffsetUPlus ? 1 : -1) * m_offsetStep / tileWidth;
        SetSliders();
        Apply(kParamOffsetU);
        return TRUE;
    case kOffsetVPlus:
    case kOffsetVMinus:
        m_offsetV += (id == kOffsetVPlus ? 1 : -1) * m_offsetStep / tileHeight;
        SetSliders();
        Apply(kParamOffsetV);
        return TRUE;
    default: break;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

LRESULT CDlgTexture::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Trackbars report through scroll messages with their own window in lParam; it is null for a
    // scroll bar of the dialog itself. The moves arrive during the drag, so the texture follows
    // live.
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam) {
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (std::find(std::begin(kSliders), std::end(kSliders), UINT(id)) != std::end(kSliders)) {
            SliderMoved(UINT(id));
            return 0;
        }
    }
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kStepSpin && header->code == UDN_DELTAPOS) {
            StepSpun(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
            return 0;
        }
    }
    // Texture notices are ignored while the dialog is hidden, so it catches up here. The base
    // handles the message first, and a step of 0 becomes 1 so that the offset buttons have an
    // effect.
    if (message == WM_SHOWWINDOW && wParam) {
        const LRESULT result = CDialogCorvan::WindowProc(message, wParam, lParam);
        m_offsetStep = m_offsetStep > 0 ? m_offsetStep : 1;
        Reload();
        return result;
    }
    // The window can go before the object does; from then on no notice should reach a dialog
    // without controls.
    if (message == WM_DESTROY) {
        if (m_alignMode)
            m_alignMode->RemoveListener(this);
        m_alignMode = nullptr;
        m_controller.GetNotifier().RemoveListener(this);
    }
    return CDialogCorvan::WindowProc(message, wParam, lParam);
}

// Hides the window and keeps it for the next showing. The align mode must end with it, or picks
// would go on turning a texture nobody sees being edited.
void CDlgTexture::Close()
{
    EndAlignMode();
    ShowWindow(SW_HIDE);
    RedrawViews();
}

void CDlgTexture::OnOK()
{
    // Enter in a field takes the value and moves on, as a tab would.
    if (HWND focus = ::GetFocus()) {
        wchar_t kind[16] = {};
        // Only an edit field inside this dialog counts. Moving the focus on sends EN_KILLFOCUS,
        // which is what takes the value; with the focus on the OK button the edit is committed
        // instead.
        if (::GetClassNameW(focus, kind, 16) > 0 && std::wcscmp(kind, L"Edit") == 0 && ::IsChild(m_hWnd, focus)) {
            NextDlgCtrl();
            return;
        }
    }
    m_controller.CommitEdit(false);
    Close();
}

void CDlgTexture::OnCancel()
{
    // Edits have already been applied to the texture live, so hiding alone would leave them in
    // place.
    m_controller.CancelEdit();
    Close();
}

void CDlgTexture::OnNotify(INotification* notification)
{
    // The flag is shared at file scope, so a notice raised while another is handled, say by Apply,
    // is dropped and not answered with a nested Reload.
    if (g_inNotice || !m_hWnd)
        return;
    g_inNotice = true;
    if (auto* line = dynamic_cast<AlignLinePicked*>(notification)) {
        // Only a line with code 0 sets the rotation. Its two end points pass through
        // RotationFromEdge, and the angle is then applied like a typed one.
        if (line->code == 0) {
            const double a[3] = {line->line.A.x, line->line.A.y, line->line.A.z};
            const double b[3] = {line->line.B.x, line->line.B.y, line->line.B.z};
            SetRotation(RotationFromEdge(a, b));
        }
    } else if (IsWindowVisible() &&
               (dynamic_cast<TexturingTargetChanged*>(notification) || dynamic_cast<MarkingChanged*>(notification) ||
                dynamic_cast<TextureDeleted*>(notification) || dynamic_cast<ParametersChanged*>(notification))) {
        Reload();
    }
    g_inNotice = false;
}

// Passes control ids to the log writer, not the members, and the order of the calls is the order
// of the log.
void CDlgTexture::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogLabeledValue(0, 6351, int(kName));
    log.LogLabeledValue(0, 5919, int(kTileWidth));
    log.LogLabeledValue(0, 5925, int(kSizeU));
    log.LogLabeledValue(0, 5920, int(kTileHeight));
    log.LogLabeledValue(0, 5928, int(kSizeV));
    log.LogCheckBox(int(kUniform));
    log.LogLabeledValue(2, 5921, int(kRotation));
    log.Stream() << log.GetControlText(5931) << L"\r\n";
    log.LogSlider(5931, int(kOffsetUSlider));
    log.LogSlider(5931, int(kOffsetVSlider));
    log.LogComboBoxSelection(int(kType), 6328);
    log.LogCheckBox(int(kTile));
}

} // namespace Textures
