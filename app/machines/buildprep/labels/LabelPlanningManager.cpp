/*
 * Keeps a record of each label on the visible parts, draws outlines and preview meshes from these
 * records, and selects, places, changes and deletes labels. Draw first brings m_records in line
 * with the meshes' label lists, then adopts finished previews and asks for at most one new one.
 * When that is built, a posted notice redraws the views, which leads back to Draw until no preview
 * is out of date. Changes to the labels themselves run inside an undoable action. Records and
 * previews are keyed by plain addresses, so they have to be dropped when a label or mesh goes.
 */
#include "machines/buildprep/labels/LabelPlanningManager.h"

#include <algorithm>

#include <log4cxx/logger.h>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "machines/buildprep/labels/LabelDefaults.h"
#include "machines/buildprep/labels/LabelPlacer.h"
#include "machines/buildprep/labels/LabelPlanningDialog.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/projectmodel/assembly/Label.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

namespace LabelPlanning {

namespace {

// Placing, changing and deleting labels share this action kind.
constexpr int32_t kLabelActionKind = 1067;

// Takes a colour part from 0 to 1 and rounds it: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.
// Values outside that range do not fit the byte.
uint8_t Byte(float c)
{
    return uint8_t(c * 255.f + 0.5f);
}

// True when at least one of the five sections is on and sections are not suppressed as a whole.
// Draw then leaves out outlines and previews, which are not cut along with the model.
bool SectionsCut(CorvanCore::DataSet& set)
{
    const CorvanCore::SectionData* sections = CorvanCore::GetOrCreateSectionData(set);
    if (!sections || sections->Suppressed)
        return false;
    for (int i = 0; i < 5; ++i)
        if (sections->sections[i].Enable)
            return true;
    return false;
}

// Mesh to window pixels for the part in the view.
MMTransformMatrix ToWindow(CorvanCore::DataSetView& view, const CorvanCore::Part& part)
{
    // The view matrix stands on the left, so a mesh point goes through the part's transformation
    // first and through the view second.
    MMTransformMatrix m = view.GetViewTransformation();
    m.PostMultiply(part.GetTransformation(), false);
    return m;
}

// Model units per window pixel of the view.
double UnitsPerPixel(const CorvanCore::ViewPoint& viewPoint)
{
    double window[6];
    viewPoint.GetViewWindow(window);
    int32_t viewport[4];
    viewPoint.GetViewportRect(viewport);
    // The scale is taken along the shorter side of the viewport. At 1200 by 800 pixels with a view
    // window 400 units high it is 400 / 800 = 0.5 units per pixel; an empty viewport gives 1.
    if (viewport[3] > 0 && viewport[3] < viewport[2])
        return (window[3] - window[2]) / viewport[3];
    return viewport[2] > 0 ? (window[1] - window[0]) / viewport[2] : 1.0;
}

// Both are null when no selected, visible part was hit. Callers test both before using either.
struct Hit {
    CorvanCore::Part* part = nullptr;
    MStlTriangle* triangle = nullptr;
};

// The surface of a selected, visible part under the point.
Hit PickSelectedPart(CorvanCore::DataSet* set, POINT point)
{
    Hit hit;
    if (!set)
        return hit;
    // The picker owns its provider.
    MStlPickRPWrapper picker(set, new ProviderByType<CorvanCore::Part>(set));
    picker.selectedOnly = true;
    MSPicker::MIntersection* found = PickQueries::QuerySurface(point.x, point.y, picker);
    auto* part = found ? dynamic_cast<CorvanCore::Part*>(found->item) : nullptr;
    // Tested again on the result, so that a hit on anything else counts as no hit.
    if (!part || !part->IsSelected() || !part->IsVisible())
        return hit;
    hit.part = part;
    // The triangle belongs to the mesh as it is stored now. Callers that have the mesh made
    // standard must pick again and not keep this pointer.
    hit.triangle = static_cast<MStlTriangle*>(found->elements[0]);
    return hit;
}

// The label leaves its mesh's list, its texture deleted with it.
void RemoveLabel(MStlBase& mesh, HvnAM::Label* label)
{
    // Called inside an undoable action. A mesh without a label list is left unchanged.
    HvnAM::Labels* labels = GetMeshLabels(&mesh);
    if (!labels)
        return;
    // Read before the erase, since the list may hold the last reference to the label. After this
    // function the caller must not use the label any more.
    MStlTexture* texture = label->GetTexture();
    auto& list = labels->labels;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [label](const std::shared_ptr<HvnAM::Label>& l) { return l.get() == label; }),
               list.end());
    delete texture;
    mesh.GetColourTracker().MarkChanged();
}

// Stands in when no warn callback is set.
void ShowWarning(const std::wstring& text)
{
    ::MessageBoxW(nullptr, text.c_str(), L"", MB_OK | MB_ICONWARNING);
}

} // namespace

// Null when the installed instance is of another class, so callers have to test the result.
LabelPlanningManager* LabelPlanningManager::Get()
{
    return dynamic_cast<LabelPlanningManager*>(&QuenlyLabelPlanningManager::Instance());
}

// The pointer leads into m_records and holds until the mesh is synchronised again or its record is
// dropped.
const std::vector<LabelJob>* LabelPlanningManager::FindJobs(const MStlBase* mesh) const
{
    const auto it = m_records.find(mesh);
    return it == m_records.end() ? nullptr : &it->second;
}

// Builds the mesh's records anew in the order of its label list. A record whose label, texture and
// triangle count still match is carried over with its outline and selection, so an unchanged label
// is not traced at each draw. If a texture goes from 40 triangles to 38, its record is replaced by
// a fresh one and traced again.
const std::vector<LabelJob>& LabelPlanningManager::Synchronize(MStlBase* mesh)
{
    std::vector<LabelJob>& jobs = m_records[mesh];
    const HvnAM::Labels* labels = GetMeshLabels(mesh);
    std::vector<LabelJob> next;
    if (labels)
        for (const std::shared_ptr<HvnAM::Label>& label : labels->labels) {
            MStlTexture* texture = label ? label->GetTexture() : nullptr;
            if (!texture)
                continue;
            const uint32_t count = texture->GetTriangleCount();
            // The address alone is not enough, because a new label may be given the address of a
            // deleted one; the texture and its triangle count must agree as well.
            auto old = std::find_if(jobs.begin(), jobs.end(), [&](const LabelJob& j) {
                return j.label == label.get() && j.texture == texture && j.triangleCount == count;
            });
            LabelJob job;
            if (old != jobs.end())
                job = std::move(*old);
            job.label = label.get();
            job.texture = texture;
            job.triangleCount = count;
            // The label is drawn by its outline, not as a painted texture.
            if (texture->m_visible) {
                texture->m_visible = false;
                texture->InvalidateDerivedState();
                mesh->GetColourTracker().MarkChanged();
            }
            // A compact mesh keeps its labels untraced until it is made standard again.
            if (!job.traced && !job.broken && mesh->GetStorageState() == MStlStorageState::Standard) {
                // Runs once for a record: success sets traced, failure sets broken, and either
                // stops a further attempt and a repeated warning at the next draw.
                job.traced = TraceLabelOutline(*texture, job.outline);
                if (!job.traced) {
                    // Kept in the model, where the user can still undo or delete it.
                    job.broken = true;
                    job.outline.clear();
                    LOG4CXX_WARN(log4cxx::Logger::getLogger("Log"),
                                 "Label planning: the outline of a label could not be followed; the label is hidden");
                }
            }
            next.push_back(std::move(job));
        }
    // Records not moved into the new list belong to labels no longer on the mesh; they go here,
    // and their selection with them.
    jobs = std::move(next);
    return jobs;
}

// Synchronises the meshes of the visible parts and forgets the rest. Hiding a part thus drops its
// records and the selection of its labels, and a null set drops everything.
void LabelPlanningManager::Refresh(CorvanCore::DataSet* set)
{
    std::map<const MStlBase*, bool> seen;
    if (set)
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
            MStlBase* mesh = part->GetStl();
            if (!mesh || !part->IsVisible() || mesh->GetStorageState() == MStlStorageState::OnDisk)
                continue;
            seen[mesh] = true;
            Synchronize(mesh);
        }
    // Meshes gone from the view take their records along: nothing keeps an address that a
    // new mesh could be given, nor a label that an undo took away.
    for (auto it = m_records.begin(); it != m_records.end();)
        it = seen.count(it->first) ? std::next(it) : m_records.erase(it);
}

// Adds the previews of one part's labels to a single triangle stream, in mesh coordinates. The
// caller must have set the part's model matrix.
void LabelPlanningManager::DrawPreviews(IVRender* renderer, const std::vector<LabelJob>& jobs)
{
    std::unique_ptr<IIVVertexStream<IVVertexPC>> faces;
    for (const LabelJob& job : jobs) {
        auto it = m_previews.find(job.label);
        if (it == m_previews.end() || !it->second.mesh)
            continue;
        // Opened at the first preview found, so a part without previews costs no stream.
        if (!faces) {
            faces.reset(CreateVertexStream<IVVertexPC>(renderer, true, false));
            if (!faces)
                return;
            faces->BeginTriangles();
        }
        const uint8_t c[4] = {Byte(kPreview[0]), Byte(kPreview[1]), Byte(kPreview[2]), Byte(kPreview[3])};
        it->second.mesh->ForEachTriangle([&](MStlTriangle* t) {
            IVVertexPC v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = IVVertexPC{{float(t->points[k]->x), float(t->points[k]->y), float(t->points[k]->z)},
                                  {c[0], c[1], c[2], c[3]}};
            faces->AddTriangle(v[0], v[1], v[2]);
        });
    }
    if (faces)
        faces->End();
}

// The previews and the edited settings are both keyed by the label's address and must go together
// before the label does.
void LabelPlanningManager::ForgetPreview(const HvnAM::Label* label)
{
    m_previews.erase(label);
    m_edited.erase(label);
}

// Takes finished previews, drops those whose label has changed or gone, and starts the next build.
// It relies on m_records being up to date, which is why Draw runs Refresh first.
void LabelPlanningManager::UpdatePreviews()
{
    AdoptPreviews();
    // Holds pointers into m_records, so the records must not be changed while this map is in use.
    std::map<const HvnAM::Label*, const LabelJob*> live;
    for (const auto& [mesh, jobs] : m_records)
        for (const LabelJob& job : jobs)
            live[job.label] = &job;
    // A label's address may come back for another label: its texture tells them apart.
    for (auto it = m_previews.begin(); it != m_previews.end();) {
        const auto found = live.find(it->first);
        const bool same = found != live.end() && found->second->texture == it->second.source &&
                          found->second->triangleCount == it->second.triangleCount;
        it = same ? std::next(it) : m_previews.erase(it);
    }
    for (auto it = m_edited.begin(); it != m_edited.end();) {
        const auto found = live.find(it->first);
        // Edited settings last as long as the label stays selected; after that its own parameters
        // count again.
        it = found != live.end() && found->second->selected ? std::next(it) : m_edited.erase(it);
    }
    // One label at a time, so that each shows as soon as it is built; the dialog's request,
    // when running, goes first.
    if (m_builder.Busy())
        return;
    for (const auto& [mesh, jobs] : m_records) {
        // A compact mesh shows its outlines only.
        if (mesh->GetStorageState() != MStlStorageState::Standard)
            continue;
        for (const LabelJob& job : jobs) {
            if (!job.traced || job.broken || !job.label)
                continue;
            const auto edited = m_edited.find(job.label);
            // Values typed in the dialog but not yet confirmed take precedence over the label's
            // own, so a redraw during editing does not bring the old preview back.
            const MStlTextureOperatorCreateLabelStl wanted =
                edited != m_edited.end() ? edited->second : MakePreviewSettings(*job.label, job.label->GetParameters());
            const auto shown = m_previews.find(job.label);
            // The settings kept with a preview are compared with those wanted now. They must come
            // out equal for an unchanged label, or it would be built again after each notice.
            if (shown != m_previews.end() && SamePreviewSettings(shown->second.settings, wanted))
                continue;
            PreviewInput input = MakePreviewInput(*job.label, wanted);
            // A label without a surface to build on is passed over, so it does not hold up the
            // labels after it.
            if (!input.surface)
                continue;
            std::vector<PreviewInput> inputs;
            inputs.push_back(std::move(input));
            m_builder.Request(std::move(inputs), previewsBuilt);
            return;
        }
    }
}

void LabelPlanningManager::Draw(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set)
{
    IVRender* renderer = context && context->Is3D() ? context->GetRenderer() : nullptr;
    if (!renderer || !set)
        return;
    // Comes before everything else, since the undo list, other tools or a new part may have
    // changed labels since the last draw.
    Refresh(set);
    UpdatePreviews();
    // The previews are still kept up to date while sections cut the model; just the drawing is
    // left out.
    if (SectionsCut(*set))
        return;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
        // The pointer stays good through the loop, because nothing in it synchronises the records.
        const std::vector<LabelJob>* jobs = part->IsVisible() ? FindJobs(part->GetStl()) : nullptr;
        if (!jobs || std::none_of(jobs->begin(), jobs->end(), [](const LabelJob& j) { return j.traced; }))
            continue;
        // Outline points and preview triangles are in mesh coordinates; this matrix places them
        // with the part and holds for both streams below.
        CorvanCore::ScopedModelMatrix model(context, part->GetTransformation());
        std::unique_ptr<IIVVertexStream<IVVertexPC>> lines(CreateVertexStream<IVVertexPC>(renderer, true, false));
        if (!lines)
            continue;
        lines->BeginLines();
        for (const LabelJob& job : *jobs) {
            if (!job.traced)
                continue;
            const float* c = job.selected ? kSelectedOutline : kOutline;
            auto vertex = [c](const MMPoint3d<int32_t>& p) {
                return IVVertexPC{{float(p.x), float(p.y), float(p.z)}, {Byte(c[0]), Byte(c[1]), Byte(c[2]), Byte(c[3])}};
            };
            // Joins neighbouring points, so 5 points give 4 lines and an empty outline gives none.
            // No closing line is added: a closed outline has to repeat its first point at the end.
            for (size_t i = 1; i < job.outline.size(); ++i)
                lines->AddLine(vertex(job.outline[i - 1]), vertex(job.outline[i]));
        }
        // Finishes the lines before DrawPreviews opens a stream of its own on the same renderer.
        lines->End();
        DrawPreviews(renderer, *jobs);
    }
}

// The order is that of the map's mesh addresses, then of each mesh's label list. The first entry
// is the label the dialog compares the others with.
std::vector<HvnAM::Label*> LabelPlanningManager::GetSelectedLabels() const
{
    std::vector<HvnAM::Label*> selected;
    for (const auto& [mesh, jobs] : m_records)
        for (const LabelJob& job : jobs)
            if (job.selected)
                selected.push_back(const_cast<HvnAM::Label*>(job.label));
    return selected;
}

void LabelPlanningManager::DeselectAll()
{
    for (auto& [mesh, jobs] : m_records)
        for (LabelJob& job : jobs)
            job.selected = false;
}

// The result points into a record and is good until the next synchronisation.
LabelJob* LabelPlanningManager::FindJob(const HvnAM::Label* label)
{
    for (auto& [mesh, jobs] : m_records)
        for (LabelJob& job : jobs)
            if (job.label == label)
                return &job;
    return nullptr;
}

void LabelPlanningManager::SelectLabel(const HvnAM::Label* label, bool add)
{
    LabelJob* job = FindJob(label);
    // Tested before anything is deselected, so a label without a record leaves the selection as it
    // was.
    if (!job)
        return;
    if (!add)
        DeselectAll();
    job->selected = true;
}

// Selects the label under the point; it never deselects that label. With shift the label joins the
// selection, without it the label becomes the only one selected. A point that hits no label
// changes nothing.
void LabelPlanningManager::TogglePart(CorvanCore::DataSetView* view, CorvanCore::Part*, POINT point, bool shift)
{
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    Refresh(set);
    Hit hit = PickSelectedPart(set, point);
    if (!hit.part || !hit.triangle)
        return;
    // Labels are found on the mesh's own triangles: a compact mesh is made standard first,
    // the user asked, and picked again.
    if (hit.part->GetStl()->GetStorageState() != MStlStorageState::Standard) {
        if (!PickQueries::MakeEditable(hit.part))
            return;
        hit = PickSelectedPart(set, point);
        if (!hit.part || !hit.triangle || hit.part->GetStl()->GetStorageState() != MStlStorageState::Standard)
            return;
    }
    MStlBase* mesh = hit.part->GetStl();
    const HvnAM::Labels* labels = GetMeshLabels(mesh);
    if (!labels)
        return;
    // Brings the records up to date after the mesh may have been made standard, since SelectLabel
    // finds labels through them.
    Synchronize(mesh);
    const HvnAM::Label* label = FindLabelAtScreenPoint(Point2(point.x, point.y), *labels, *hit.triangle,
                                                       ToWindow(*view, *hit.part));
    if (!label)
        return;
    // The label is already the whole selection: neither the redraw nor the notice is needed, and
    // the dialog is not loaded again over unfinished edits.
    const std::vector<HvnAM::Label*> selected = GetSelectedLabels();
    if (selected.size() == 1 && selected[0] == label)
        return;
    SelectLabel(label, shift);
    view->RequestRedraw();
    if (selectionChanged)
        selectionChanged();
}

// Places a label in a rectangle of four window points. With no label selected it adds one; with
// one selected, the new label takes over its parameters and the old one is removed. The first
// point decides which part is meant. The points are passed on as they come, so they must be in the
// order of WindowRectangle's corners.
void LabelPlanningManager::SelectLabelsInContour(CorvanCore::DataSetView* view, const std::vector<POINT>& contour)
{
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set || contour.size() != 4)
        return;
    Refresh(set);
    const std::vector<HvnAM::Label*> selected = GetSelectedLabels();
    // Several labels are never placed anew at once.
    if (selected.size() > 1)
        return;
    auto say = [this](const wchar_t* text) { (warn ? warn : ShowWarning)(text); };
    const wchar_t* kNothing = L"No label could be placed there: the rectangle must lie on one selected part.";
    Hit hit = PickSelectedPart(set, contour[0]);
    if (!hit.part || !hit.triangle) {
        say(kNothing);
        return;
    }
    HvnAM::Label* moved = selected.empty() ? nullptr : selected[0];
    // A label can be placed anew just on the mesh it is already on.
    if (moved && (!moved->GetTexture() || moved->GetTexture()->GetMesh() != hit.part->GetStl())) {
        say(kNothing);
        return;
    }
    if (hit.part->GetStl()->GetStorageState() != MStlStorageState::Standard) {
        if (!PickQueries::MakeEditable(hit.part))
            return;
        // Making the mesh standard can replace its triangles, so the hit found before is not used
        // again.
        hit = PickSelectedPart(set, contour[0]);
        if (!hit.part || !hit.triangle || hit.part->GetStl()->GetStorageState() != MStlStorageState::Standard)
            return;
    }
    MStlBase* mesh = hit.part->GetStl();
    WindowRectangle rectangle;
    for (int i = 0; i < 4; ++i)
        rectangle.corners[i] = Point2(contour[i].x, contour[i].y);
    // The selected label is passed as the one to ignore, so the new rectangle may cover its old
    // place. The placement holds plain triangle pointers, so the mesh must stay as it is until
    // CreateLabel and the tracing below are done.
    const LabelPlacement placement = PrepareLabel(*mesh, hit.triangle, rectangle, ToWindow(*view, *hit.part),
                                                  UnitsPerPixel(view->GetViewPoint()), moved);
    if (placement.outcome == LabelPlacement::Outcome::Overlap) {
        say(L"The label would overlap another label of the part.");
        return;
    }
    if (placement.outcome != LabelPlacement::Outcome::Ready) {
        say(kNothing);
        return;
    }
    HvnAM::Label* created = nullptr;
    {
        CorvanCore::UndoableActionScope action(kLabelActionKind);
        created = CreateLabel(*mesh, placement);
        if (!created) {
            // Nothing was created, so the action is ended as one that changed nothing.
            action.EndUnchanged();
            say(kNothing);
            return;
        }
        if (moved) {
            // The new placement takes the place of the selected label.
            created->GetParameters().CopyFrom(moved->GetParameters());
            // The parameters have been copied by now; from RemoveLabel on, the old label may no
            // longer exist.
            ForgetPreview(moved);
            RemoveLabel(*mesh, moved);
        }
    }
    // Traced from the placed triangles, so that placing costs what the label covers.
    LabelJob job;
    // The record is added before Synchronize so that it matches by label, texture and triangle
    // count. Synchronize then keeps this outline, and it also drops the record of the label that
    // was replaced.
    job.label = created;
    job.texture = created->GetTexture();
    job.triangleCount = job.texture->GetTriangleCount();
    job.traced = TraceLabelOutline(*created->GetTexture(), job.outline, &placement.triangles);
    job.broken = !job.traced;
    m_records[mesh].push_back(std::move(job));
    Synchronize(mesh);
    SelectLabel(created, false);
    view->RequestRedraw();
    if (selectionChanged)
        selectionChanged();
}

// Gives the parameters one label would have after the edit. With heights 5 and 7 and just the text
// changed, heightShared is false: both labels get the new text and keep 5 and 7. Font, style,
// fitting and mode have no flag and are taken from the dialog for each label.
std::unique_ptr<HvnAM::LabelParameters> LabelPlanningManager::Merged(const HvnAM::Label& label,
                                                                     const HvnAM::LabelParameters& parameters,
                                                                     bool textShared, bool heightShared,
                                                                     bool depthShared)
{
    auto next = std::make_unique<HvnAM::LabelParameters>();
    next->CopyFrom(parameters);
    const HvnAM::LabelParameters& own = label.GetParameters();
    if (!textShared)
        next->templateText = own.templateText;
    if (!heightShared)
        next->height = own.height;
    if (!depthShared)
        next->z1 = own.z1;
    // Centring and the upper bound are not edited here.
    next->z2 = own.z2;
    next->centerHorizontal = own.centerHorizontal;
    next->centerVertical = own.centerVertical;
    return next;
}

// Collects the changes before opening the action, so pressing OK without a real change leaves no
// undo step and returns false.
bool LabelPlanningManager::CommitParameters(const HvnAM::LabelParameters& parameters, bool textShared,
                                            bool heightShared, bool depthShared)
{
    const std::vector<HvnAM::Label*> selected = GetSelectedLabels();
    std::vector<std::pair<HvnAM::Label*, std::unique_ptr<HvnAM::LabelParameters>>> changes;
    for (HvnAM::Label* label : selected) {
        auto next = Merged(*label, parameters, textShared, heightShared, depthShared);
        const HvnAM::LabelParameters& own = label->GetParameters();
        if (!LabelParametersEqual(*next, own) || next->mode3D != own.mode3D)
            changes.emplace_back(label, std::move(next));
    }
    if (changes.empty())
        return false;
    CorvanCore::UndoableActionScope action(kLabelActionKind);
    // Writes into the parameters each label already has. Labels, textures and triangles stay, so
    // records and outlines remain good, while the next draw finds the preview settings changed.
    for (auto& [label, next] : changes)
        label->GetParameters().CopyFrom(*next);
    return true;
}

// Builds previews for the selected labels from values not yet stored in them; the labels are not
// touched. If no label has a surface, nothing is requested and ready is not called.
void LabelPlanningManager::PreviewParameters(const HvnAM::LabelParameters& parameters, bool textShared,
                                             bool heightShared, bool depthShared, std::function<void()> ready)
{
    std::vector<PreviewInput> inputs;
    for (HvnAM::Label* label : GetSelectedLabels()) {
        auto values = Merged(*label, parameters, textShared, heightShared, depthShared);
        const MStlTextureOperatorCreateLabelStl settings = MakePreviewSettings(*label, *values);
        // Remembered so that UpdatePreviews asks for these values too and not for the label's
        // stored ones.
        m_edited[label] = settings;
        PreviewInput input = MakePreviewInput(*label, settings);
        if (input.surface)
            inputs.push_back(std::move(input));
    }
    if (inputs.empty())
        return;
    m_builder.Request(std::move(inputs), std::move(ready));
}

// Called from the drawing as well as from the dialog's notice. The result tells whether finished
// meshes were taken, so the dialog can skip a needless redraw.
bool LabelPlanningManager::AdoptPreviews()
{
    PreviewMeshes meshes;
    if (!m_builder.Take(meshes))
        return false;
    for (auto& [label, built] : meshes)
        m_previews[label] = std::move(built);
    return true;
}

void LabelPlanningManager::DropPreviews()
{
    m_builder.Cancel();
    // Just the previews of edited labels go; the others still match their labels. The next draw
    // asks for the dropped ones again from the stored parameters.
    for (const auto& [label, settings] : m_edited)
        m_previews.erase(label);
    m_edited.clear();
}

// The mesh stays the manager's own. The pointer is good until the preview is replaced or dropped.
const MStlBase* LabelPlanningManager::FindPreview(const HvnAM::Label* label) const
{
    auto it = m_previews.find(label);
    return it == m_previews.end() ? nullptr : it->second.mesh.get();
}

const MStlTextureOperatorCreateLabelStl* LabelPlanningManager::FindPreviewSettings(const HvnAM::Label* label) const
{
    auto it = m_previews.find(label);
    return it == m_previews.end() ? nullptr : &it->second.settings;
}

void LabelPlanningManager::DeleteSelectedLabels()
{
    // A copy of the selection, so removing labels does not disturb the loop. One action spans the
    // loop, which makes the whole deletion a single undo step.
    const std::vector<HvnAM::Label*> selected = GetSelectedLabels();
    if (selected.empty())
        return;
    CorvanCore::UndoableActionScope action(kLabelActionKind);
    for (HvnAM::Label* label : selected) {
        ForgetPreview(label);
        MStlTexture* texture = label->GetTexture();
        // The mesh is reached through the texture; a label without one is not removed from any
        // list.
        if (MStlBase* mesh = texture ? texture->GetMesh() : nullptr)
            RemoveLabel(*mesh, label);
    }
    // Their records go with the next synchronisation; nothing stays selected.
    for (auto& [mesh, jobs] : m_records)
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [](const LabelJob& j) { return j.selected; }), jobs.end());
}

void DrawLabelPlanning(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set)
{
    if (LabelPlanningManager* manager = LabelPlanningManager::Get())
        manager->Draw(context, set);
}

namespace {

constexpr UINT kPreviewBuilt = WM_APP + 0x235;

// Takes the notice on the thread that owns the window, so the redraw does not run on the thread
// that built the preview.
LRESULT PreviewNoticeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kPreviewBuilt) {
        // The drawing takes the finished preview and asks for the next one.
        CorvanCore::RedrawAllViews();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// The interface thread's window that the worker's notices are posted to.
HWND PreviewNoticeWindow()
{
    // Made once, at the first call. Windows delivers a window's messages to the thread that
    // created it, so that first call has to come from the interface thread.
    static const HWND window = [] {
        WNDCLASSW type{};
        type.lpfnWndProc = PreviewNoticeProcedure;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.lpszClassName = L"Corvan.LabelPreviewNotice";
        ::RegisterClassW(&type);
        // A message-only window: it is never shown and exists just to receive posted messages.
        return ::CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }();
    return window;
}

} // namespace

// Registers how the manager is made and connects it to the dialog and the views. The selection
// callback opens the dialog or reloads it, so the manager's own methods need not know the dialog.
void InstallLabelPlanningManager()
{
    QuenlyLabelPlanningManager::SetFactory([] {
        auto manager = std::make_unique<LabelPlanningManager>();
        manager->selectionChanged = [] { CDlgQuenlyLabelPlanning::Open(); };
        // The handle is captured by value because the callback outlives this function. Without a
        // window previewsBuilt stays unset.
        if (const HWND notices = PreviewNoticeWindow())
            manager->previewsBuilt = [notices] { ::PostMessageW(notices, kPreviewBuilt, 0, 0); };
        return manager;
    });
}

} // namespace LabelPlanning
