/*
 * Runs the tree support tool for the view: it opens the parameter dialogs, starts and ends the
 * sliding of nodes, and writes new radii into the selected part's tree support. One static
 * controller holds the tool state, the list of open dialogs and the slide's objects, and the view
 * reaches it through the editor hook set at registration. Only the first selected part of the
 * active data set is worked on. EndNodeSlide is the common way out, and it reads the tool state,
 * so the state may be cleared only after it has run.
 */
#include "ui/tooldialogs/supports/TreeSupportController.h"

#include <algorithm>

#include "document/CorvanDoc.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/handles/InteractiveTranslate.h"
#include "ui/mouse/handles/InteractiveTranslators.h"
#include "ui/tooldialogs/transform/InteractiveTranslateDialog.h"
#include "ui/tooldialogs/supports/TreeSupportDialogs.h"
#include "ui/view/CorvanView.h"

namespace {

// Kind of the radii change: the selected parts' placements and meshes with their supports.
constexpr int32_t kRadiiUndoKind = 2003;

// Null when there is no application, no database or no selection, so callers must test the result.
CorvanCore::Part* FirstSelectedPart()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    std::vector<CorvanCore::Part*> parts;
    if (database)
        CorvanCore::CollectSelectedPartsOfDataSet(parts, database->GetActiveDataSet());
    return parts.empty() ? nullptr : parts.front();
}

// The lookup is a replaceable function that may still be empty, hence the test before the call. A
// non-null result also implies that a part is selected.
TreeSupport::TreeSupportData* TreeSupportOfFirstSelected(bool makeCurrent)
{
    CorvanCore::Part* part = FirstSelectedPart();
    const auto& lookup = TreeSupport::TreeSupportOfPart();
    return part && lookup ? lookup(part, makeCurrent) : nullptr;
}

// Pops at most one mode, and only when the tree support mode is on top, so a different active mode
// is left alone.
void PopTreeSupportMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (mouse && mouse->HasModes() && mouse->GetActiveModeIndex() == TreeSupportController::kTreeSupportMode)
        mouse->PopMode(true);
}

// Opens the dialog the show-only way: shown when it exists, else made and registered.
template <class Dialog>
void OpenParametersDialog(std::vector<TreeSupport::IParametersView*>& views)
{
    // An existing dialog is only shown, not added to the list again; a second entry would make
    // EndNodeSlide close it twice.
    if (Dialog* dialog = Dialog::GetInstance()) {
        dialog->ShowWindow(SW_SHOW);
        return;
    }
    Dialog* dialog = Dialog::GetOrCreate(Dialog::kTemplate);
    // A dialog without a window is not registered, so the list holds only dialogs that were really
    // opened.
    if (!dialog || !dialog->m_hWnd)
        return;
    dialog->ShowWindow(SW_SHOW);
    views.push_back(dialog);
}

// The tool states of the view's tree-support commands.
class ViewTreeSupportEditor : public IViewTreeSupportEditor {
public:
    int GetToolKind() const override { return TreeSupportController::Instance().Parameters().state; }
    void SetToolKind(int kind) override { TreeSupportController::Instance().Parameters().state = kind; }
    void StopInteraction() override { TreeSupportController::Instance().EndNodeSlide(); }
    void Start() override { TreeSupportController::Instance().SelectTreeSupportForEditing(); }
    // The names differ from the effects: this opens the trunk dialog, the next one the branch
    // dialog, and only StartNodeSlideManager starts a slide.
    void StartNodeSlide() override { TreeSupportController::Instance().OpenTrunkDialog(); }
    void StartNodeSlideAlternative() override { TreeSupportController::Instance().OpenBranchDialog(); }
    void StartNodeSlideManager() override { TreeSupportController::Instance().StartNodeSlide(); }
};

} // namespace

namespace TreeSupport {

// Index 0 of the radius pair is the top and index 1 the bottom; ApplyDiametersToTreeSupport
// compares in the same order.
void SetTreeSupportElementRadii(StructureElement& element, TreeSupportData&, int32_t top, int32_t bottom)
{
    element.radius[0] = top;
    element.radius[1] = bottom;
}

// Returns a reference so that the function can be installed by assigning to the result. It starts
// empty.
TreeSupportLookup& TreeSupportOfPart()
{
    static TreeSupportLookup lookup;
    return lookup;
}

} // namespace TreeSupport

TreeSupportController::TreeSupportController() = default;

TreeSupportController::~TreeSupportController() = default;

TreeSupportController& TreeSupportController::Instance()
{
    static TreeSupportController controller;
    return controller;
}

void TreeSupportController::OpenTrunkDialog()
{
    OpenParametersDialog<CDlgTreeSupportCreateTrunk>(m_views);
}

void TreeSupportController::OpenBranchDialog()
{
    OpenParametersDialog<CDlgTreeSupportCreateBranch>(m_views);
}

// Leaves the tool state as it is. OnDialogClosed and the translate dialog's end callback set it to
// 0 afterwards.
void TreeSupportController::EndNodeSlide()
{
    // The translate dialog's end calls back here.
    if (m_ending)
        return;
    // Destroying the translate dialog below re-enters this method, and the flag makes that inner
    // call return at once.
    m_ending = true;
    // Closing destroys the dialogs; the list is emptied first so that none is seen twice.
    const std::vector<TreeSupport::IParametersView*> views = std::move(m_views);
    m_views.clear();
    for (TreeSupport::IParametersView* view : views)
        view->Close();
    PopTreeSupportMode();
    // Only a running slide has a translator and its dialog to take down. The translator is just
    // hidden here; it is freed by DestroyController or replaced by the next StartNodeSlide.
    if (m_parameters.state == kNodeSlidingState) {
        if (m_translate)
            m_translate->Hide();
        if (CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::GetInstance())
            dialog->DestroyWindow();
        // Checked again because a tree support mode may be on top only now that the translator and
        // its dialog are gone.
        PopTreeSupportMode();
    }
    m_ending = false;
}

// Does not set the tool state itself. EndNodeSlide takes the slide down only in kNodeSlidingState,
// so the caller has to set that through SetToolKind.
void TreeSupportController::StartNodeSlide()
{
    auto vertex = std::make_unique<InteractiveTranslatorSupportStlGraphVertex>();
    // A plain pointer kept before ownership passes to the translate manager; it is valid only as
    // long as m_translate is.
    m_vertex = vertex.get();
    m_translate = std::make_unique<ManagerInteractiveTranslate>(std::move(vertex));
    m_slide = std::make_unique<TreeSupport::NodeSlideManager>();
    CDlgInteractiveTranslate* dialog = CDlgInteractiveTranslate::GetInstance();
    if (!dialog)
        dialog = CDlgInteractiveTranslate::GetOrCreate(CDlgInteractiveTranslate::kTemplate);
    if (dialog) {
        dialog->ShowWindow(SW_SHOW);
        // Set on each start, because a dialog that was already open would otherwise keep the
        // manager replaced above.
        dialog->GetFields().manager = m_translate.get();
    }
    m_translate->Show();
    if (TreeSupport::TreeSupportData* data = TreeSupportOfFirstSelected(false)) {
        data->auxiliary[0].reset();
        data->auxiliary[1].reset();
        CorvanCore::RedrawAllViews();
    }
}

// Ends the whole tool only when the state belongs to the closing dialog. Closing the trunk dialog
// (3 or 5) while the state is 4 leaves the branch tool running.
void TreeSupportController::OnDialogClosed(TreeSupport::IParametersView* view, int creationState, int editingState)
{
    // Taken off the list first, so that EndNodeSlide below does not close this view a second time.
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    view->Close();
    if (m_parameters.state == creationState || m_parameters.state == editingState) {
        EndNodeSlide();
        m_parameters.state = 0;
    }
}

void TreeSupportController::OnTrunkDialogClosed(TreeSupport::IParametersView* view)
{
    OnDialogClosed(view, 3, 5);
}

void TreeSupportController::OnBranchDialogClosed(TreeSupport::IParametersView* view)
{
    OnDialogClosed(view, 4, 6);
}

// Takes radii despite its name and compares them with the stored ones directly. Returns true only
// when something changed: elements at 500 and 800 given 500 and 800 yield false, with no undo step
// and no refresh.
bool TreeSupportController::ApplyDiametersToTreeSupport(uint32_t kind, int32_t topRadius, int32_t bottomRadius)
{
    CorvanCore::Part* part = FirstSelectedPart();
    TreeSupport::TreeSupportData* data = TreeSupportOfFirstSelected(false);
    if (!data)
        return false;
    const bool changes = std::any_of(data->elements.begin(), data->elements.end(), [&](const auto& element) {
        return element.kind == kind && (element.radius[0] != topRadius || element.radius[1] != bottomRadius);
    });
    if (!changes)
        return false;
    {
        // The support data changes: one step to undo, and the document knows it changed.
        CorvanCore::UndoableActionScope action(kRadiiUndoKind, std::vector<CorvanCore::IDataItem*>{part});
        for (TreeSupport::StructureElement& element : data->elements)
            if (element.kind == kind)
                TreeSupport::SetTreeSupportElementRadii(element, *data, topRadius, bottomRadius);
    }
    // The braces above end the undo scope before the document is refreshed.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    return true;
}

// Unlike the other lookups here, this one asks for the tree support to be made current. Null when
// nothing suitable is selected.
TreeSupport::TreeSupportData* TreeSupportController::SelectTreeSupportForEditing()
{
    return TreeSupportOfFirstSelected(true);
}

void TreeSupportController::DestroyController()
{
    // Must come first, since ending a slide still uses m_translate.
    EndNodeSlide();
    m_slide.reset();
    m_translate.reset();
    // The vertex belonged to the translate manager just freed, so the pointer would dangle.
    m_vertex = nullptr;
    m_views.clear();
    m_views.shrink_to_fit();
}

void RegisterTreeSupportToolDialogs()
{
    // Static because the hook hands out its address long after this function has returned.
    static ViewTreeSupportEditor editor;
    CCorvanView::Hooks().treeSupportEditor = [] { return &editor; };
    CDlgInteractiveTranslate::NodeSlidingEnd() = [] {
        TreeSupportController& controller = TreeSupportController::Instance();
        // The state is cleared after this call, which needs it to recognise a slide. When an end
        // is already under way, the call returns at once and only the state is cleared.
        controller.EndNodeSlide();
        controller.Parameters().state = 0;
    };
}
