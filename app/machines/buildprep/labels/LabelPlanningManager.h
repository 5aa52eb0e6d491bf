#pragma once
// The label planning of the job tool: the labels of the parts in the view, each traced as an
// outline on its part and previewed by its text mesh (built on a worker, label by label),
// drawn in every scene drawing (outlines purple while selected, orange otherwise); a click on a label of a selected part selects it (Shift adds to the
// selection), a rectangle dragged over a selected part places a new label there, or moves
// the one selected label there. Installed as the label planning mouse mode's manager.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machines/buildprep/labels/LabelOutline.h"
#include "machines/buildprep/labels/LabelPreviewBuilder.h"
#include "ui/mouse/labelplanning/LabelPlanningMode.h"

class MStlBase;
class MStlTexture;
class IVRender;

namespace CorvanCore {
class DataSet;
class IRenderingContext;
} // namespace CorvanCore
namespace HvnAM {
class Label;
class LabelParameters;
} // namespace HvnAM

namespace LabelPlanning {

// One label of a mesh as the planning follows it.
struct LabelJob {
    // Compared only: the label and its texture may go with the model.
    const HvnAM::Label* label = nullptr;
    const MStlTexture* texture = nullptr;
    uint32_t triangleCount = 0;
    Polyline outline;
    bool traced = false;
    // Its outline could not be followed: hidden until the label changes.
    bool broken = false;
    bool selected = false;
};

// The drawing colours of an outline.
constexpr float kSelectedOutline[4] = {0.67f, 0.26f, 0.67f, 1.0f};
constexpr float kOutline[4] = {1.0f, 0.5f, 0.0f, 1.0f};
// The text preview's colour.
constexpr float kPreview[4] = {0.2f, 0.45f, 0.85f, 1.0f};

class LabelPlanningManager : public QuenlyLabelPlanningManager {
public:
    // The installed manager; null while the least one is in use.
    static LabelPlanningManager* Get();

    // A click: the label under the point on a selected part.
    void TogglePart(CorvanCore::DataSetView* view, CorvanCore::Part* part, POINT point, bool shift) override;
    // A dragged rectangle: a label placed there.
    void SelectLabelsInContour(CorvanCore::DataSetView* view, const std::vector<POINT>& contour) override;

    // The outlines of the data set's visible parts, once per scene drawing; none while a
    // section plane cuts the scene.
    void Draw(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set);
    // The jobs of the mesh brought in line with its labels (made, kept, traced).
    const std::vector<LabelJob>& Synchronize(MStlBase* mesh);
    const std::vector<LabelJob>* FindJobs(const MStlBase* mesh) const;

    // Selected labels, meshes in address order, labels in list order.
    std::vector<HvnAM::Label*> GetSelectedLabels() const;
    void DeselectAll();
    // Selects the label, alone unless `add`.
    void SelectLabel(const HvnAM::Label* label, bool add);

    // The dialog's OK: every selected label gets the parameters, keeping its own text,
    // height or depth where those are not shared; one undo step of kind 1067 when a label
    // changes. Returns whether one did.
    bool CommitParameters(const HvnAM::LabelParameters& parameters, bool textShared, bool heightShared,
                          bool depthShared);
    // The selected labels and their textures removed as one undo step of kind 1067.
    void DeleteSelectedLabels();

    // The dialog's edit: the selected labels' previews rebuilt on the worker with the values
    // each would get at OK; `ready` is called from the worker when they are (post only).
    void PreviewParameters(const HvnAM::LabelParameters& parameters, bool textShared, bool heightShared,
                           bool depthShared, std::function<void()> ready);
    // Interface thread: takes the finished previews; whether new ones came.
    bool AdoptPreviews();
    // The dialog's OK, Cancel or Delete: a running build cancelled and the previews of the
    // dialog's values forgotten (the drawings after build the labels' own again).
    void DropPreviews();
    const MStlBase* FindPreview(const HvnAM::Label* label) const;
    // What the label's preview shows; null without one.
    const MStlTextureOperatorCreateLabelStl* FindPreviewSettings(const HvnAM::Label* label) const;
    LabelPreviewBuilder& PreviewBuilder() { return m_builder; }

    // Called from the worker when a preview of a label's own values is ready (post only: the
    // next drawing takes it).
    std::function<void()> previewsBuilt;

    // Told after a click or a placement changed the selection (the shell opens the dialog).
    std::function<void()> selectionChanged;

    // Shown when nothing could be placed or labels would overlap; a warning box by default.
    std::function<void(const std::wstring&)> warn;

private:
    // Every visible part's mesh synchronised; records of meshes no longer in the set dropped.
    void Refresh(CorvanCore::DataSet* set);
    LabelJob* FindJob(const HvnAM::Label* label);
    void DrawPreviews(IVRender* renderer, const std::vector<LabelJob>& jobs);
    // Finished previews taken, those of labels gone or changed forgotten, and, while no
    // build runs, the first label whose preview is missing or out of date built.
    void UpdatePreviews();
    void ForgetPreview(const HvnAM::Label* label);
    // What the label gets at OK: the values, its own text, height or depth where not shared.
    static std::unique_ptr<HvnAM::LabelParameters> Merged(const HvnAM::Label& label,
                                                          const HvnAM::LabelParameters& parameters,
                                                          bool textShared, bool heightShared, bool depthShared);

    // By mesh address: the order the selection is reported in.
    std::map<const MStlBase*, std::vector<LabelJob>> m_records;
    // Each label's preview, held by shared ownership with the worker.
    PreviewMeshes m_previews;
    // The dialog's values of the selected labels it previews, in place of their own.
    std::map<const HvnAM::Label*, MStlTextureOperatorCreateLabelStl> m_edited;
    LabelPreviewBuilder m_builder;
};

// The 3D frame layer.
void DrawLabelPlanning(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set);
// Makes this the label planning mode's manager, opening the label dialog on selection.
void InstallLabelPlanningManager();

} // namespace LabelPlanning
