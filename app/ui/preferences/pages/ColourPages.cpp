/*
 * Runs the preference pages for part, other, fixture, Kyvern and tooling colours, and the button
 * that resets the view colours. Tables pair control ids with preference tags; the Kyvern page
 * instead matches its ids to its chapter's colours by position. Loading attaches a button the
 * first time and only updates it afterwards. _UpdateValues writes the buttons back and passes over
 * those without a window, so colours that were never loaded into a button stay as stored.
 * ResetToDefaults changes stored values only, and the buttons follow when the controls are next
 * updated.
 */
#include "ui/preferences/pages/ColourPages.h"

#include "ui/preferences/chapters/EditionChapters.h"
#include "ui/preferences/chapters/PreferenceChapters.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

const wchar_t* const kStl = L"Visualisation/Colors/Stl";
const wchar_t* const kMaterials = L"Visualisation/Materials";
const wchar_t* const kOther = L"Visualisation/Colors/Other";
const wchar_t* const kSection = L"View/Section";
const wchar_t* const kHoldrex = L"Visualisation/Colors/Holdrex_Fit";

const int kMaterialIds[5] = {4878, 4879, 4880, 4881, 1382};
const wchar_t* const kMaterialTags[5] = {L"material1", L"material2", L"material3", L"material4", L"material5"};

// One colour button and the element behind it. `shown` affects visibility alone: a hidden button
// is still loaded and can still be written back. The fixture and tooling pages do not read it.
struct ColourItem {
    int id;
    const wchar_t* tag;
    bool shown;
};
// The position in this table is also the index into the page's m_colours, for loading and for
// storing, so the two must keep the same length and order.
const ColourItem kStlColours[7] = {
    {1385, L"flipped_triangles", true},          {1386, L"bad_edges", true},
    {1388, L"wireframe", true},                  {4882, L"marked_triangles", false},
    {1384, L"marked_triangles_borders", false},  {1389, L"marked_texture_border", false},
    {1387, L"triangles_border", false}};
// Controls hidden in addition to the table's own. 4883 and 4884 are the thickness fields, which
// still take part in DoDataExchange while hidden.
const int kStlHidden[] = {4883, 4884, 5921, 5922, 5924, 5926, 6079, 6080};

const ColourItem kOtherColours[10] = {
    {4903, L"background", true},        {5816, L"background_scenes", true}, {5817, L"background_platforms", true},
    {4899, L"measure", false},          {4900, L"measure_selected", false}, {4902, L"created_points", false},
    {4988, L"build_envelope", false},   {4907, L"grid_main", false},        {4908, L"grid_primary", false},
    {4909, L"grid_secondary", false}};
const ColourItem kHoldrexColours[3] = {
    {4894, L"holdrex_fit_base_plates", true}, {4893, L"holdrex_preview_fixtures", true}, {5115, L"beams", true}};
// 1402 is the check box that DoDataExchange ties to m_sectionAsPart.
const int kOtherHidden[] = {1402, 6409, 6410, 6411, 6412, 6413, 6414, 6415};

void ShowItem(CWnd& page, int id, bool show)
{
    if (CWnd* item = page.GetDlgItem(id))
        item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Puts control `id` where control `place` stands.
void MoveTo(CWnd& page, int id, int place)
{
    CWnd* item = page.GetDlgItem(id);
    CWnd* target = page.GetDlgItem(place);
    if (!item || !target)
        return;
    CRect rect;
    // GetWindowRect answers in screen coordinates while a child window is positioned in its
    // parent's client coordinates, hence the conversion. Only the top left corner is used; the
    // moved control keeps its own size.
    target->GetWindowRect(&rect);
    page.ScreenToClient(&rect);
    item->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

COLORREF StoredColour(const wchar_t* path, const wchar_t* tag)
{
    // A missing element yields a default-constructed MColor, so the button still gets a colour.
    return ButtonColour(PreferenceValue<MColor>(path, tag));
}

void StoreColour(const wchar_t* path, const wchar_t* tag, COLORREF value)
{
    if (auto* element = PreferenceSimple<MColor>(path, tag)) {
        // Starts from the stored colour because the button carries only red, green and blue;
        // building a new colour here would lose the stored alpha.
        MColor colour = element->GetValue();
        TakeButtonColour(colour, value);
        element->SetValue(colour);
    }
}

void LoadColour(MButtonColor& button, CWnd& page, const ColourItem& item, const wchar_t* path)
{
    // Attaching is done once. With a window already present only the colour is replaced, which
    // lets the same call serve the dialog's start and each later update.
    if (button.GetSafeHwnd())
        button.SetColor(StoredColour(path, item.tag));
    else
        button.Attach(item.id, &page, StoredColour(path, item.tag));
}

void SetHelpContext(CDialog& page, UINT context)
{
    page.m_nIDHelp = context;
    // FromHandle makes a plain temporary CWnd for a window MFC does not know, so the cast succeeds
    // only for a parent that has its own CDialog object. Any other parent keeps its help id.
    if (auto* around = dynamic_cast<CDialog*>(CWnd::FromHandle(::GetParent(page.m_hWnd))))
        around->m_nIDHelp = context;
}

} // namespace

// ------------------------------------------------------------------ part colours

BEGIN_MESSAGE_MAP(CPreferencesPageRPViewColorsSTL, CPreferencesPageRP)
ON_BN_CLICKED(5875, OnVisibilityRule)
ON_BN_CLICKED(5876, OnVisibilityRule)
END_MESSAGE_MAP()

void CPreferencesPageRPViewColorsSTL::LoadButtons()
{
    for (int i = 0; i < 5; ++i) {
        const MMaterial material = PreferenceValue<MMaterial>(kMaterials, kMaterialTags[i]);
        if (m_materials[i].GetSafeHwnd())
            m_materials[i].SetMaterial(material);
        else
            m_materials[i].Attach(kMaterialIds[i], this, material);
    }
    for (int i = 0; i < 7; ++i)
        LoadColour(m_colours[i], *this, kStlColours[i], kStl);
    m_borderThickness = PreferenceValue<int32_t>(kStl, L"marked_border_thickness");
    m_textureBorderThickness = PreferenceValue<int32_t>(kStl, L"marked_textures_borders_thickness");
    // The radio index runs opposite to the flag: true selects button 0, false selects button 1.
    m_choice = PreferenceValue<bool>(kMaterials, L"use_random_color") ? 0 : 1;
}

BOOL CPreferencesPageRPViewColorsSTL::OnInitDialog()
{
    // The base call already exchanges data once, with the members as they were before loading. The
    // UpdateData(FALSE) further down is what brings the loaded values into the controls.
    CDialog::OnInitDialog();
    LoadButtons();
    // The wireframe button takes the place of the triangles border button, which the visibility
    // rule hides. A hidden control keeps its position, so it can still serve as the target.
    MoveTo(*this, 1388, 1387);
    MoveTo(*this, 6397, 5926);
    UpdateData(FALSE);
    // Must come after UpdateData(FALSE): the rule begins by reading the controls back, and would
    // otherwise overwrite the loaded members with the controls' old contents.
    OnVisibilityRule();
    return TRUE;
}

void CPreferencesPageRPViewColorsSTL::DoDataExchange(CDataExchange* dx)
{
    // DDX_Radio counts within the group that starts at 5875, so 5875 stands for 0 and 5876 for 1.
    // With neither selected it gives -1.
    DDX_Radio(dx, 5875, m_choice);
    DDX_Text(dx, 4883, m_borderThickness);
    DDX_Text(dx, 4884, m_textureBorderThickness);
}

void CPreferencesPageRPViewColorsSTL::OnVisibilityRule()
{
    // Both radio buttons lead here. A click changes the control but not m_choice, so the exchange
    // has to run before the choice is tested. The material buttons are enabled only for choice 1,
    // when no random colour is used.
    UpdateData(TRUE);
    for (MButtonMaterial& button : m_materials)
        if (button.GetSafeHwnd())
            button.EnableWindow(m_choice == 1);
    for (const ColourItem& item : kStlColours)
        ShowItem(*this, item.id, item.shown);
    for (int id : kStlHidden)
        ShowItem(*this, id, false);
}

bool CPreferencesPageRPViewColorsSTL::_UpdateControls()
{
    if (!GetSafeHwnd())
        return true;
    // The same order as in OnInitDialog, for the same reason. The moves are not repeated because
    // the controls stay where they were put.
    LoadButtons();
    UpdateData(FALSE);
    OnVisibilityRule();
    return true;
}

bool CPreferencesPageRPViewColorsSTL::_UpdateValues()
{
    for (int i = 0; i < 5; ++i)
        if (m_materials[i].GetSafeHwnd())
            SetPreferenceValue(kMaterials, kMaterialTags[i], m_materials[i].GetMaterial());
    // The texture border and the two thicknesses are shown by other tools, not stored here.
    for (int i = 0; i < 7; ++i)
        if (m_colours[i].GetSafeHwnd() && kStlColours[i].id != 1389)
            StoreColour(kStl, kStlColours[i].tag, m_colours[i].GetColor());
    // Taken from the member, which the visibility rule refreshes on each click, and not read from
    // the radio buttons here.
    SetPreferenceValue(kMaterials, L"use_random_color", m_choice == 0);
    return true;
}

void CPreferencesPageRPViewColorsSTL::ResetToDefaults()
{
    // Each chapter is told to reset itself as a whole, so no tags are named here, unlike on the
    // pages below.
    for (const wchar_t* path : {kStl, kMaterials})
        if (CPreferencesChapterRP* chapter = PreferenceChapter(path))
            chapter->ResetToDefaults();
}

// ------------------------------------------------------------------ other colours

BOOL CPreferencesPageRPViewColorsOther::OnInitDialog()
{
    // No exchange yet: the check box is filled on the first activation.
    for (int i = 0; i < 10; ++i)
        LoadColour(m_colours[i], *this, kOtherColours[i], kOther);
    for (const ColourItem& item : kOtherColours)
        ShowItem(*this, item.id, item.shown);
    for (int id : kOtherHidden)
        ShowItem(*this, id, false);
    return TRUE;
}

void CPreferencesPageRPViewColorsOther::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, 1402, m_sectionAsPart);
}

bool CPreferencesPageRPViewColorsOther::_UpdateControls()
{
    if (!GetSafeHwnd())
        return true;
    SetHelpContext(*this, kHelpContext);
    for (int i = 0; i < 10; ++i)
        LoadColour(m_colours[i], *this, kOtherColours[i], kOther);
    m_sectionAsPart = PreferenceValue<bool>(kSection, L"m_as_part");
    return true;
}

bool CPreferencesPageRPViewColorsOther::_UpdateValues()
{
    for (int i = 0; i < 10; ++i)
        if (m_colours[i].GetSafeHwnd())
            StoreColour(kOther, kOtherColours[i].tag, m_colours[i].GetColor());
    // Only a plain tick stores true; an indeterminate box would store false.
    SetPreferenceValue(kSection, L"m_as_part", m_sectionAsPart == BST_CHECKED);
    return true;
}

void CPreferencesPageRPViewColorsOther::ResetToDefaults()
{
    // Names just this page's colours. The section1 to section5 colours of the same chapter are
    // left alone here, whereas ResetViewColours covers them.
    ResetPreferences(kOther, {L"background", L"background_scenes", L"background_platforms", L"measure",
                              L"measure_selected", L"created_points", L"build_envelope", L"grid_main",
                              L"grid_primary", L"grid_secondary"});
    // The check box value lives in the section chapter, so it needs a call of its own.
    ResetPreferences(kSection, {L"m_as_part"});
}

// ------------------------------------------------------------------ fixture colours

namespace {

// The fixture colours go to their buttons rounded to the nearest byte, so that a colour
// stored from a button (byte / 255) shows the same button again.
COLORREF RoundedFixtureColour(const MColor& colour)
{
    const auto byte = [](float c) {
        // 0.5 becomes 127.5 + 0.5 = 128 here, where ButtonColour truncates to 127. The clamp also
        // catches 1.0, which reaches 255.5.
        const float scaled = c * 255.0f + 0.5f;
        return scaled <= 0 ? BYTE(0) : scaled >= 255 ? BYTE(255) : BYTE(scaled);
    };
    return RGB(byte(colour.red), byte(colour.green), byte(colour.blue));
}

} // namespace

void CPreferencesPageRPViewColorsHoldrex::LoadButtons()
{
    for (int i = 0; i < 3; ++i) {
        const COLORREF colour = RoundedFixtureColour(PreferenceValue<MColor>(kHoldrex, kHoldrexColours[i].tag));
        // This page does not use LoadColour, since that converts by truncation.
        if (m_colours[i].GetSafeHwnd())
            m_colours[i].SetColor(colour);
        else
            m_colours[i].Attach(kHoldrexColours[i].id, this, colour);
    }
}

BOOL CPreferencesPageRPViewColorsHoldrex::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadButtons();
    return TRUE;
}

bool CPreferencesPageRPViewColorsHoldrex::_UpdateControls()
{
    if (GetSafeHwnd())
        LoadButtons();
    return true;
}

bool CPreferencesPageRPViewColorsHoldrex::_UpdateValues()
{
    for (int i = 0; i < 3; ++i)
        if (m_colours[i].GetSafeHwnd())
            StoreColour(kHoldrex, kHoldrexColours[i].tag, m_colours[i].GetColor());
    return true;
}

void CPreferencesPageRPViewColorsHoldrex::ResetToDefaults()
{
    ResetPreferences(kHoldrex, {L"holdrex_fit_base_plates", L"holdrex_preview_fixtures", L"beams"});
}

// ------------------------------------------------------------------ reset

BEGIN_MESSAGE_MAP(CPreferencesPageRPViewColorsReset, CPreferencesPageRP)
ON_BN_CLICKED(4904, OnResetViewColours)
END_MESSAGE_MAP()

bool CPreferencesPageRPViewColorsReset::_UpdateControls()
{
    // The reset page has no help context of its own and shares that of the other colours page.
    if (GetSafeHwnd())
        SetHelpContext(*this, CPreferencesPageRPViewColorsOther::kHelpContext);
    return true;
}

void CPreferencesPageRPViewColorsReset::OnResetViewColours()
{
    ResetViewColours();
}

namespace {

// Copies only when both elements are simple elements of exactly type T. Otherwise it writes
// nothing and returns false, so the caller can try the next type.
template <class T>
bool CopyAs(CPreferenceElement* from, CPreferenceElement* to)
{
    auto* source = dynamic_cast<CPreferencesElementSimpleRP<T>*>(from);
    auto* target = dynamic_cast<CPreferencesElementSimpleRP<T>*>(to);
    if (!source || !target)
        return false;
    target->SetValue(source->GetValue());
    return true;
}

// Walks down one tag at a time. A null start or a missing step carries through as null to the end,
// and an empty list returns the chapter it was given.
CPreferenceChapter* Descend(CPreferenceChapter* chapter, std::initializer_list<const wchar_t*> tags)
{
    for (const wchar_t* tag : tags)
        chapter = chapter ? chapter->FindChapter(tag) : nullptr;
    return chapter;
}

// Copies the named values from a detached chapter into the running chapter at `path`. A tag
// missing on either side is skipped and the others still go through.
void CopyValues(CPreferenceChapter* from, const wchar_t* path, std::initializer_list<const wchar_t*> tags)
{
    if (!from)
        return;
    for (const wchar_t* tag : tags) {
        CPreferenceElement* source = from->FindElement(tag);
        CPreferenceElement* target = PreferenceElement(path, tag);
        // The chain stops at the first type that fits both elements. An element of any fourth type
        // is left unchanged without notice.
        if (source && target)
            CopyAs<MColor>(source, target) || CopyAs<MMaterial>(source, target) || CopyAs<int32_t>(source, target);
    }
}

} // namespace

void ResetViewColours()
{
    // A separate, newly built chapter that serves as the source of the values. It owns the
    // chapters that the pointers below refer to, so it has to live until the last copy; it is
    // freed on return.
    const std::unique_ptr<CPreferencesChapterRP> fresh = MakeVisualisationChapter(nullptr);
    // May be null; Descend then answers null as well and CopyValues does nothing.
    CPreferenceChapter* colours = fresh->FindChapter(L"Colors");
    // The use_random_color flag of this chapter is not in the list, so the choice between random
    // and material colours survives this reset.
    CopyValues(fresh->FindChapter(L"Materials"), kMaterials,
               {L"material1", L"material2", L"material3", L"material4", L"material5"});
    // The texture border colour and its thickness are left out and keep their values; the border
    // thickness is the int32_t case of CopyValues.
    CopyValues(Descend(colours, {L"Stl"}), kStl,
               {L"marked_triangles", L"marked_triangles_borders", L"marked_border_thickness", L"flipped_triangles",
                L"bad_edges", L"triangles_border", L"wireframe"});
    CopyValues(Descend(colours, {L"Support"}), L"Visualisation/Colors/Support",
               {L"current_support", L"normal_support", L"selected_support", L"triangle", L"edges", L"surface"});
    CopyValues(Descend(colours, {L"Tooling"}), L"Visualisation/Colors/Tooling",
               {L"parting_plane_active", L"parting_plane_normal", L"parting_line_active", L"parting_line_normal",
                L"parting_line_selected", L"draft_selectable", L"undercut_detector_2nd_mark_color",
                L"undercut_detector_top", L"undercut_detector_vertical", L"undercut_detector_bottom"});
    CopyValues(Descend(colours, {L"Holdrex_Fit"}), L"Visualisation/Colors/Holdrex_Fit",
               {L"holdrex_fit_base_plates", L"holdrex_preview_fixtures", L"beams"});
    CopyValues(Descend(colours, {L"SliceViewer"}), L"Visualisation/Colors/SliceViewer",
               {L"Borders", L"AdditionalBorders", L"Downfacing", L"NormalHatching", L"OpenContour", L"Support",
                L"Upfacing"});
    CopyValues(Descend(colours, {L"Slice_Preview"}), L"Visualisation/Colors/Slice_Preview",
               {L"outer_contour", L"inner_contour", L"open_contour", L"hatchings"});
    // Goes beyond the colours on the page by including the five section colours. The m_as_part
    // flag is not touched.
    CopyValues(Descend(colours, {L"Other"}), kOther,
               {L"background", L"background_scenes", L"background_platforms", L"created_points", L"measure",
                L"measure_selected", L"build_envelope", L"grid_main", L"grid_primary", L"grid_secondary",
                L"section1", L"section2", L"section3", L"section4", L"section5"});
    // The light edition's colours come with its module's chapter, whose fresh values are
    // its defaults.
    ResetPreferences(L"CorvanLite/Preferences_Kyvern",
                     {L"color_kyvern_platform1", L"color_kyvern_platform2", L"color_sq_glossy", L"color_sq_matte",
                      L"color_reposition", L"color_fixed", L"color_nested"});
}

// ------------------------------------------------------------------ Kyvern colours

namespace {

// Entry i belongs to colours[i] of the Kyvern chapter, so a change of order there needs the same
// change here. Id 4904 is also the reset page's button; the two do not clash because each belongs
// to its own dialog.
const int kKyvernColourIds[CPreferencesPageRPViewColorsKyvern::kColourCount] = {4904, 4905, 6036, 6037, 6038, 6039,
                                                                               6040};

// Null when there are no current edition preferences. Callers must test the result, as every use
// on this page does.
CPreferencesRPKyvern* KyvernColourChapter()
{
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    return lite ? lite->kyvern : nullptr;
}

BYTE KyvernColourByte(float component)
{
    // Rounds to the nearest byte: 0.2 gives 51.5 and so 51. Without the half, a stored byte / 255
    // that scales to just under a whole number would come back one lower.
    const float scaled = component * 255.0f + 0.5f;
    return scaled <= 0 ? 0 : scaled >= 255 ? 255 : BYTE(scaled);
}

} // namespace

COLORREF CPreferencesPageRPViewColorsKyvern::ColourWord(const MColor& colour)
{
    return RGB(KyvernColourByte(colour.red), KyvernColourByte(colour.green), KyvernColourByte(colour.blue));
}

void CPreferencesPageRPViewColorsKyvern::LoadKyvernButtons()
{
    CPreferencesRPKyvern* kyvern = KyvernColourChapter();
    // Without the chapter no button is attached.
    if (!kyvern)
        return;
    for (int i = 0; i < kColourCount; ++i) {
        const COLORREF word = ColourWord(kyvern->colours[i]->GetValue());
        if (!m_colours[i].GetSafeHwnd())
            m_colours[i].Attach(kKyvernColourIds[i], this, word);
        else if (m_colours[i].GetColor() != word)
            m_colours[i].SetColor(word);
    }
}

BOOL CPreferencesPageRPViewColorsKyvern::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadKyvernButtons();
    return TRUE;
}

bool CPreferencesPageRPViewColorsKyvern::_UpdateControls()
{
    if (!GetSafeHwnd())
        return true;
    // The dialog's resource id doubles as its help context.
    SetHelpContext(*this, IDD);
    LoadKyvernButtons();
    return true;
}

bool CPreferencesPageRPViewColorsKyvern::_UpdateValues()
{
    CPreferencesRPKyvern* kyvern = KyvernColourChapter();
    if (!kyvern)
        return true;
    for (int i = 0; i < kColourCount; ++i) {
        if (!m_colours[i].GetSafeHwnd())
            continue;
        // Works like StoreColour but through the chapter's own element pointers; reading the old
        // value first keeps its alpha.
        MColor colour = kyvern->colours[i]->GetValue();
        TakeButtonColour(colour, m_colours[i].GetColor());
        kyvern->colours[i]->SetValue(colour);
    }
    return true;
}

void CPreferencesPageRPViewColorsKyvern::ResetToDefaults()
{
    if (CPreferencesRPKyvern* kyvern = KyvernColourChapter())
        for (auto* colour : kyvern->colours)
            colour->ResetToDefault();
}

// ------------------------------------------------------------------ tooling colours

namespace {

const wchar_t* const kTooling = L"Visualisation/Colors/Tooling";
// One table drives loading, storing and resetting, so a changed row takes effect in all three. It
// must fill all kColourCount rows: a missing one would be zeroed and leave a null tag. Some ids,
// such as 4893, also occur in the tables above, but each is looked up within its own page.
const ColourItem kToolingColours[CPreferencesPageRPViewColorsTooling::kColourCount] = {
    {4892, L"parting_plane_active", true},
    {4893, L"parting_plane_normal", true},
    {4883, L"parting_line_active", true},
    {4882, L"parting_line_normal", true},
    {4884, L"parting_line_selected", true},
    {4891, L"draft_selectable", true},
    {4887, L"undercut_detector_2nd_mark_color", true},
    {4889, L"undercut_detector_top", true},
    {4886, L"undercut_detector_vertical", true},
    {4888, L"undercut_detector_bottom", true}};

} // namespace

// `i` must lie between 0 and kColourCount - 1; it is not checked.
int CPreferencesPageRPViewColorsTooling::ColourControl(int i) { return kToolingColours[i].id; }

void CPreferencesPageRPViewColorsTooling::LoadButtons()
{
    for (int i = 0; i < kColourCount; ++i) {
        const COLORREF colour = ColorToColorref(PreferenceValue<MColor>(kTooling, kToolingColours[i].tag));
        if (!m_colours[i].GetSafeHwnd())
            m_colours[i].Attach(kToolingColours[i].id, this, colour);
        else if (m_colours[i].GetColor() != colour)
            m_colours[i].SetColor(colour);
    }
}

BOOL CPreferencesPageRPViewColorsTooling::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadButtons();
    return TRUE;
}

bool CPreferencesPageRPViewColorsTooling::_UpdateControls()
{
    // Before the dialog has a window there is nothing to attach to, so loading waits for
    // OnInitDialog.
    if (GetSafeHwnd())
        LoadButtons();
    return true;
}

bool CPreferencesPageRPViewColorsTooling::_UpdateValues()
{
    for (int i = 0; i < kColourCount; ++i)
        if (m_colours[i].GetSafeHwnd())
            StoreColour(kTooling, kToolingColours[i].tag, m_colours[i].GetColor());
    return true;
}

void CPreferencesPageRPViewColorsTooling::ResetToDefaults()
{
    // One call per row, each finding its element anew; a missing one is skipped and the rest are
    // still reset.
    for (const ColourItem& item : kToolingColours)
        ResetPreferences(kTooling, {item.tag});
}
