/*
 * Moves the selected parts and imported slice stacks through two tab pages, one holding a vector
 * and the other a target point. The selection is gathered anew whenever it is needed, so it may
 * change while the dialog stays open. Each page keeps its values in the user unit and converts
 * them to integer internal units when a move is built. Show resets the pages and fills in the
 * reference corner, for hiding as well as for showing. Apply reads the active page, settles the Z
 * of slice stacks, runs one operation through the manager, and after success sends notifications
 * and writes the platform history.
 */
#include "ui/tooldialogs/transform/TranslateDialog.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "common/MUserUnit.h"
#include "model/operations/assemblies/CompositeTranslation.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/mfc/CWinApp.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

CorvanCore::DataSet* MovedDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

// What the dialog moves: the selected parts and imported slice stacks of the active data
// set, in item order.
struct Selection {
    std::vector<CorvanCore::Part*> parts;
    std::vector<CorvanCore::IDataItem*> slices;
};

Selection SelectedItems()
{
    Selection selection;
    CorvanCore::DataSet* set = MovedDataSet();
    if (!set)
        return selection;
    const auto& isSlice = CorvanCore::GetKindScopeServices().isImportedSlice;
    for (CorvanCore::IDataItem* item : set->GetItems()) {
        // Items that cannot be selected at all are passed over like unselected ones.
        auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(item);
        if (!selectable || !selectable->IsSelected())
            continue;
        // The slice test comes before the part cast, so an item that both would accept counts as a
        // slice stack only. Without an installed test, items are sorted by the cast alone, and
        // what is neither is dropped.
        if (isSlice && isSlice(item))
            selection.slices.push_back(item);
        else if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
            selection.parts.push_back(part);
    }
    return selection;
}

CorvanCore::IntegerBox BoxOf(CorvanCore::IDataItem* item)
{
    // An item without a bounding box interface gives the default box, so a caller that needs a
    // real corner has to test the result, as GetReferencePoint does with IsNonEmpty.
    CorvanCore::IntegerBox box;
    if (auto* boxed = dynamic_cast<CorvanCore::IBoundingBox*>(item))
        boxed->GetBoundingBox(box, false, MMTransformMatrix());
    return box;
}

int Decimals()
{
    // An inch step of 0.001 would be 0.0254 mm, too coarse beside the 0.001 mm step, hence the
    // fourth decimal. DoDataExchange uses the same number for showing and for its half step; the
    // two must agree.
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
}

// Differences beyond the integer range saturate rather than wrap.
int32_t Clamped(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

MMPoint3d<int32_t> Difference(const MMPoint3d<int32_t>& a, const MMPoint3d<int32_t>& b)
{
    // The operands are widened before subtracting: 2000000000 less -2000000000 is 4000000000,
    // which Clamped turns into 2147483647 instead of a negative number.
    return {Clamped(int64_t(a.x) - b.x), Clamped(int64_t(a.y) - b.y), Clamped(int64_t(a.z) - b.z)};
}

MMPoint3d<int32_t> Sum(const MMPoint3d<int32_t>& a, const MMPoint3d<int32_t>& b)
{
    return {Clamped(int64_t(a.x) + b.x), Clamped(int64_t(a.y) + b.y), Clamped(int64_t(a.z) + b.z)};
}

} // namespace

// ---- page ----

BEGIN_MESSAGE_MAP(CDlgTranslateTab, CGradientTabDialog)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(CDlgTranslateTab::kDefaultPosition, OnDefaultPosition)
END_MESSAGE_MAP()

CDlgTranslateTab::CDlgTranslateTab(CDlgTranslate& owner, bool absolute)
    : CGradientTabDialog(kTemplate, nullptr), m_owner(owner), m_absolute(absolute),
      m_edits{{true, true}, {true, true}, {true, true}}, m_unitNames{MStaticUnit(CString(L"{unit}")), MStaticUnit(CString(L"{unit}")), MStaticUnit(CString(L"{unit}"))}
{
}

BOOL CDlgTranslateTab::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    // The pictures are drawn on magenta for the page's background to show through.
    for (CTransparentImage& picture : m_pictures)
        picture.SetTransparentColour(RGB(255, 0, 255));
    static const wchar_t* const relative[3] = {L"dX", L"dY", L"dZ"};
    static const wchar_t* const absolute[3] = {L"X", L"Y", L"Z"};
    for (int i = 0; i < 3; ++i)
        SetDlgItemText(int(kLabels[i]), m_absolute ? absolute[i] : relative[i]);
    ShowDialogControl(*this, kRelativePicture, !m_absolute);
    ShowDialogControl(*this, kAbsolutePicture, m_absolute);
    // Puts values into the controls that were set while the page had no window yet, when
    // SetFixedValues and SetDuplicate could only store them.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgTranslateTab::DoDataExchange(CDataExchange* dx)
{
    CGradientTabDialog::DoDataExchange(dx);
    // The values and the unit names follow a change of the user unit by themselves.
    for (int i = 0; i < 3; ++i) {
        // DDX_Control attaches a member only while it has no window, so later exchanges leave the
        // attachment as it is.
        DDX_Control(dx, int(kEdits[i]), m_edits[i]);
        DDX_Control(dx, int(kUnitNames[i]), m_unitNames[i]);
    }
    // Picture 0 is the relative one, picture 1 the absolute one. The lookup first keeps
    // DDX_Control from failing on a template that lacks one of them.
    for (int i = 0; i < 2; ++i)
        if (GetDlgItem(int(i ? kAbsolutePicture : kRelativePicture)))
            DDX_Control(dx, int(i ? kAbsolutePicture : kRelativePicture), m_pictures[i]);
    // DDX_Check works on an int. The local starts with the stored flag so that the same call
    // serves both directions.
    int duplicate = m_duplicate ? 1 : 0;
    DDX_Check(dx, int(kDuplicate), duplicate);
    m_duplicate = duplicate != 0;
    if (!dx->m_bSaveAndValidate) {
        for (int i = 0; i < 3; ++i)
            DDX(dx, int(kEdits[i]), m_values[i], Decimals());
        return;
    }
    // The shown text lies within half a shown step of the stored value: only a text the
    // user changed lies further off, and replaces it; an unchanged one keeps every digit.
    const double halfStep = std::pow(10.0, -Decimals()) / 2.0;
    // In millimetres the half step is 0.0005. A stored 1.23456 is shown as 1.235 and read back
    // 0.00044 off, so it stays; a typed 1.236 is 0.00144 off and replaces it.
    for (int i = 0; i < 3; ++i) {
        double typed = m_values[i];
        DDX(dx, int(kEdits[i]), typed, Decimals());
        if (std::fabs(typed - m_values[i]) > halfStep)
            m_values[i] = typed;
    }
}

bool CDlgTranslateTab::ReadEdits()
{
    // A page without a window has nothing to read, and its stored values count as valid. Otherwise
    // false means that the exchange failed.
    return !m_hWnd || UpdateData(TRUE) != FALSE;
}

void CDlgTranslateTab::WriteEdits()
{
    if (m_hWnd)
        UpdateData(FALSE);
}

void CDlgTranslateTab::SetFixedValues(const MMPoint3d<int32_t>& value)
{
    const int32_t fixed[3] = {value.x, value.y, value.z};
    for (int i = 0; i < 3; ++i)
        m_values[i] = FixedToUnitValue(MUserUnit::GetInstance(), fixed[i]);
    WriteEdits();
}

MMPoint3d<int32_t> CDlgTranslateTab::GetFixedValues() const
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    return {UnitValueToFixed(unit, m_values[0]), UnitValueToFixed(unit, m_values[1]),
            UnitValueToFixed(unit, m_values[2])};
}

void CDlgTranslateTab::SetDuplicate(bool on)
{
    // The flag is stored first, so it holds without a window too, and a later UpdateData(FALSE)
    // shows it.
    m_duplicate = on;
    if (m_hWnd)
        CheckDlgButton(int(kDuplicate), on ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgTranslateTab::UpdateDuplicateBox()
{
    // Slice stacks are never copied: with nothing else selected there is nothing to copy.
    const Selection selection = SelectedItems();
    // Stacks alone disable the box; a part among them, or an empty selection, leaves it enabled.
    const bool enabled = !selection.parts.empty() || selection.slices.empty();
    if (!enabled)
        SetDuplicate(false);
    if (CWnd* box = GetDlgItem(int(kDuplicate)))
        box->EnableWindow(enabled ? TRUE : FALSE);
}

void CDlgTranslateTab::OnShowWindow(BOOL show, UINT status)
{
    CGradientTabDialog::OnShowWindow(show, status);
    if (show) {
        // Goes before WriteEdits because it may clear the flag that WriteEdits then shows.
        UpdateDuplicateBox();
        WriteEdits();
        if (CWnd* edit = GetDlgItem(int(kEdits[0]))) {
            edit->SetFocus();
            // Selects the whole text, so that typing replaces the value.
            edit->SendMessage(EM_SETSEL, 0, -1);
        }
    } else {
        // A hidden page keeps what was typed in its stored values, from which WriteEdits fills the
        // edits when it is shown again. The result is not used, so unreadable text does not stop
        // the hiding.
        ReadEdits();
    }
}

void CDlgTranslateTab::OnDefaultPosition()
{
    const std::array<int32_t, 3> position = MachineLayer::GetDefaultPartPosition(MovedDataSet());
    const MMPoint3d<int32_t> target{position[0], position[1], position[2]};
    if (m_absolute) {
        SetFixedValues(target);
        return;
    }
    // Stays at the origin when nothing selected has a box; the vector then equals the default
    // position.
    MMPoint3d<int32_t> reference{0, 0, 0};
    m_owner.GetReferencePoint(reference);
    // With a default X of 100000 and the selection's lower corner at 30000, dX becomes 70000
    // internal units, which is 7 mm.
    SetFixedValues(Difference(target, reference));
}

void CDlgTranslateTab::OnOK()
{
    // CDialog's own handler would end just the embedded page; Enter in an edit has to act on the
    // whole dialog.
    m_owner.OnOK();
}

void CDlgTranslateTab::OnCancel()
{
    m_owner.OnCancel();
}

// ---- dialog ----

BEGIN_MESSAGE_MAP(CDlgTranslate, CDialogCorvan)
ON_BN_CLICKED(CDlgTranslate::kApply, OnApply)
ON_NOTIFY(TCN_SELCHANGE, CDlgTranslate::kTabs, OnTabChanged)
END_MESSAGE_MAP()

CDlgTranslate::CDlgTranslate()
    : ModelessDialogSingleton(kTemplate, nullptr), DialogWithLog(this), m_relative(*this, false), m_absolute(*this, true)
{
}

CDlgTranslate::CDlgTranslate(Unregistered)
    : ModelessDialogSingleton(kTemplate, nullptr, Unregistered{}), DialogWithLog(this), m_relative(*this, false),
      m_absolute(*this, true)
{
}

CDlgTranslate::~CDlgTranslate() = default;

CDlgTranslate* CDlgTranslate::Open()
{
    // Tested before GetOrCreate, so an empty selection neither creates the dialog nor resets one
    // that is already open.
    const Selection selection = SelectedItems();
    if (selection.parts.empty() && selection.slices.empty())
        return nullptr;
    CDlgTranslate* dialog = GetOrCreate(kTemplate);
    if (dialog)
        dialog->Show(SW_SHOW);
    return dialog;
}

BOOL CDlgTranslate::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // Has to run before SelectPage below, which takes the first page from m_openOnAbsolute.
    LoadSettings();
    m_tabs.SubclassDlgItem(kTabs, this);
    for (int tab = 0; tab < 2; ++tab) {
        CString caption;
        caption.LoadString(kPageCaptions[tab]);
        m_tabs.InsertItem(tab, caption);
    }
    // The order matches the captions and GetPage: tab 0 is the relative page, tab 1 the absolute
    // one. Both start hidden, and SelectPage shows one of them.
    for (CDlgTranslateTab* page : {&m_relative, &m_absolute}) {
        EmbedTabPage(*this, m_tabs, *page, CDlgTranslateTab::kTemplate);
        page->ShowWindow(SW_HIDE);
    }
    SelectPage(m_openOnAbsolute ? 1 : 0);
    return TRUE;
}

void CDlgTranslate::LoadSettings()
{
    m_openOnAbsolute = CorvanCore::GetPreference<bool>(kChapter, L"absolute", false);
}

void CDlgTranslate::SaveSettings()
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(kChapter, L"absolute", m_activePage == 1);
        preferences->SetValue(kChapter, L"create_copy", GetPage(m_activePage).GetDuplicate());
    }
}

void CDlgTranslate::SelectPage(int index)
{
    // Everything but 1 means the relative page, including the -1 a tab control returns when no tab
    // is selected.
    index = index == 1 ? 1 : 0;
    CDlgTranslateTab& left = GetPage(m_activePage);
    CDlgTranslateTab& shown = GetPage(index);
    // On a real change the typed values of the page being left are stored and its duplicate tick
    // moves along, so the user sees one tick on both pages. This has to happen before m_activePage
    // changes, since the page being left is found through it.
    if (index != m_activePage) {
        left.ReadEdits();
        shown.SetDuplicate(left.GetDuplicate());
    }
    m_activePage = index;
    // A tab control sends no TCN_SELCHANGE for a selection set by code, so this does not come back
    // through OnTabChanged.
    if (m_tabs.m_hWnd && m_tabs.GetCurSel() != index)
        m_tabs.SetCurSel(index);
    if (left.m_hWnd && &left != &shown)
        left.ShowWindow(SW_HIDE);
    if (shown.m_hWnd) {
        // Windows sends no WM_SHOWWINDOW for a window that is already visible. Hiding first makes
        // OnShowWindow run each time, which refreshes the duplicate box and the edits and sets the
        // focus.
        shown.ShowWindow(SW_HIDE);
        shown.ShowWindow(SW_SHOW);
    }
}

void CDlgTranslate::OnTabChanged(NMHDR*, LRESULT* result)
{
    SelectPage(m_tabs.GetCurSel());
    *result = 0;
}

void CDlgTranslate::Reset()
{
    LoadSettings();
    m_relative.SetFixedValues({0, 0, 0});
    m_relative.SetDuplicate(false);
    // Both pages are cleared because SelectPage copies the tick of the page it leaves to the one
    // it shows. The absolute values are left alone here; Show sets them afterwards.
    m_absolute.SetDuplicate(false);
    if (m_hWnd)
        SelectPage(m_openOnAbsolute ? 1 : 0);
    else
        m_activePage = m_openOnAbsolute ? 1 : 0;
}

bool CDlgTranslate::GetReferencePoint(MMPoint3d<int32_t>& point)
{
    const Selection selection = SelectedItems();
    // Parts and stacks share one union box, so the point belongs to the selection as a whole,
    // while an absolute move places each unit by its own box.
    CorvanCore::IntegerBox all;
    for (CorvanCore::Part* part : selection.parts)
        all.Unite(BoxOf(part));
    for (CorvanCore::IDataItem* stack : selection.slices)
        all.Unite(BoxOf(stack));
    if (!all.IsNonEmpty())
        return false;
    // The even entries of the box are its lower bounds in X, Y and Z. On the false return above,
    // the point is untouched, so callers preset it to the origin.
    point = {all.v[0], all.v[2], all.v[4]};
    return true;
}

void CDlgTranslate::SetCancelText(UINT id)
{
    CString text;
    text.LoadString(id);
    SetDlgItemText(IDCANCEL, text);
}

void CDlgTranslate::Show(int command)
{
    if (!m_hWnd)
        return;
    // Runs before the absolute page is filled, and for hiding too, so values typed before closing
    // do not come back at the next opening.
    Reset();
    MMPoint3d<int32_t> reference{0, 0, 0};
    GetReferencePoint(reference);
    m_absolute.SetFixedValues(reference);
    // A newly shown dialog has applied nothing yet, so OK must apply before it closes.
    m_applyPending = true;
    SetCancelText(kCancelText);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->SetFocus();
    // Selecting the active page again shows it anew, which moves the focus from OK to its first
    // edit.
    if (command != SW_HIDE)
        SelectPage(m_activePage);
    ShowWindow(command);
}

void CDlgTranslate::WriteLog()
{
    LogWriter& writer = GetLogWriter(0);
    // The active page first, then the other.
    for (int page : {m_activePage, 1 - m_activePage}) {
        CString caption;
        caption.LoadString(kPageCaptions[page]);
        writer.Stream() << L'[' << LogWriter::CleanText(caption.GetString()) << L"] = "
                        << (page == m_activePage ? L"true" : L"false") << L'\n';
    }
    CDlgTranslateTab& active = GetPage(m_activePage);
    // A second writer is bound to the page, because the labels, edits and check box are children
    // of the page's window and not of the dialog's. Its text is then appended to the dialog's own.
    LogWriter pageWriter(&active);
    for (int i = 0; i < 3; ++i)
        pageWriter.LogLabeledValue(1, int(CDlgTranslateTab::kLabels[i]), int(CDlgTranslateTab::kEdits[i]));
    pageWriter.LogCheckBox(int(CDlgTranslateTab::kDuplicate));
    writer.Stream() << pageWriter.GetText();
}

// False, for edits that could not be read or a declined question, keeps OnOK from closing and
// leaves the apply pending.
bool CDlgTranslate::Apply()
{
    CDlgTranslateTab& page = GetPage(m_activePage);
    if (!page.ReadEdits())
        return false;
    const bool relative = m_activePage == 0;
    MMPoint3d<int32_t> target = page.GetFixedValues();
    bool keepZ = false;
    const Selection selection = SelectedItems();

    if (!selection.slices.empty()) {
        // Slice stacks stay in the platform plane: relative moves need dZ 0, absolute ones
        // a bottom the stacks share, typed as Z.
        bool sharedBottom = true;
        const int32_t bottom = BoxOf(selection.slices.front()).v[4];
        for (CorvanCore::IDataItem* stack : selection.slices)
            sharedBottom = sharedBottom && BoxOf(stack).v[4] == bottom;
        // Two stacks with bottoms at 0 fit an absolute Z of 0 but not one of 50000. With bottoms
        // at 0 and 20000 no absolute Z fits, so the question is always asked.
        const bool fits = relative ? target.z == 0 : sharedBottom && target.z == bottom;
        if (!fits) {
            if (AfxMessageBox(kSlicesMoveInPlane, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                return false;
            keepZ = true;
            MMPoint3d<int32_t> reference{0, 0, 0};
            GetReferencePoint(reference);
            // Both pages are rewritten to describe the same corrected move. With the reference X
            // at 100000 and a dX of 50000, the absolute page shows 150000. Stacks with different
            // bottoms have no common Z to show, so then the edits stay as typed and keepZ alone
            // carries the decision.
            if (relative) {
                target.z = 0;
                m_relative.SetFixedValues(target);
                m_absolute.SetFixedValues(Sum(target, reference));
            } else if (sharedBottom) {
                target.z = bottom;
                m_absolute.SetFixedValues(target);
                m_relative.SetFixedValues(Difference(target, reference));
            }
        }
    }

    // A group moves as one: its members by the vector of the group's box.
    CorvanCore::TranslationParameters block;
    block.x = target.x;
    block.y = target.y;
    block.z = target.z;
    block.relative = relative;
    block.keepZ = keepZ;
    CorvanCore::CompositeObjects units;
    CorvanCore::BuildCompositeObjects(selection.parts, units);
    std::vector<CorvanCore::OperationTranslateParts::ItemMove> moves = CorvanCore::BuildCompositeMoves(block, units);
    for (CorvanCore::IDataItem* stack : selection.slices) {
        CorvanCore::OperationTranslateParts::ItemMove move;
        move.item = stack;
        // Stacks belong to no group, so each gets a vector from its own box: for an absolute X of
        // 100000, a stack whose lower X is 30000 moves by 70000.
        CorvanCore::GetCompositeVector(block, BoxOf(stack), move.offset);
        moves.push_back(move);
    }

    OperationManager* manager = ::GetGlobalOperationManager();
    const bool duplicate = page.GetDuplicate() && !selection.parts.empty();
    if (manager && !moves.empty()) {
        auto translate = std::make_unique<CorvanCore::OperationTranslateParts>(moves, kOperationKind);
        translate->SetDuplicate(duplicate);
        // Execute takes its argument by reference to a pointer of the base type, to which a
        // pointer of the derived type cannot bind.
        std::unique_ptr<CorvanCore::IOperation> operation = std::move(translate);
        block.duplicate = duplicate;
        // The moves are already computed, so this changes just the logged record.
        if (keepZ)
            block.z = 0;
        CorvanCore::LogTranslation(block);
        if (manager->Execute(operation)) {
            // The parts moved or were copied: whoever shows them reads them again.
            CorvanCore::PostDocumentNotification(duplicate ? kPartsCopiedCode : kPartsMovedCode, nullptr);
            CorvanCore::DataSet* set = MovedDataSet();
            CorvanCore::Application* application = CorvanCore::Application::Instance();
            if (duplicate && set && application && set != application->GetDatabase()->GetMainDataSet())
                CorvanCore::PostDocumentNotification(kCopiesOnPlatformCode, nullptr);
            // Comes after success only, and after the slice correction has been written to the
            // edits.
            RecordMoveInPlatformHistory(selection.parts);
            CorvanCore::RedrawAllViews();
        }
    }
    page.ReadEdits();
    SaveSettings();
    return true;
}

void CDlgTranslate::RecordMoveInPlatformHistory(const std::vector<CorvanCore::Part*>& parts)
{
    CorvanCore::DataSet* set = MovedDataSet();
    if (!set)
        return;
    const std::wstring description = BuildLogText();
    CorvanCore::HistoryUtilities::ScopedPlatformEvent event(set, kPlatformHistoryEvent);
    event.SetDescription(description);
    // These are the parts selected before the move: after copying, the originals are named and not
    // the copies, and slice stacks are not listed.
    for (CorvanCore::Part* part : parts)
        CorvanCore::HistoryUtilities::AppendPartIdentity(event, part);
}

void CDlgTranslate::OnApply()
{
    if (Apply()) {
        // The following OK then just closes: Apply and OK with a dX of 5 move the parts by 5, not
        // by 10.
        m_applyPending = false;
        SetCancelText(kCloseText);
    }
}

void CDlgTranslate::OnOK()
{
    if (m_applyPending && !Apply())
        return;
    Show(SW_HIDE);
}

void CDlgTranslate::OnCancel()
{
    // The window is hidden and not destroyed, so the single instance can be shown again. Moves
    // already applied stay.
    Show(SW_HIDE);
}
