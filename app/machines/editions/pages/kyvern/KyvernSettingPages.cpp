/*
 * Runs the build-parameter, bottom-plane, pick-and-place and merge pages of the Kyvern tray, with
 * the small rules they decide by. The build-parameter page turns a list row into a material,
 * brings build style and surface quality into line with it and keeps the result in the Kyvern
 * preferences. The bottom-plane page registers with the plane-marking mode, holds the plane it is
 * handed and turns the selected parts on Apply; on the tools dialog it also opens and closes the
 * module. The merge page asks its questions first and then lets the document merge the selection.
 * After turning or merging, the module refreshes the parts' colours.
 */
#include "machines/editions/pages/kyvern/KyvernSettingPages.h"

#include <memory>

#include "common/MColor.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "machines/MSAXMachine.h"
#include "machines/editions/pages/platform/BottomPlaneCopies.h"
#include "machines/editions/pages/kyvern/KyvernModule.h"
#include "machines/editions/pages/kyvern/KyvernPages.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "machines/editions/pages/platform/PlacementPages.h"
#include "machines/editions/pages/platform/PlatformChecks.h"
#include "machines/editions/tray/KyvernMachineCorrector.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationRotateBottomPlane.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/KyvernProperties.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/MouseManager.h"
#include "ui/tooldialogs/parttools/BottomPlaneDialog.h"
#include "ui/preferences/chapters/EditionChapters.h"

namespace Corvan::Editions {

namespace {

constexpr int kMarkPlaneMode = 5;
// Positions in the preference chapter's colours array.
constexpr int kGlossyColour = 2, kMatteColour = 3;

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// Covers a missing element only. The chapter pointer itself may also be null, so callers test it
// before they reach for an element.
template <class T>
T PreferenceOr(CPreferencesElementSimpleRP<T>* element, T fallback)
{
    return element ? element->GetValue() : fallback;
}

template <class T>
void StorePreference(CPreferencesElementSimpleRP<T>* element, T value)
{
    if (element)
        element->SetValue(value);
}

MachineLayer::IMachine* ActiveMachine()
{
    CorvanCore::Database* database = TheDatabase();
    return database ? MachineLayer::GetActiveMachine(database) : nullptr;
}

// The active machine item brought up to date; null without one.
MachineLayer::IMachine* UpdatedActiveMachine()
{
    MachineLayer::IMachine* machine = ActiveMachine();
    // Casting a null machine gives null again, so the case without a machine needs no test of its
    // own.
    if (auto* base = dynamic_cast<MachineLayer::MachineBase*>(machine))
        base->UpdateIfNeeded(true);
    return machine;
}

// The list is the definition's: reading it needs no rebuilt plate.
const KyvernMaterials* ActiveMaterials()
{
    MachineLayer::IMachine* machine = ActiveMachine();
    // The result points into the machine's definition and is not a copy, so it should be fetched
    // anew instead of kept across a change of the machine.
    return machine ? &machine->GetMachineDefinition().GetPlatform().kyvern.buildParams.materials : nullptr;
}

} // namespace

void SetKyvernStatus(CWnd& page, const std::wstring& text, bool warning)
{
    page.SetDlgItemText(kKyvernStatusText, text.c_str());
    // Icons loaded without a module handle are shared system icons, so nothing has to destroy
    // them. A page without the icon control just gets the text.
    if (CWnd* icon = page.GetDlgItem(kKyvernStatusIcon))
        icon->SendMessage(STM_SETICON, WPARAM(::LoadIconW(nullptr, warning ? IDI_WARNING : IDI_INFORMATION)), 0);
}

void SetKyvernStatus(CWnd& page, unsigned text, bool warning)
{
    SetKyvernStatus(page, LoadResourceText(text), warning);
}

int32_t FullMaterialIndex(const KyvernMaterials& materials, int32_t offered)
{
    // A list box without a selection reports -1, which passes through as "no material".
    if (offered < 0)
        return -1;
    int32_t seen = -1;
    // The counter moves only on available materials. With availability yes, no, yes, row 1 skips
    // the middle entry and gives index 2, while row 2 runs off the end and gives -1.
    for (std::size_t i = 0; i < materials.size(); ++i)
        if (materials[i].Available && ++seen == offered)
            return int32_t(i);
    return -1;
}

// Style 0 needs the high-quality permission and style 1 the high-speed one; any other number is
// refused.
bool MaterialAllowsStyle(const MKyvernMaterialsParams& material, int32_t style)
{
    if (style == 0)
        return material.HighQualityAllowed;
    if (style == 1)
        return material.HighSpeedAllowed;
    return false;
}

// A style the material refuses is replaced by the other one and its radio disabled: style 1 on a
// material that allows only style 0 comes back as 0. When neither is allowed, both radios are
// disabled and the later test leaves style 1.
StyleChoice ChooseStyle(const MKyvernMaterialsParams& material, int32_t style)
{
    StyleChoice choice{style, true, true};
    if (!MaterialAllowsStyle(material, 1)) {
        choice.style1Enabled = false;
        choice.style = 0;
    }
    if (!MaterialAllowsStyle(material, 0)) {
        choice.style0Enabled = false;
        choice.style = 1;
    }
    return choice;
}

unsigned QualityQuestion(int32_t requiredQuality, const std::vector<int32_t>& partQualities, int32_t preferredQuality)
{
    // A material that requires neither 0 nor 1 sets no demand, so there is nothing to ask.
    if (requiredQuality != 0 && requiredQuality != 1)
        return 0;
    // The opposite quality is what the material cannot print.
    const int32_t opposite = 1 - requiredQuality;
    // The preferred quality matters only when there are no parts. With required quality 1, parts
    // {1, 0} contain the opposite 0 and raise the glossy question; parts {1, 1} raise none,
    // whatever the preference says.
    bool found = partQualities.empty() && preferredQuality == opposite;
    for (int32_t quality : partQualities)
        found = found || quality == opposite;
    if (!found)
        return 0;
    return requiredQuality == 1 ? kGlossyMaterialQuestion : kMatteMaterialQuestion;
}

// ---------------------------------------------------------------------------------------
// Build parameters

BOOL CDlgKyvernSubBuildParameters::OnInitDialog()
{
    SubPageDialog::OnInitDialog();
    m_list.SubclassDlgItem(kKyvernMaterialList, this);
    SetKyvernStatus(*this, kQualityStatusText, false);
    FillMaterials();
    return TRUE;
}

// Only available materials get a row, so a row number is not an index into the definition's list.
// FullMaterialIndex converts it back by counting in the same order, which the list box must
// therefore keep.
void CDlgKyvernSubBuildParameters::FillMaterials()
{
    m_list.ResetContent();
    if (const KyvernMaterials* materials = ActiveMaterials())
        for (const MKyvernMaterialsParams& material : *materials)
            if (material.Available)
                m_list.AddString(material.Resin.c_str());
}

// The index is written even on failure, as -1, so callers may read it without checking the
// returned pointer. That pointer leads into the machine's definition.
const MKyvernMaterialsParams* CDlgKyvernSubBuildParameters::SelectedMaterial(int32_t* fullIndex) const
{
    const KyvernMaterials* materials = ActiveMaterials();
    const int32_t full = materials ? FullMaterialIndex(*materials, m_list.GetCurSel()) : -1;
    if (fullIndex)
        *fullIndex = full;
    return full >= 0 ? &(*materials)[std::size_t(full)] : nullptr;
}

void CDlgKyvernSubBuildParameters::OnEnter()
{
    FillMaterials();
    CPreferencesRPKyvern* preferences = KyvernPreferenceChapter();
    const int32_t chosen = preferences ? PreferenceOr(preferences->modelMaterial, -1) : -1;
    const KyvernMaterials* materials = ActiveMaterials();
    // The preference holds an index into the full list, so it is converted to a row. The list must
    // be filled first, because emptying it drops the selection.
    m_list.SetCurSel(materials ? MSAXMachineKyvernBuildParams::AvailableMaterialIndex(*materials, chosen) : -1);
    m_style = preferences ? PreferenceOr(preferences->buildStyle, 0) : 0;
    // This may switch m_style to one the material allows, so the radios are checked only
    // afterwards.
    UpdateStyleRadios();
    ShowStyle();
}

void CDlgKyvernSubBuildParameters::OnLeave()
{
    // Without a chosen row the index stays -1, and that is what the material preference then
    // receives.
    int32_t full = -1;
    SelectedMaterial(&full);
    m_style = ReadStyle();
    if (CPreferencesRPKyvern* preferences = KyvernPreferenceChapter()) {
        StorePreference(preferences->modelMaterial, full);
        StorePreference(preferences->buildStyle, m_style);
    }
}

void CDlgKyvernSubBuildParameters::UpdateStyleRadios()
{
    // Without a material the radios say nothing either way: both stay as they are.
    const MKyvernMaterialsParams* material = SelectedMaterial();
    if (!material)
        return;
    const StyleChoice choice = ChooseStyle(*material, m_style);
    m_style = choice.style;
    if (CWnd* radio = GetDlgItem(kKyvernStyle1))
        radio->EnableWindow(choice.style1Enabled);
    if (CWnd* radio = GetDlgItem(kKyvernStyle0))
        radio->EnableWindow(choice.style0Enabled);
}

void CDlgKyvernSubBuildParameters::ShowStyle()
{
    CheckDlgButton(kKyvernStyle0, m_style == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kKyvernStyle1, m_style == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// With neither radio checked the last known style stands, so the result never depends on an
// undecided group.
int32_t CDlgKyvernSubBuildParameters::ReadStyle() const
{
    if (IsDlgButtonChecked(kKyvernStyle1) == BST_CHECKED)
        return 1;
    if (IsDlgButtonChecked(kKyvernStyle0) == BST_CHECKED)
        return 0;
    return m_style;
}

void CDlgKyvernSubBuildParameters::StyleClicked(int32_t style)
{
    const MKyvernMaterialsParams* material = SelectedMaterial();
    // An accepted style is only remembered here; leaving the page writes it to the preferences.
    // Without a material there is nothing to check against, and the click is accepted.
    if (!material || MaterialAllowsStyle(*material, style)) {
        m_style = style;
        return;
    }
    AfxMessageBox(UINT(kStyleNotAllowedText), MB_OK | MB_ICONINFORMATION);
    // m_style still holds the style from before the click, so this moves the check mark back to
    // it.
    ShowStyle();
    if (CPreferencesRPKyvern* preferences = KyvernPreferenceChapter())
        StorePreference(preferences->buildStyle, m_style);
}

void CDlgKyvernSubBuildParameters::MaterialChosen()
{
    // The style is taken from the radios before the new material is judged, so the test below
    // works on what the user sees.
    m_style = ReadStyle();
    int32_t full = -1;
    const MKyvernMaterialsParams* material = SelectedMaterial(&full);
    if (!material)
        return;
    CPreferencesRPKyvern* preferences = KyvernPreferenceChapter();
    if (!MaterialAllowsStyle(*material, m_style)) {
        AfxMessageBox(UINT(kMaterialStyleSwitchedText), MB_OK | MB_ICONINFORMATION);
        // The other style is taken: 0 becomes 1, anything else becomes 0. UpdateStyleRadios checks
        // the result against the material again at the end.
        m_style = m_style == 0 ? 1 : 0;
        if (preferences)
            StorePreference(preferences->buildStyle, m_style);
    }
    if (preferences)
        StorePreference(preferences->modelMaterial, full);
    // The tray takes the material's size; the material stays the one looked at below.
    const MKyvernMaterialsParams chosen = *material;
    // The material pointer leads into this machine's definition, so the copy has to be made before
    // the corrector works on the machine.
    Kyvern::CKyvernMachineCorrector(ActiveMachine()).ApplyMaterial(full);
    material = &chosen;

    const int32_t required = material->DefaultSurfaceQuality;
    std::vector<CorvanCore::Part*> parts;
    // Every part of the data set counts here, selected or not, since the whole tray is printed in
    // one material.
    CorvanCore::CollectPartsOfDataSet(parts, PagesActiveDataSet());
    std::vector<int32_t> qualities;
    for (CorvanCore::Part* part : parts)
        qualities.push_back(CorvanCore::GetSurfaceQuality(*part));
    const int32_t preferred = preferences ? PreferenceOr(preferences->surfaceQuality, 0) : 0;
    const unsigned question = QualityQuestion(required, qualities, preferred);
    // Answering no leaves the parts and the quality preference as they are; the material itself
    // stays chosen.
    if (question && AfxMessageBox(UINT(question), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        if (preferences)
            StorePreference(preferences->surfaceQuality, required);
        const MColor glossy = preferences && preferences->colours[kGlossyColour]
            ? preferences->colours[kGlossyColour]->GetValue() : MColor(0.0f, 1.0f, 0.0f, 1.0f);
        const MColor matte = preferences && preferences->colours[kMatteColour]
            ? preferences->colours[kMatteColour]->GetValue() : MColor(0.726f, 1.0f, 0.726f, 1.0f);
        for (CorvanCore::Part* part : parts) {
            // The quality is set before the colour, because the colouring reads it from the part
            // to pick between glossy and matte.
            CorvanCore::SetSurfaceQuality(*part, required);
            ApplySurfaceQualityColour(*part, glossy, matte);
        }
        // One announcement after the loop covers all the recoloured parts.
        AnnounceColoursChanged();
    }
    UpdateStyleRadios();
    ShowStyle();
}

BOOL CDlgKyvernSubBuildParameters::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if ((id == kKyvernStyle0 || id == kKyvernStyle1) && HIWORD(wParam) == BN_CLICKED) {
        StyleClicked(id == kKyvernStyle0 ? 0 : 1);
        return TRUE;
    }
    if (id == kKyvernMaterialList && HIWORD(wParam) == LBN_SELCHANGE) {
        MaterialChosen();
        return TRUE;
    }
    return SubPageDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------------------
// Bottom plane

CDlgKyvernSubPageBottomPlane::~CDlgKyvernSubPageBottomPlane()
{
    // The marking mode holds a pointer to this page, which must be withdrawn before the page is
    // gone.
    Unregister();
}

BOOL CDlgKyvernSubPageBottomPlane::OnInitDialog()
{
    SubPageDialog::OnInitDialog();
    CheckDlgButton(kBottomPlaneFirst, BST_CHECKED);
    // The same choice as the bottom-plane tool's, so its pictures: the picked face down
    // first, the picked face up second.
    const int pictures[2] = {kBottomPlaneFirstPicture, kBottomPlaneSecondPicture};
    const UINT bitmaps[2] = {CDlgBottomPlane::kPictureSecond, CDlgBottomPlane::kPictureFirst};
    for (int i = 0; i < 2; ++i) {
        m_bitmaps[i].LoadBitmap(bitmaps[i]);
        if (CWnd* picture = GetDlgItem(pictures[i])) {
            // A missing picture control leaves its wrapper without a window handle, which
            // ShowChoicePicture tests. The bitmaps are members because the control only borrows
            // their handles.
            m_pictures[i].SubclassWindow(picture->m_hWnd);
            m_pictures[i].SetBitmap(static_cast<HBITMAP>(m_bitmaps[i].GetSafeHandle()));
        }
    }
    ShowChoicePicture();
    SetKyvernStatus(*this, kQualityStatusText, false);
    return TRUE;
}

void CDlgKyvernSubPageBottomPlane::ShowChoicePicture()
{
    const bool first = FaceDown() == 1;
    if (m_pictures[0].m_hWnd)
        m_pictures[0].ShowWindow(first ? SW_SHOW : SW_HIDE);
    if (m_pictures[1].m_hWnd)
        m_pictures[1].ShowWindow(first ? SW_HIDE : SW_SHOW);
}

void CDlgKyvernSubPageBottomPlane::OnEnter()
{
    if (CWnd* container = GetParent())
        if (CWnd* apply = container->GetDlgItem(kContainerApplyId)) {
            apply->ShowWindow(SW_SHOW);
            apply->EnableWindow(TRUE);
        }
}

// The first choice gives 1 and the second 0; an undecided group counts as the first. The same
// number goes to the picture, the marking record, the shared plane choice and the operation.
int32_t CDlgKyvernSubPageBottomPlane::FaceDown() const
{
    return IsDlgButtonChecked(kBottomPlaneSecond) == BST_CHECKED ? 0 : 1;
}

// Hiding, closing and destroying the page all come through here, and the flag turns every call
// after the first into a no-op.
void CDlgKyvernSubPageBottomPlane::Unregister()
{
    if (!m_registered)
        return;
    MMouseMarkPlane::WithdrawBottomPlaneDialog(this);
    m_registered = false;
}

void CDlgKyvernSubPageBottomPlane::HostModule(bool shown)
{
    // m_hostsModule records whether this page opened the module, so repeated calls with the same
    // state do nothing and a module opened elsewhere is not closed from here.
    if (!m_onToolsDialog || shown == m_hostsModule)
        return;
    KyvernModule& module = KyvernModule::Instance();
    // A module someone else opened (the tray container over the tools dialog) is theirs.
    if (shown && (module.IsOpen() || !module.InKyvernTools()))
        return;
    // The page is named as host just around the call. Without that, opening would make a tray
    // container and closing would change the front end's state, taking the tools dialog with it.
    module.SetHostingPage(this);
    if (shown) {
        // If the module refuses to open, the flag stays false: hiding the page then closes
        // nothing, and the next showing tries again.
        m_hostsModule = module.Open(kKyvernBottomPlanePage);
    } else {
        // The flag is cleared before closing, so a nested call made during the close returns at
        // once. The module may also have closed by itself in the meantime, hence the test.
        m_hostsModule = false;
        if (module.IsOpen())
            module.Close();
    }
    module.SetHostingPage(nullptr);
}

void CDlgKyvernSubPageBottomPlane::Show(bool visible)
{
    SubPageDialog::Show(visible);
    if (visible) {
        HostModule(true);
        // The plane-marking mode hands its picks to the page while it is shown.
        MMouseMarkPlane::SetBottomPlaneDialog(this);
        m_registered = true;
        return;
    }
    MMouseManager* mouse = MMouseManager::GetInstance();
    // The mode is ended only if this page is registered for its picks. This has to come before
    // Unregister, which clears the flag tested here.
    if (m_registered && mouse && mouse->GetActiveModeIndex() == kMarkPlaneMode)
        mouse->PopMode(true);
    Unregister();
    HostModule(false);
}

void CDlgKyvernSubPageBottomPlane::Close()
{
    Unregister();
    // The tools dialog may go while the page is shown: what the page opened goes with it.
    HostModule(false);
    SubPageDialog::Close();
}

void CDlgKyvernSubPageBottomPlane::PrepareIndication(BottomPlaneRecord& record)
{
    // Hands the marking mode the side chosen at this moment, in the same 1 or 0 that Apply passes
    // on.
    record.choices[2] = FaceDown();
}

// The plane is copied and only remembered; no part turns before Apply. A second pick replaces the
// first.
void CDlgKyvernSubPageBottomPlane::ReceivePlane(const BottomPlaneRecord& record)
{
    for (int i = 0; i < 4; ++i)
        m_plane[i] = record.plane[i];
    m_pickedPart = record.part;
    m_picked = true;
}

BOOL CDlgKyvernSubPageBottomPlane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if ((LOWORD(wParam) == kBottomPlaneFirst || LOWORD(wParam) == kBottomPlaneSecond) && HIWORD(wParam) == BN_CLICKED) {
        // The base class handles the click first, and the picture is then chosen from the state of
        // the radios.
        SubPageDialog::OnCommand(wParam, lParam);
        ShowChoicePicture();
        return TRUE;
    }
    if (LOWORD(wParam) == kBottomPlanePick && HIWORD(wParam) == BN_CLICKED) {
        // The bottom-plane tool, should it load its settings meanwhile, finds the same face.
        TheKyvernBottomPlaneBlock().SetPlaneChoice(FaceDown());
        // Registering again makes the page the receiver of the coming pick even if it was
        // withdrawn since it was shown.
        MMouseMarkPlane::SetBottomPlaneDialog(this);
        m_registered = true;
        MMouseManager* mouse = MMouseManager::GetInstance();
        if (mouse && mouse->ActivateMode(kMarkPlaneMode) && mouse->GetActiveModeIndex() == kMarkPlaneMode)
            if (auto* mode = dynamic_cast<MMouseMarkPlane*>(mouse->GetActiveMode())) {
                // Picks left from earlier use of the mode are dropped before it starts looking for
                // a bottom plane.
                mode->ResetPicks();
                mode->SetSubMode(MarkPlaneSubMode::BottomPlane);
            }
        return TRUE;
    }
    return SubPageDialog::OnCommand(wParam, lParam);
}

void CDlgKyvernSubPageBottomPlane::Apply()
{
    // The choice of side is kept even when the method stops below for want of a plane or a
    // selected part.
    TheKyvernBottomPlaneBlock().SetPlaneChoice(FaceDown());
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, PagesActiveDataSet());
    if (!m_picked || parts.empty())
        return;
    auto operation = std::make_unique<OperationRotateBottomPlane>();
    OperationRotateBottomPlaneParameters& p = operation->GetParameters();
    p.pickedPart = m_pickedPart;
    for (int i = 0; i < 4; ++i)
        p.plane.v[i] = m_plane[i];
    p.placement = 1;
    p.faceDown = FaceDown();
    // Each selected part joins the undo scope before the operation runs, so that the turn can be
    // taken back.
    for (CorvanCore::Part* part : parts)
        operation->AddToUndoScope(part);
    // ExecuteOperation works on a pointer to the base type, so ownership moves into one first;
    // operation and p must not be used after this.
    std::unique_ptr<CorvanCore::IOperation> run = std::move(operation);
    ExecuteOperation(run);
    // A plane is used once: the next turn needs a fresh pick.
    m_picked = false;
    m_pickedPart = nullptr;
    KyvernModule::Instance().RefreshPlatform();
}

// ---------------------------------------------------------------------------------------
// Pick and place

void CDlgKyvernSubPickAndPlace::OnEnter()
{
    // The same command starts and stops the mode, so it is sent only when the mode is not running.
    // If the user had it on already, m_startedMode is false and OnLeave leaves it on.
    m_startedMode = !PickAndPlaceIsRunning();
    if (m_startedMode)
        SendMainWindowCommand(kPickAndPlaceCommand);
    CDlgSubPickAndPlace::SetPageActive(true);
}

void CDlgKyvernSubPickAndPlace::OnLeave()
{
    if (m_startedMode && PickAndPlaceIsRunning())
        SendMainWindowCommand(kPickAndPlaceCommand);
    m_startedMode = false;
    CDlgSubPickAndPlace::SetPageActive(false);
}

void CDlgKyvernSubPickAndPlace::Show(bool visible)
{
    SubPageDialog::Show(visible);
    // The page can be shown again without being entered again, so the flag is renewed here, though
    // not before the first entry. Clearing it is left to OnLeave.
    if (visible && Entered())
        CDlgSubPickAndPlace::SetPageActive(true);
}

// ---------------------------------------------------------------------------------------
// Merge

void CDlgKyvernSubMerge::OnEnter()
{
    SetKyvernStatus(*this, kMergeStatusText, false);
}

void CDlgKyvernSubMerge::OnLeave()
{
    KyvernModule::Instance().RefreshPlatform();
}

void CDlgKyvernSubMerge::Apply()
{
    std::vector<CorvanCore::Part*> selected;
    CorvanCore::CollectSelectedPartsOfDataSet(selected, PagesActiveDataSet());
    // A merge needs at least two parts; with fewer, neither the status nor the parts change.
    if (selected.size() < 2)
        return;
    SetKyvernStatus(*this, kMergingStatusText, false);
    CPreferencesRPKyvern* preferences = KyvernPreferenceChapter();
    // Shown unless the user switched it off.
    if (!preferences || PreferenceOr(preferences->showMergeWarning, true)) {
        CDlgKyvernMergeWarning warning(this);
        // Any answer but yes ends the merge before the check box is looked at, so the warning is
        // switched off only together with a yes.
        if (warning.DoModal() != IDYES)
            return;
        if (preferences)
            StorePreference(preferences->showMergeWarning, !warning.dontShowAgain);
    }
    KyvernModule::Instance().RefreshPlatform();
    // Called for its effect alone: the machine item is brought up to date before the collision
    // test.
    UpdatedActiveMachine();
    if (PartsCollide(selected)) {
        if (AfxMessageBox(LoadResourceText(kMergeCollisionQuestion).c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        KyvernModule::Instance().RefreshPlatform();
    }
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->MergeSelectedParts();
    KyvernModule::Instance().ShowPage(3);
}

BOOL CDlgKyvernMergeWarning::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (CWnd* icon = GetDlgItem(kKyvernStatusIcon))
        icon->SendMessage(STM_SETICON, WPARAM(::LoadIconW(nullptr, IDI_WARNING)), 0);
    return TRUE;
}

BOOL CDlgKyvernMergeWarning::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if ((id == IDYES || id == IDNO) && HIWORD(wParam) == BN_CLICKED) {
        // The check box is read before the dialog ends, while its control still exists. The caller
        // compares the button's id, returned by DoModal, with IDYES.
        UpdateData(TRUE);
        EndDialog(id);
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgKyvernMergeWarning::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // DDX_Check exchanges an int, so the flag passes through a local one. When the dialog is being
    // filled, check comes back unchanged and so does the flag.
    int check = dontShowAgain ? 1 : 0;
    DDX_Check(dx, kMergeWarningDontShow, check);
    dontShowAgain = check != 0;
}

} // namespace Corvan::Editions
