/*
 * Shows the tooling's operands and features in two report lists and turns clicks and buttons into
 * changes of that tooling. Rows carry raw pointers to the operands and features, and the handlers
 * read them back from the rows. For both lists a "changing" handler can veto an edit before the
 * matching "changed" handler applies it, and m_filling silences both while a list is being
 * rebuilt. The buttons act on the selected features through editor steps, then the document is
 * updated, the editor picture redrawn and the feature list refilled. The editor is reached only
 * through the callbacks held by Editor().
 */
#include "tooling/design/pages/FeaturesPage.h"

#include "tooling/design/CavityResults.h"

#include <algorithm>

#include "document/CorvanDoc.h"
#include "model/scene/core/Application.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "tooling/design/editor2d/EditorUndo.h"

namespace ToolingDesign {

namespace {

constexpr int32_t kToolingModule = 2;
// The page constructed last, not owned; null once that page is destroyed.
CToolPageMouldFeatures* g_featuresPage = nullptr;

std::wstring HeaderText(UINT id, const wchar_t* fallback)
{
    CString text;
    return text.LoadString(id) ? std::wstring(text.GetString()) : std::wstring(fallback);
}

// A missing part counts as hidden, so callers need no null check of their own.
bool PartShown(const CorvanCore::Part* part) { return part && part->IsVisible(); }

void UpdateDocument()
{
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
}

// The wait cursor while an operation is recorded.
struct WaitCursor {
    WaitCursor() { AfxGetApp()->BeginWaitCursor(); }
    // Ending the cursor in the destructor covers every way out of the enclosing scope.
    ~WaitCursor() { AfxGetApp()->EndWaitCursor(); }
};

} // namespace

// With two features and three mesh operands, two of them marked, four operations are recorded and
// 4 is returned. Removed operations are not counted, so 0 can still mean that the tooling changed.
// Without `replace` nothing looks for an equal operation, so repeating a call appends the same
// pairs again.
int FeaturesPageRules::Combine(MToolingGlobal& tooling, const std::vector<MToolingFeature*>& features, int16_t kind,
                               bool replace)
{
    // All removals finish before the first operation is recorded; removing inside the loop below
    // would drop fresh operations if a feature were listed twice.
    if (replace)
        for (MToolingFeature* feature : features)
            tooling.RemoveOperationsOfFeature(feature);
    int recorded = 0;
    for (MToolingFeature* feature : features) {
        if (!feature)
            continue;
        for (const auto& operand : tooling.meshOperands)
            if (operand && operand->isTarget) {
                tooling.operations.push_back(std::make_unique<MToolingOperation>(operand.get(), feature, kind));
                ++recorded;
            }
    }
    return recorded;
}

bool FeaturesPageRules::ToggleMark(MToolingStlData& operand)
{
    if (operand.locked)
        return false;
    operand.isTarget = operand.isTarget ? 0 : 1;
    return true;
}

BEGIN_MESSAGE_MAP(CToolPageMouldFeatures, CDockToolPage)
ON_NOTIFY(LVN_ITEMCHANGING, CToolPageMouldFeatures::IDC_OPERANDS, OnOperandChanging)
ON_NOTIFY(LVN_ITEMCHANGED, CToolPageMouldFeatures::IDC_OPERANDS, OnOperandChanged)
ON_NOTIFY(LVN_ITEMCHANGING, CToolPageMouldFeatures::IDC_FEATURES, OnFeatureChanging)
ON_NOTIFY(LVN_ITEMCHANGED, CToolPageMouldFeatures::IDC_FEATURES, OnFeatureChanged)
ON_BN_CLICKED(CToolPageMouldFeatures::IDC_SUBTRACT, OnSubtract)
ON_BN_CLICKED(CToolPageMouldFeatures::IDC_REPLACE_UNITE, OnReplaceUnite)
ON_BN_CLICKED(CToolPageMouldFeatures::IDC_REFIT, OnRefit)
ON_BN_CLICKED(CToolPageMouldFeatures::IDC_BUILD, OnBuild)
END_MESSAGE_MAP()

CToolPageMouldFeatures::CToolPageMouldFeatures() : CDockToolPage(L"Tooling.View.Toolsheets.Features", IDD)
{
    m_height = 350;
    g_featuresPage = this;
}

CToolPageMouldFeatures::~CToolPageMouldFeatures()
{
    // Another page may have registered itself since; destroying this one must not clear that
    // pointer.
    if (g_featuresPage == this)
        g_featuresPage = nullptr;
}

CToolPageMouldFeatures* CToolPageMouldFeatures::Instance() { return g_featuresPage; }

// One instance shared by all pages, created on first use. Each callback may be empty, so every
// caller tests it before calling.
FeaturesPageEditor& CToolPageMouldFeatures::Editor()
{
    static FeaturesPageEditor editor;
    return editor;
}

BOOL CToolPageMouldFeatures::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    const std::wstring name = HeaderText(kNameHeader, L"Name"), mark = HeaderText(kMarkHeader, L"On"),
                       visible = HeaderText(kVisibleHeader, L"Visible"), body = HeaderText(kBodyHeader, L"Body");
    if (m_operandList.SubclassDlgItem(IDC_OPERANDS, this)) {
        // The handlers tell columns apart by position: 0 is the name, 1 the mark, 2 the
        // visibility. Reordering them means changing the iSubItem tests and the order of ADD_CELL
        // too.
        m_operandList.INIT(nullptr);
        m_operandList.EnableMultipleSelection(false);
        m_operandList.ADD_COLUMN(name.c_str(), 130, false, LVCFMT_LEFT);
        m_operandList.ADD_COLUMN(mark.c_str(), 56, true, false, -1, -1, LVCFMT_LEFT)->SET_TYPE(MCtrlReportColumn::CHECK);
        m_operandList.ADD_COLUMN(visible.c_str(), 56, true, false, -1, -1, LVCFMT_LEFT)
            ->SET_TYPE(MCtrlReportColumn::CHECK);
    }
    if (m_featureList.SubclassDlgItem(IDC_FEATURES, this)) {
        // Here column 1 is the visibility and 2 the body, unlike in the operand list.
        m_featureList.INIT(nullptr);
        m_featureList.EnableMultipleSelection(true);
        m_featureList.ADD_COLUMN(name.c_str(), 130, true, LVCFMT_LEFT);
        m_featureList.ADD_COLUMN(visible.c_str(), 56, true, false, -1, -1, LVCFMT_LEFT)
            ->SET_TYPE(MCtrlReportColumn::CHECK);
        m_featureList.ADD_COLUMN(body.c_str(), 56, true, false, -1, -1, LVCFMT_LEFT)->SET_TYPE(MCtrlReportColumn::CHECK);
    }
    // A tooling set before the dialog existed is shown now, because the fill methods do nothing
    // until their list has a window.
    FillOperandList();
    FillFeatureList();
    return TRUE;
}

bool CToolPageMouldFeatures::IsToolpageOffered() const
{
    const CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application && application->GetActiveModule() == kToolingModule;
}

// Null is accepted and leaves both lists empty.
void CToolPageMouldFeatures::SetTooling(MToolingGlobal* tooling)
{
    m_tooling = tooling;
    FillOperandList();
    FillFeatureList();
}

void CToolPageMouldFeatures::FillOperandList()
{
    if (!m_operandList.GetSafeHwnd())
        return;
    // Notifications raised during the fill must not pass for clicks: OnOperandChanged would toggle
    // marks and switch parts.
    m_filling = true;
    m_operandList.DeleteAllItems();
    // Comes before the loop, which reads through the part pointers this call leaves in place.
    if (m_tooling)
        ForgetVanishedParts(*m_tooling);
    if (m_tooling) {
        // The moulded part gets a row like the others, but its mark has no effect on Combine,
        // which walks only meshOperands.
        std::vector<MToolingStlData*> operands{&m_tooling->mouldedPartOperand};
        for (const auto& operand : m_tooling->meshOperands)
            if (operand)
                operands.push_back(operand.get());
        for (MToolingStlData* operand : operands) {
            // The record follows its part's visibility.
            if (operand->part)
                operand->visible = PartShown(operand->part) ? 1 : 0;
            MCtrlReportRow* row = m_operandList.ADD_ROW(operand, true);
            if (!row)
                break;
            row->ADD_CELL(operand->name.c_str(), false)->ShowFlagImage(false);
            row->ADD_CELL(L"", operand->isTarget != 0);
            row->ADD_CELL(L"", operand->visible != 0);
        }
    }
    m_filling = false;
}

void CToolPageMouldFeatures::FillFeatureList()
{
    if (!m_featureList.GetSafeHwnd())
        return;
    m_filling = true;
    m_featureList.DeleteAllItems();
    // Counts rows, not entries of the vector. With features A, null, B, feature B sits in row 1,
    // and selecting by vector position would miss it.
    int index = 0;
    if (m_tooling)
        for (const auto& owned : m_tooling->features) {
            MToolingFeature* feature = owned.get();
            if (!feature)
                continue;
            MCtrlReportRow* row = m_featureList.ADD_ROW(feature, true);
            if (!row)
                break;
            row->ADD_CELL(feature->name.c_str(), false)->ShowFlagImage(false);
            row->ADD_CELL(L"", PartShown(feature->part));
            row->ADD_CELL(L"", feature->part != nullptr);
            // The selection is restored from the features' own state. As m_filling is still set,
            // this does not call the editor's select callback again.
            if (feature->IsSelected()) {
                m_featureList.SelectItem(index);
                m_featureList.EnsureVisible(index, FALSE);
            }
            ++index;
        }
    m_filling = false;
}

// Rows without data are skipped, so the result never holds null and callers may dereference its
// entries.
std::vector<MToolingFeature*> CToolPageMouldFeatures::SelectedFeatures() const
{
    std::vector<MToolingFeature*> selected;
    std::vector<int> indices;
    m_featureList.GetSelectedIndices(indices);
    for (int i : indices)
        if (const MCtrlReportRow* row = m_featureList.GET_ROW(i))
            if (auto* feature = static_cast<MToolingFeature*>(row->GET_DATA()))
                selected.push_back(feature);
    return selected;
}

void CToolPageMouldFeatures::OnUpdateCmdUI()
{
    const bool any = m_featureList.GetSafeHwnd() && m_featureList.GetSelectedCount() > 0;
    for (int id : {IDC_SUBTRACT, IDC_REPLACE_UNITE, IDC_REFIT, IDC_BUILD})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(any);
}

void CToolPageMouldFeatures::AfterChange()
{
    if (Editor().invalidate)
        Editor().invalidate();
}

void CToolPageMouldFeatures::OnOperandChanging(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    // Only image changes, which the check cells produce, are judged here; other changes pass with
    // a result of 0. A result of 1 refuses the change.
    if (m_filling || !change || !(change->uChanged & LVIF_IMAGE))
        return;
    const MCtrlReportRow* row = m_operandList.GET_ROW(change->iItem);
    auto* operand = row ? static_cast<MToolingStlData*>(row->GET_DATA()) : nullptr;
    // A locked operand keeps its mark; an operand without a part has nothing to show.
    if (!operand || (change->iSubItem == 1 && operand->locked) || (change->iSubItem == 2 && !operand->part))
        *result = 1;
}

// The new state comes from the model, not from the cell: the mark is toggled and the visibility is
// the opposite of the part's present one. One click must therefore arrive as exactly one
// notification, since a second would undo the first.
void CToolPageMouldFeatures::OnOperandChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    if (m_filling || !change || !(change->uChanged & LVIF_IMAGE))
        return;
    const MCtrlReportRow* row = m_operandList.GET_ROW(change->iItem);
    auto* operand = row ? static_cast<MToolingStlData*>(row->GET_DATA()) : nullptr;
    if (!operand)
        return;
    if (change->iSubItem == 1) {
        FeaturesPageRules::ToggleMark(*operand);
    } else if (change->iSubItem == 2 && operand->part) {
        const bool shown = !operand->part->IsVisible();
        operand->part->SetVisible(shown);
        operand->visible = shown ? 1 : 0;
        UpdateDocument();
        AfterChange();
    }
}

void CToolPageMouldFeatures::OnFeatureChanging(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    if (m_filling || !change || !(change->uChanged & LVIF_IMAGE))
        return;
    const MCtrlReportRow* row = m_featureList.GET_ROW(change->iItem);
    auto* feature = row ? static_cast<MToolingFeature*>(row->GET_DATA()) : nullptr;
    // The body column only shows; a feature without a body has no visibility to switch.
    if (!feature || change->iSubItem == 2 || (change->iSubItem == 1 && !feature->part))
        *result = 1;
}

void CToolPageMouldFeatures::OnFeatureChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    if (m_filling || !change)
        return;
    const MCtrlReportRow* row = m_featureList.GET_ROW(change->iItem);
    auto* feature = row ? static_cast<MToolingFeature*>(row->GET_DATA()) : nullptr;
    if (!feature)
        return;
    if (change->uChanged & LVIF_STATE) {
        // Only a row becoming selected is passed on; a deselection is ignored, and neither redraws
        // the editor picture.
        if ((change->uNewState & LVIS_SELECTED) && Editor().select)
            Editor().select(feature);
        return;
    }
    // By now the list has taken the edit, so the cell holds the new text or flag.
    const MCtrlReportCell* cell = m_featureList.GET_CELL(change->iItem, change->iSubItem);
    if (!cell)
        return;
    if (change->iSubItem == 0 && (change->uChanged & LVIF_TEXT)) {
        feature->SetName(cell->GetText().C_STR());
        feature->ApplyNameToPart();
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->SetModifiedFlag(TRUE);
    } else if (change->iSubItem == 1 && (change->uChanged & LVIF_IMAGE) && feature->part) {
        feature->part->SetVisible(cell->GetFlag());
        feature->visible = cell->GetFlag() ? 1 : 0;
        UpdateDocument();
    }
    AfterChange();
}

void CToolPageMouldFeatures::CombineSelected(int16_t kind, bool replace)
{
    if (!m_tooling)
        return;
    WaitCursor wait;
    const std::vector<MToolingFeature*> selected = SelectedFeatures();
    // The step is told whether anything changed. The size is compared as well because a replace
    // can remove without recording: with five operations, three of them the selection's, and no
    // operand marked, Combine returns 0 but the size falls to 2, which counts as a change.
    ToolingEditor2D::RunEditorStep(*m_tooling, [&] {
        const size_t before = m_tooling->operations.size();
        return FeaturesPageRules::Combine(*m_tooling, selected, kind, replace) > 0 ||
               m_tooling->operations.size() != before;
    });
    UpdateDocument();
    AfterChange();
    FillFeatureList();
}

// Calls Combine directly rather than through RunEditorStep, and works on the given feature
// whatever is selected in the list.
void CToolPageMouldFeatures::ApplyOperationToFeatures(int16_t kind, MToolingFeature* feature)
{
    if (!m_tooling || !feature)
        return;
    WaitCursor wait;
    FeaturesPageRules::Combine(*m_tooling, {feature}, kind, false);
    UpdateDocument();
    AfterChange();
    FillFeatureList();
}

void CToolPageMouldFeatures::OnSubtract() { CombineSelected(1, false); }
// Pressed twice with the same marks this leaves one set of operations, while OnSubtract adds
// another set each time.
void CToolPageMouldFeatures::OnReplaceUnite() { CombineSelected(2, true); }

void CToolPageMouldFeatures::OnRefit()
{
    const auto selected = SelectedFeatures();
    // The refit runs only if at least one selected feature has a body; the feature list is
    // refilled in either case.
    if (std::any_of(selected.begin(), selected.end(), [](const MToolingFeature* f) { return f->part != nullptr; })) {
        if (Editor().refit)
            Editor().refit();
        FillOperandList();
    }
    FillFeatureList();
}

void CToolPageMouldFeatures::OnBuild()
{
    CorvanCore::DataSet* set = Editor().dataSet ? Editor().dataSet() : nullptr;
    if (set && m_tooling) {
        const std::vector<MToolingFeature*> selected = SelectedFeatures();
        // The selection is read before the step starts. Features that already have a body are left
        // alone, and the step is told of a change only if at least one feature gained a part.
        ToolingEditor2D::RunEditorBodyStep(*m_tooling, [&] {
            bool built = false;
            for (MToolingFeature* feature : selected)
                if (!feature->part) {
                    feature->BuildPart(set);
                    // BuildPart may leave the part null, so success is read from the pointer
                    // afterwards.
                    built = built || feature->part;
                }
            return built;
        });
    }
    UpdateDocument();
    AfterChange();
    FillFeatureList();
}

} // namespace ToolingDesign
