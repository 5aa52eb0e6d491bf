#pragma once
// The tree-support tool's user-interface side: the parameters its dialogs and its mouse
// mode share, the state of the tool, the open trunk and branch dialogs, and node sliding
// with the translate handles over a support-graph vertex. The tree supports themselves
// belong to the support model; it hands them over through TreeSupportOfPart.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ManagerInteractiveTranslate;
class InteractiveTranslatorSupportStlGraphVertex;
namespace CorvanCore {
class Part;
}

namespace TreeSupport {

// Lengths in internal units.
struct TreeSupportParameters {
    double trunkDiameterTop = 5000;
    double trunkDiameterBottom = 8000;
    double trunkHeight = 100000;
    double branchDiameterTop = 3000;
    double branchDiameterBottom = 5000;
    double middlePointDiameter = 4000;
    double middlePointTopDistance = 50000;
    bool createMiddlePoint = false;
    // 0 none, 1 own command, 2 editing selected, 3 trunk creation, 4 branch creation,
    // 5 trunk editing, 6 branch editing, 7 node sliding.
    int state = 0;
};

enum ElementKind : uint32_t { Trunk = 0, Branch = 1 };

// One structure element of a tree support: a trunk or a branch with its two radii.
struct StructureElement {
    uint32_t kind = Trunk;
    int32_t radius[2] = {0, 0}; // top, bottom
};

// The data of a tree-support item (support item type 17).
struct TreeSupportData {
    std::vector<StructureElement> elements;
    // Built from the elements and rebuilt when gone.
    std::shared_ptr<void> auxiliary[2];
};

void SetTreeSupportElementRadii(StructureElement& element, TreeSupportData& data, int32_t top, int32_t bottom);

// The tree support of a part's mesh support, the current item when it is of type 17; with
// `makeCurrent` the part's tree-support item becomes current first. Empty: no tree supports.
using TreeSupportLookup = std::function<TreeSupportData*(CorvanCore::Part* part, bool makeCurrent)>;
TreeSupportLookup& TreeSupportOfPart();

class IParametersView {
public:
    virtual ~IParametersView() = default;
    virtual void Update(int) {}
    // Destroys the window; the dialog then deletes itself.
    virtual void Close() = 0;
};

// The tree-support context while nodes slide: the mouse mode passes no drags to the
// translate handles while `suspended` is set.
class NodeSlideManager {
public:
    virtual ~NodeSlideManager()
    {
        first = second = nullptr;
        suspended = false;
    }
    void* first = nullptr;
    void* second = nullptr;
    bool suspended = false;
};

} // namespace TreeSupport

class TreeSupportController {
public:
    static constexpr int kTreeSupportMode = 62;
    static constexpr int kNodeSlidingState = 7;

    TreeSupportController();
    ~TreeSupportController();
    // The support-editing tool's controller (one for the run).
    static TreeSupportController& Instance();

    TreeSupport::TreeSupportParameters& Parameters() { return m_parameters; }
    void OpenTrunkDialog();
    void OpenBranchDialog();
    // Closes the dialogs, leaves the tree-support mode and, when sliding, the translation.
    void EndNodeSlide();
    void StartNodeSlide();
    void OnTrunkDialogClosed(TreeSupport::IParametersView* view);
    void OnBranchDialogClosed(TreeSupport::IParametersView* view);
    // Every element of the kind of the first selected part's tree support gets the radii;
    // false without one or when no such element changes. One undo step, the document
    // marked modified.
    bool ApplyDiametersToTreeSupport(uint32_t kind, int32_t topRadius, int32_t bottomRadius);
    TreeSupport::TreeSupportData* SelectTreeSupportForEditing();
    void DestroyController();

    const std::vector<TreeSupport::IParametersView*>& GetViews() const { return m_views; }
    ManagerInteractiveTranslate* GetTranslateManager() const { return m_translate.get(); }
    TreeSupport::NodeSlideManager* GetNodeSlideManager() const { return m_slide.get(); }

private:
    void OnDialogClosed(TreeSupport::IParametersView* view, int creationState, int editingState);

    TreeSupport::TreeSupportParameters m_parameters;
    std::vector<TreeSupport::IParametersView*> m_views;
    std::unique_ptr<ManagerInteractiveTranslate> m_translate;
    std::unique_ptr<TreeSupport::NodeSlideManager> m_slide;
    InteractiveTranslatorSupportStlGraphVertex* m_vertex = nullptr; // owned by m_translate
    bool m_ending = false;
};

// The view's tree-support tools and the translate dialog's end of node sliding reach the
// controller. Called at start-up.
void RegisterTreeSupportToolDialogs();
