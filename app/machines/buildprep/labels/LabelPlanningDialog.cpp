/*
 * Shows the values of the selected labels in a modeless window and turns edits into previews, and
 * on OK into committed parameters. Refresh loads the manager's selection into m_parameters,
 * merging when several labels are selected, and ShowValues writes them to the controls. A change
 * notice runs ReadValues and then Preview, which sends the values with three "shared" flags to the
 * manager; a false flag leaves that value to each label. m_showing must be set while the code
 * itself fills controls, or its own writes would come back as edits. OK, Cancel and a Refresh
 * without labels end in Close, after which the object no longer exists.
 */
#include "machines/buildprep/labels/LabelPlanningDialog.h"

#include <cstdlib>

#include "common/MUserUnit.h"
#include "machines/buildprep/labels/LabelDefaults.h"
#include "machines/buildprep/labels/LabelPlanningManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/SystemFacts.h"

namespace {

int Decimals()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
}

constexpr UINT kPreviewReady = WM_APP + 0x234;

// Merge reads here the same keys that OnOK writes, so a key renamed in one place must be renamed
// in the other. T is deduced from the fallback; the font name states its type explicitly.
template <class T>
T Preference(const wchar_t* name, T fallback)
{
    return CorvanCore::GetPreference<T>(LabelPlanning::kPreferenceChapter, name, fallback);
}

} // namespace

// The two focus ranges run over the ids from kText to kDepth, so the text, height and depth edits
// must keep ids inside that span to have their placeholders cleared and restored.
BEGIN_MESSAGE_MAP(CDlgQuenlyLabelPlanning, CDialogCorvan)
ON_EN_CHANGE(CDlgQuenlyLabelPlanning::kText, OnValueChanged)
ON_EN_CHANGE(CDlgQuenlyLabelPlanning::kHeight, OnValueChanged)
ON_EN_CHANGE(CDlgQuenlyLabelPlanning::kDepth, OnValueChanged)
ON_BN_CLICKED(CDlgQuenlyLabelPlanning::kBold, OnValueChanged)
ON_BN_CLICKED(CDlgQuenlyLabelPlanning::kItalic, OnValueChanged)
ON_BN_CLICKED(CDlgQuenlyLabelPlanning::kUnderline, OnValueChanged)
ON_BN_CLICKED(CDlgQuenlyLabelPlanning::kAutoShrink, OnValueChanged)
ON_BN_CLICKED(CDlgQuenlyLabelPlanning::kAutoExpand, OnValueChanged)
ON_CBN_SELCHANGE(CDlgQuenlyLabelPlanning::kFont, OnFontChosen)
ON_BN_CLICKED(CDlgQuenlyLabelPlanning::kInsertField, OnInsertField)
ON_CBN_SELCHANGE(CDlgQuenlyLabelPlanning::kFields, OnFieldChosen)
ON_BN_CLICKED(CDlgQuenlyLabelPlanning::kDelete, OnDelete)
ON_CONTROL_RANGE(EN_SETFOCUS, CDlgQuenlyLabelPlanning::kText, CDlgQuenlyLabelPlanning::kDepth, OnFieldFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, CDlgQuenlyLabelPlanning::kText, CDlgQuenlyLabelPlanning::kDepth, OnFieldBlur)
ON_MESSAGE(kPreviewReady, OnPreviewReady)
END_MESSAGE_MAP()

CDlgQuenlyLabelPlanning::CDlgQuenlyLabelPlanning() : ModelessDialogSingleton(kTemplate, nullptr) {}

// Also the way a changed selection reaches a window that is already open: the manager's
// selectionChanged calls this, and Refresh then loads the labels again.
CDlgQuenlyLabelPlanning* CDlgQuenlyLabelPlanning::Open()
{
    CDlgQuenlyLabelPlanning* dialog = GetOrCreate(kTemplate);
    if (dialog && dialog->m_hWnd)
        dialog->Refresh();
    return dialog;
}

std::wstring CDlgQuenlyLabelPlanning::PlaceholderText() const
{
    CString text;
    text.LoadString(kPlaceholder);
    return std::wstring(text.GetString());
}

void CDlgQuenlyLabelPlanning::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Control(dx, int(kFont), m_fonts);
    DDX_Control(dx, int(kFields), m_fields);
    DDX_Control(dx, int(kHeight), m_height);
    DDX_Control(dx, int(kDepth), m_depth);
}

BOOL CDlgQuenlyLabelPlanning::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // Runs DoDataExchange, which attaches m_fonts, m_fields, m_height and m_depth to their
    // controls; the lines below need m_fields attached.
    UpdateData(FALSE);
    // OnFieldChosen uses the list index as an index into kTokens, so the list must keep the order
    // of that array. A list with the sort style would insert the wrong token.
    for (const wchar_t* token : kTokens)
        m_fields.AddString(token);
    m_fields.ShowWindow(SW_HIDE);
    // The button takes the hidden list's place; its drop-down opens from there.
    if (CWnd* button = GetDlgItem(int(kInsertField))) {
        RECT r{};
        m_fields.GetWindowRect(&r);
        ScreenToClient(&r);
        RECT b{};
        button->GetWindowRect(&b);
        button->MoveWindow(r.left, r.top, b.right - b.left, b.bottom - b.top);
    }
    const UINT styles[3] = {kBold, kItalic, kUnderline};
    m_tips.Create(this);
    for (int i = 0; i < 3; ++i) {
        CWnd* box = GetDlgItem(int(styles[i]));
        CFont* font = box ? box->GetFont() : nullptr;
        LOGFONTW face{};
        // Starts from the font the box already has, so that its face and size stay and just the
        // one attribute changes. A box without a font object keeps its look.
        if (font && font->GetObject(sizeof(face), &face)) {
            if (i == 0)
                face.lfWeight = FW_BOLD;
            else if (i == 1)
                face.lfItalic = TRUE;
            else
                face.lfUnderline = TRUE;
            // SetFont does not take the font over, which is why the fonts are members: they have
            // to live as long as the boxes that draw with them.
            if (m_styleFonts[i].CreateFontIndirect(&face))
                box->SetFont(&m_styleFonts[i]);
        }
        if (box && m_tips.m_hWnd)
            m_tips.AddTool(box, kStyleTips[i]);
    }
    if (m_tips.m_hWnd)
        m_tips.Activate(TRUE);
    for (UINT id : {kHeightUnit, kDepthUnit})
        SetDlgItemText(int(id), MUserUnit::GetInstance().GetAbbreviation());
    return TRUE;
}

BOOL CDlgQuenlyLabelPlanning::PreTranslateMessage(MSG* msg)
{
    if (m_tips.m_hWnd)
        m_tips.RelayEvent(msg);
    return CDialogCorvan::PreTranslateMessage(msg);
}

// Every shared flag is set back before Merge runs, because Merge can clear the flags but never
// sets them. With a single label they stay true and its parameters are taken as they are.
void CDlgQuenlyLabelPlanning::Refresh()
{
    LabelPlanning::LabelPlanningManager* manager = LabelPlanning::LabelPlanningManager::Get();
    const std::vector<HvnAM::Label*> labels = manager ? manager->GetSelectedLabels() : std::vector<HvnAM::Label*>{};
    if (labels.empty()) {
        // This destroys the window and with it the object, so nothing may touch a member after it.
        OnCancel();
        return;
    }
    m_multiSelection = labels.size() > 1;
    m_textShared = m_heightShared = m_depthShared = true;
    m_textEdited = false;
    if (m_multiSelection)
        Merge(labels);
    else
        m_parameters.CopyFrom(labels[0]->GetParameters());
    FillFonts();
    ShowValues();
    if (CWnd* button = GetDlgItem(int(kDelete)))
        button->ShowWindow(SW_SHOW);
    ShowWindow(SW_SHOW);
    // First shown in the frame's upper left corner, away from the view's middle where the
    // label being edited usually lies (the dialog is centred as it first shows).
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd && !m_placed) {
        m_placed = true;
        RECT frame{}, own{};
        main->GetWindowRect(&frame);
        GetWindowRect(&own);
        MoveWindow(frame.left + 24, frame.top + 96, own.right - own.left, own.bottom - own.top);
    }
}

// Starts from the first label and compares the others with it. Text, height and depth that differ
// clear their flag, so each label keeps its own. The other values have no such flag: where they
// differ, one value from the preferences stands in, and OK writes it to all the selected labels.
// For example, one bold and one plain label both become bold if the preference says so.
void CDlgQuenlyLabelPlanning::Merge(const std::vector<HvnAM::Label*>& labels)
{
    m_parameters.CopyFrom(labels[0]->GetParameters());
    bool font = true, bold = true, italic = true, underline = true, shrink = true, expand = true, mode = true;
    for (size_t i = 1; i < labels.size(); ++i) {
        const HvnAM::LabelParameters& p = labels[i]->GetParameters();
        font = font && p.font == m_parameters.font;
        bold = bold && p.bold == m_parameters.bold;
        italic = italic && p.italic == m_parameters.italic;
        underline = underline && p.underline == m_parameters.underline;
        shrink = shrink && p.autoShrink == m_parameters.autoShrink;
        expand = expand && p.autoExpand == m_parameters.autoExpand;
        mode = mode && p.mode3D == m_parameters.mode3D;
        // Once false, a flag stays false. With heights 5, 7 and 5 the second label clears
        // m_heightShared and the third cannot set it again, while m_parameters.height stays at 5
        // and is not shown.
        m_textShared = m_textShared && p.templateText == m_parameters.templateText;
        m_heightShared = m_heightShared && p.height == m_parameters.height;
        m_depthShared = m_depthShared && p.z1 == m_parameters.z1;
    }
    if (!font)
        m_parameters.font = Preference<std::wstring>(L"font_name", m_parameters.font);
    if (!bold)
        m_parameters.bold = Preference(L"bold", m_parameters.bold);
    if (!italic)
        m_parameters.italic = Preference(L"italic", m_parameters.italic);
    if (!underline)
        m_parameters.underline = Preference(L"underlined", m_parameters.underline);
    if (!shrink)
        m_parameters.autoShrink = Preference(L"autoshrink", m_parameters.autoShrink);
    if (!expand)
        m_parameters.autoExpand = Preference(L"autoexpand", m_parameters.autoExpand);
    if (!mode)
        m_parameters.mode3D =
            Preference(L"raised", true) ? HvnAM::LabelMode3D::Raised : HvnAM::LabelMode3D::Engraved;
    // The placeholder stands in for the text in m_parameters; it is kept out of the labels by
    // m_textShared being false when the values are handed on.
    if (!m_textShared)
        m_parameters.templateText = PlaceholderText();
}

void CDlgQuenlyLabelPlanning::FillFonts()
{
    // Keeps OnFontChosen and OnValueChanged from reading half-filled controls back into
    // m_parameters.
    m_showing = true;
    m_fonts.ResetContent();
    std::vector<std::wstring> families;
    LabelPlanning::EnumerateFontFamilies(families);
    LabelPlanning::DropDownWidth width(m_fonts);
    for (const std::wstring& family : families) {
        m_fonts.AddString(family.c_str());
        width.AddText(family);
    }
    // The search starts at the top of the list and ignores case, so a label whose font name
    // differs just in capitals still finds its family.
    int index = m_fonts.FindStringExact(-1, m_parameters.font.c_str());
    // A face that is not installed stays the label's choice.
    if (index < 0) {
        index = m_fonts.AddString(m_parameters.font.c_str());
        width.AddText(m_parameters.font);
    }
    m_fonts.SetCurSel(index);
    width.Apply();
    m_showing = false;
}

void CDlgQuenlyLabelPlanning::ShowValues()
{
    if (!m_hWnd)
        return;
    m_showing = true;
    const std::wstring placeholder = PlaceholderText();
    const MUserUnit& unit = MUserUnit::GetInstance();
    SetDlgItemText(int(kText), m_multiSelection && !m_textShared ? placeholder.c_str() : m_parameters.templateText.c_str());
    if (m_multiSelection && !m_heightShared)
        m_height.SetWindowText(placeholder.c_str());
    else
        m_height.SetValue(FixedToUnitValue(unit, m_parameters.height), Decimals());
    // Depth is stored as a negative z1 and shown as a positive number: a z1 of -500 is shown as
    // the user-unit value of 500. ReadValues turns the sign back.
    if (m_multiSelection && !m_depthShared)
        m_depth.SetWindowText(placeholder.c_str());
    else
        m_depth.SetValue(FixedToUnitValue(unit, -m_parameters.z1), Decimals());
    CheckDlgButton(int(kBold), m_parameters.bold ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kItalic), m_parameters.italic ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kUnderline), m_parameters.underline ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kAutoShrink), m_parameters.autoShrink ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kAutoExpand), m_parameters.autoExpand ? BST_CHECKED : BST_UNCHECKED);
    // A solid label shows as engraved, and becomes one when confirmed.
    const bool raised = m_parameters.mode3D == HvnAM::LabelMode3D::Raised;
    CheckDlgButton(int(kRaised), raised ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kEngraved), raised ? BST_UNCHECKED : BST_CHECKED);
    m_showing = false;
}

void CDlgQuenlyLabelPlanning::ReadValues()
{
    if (!m_hWnd)
        return;
    CString text;
    GetDlgItemText(int(kText), text);
    m_parameters.templateText = text.GetString();
    // The control may still hold the placeholder, for instance when just the bold box was clicked.
    // The text therefore counts as shared only after the user has entered the field or picked a
    // token, and not while it is empty.
    if (m_multiSelection && m_textEdited && !m_parameters.templateText.empty())
        m_textShared = true;
    const MUserUnit& unit = MUserUnit::GetInstance();
    double value = 0;
    // A height that is zero or cannot be read keeps the former one, so clearing the field while
    // typing does not give the text a height of 0.
    if (m_height.GetValue(value) && value != 0) {
        m_parameters.height = UnitValueToFixed(unit, value);
        if (m_multiSelection)
            m_heightShared = true;
    }
    value = 0;
    // Unlike the height, an unreadable depth counts as 0 and is stored as a z1 of 0. With several
    // labels a 0 does not set m_depthShared, so labels with different depths keep their own.
    if (!m_depth.GetValue(value))
        value = 0;
    if (value != 0 && m_multiSelection)
        m_depthShared = true;
    m_parameters.z1 = -UnitValueToFixed(unit, value);
    m_parameters.bold = IsDlgButtonChecked(int(kBold)) == BST_CHECKED;
    m_parameters.italic = IsDlgButtonChecked(int(kItalic)) == BST_CHECKED;
    m_parameters.underline = IsDlgButtonChecked(int(kUnderline)) == BST_CHECKED;
    m_parameters.autoShrink = IsDlgButtonChecked(int(kAutoShrink)) == BST_CHECKED;
    m_parameters.autoExpand = IsDlgButtonChecked(int(kAutoExpand)) == BST_CHECKED;
    m_parameters.mode3D =
        IsDlgButtonChecked(int(kRaised)) == BST_CHECKED ? HvnAM::LabelMode3D::Raised : HvnAM::LabelMode3D::Engraved;
}

void CDlgQuenlyLabelPlanning::OnValueChanged()
{
    // The notice came from ShowValues, FillFonts or OnFieldFocus writing a control, not from the
    // user.
    if (m_showing)
        return;
    ReadValues();
    Preview();
}

void CDlgQuenlyLabelPlanning::Preview()
{
    LabelPlanning::LabelPlanningManager* manager = LabelPlanning::LabelPlanningManager::Get();
    if (!manager || !m_hWnd)
        return;
    // The notice gets the window handle and not the dialog's address, because the dialog may be
    // closed and deleted before the build ends. A post to a window that is gone simply fails.
    const HWND window = m_hWnd;
    manager->PreviewParameters(m_parameters, !m_multiSelection || m_textShared, !m_multiSelection || m_heightShared,
                               !m_multiSelection || m_depthShared,
                               [window] { ::PostMessageW(window, kPreviewReady, 0, 0); });
}

LRESULT CDlgQuenlyLabelPlanning::OnPreviewReady(WPARAM, LPARAM)
{
    LabelPlanning::LabelPlanningManager* manager = LabelPlanning::LabelPlanningManager::Get();
    // A redraw may have taken the finished previews already; then there is nothing new to show and
    // the views are left alone.
    if (manager && manager->AdoptPreviews())
        CorvanCore::RedrawAllViews();
    return 0;
}

void CDlgQuenlyLabelPlanning::OnFontChosen()
{
    if (m_showing)
        return;
    const int index = m_fonts.GetCurSel();
    // The font is the one value ReadValues does not fetch, so it has to be stored here before the
    // preview.
    if (index >= 0) {
        CString face;
        m_fonts.GetLBText(index, face);
        m_parameters.font = face.GetString();
    }
    ReadValues();
    Preview();
}

void CDlgQuenlyLabelPlanning::OnInsertField()
{
    m_fields.ShowDropDown(TRUE);
}

void CDlgQuenlyLabelPlanning::OnFieldChosen()
{
    const int index = m_fields.GetCurSel();
    if (index < 0 || index >= int(std::size(kTokens)))
        return;
    // Index 2, for example, gives %%Date%%.
    const std::wstring token = std::wstring(L"%%") + kTokens[index] + L"%%";
    auto* text = static_cast<CEdit*>(GetDlgItem(int(kText)));
    if (!text)
        return;
    // The change notice counts as the user's edit.
    m_textEdited = true;
    // The field shows the placeholder here, so the token replaces the whole text and from now on
    // holds for all the selected labels. Otherwise it goes in at the caret or over the marked
    // text.
    if (m_multiSelection && !m_textShared) {
        m_textShared = true;
        text->SetWindowText(token.c_str());
    } else {
        text->ReplaceSel(token.c_str(), TRUE);
    }
    m_textEdited = false;
    // Leaves no entry selected, so that the same field can be picked again.
    m_fields.SetCurSel(-1);
}

void CDlgQuenlyLabelPlanning::OnFieldFocus(UINT id)
{
    // Clears a placeholder as the user enters its field, so that typing starts from an empty one.
    // m_showing hides the clearing from OnValueChanged, which would otherwise read the empty
    // field.
    if (!m_multiSelection || m_showing)
        return;
    m_showing = true;
    if (id == kText && !m_textShared) {
        SetDlgItemText(int(kText), L"");
        m_textEdited = true;
    } else if (id == kHeight && !m_heightShared) {
        m_height.SetWindowText(L"");
    } else if (id == kDepth && !m_depthShared) {
        m_depth.SetWindowText(L"");
    }
    m_showing = false;
}

void CDlgQuenlyLabelPlanning::OnFieldBlur(UINT)
{
    // Takes over what was typed on leaving a field. A field left empty is still not shared, and
    // ShowValues puts its placeholder back; once all three values are shared there is no
    // placeholder to restore.
    if (!m_multiSelection || m_showing || AllShared())
        return;
    ReadValues();
    m_textEdited = false;
    if (!AllShared())
        ShowValues();
}

void CDlgQuenlyLabelPlanning::OnOK()
{
    // Takes the controls' present state, including changes that sent no preview. It may also set
    // shared flags, so it has to come before they are tested below.
    ReadValues();
    LabelPlanning::LabelPlanningManager* manager = LabelPlanning::LabelPlanningManager::Get();
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        const wchar_t* chapter = LabelPlanning::kPreferenceChapter;
        // Only values the labels share become defaults: a placeholder is no text to keep.
        if (!m_multiSelection || m_textShared)
            preferences->SetValue(chapter, L"content", m_parameters.templateText);
        preferences->SetValue(chapter, L"font_name", m_parameters.font);
        preferences->SetValue(chapter, L"bold", m_parameters.bold);
        preferences->SetValue(chapter, L"italic", m_parameters.italic);
        preferences->SetValue(chapter, L"underlined", m_parameters.underline);
        if (!m_multiSelection || m_heightShared)
            preferences->SetValue(chapter, L"text_height", double(m_parameters.height));
        preferences->SetValue(chapter, L"autoshrink", m_parameters.autoShrink);
        preferences->SetValue(chapter, L"autoexpand", m_parameters.autoExpand);
        preferences->SetValue(chapter, L"raised", m_parameters.mode3D == HvnAM::LabelMode3D::Raised);
        if (!m_multiSelection || m_depthShared)
            preferences->SetValue(chapter, L"text_depth", -double(m_parameters.z1));
    }
    if (manager)
        manager->CommitParameters(m_parameters, !m_multiSelection || m_textShared,
                                  !m_multiSelection || m_heightShared, !m_multiSelection || m_depthShared);
    // OnFieldBlur returns at once for a single selection, so a focus change while the window goes
    // does not read or rewrite the controls.
    m_multiSelection = false;
    Close();
}

void CDlgQuenlyLabelPlanning::OnCancel()
{
    Close();
}

// Dropping the previews discards the edited settings, and the redraw then has previews built from
// the parameters the labels really have: the new ones after OK, the old ones after Cancel.
void CDlgQuenlyLabelPlanning::Close()
{
    if (LabelPlanning::LabelPlanningManager* manager = LabelPlanning::LabelPlanningManager::Get()) {
        manager->DropPreviews();
        manager->DeselectAll();
    }
    // Leads to PostNcDestroy, which deletes this object. Only code that needs no member may
    // follow.
    if (m_hWnd)
        DestroyWindow();
    CorvanCore::RedrawAllViews();
}

void CDlgQuenlyLabelPlanning::OnDelete()
{
    LabelPlanning::LabelPlanningManager* manager = LabelPlanning::LabelPlanningManager::Get();
    if (manager) {
        // The edited settings and any running build belong to labels that are about to go, so they
        // are dropped while those labels still exist.
        manager->DropPreviews();
        manager->DeleteSelectedLabels();
    }
    // The window stays open after the deletion; without selected labels the button has nothing
    // left to act on. Refresh shows it again for the next selection.
    if (!manager || manager->GetSelectedLabels().empty()) {
        if (CWnd* button = GetDlgItem(int(kDelete)))
            button->ShowWindow(SW_HIDE);
    }
    CorvanCore::RedrawAllViews();
}
