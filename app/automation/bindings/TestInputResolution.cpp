// The named inputs of a test, resolved from its input project: points, datum planes, whole
// meshes and the features, surfaces, curve sets, curves and masks of a mesh.
#include "automation/bindings/MStlTestOperatorBase.h"

#include "automation/HvnAutoTestingSuite.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlNamedMaskList.h"
#include "model/exchange/HvnSaxProjectReader.h"

#include <functional>

namespace {

// Goes to the suite's problem channel, whereas FindStandalone uses ReportIssue for a mismatch that
// does not stop the load.
void Problem(const std::wstring& text)
{
    HvnAutoTestingSuite::Instance().ReportProblem(text.c_str());
}

// Resolves an id through the mesh registry at each call. A zero id, an absent registry and an id
// without an entry all give null, so callers test the result before using it.
MStlBase* MeshOfID(const MRegisteredID<MStlBase>& id)
{
    auto* registry = MRegisteredIDRegistry<MStlBase>::Instance();
    auto* entry = registry && id.value ? registry->FindEntry(id.value) : nullptr;
    return entry ? entry->object : nullptr;
}

// The feature and its descendants, a feature before its children, children in list order.
void VisitFeatures(MStlFeature* feature, const std::function<bool(MStlFeature*)>& visit, bool& stop)
{
    // The stop flag is shared by reference across the whole recursion, so a match deep in one
    // branch also ends the sibling loops of every level above.
    if (stop || !feature)
        return;
    if (visit(feature)) {
        stop = true;
        return;
    }
    // The child count is read once, so a visitor must not add or remove children of a feature
    // while the walk is inside it.
    for (size_t i = 0, n = feature->Features().Count(); i < n && !stop; ++i)
        VisitFeatures(feature->Features().Get(i), visit, stop);
}

// Points and planes: without a name only the project's single object; with one, a single
// named object whatever the name (noted), else the first of that name.
template <class Record>
const Record* FindStandalone(const std::vector<Record>& records, const std::vector<std::wstring>& spec,
                             const wchar_t* noName, const wchar_t* noneNamed, const wchar_t* kind)
{
    // The name is the third entry, so a specification of two entries has none. The pointer
    // returned below refers into the caller's vector and holds only while that vector is
    // unchanged.
    if (spec.size() <= 2) {
        if (records.size() == 1)
            return &records.front();
        Problem(noName);
        return nullptr;
    }
    const std::wstring& name = spec[2];
    // With a single point labelled "A", asking for "B" yields "A" and an issue. With points "A"
    // and "C", the same request reaches the loop below and fails. A single record without a label
    // also goes to the loop, where its empty label has to equal the name.
    if (records.size() == 1 && !records.front().label.empty()) {
        if (records.front().label != name)
            HvnAutoTestingSuite::Instance().ReportIssue((std::wstring(L"The only ") + kind + L" of the project, \"" +
                                                         records.front().label + L"\", is taken for \"" + name + L"\"")
                                                            .c_str());
        return &records.front();
    }
    for (const Record& record : records)
        if (record.label == name)
            return &record;
    Problem(noneNamed + name + L" found in the project");
    return nullptr;
}

} // namespace

bool MStlTestOperatorBase::LoadInputs(MTestContext& context)
{
    // Has to be set before Read, which is the call that loads the meshes.
    m_reader->MeshStorageOnRead = 1;
    if (!m_reader->Read(context.m_inputProject.c_str()))
        return false;
    // Specifications are consumed from the back, so the last one listed is resolved first. After a
    // failure the failing one is already gone, the ones not yet reached remain, and parameters
    // resolved so far stay in the context.
    while (!context.m_inputSpecs.empty()) {
        // A copy, because pop_back destroys the element and the resolvers still need its strings.
        const std::vector<std::wstring> spec = context.m_inputSpecs.back();
        context.m_inputSpecs.pop_back();
        if (spec.size() < 2) {
            Problem(L"An input specification needs a parameter name and an object kind");
            return false;
        }
        const std::wstring& kind = spec[1];
        bool resolved = false;
        if (kind == L"Stl" || kind == L"STL")
            resolved = ResolveStlInput(spec, context);
        else if (kind == L"Point")
            resolved = ResolvePointInput(spec, context);
        else if (kind == L"DatumPlane")
            resolved = ResolvePlaneInput(spec, context);
        else
            Problem(L"Unknown basic object input type " + kind);
        // The reason has been reported by now, either by the resolver or by the unknown-kind
        // branch, so nothing is added here.
        if (!resolved)
            return false;
    }
    return true;
}

bool MStlTestOperatorBase::ResolvePointInput(const std::vector<std::wstring>& spec, MTestContext& context)
{
    const StandAlonePoint* point = FindStandalone(
        m_reader->GetPoints(), spec,
        L"No point name found. point name can be ommited only in the case there's exactly one point in the project",
        L"No points named ", L"point");
    if (!point)
        return false;
    // The coordinates are copied into the parameter, so it does not depend on the reader's record.
    // The list that receives it belongs to the context, which frees it.
    AppendUniqueParameter(context.m_parameters, new MDynamicParameter<MMPoint3d<double>>(
                                                    spec[0], MMPoint3d<double>(point->x, point->y, point->z)));
    return true;
}

bool MStlTestOperatorBase::ResolvePlaneInput(const std::vector<std::wstring>& spec, MTestContext& context)
{
    const StandAlonePlane* plane = FindStandalone(
        m_reader->GetPlanes(), spec,
        L"No plane name found. Plane name can be ommited only in the case there's exactly one plane in the project",
        L"No planes named ", L"plane");
    if (!plane)
        return false;
    // The record describes the plane by a point and a normal, while the parameter carries a plane
    // equation, so the two are combined first.
    const double origin[3] = {plane->cx, plane->cy, plane->cz};
    const double normal[3] = {plane->nx, plane->ny, plane->nz};
    MMPlaneEq<double> equation;
    MakePlaneFromPointAndNormal(equation, origin, normal);
    AppendUniqueParameter(context.m_parameters, new MDynamicParameter<MMPlaneEq<double>>(spec[0], equation));
    return true;
}

bool MStlTestOperatorBase::ResolveStlInput(const std::vector<std::wstring>& spec, MTestContext& context)
{
    const std::vector<MRegisteredID<MStlBase>>& ids = m_reader->GetMeshes();
    // Records each project mesh that the registry still knows, not just the one this input names,
    // and does so before any check below can fail.
    for (const MRegisteredID<MStlBase>& id : ids)
        if (MStlBase* mesh = MeshOfID(id))
            m_projectMeshes.insert(mesh);

    MStlBase* mesh = nullptr;
    if (spec.size() <= 2) {
        // Counts ids rather than live meshes: two ids make the name mandatory even if just one of
        // them still resolves.
        if (ids.size() != 1) {
            Problem(
                L"No STL name found. STL name can be ommited only in the case there's exactly one STL in the project");
            return false;
        }
        mesh = MeshOfID(ids.front());
    } else {
        // Ids that no longer resolve are skipped, and among meshes sharing a name the first in
        // project order wins.
        for (const MRegisteredID<MStlBase>& id : ids) {
            MStlBase* candidate = MeshOfID(id);
            if (candidate && spec[2] == candidate->GetName()) {
                mesh = candidate;
                break;
            }
        }
        if (!mesh) {
            Problem(L"No STLs named " + spec[2] + L" found in the project");
            return false;
        }
    }
    // The size test comes first because spec[3] exists only from four entries on. For example,
    // {"Part", "Stl", "Cube"} and {"Part", "Stl", "Cube", "STL"} both pass the whole mesh.
    if (spec.size() < 4 || spec[3] == L"STL") {
        AppendUniqueParameter(context.m_parameters, new MStlMeshParameter(spec[0], MStlBaseHandle(mesh)));
        return true;
    }

    const std::wstring& sub = spec[3];
    // Checked before the name is required, so a misspelt kind is reported as unknown rather than
    // as lacking a name. It also lets the last branch of the chain below stand for curves alone.
    const bool known = sub == L"Feature" || sub == L"Mask" || sub == L"Surface" || sub == L"CurveSet" ||
                       sub == L"CURVE_SET" || sub == L"Curve" || sub == L"CURVE";
    if (!known) {
        Problem(L"Unknown sub-object input type " + sub);
        return false;
    }
    if (spec.size() < 5) {
        Problem(L"The sub-object input type " + sub + L" needs a sub-object name");
        return false;
    }
    if (!mesh) {
        Problem(L"The STL object of the project holds no mesh to take a " + sub + L" from");
        return false;
    }
    const std::wstring& name = spec[4];
    // May be null, so each use below tests it first and treats a null list as having nothing to
    // find.
    MStlFeature* curveList = mesh->GetCurveList();
    // Stays null when a lookup fails, which the shared check after the chain reports. Masks
    // differ: they report their own message and return at once.
    IDynamicParameter* made = nullptr;

    if (sub == L"Mask") {
        IAmANamedStlMask* mask = mesh->GetNamedMaskList().Find(name);
        if (!mask) {
            Problem(L"No masks for stl " + spec[2] + L" named " + name + L" found in the project");
            return false;
        }
        // Holds a plain pointer rather than a handle, so the parameter is usable only while the
        // mask exists.
        made = new MDynamicParameter<IAmANamedStlMask*>(spec[0], mask);
    } else if (sub == L"Feature") {
        MStlFeature* found = nullptr;
        bool stop = false;
        // The walk starts at the surface list itself, so that root can match by name too. The
        // assignment inside the condition both keeps the feature and yields true, ending the walk.
        VisitFeatures(
            &mesh->GetSurfaceList(), [&](MStlFeature* f) { return name == f->GetName() && (found = f); }, stop);
        // The curve list lies outside the surface tree and is tried last, so a feature of the same
        // name in the tree takes precedence.
        if (!found && curveList && name == curveList->GetName())
            found = curveList;
        if (found)
            made = new MDynamicParameter<MStlFeatureHandle>(spec[0], MStlFeatureHandle(found));
    } else if (sub == L"Surface") {
        MStlSurface* found = nullptr;
        bool stop = false;
        VisitFeatures(
            &mesh->GetSurfaceList(),
            [&](MStlFeature* f) {
                // A feature's own surfaces are searched before those of its children, and the
                // first match ends the whole walk.
                for (size_t i = 0, n = f->Surfaces().Count(); i < n && !found; ++i)
                    if (name == f->Surfaces().Get(i)->GetName())
                        found = f->Surfaces().Get(i);
                return found != nullptr;
            },
            stop);
        if (found)
            made = new MDynamicParameter<MStlSurfaceHandle>(spec[0], MStlSurfaceHandle(found));
    } else if (sub == L"CurveSet" || sub == L"CURVE_SET") {
        MStlFeatureItemCurveSet* found = nullptr;
        for (size_t i = 0, n = curveList ? curveList->CurveSets().Count() : 0; i < n && !found; ++i)
            if (name == curveList->CurveSets().Get(i)->GetName())
                found = curveList->CurveSets().Get(i);
        if (found)
            made = new MDynamicParameter<MStlBorderHandle>(spec[0],
                                                           MStlBorderHandle(static_cast<MStlSurfaceBorder*>(found)));
    } else {
        MStlFeatureItemCurve* found = nullptr;
        // Curves directly in the list come first; those inside curve sets are searched only if
        // none of them matched.
        for (size_t i = 0, n = curveList ? curveList->Curves().Count() : 0; i < n && !found; ++i)
            if (name == curveList->Curves().Get(i)->GetName())
                found = curveList->Curves().Get(i);
        for (size_t i = 0, n = curveList ? curveList->CurveSets().Count() : 0; i < n && !found; ++i)
            for (MStlSurfaceBorderContour* c = curveList->CurveSets().Get(i)->GetFirst(); c && !found; c = c->next)
                if (auto* curve = dynamic_cast<MStlFeatureItemCurve*>(c); curve && name == curve->GetName())
                    found = curve;
        if (found)
            made = new MDynamicParameter<MStlContourHandle>(
                spec[0], MStlContourHandle(static_cast<MStlSurfaceBorderContour*>(found)));
    }
    if (!made) {
        Problem(L"Sub-object with name " + name + L" was not found ");
        return false;
    }
    // Reached only with a resolved sub-object, so a failed lookup adds nothing to the context.
    AppendUniqueParameter(context.m_parameters, made);
    return true;
}
