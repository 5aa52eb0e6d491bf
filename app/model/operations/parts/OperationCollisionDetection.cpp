#include "model/operations/parts/OperationCollisionDetection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <utility>

#include <log4cxx/logger.h>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/TriangleClearance.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"

using namespace CorvanCore;

namespace {

// "Clearance is <value>, but must be >= 0" at error level, the value as a narrow stream
// prints it.
void LogNegativeClearance(double clearance, const char* file, int line)
{
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Log");
    if (!logger->isErrorEnabled())
        return;
    std::ostringstream text;
    text << "Clearance is " << clearance << ", but must be >= 0";
    const std::string narrow = text.str();
    logger->forcedLog(log4cxx::Level::getError(), std::wstring(narrow.begin(), narrow.end()),
                      log4cxx::spi::LocationInfo(file, file, "_PreOperation", line));
}

std::vector<Part*> NonNull(const std::vector<Part*>& parts)
{
    std::vector<Part*> out;
    for (Part* p : parts)
        if (p)
            out.push_back(p);
    return out;
}

std::vector<IDataItem*> AsItems(const std::vector<Part*>& parts)
{
    return std::vector<IDataItem*>(parts.begin(), parts.end());
}

IStlMarkTriangles* MarkingOf(Part* part)
{
    if (StlMarking* marking = part->GetMarking())
        return marking;
    return part->GetStl() ? &part->GetStl()->GetMarking() : nullptr;
}

// The pair check, or for a request with one mesh the self check of the hook (skipped
// while no modelling kernel has installed it).
bool CheckClearance(const ClearanceRequest& request)
{
    if (request.meshB)
        return ClearanceCheckPair(request);
    const auto& self = GetPartOperationServices().markSelfClearance;
    return !self || !request.meshA || self(request.meshA, request.markingA, request.clearance);
}

// Marked parts are shown; the others keep their visibility.
void ShowMarkedParts(const std::vector<Part*>& parts)
{
    for (Part* p : parts)
        if (p && p->GetMarking() && p->GetMarking()->CountMarkedTriangles() > 0)
            p->SetVisible(true);
}

// The index pairs (in the parts' order) of the parts whose scene boxes meet: a sweep along x
// over the boxes sorted by their lower x, so that parts far apart cost only their boxes
// rather than a look at every pair. Each box is grown by one unit, as the boxes are rounded
// to whole units while the triangles are tested in exact placement: a pair that only just
// touches is never dropped. With a reach, boxes closer than it count as meeting too.
std::vector<std::pair<size_t, size_t>> PairsWhoseBoxesMeet(const std::vector<Part*>& parts, double reach = 0.0)
{
    const int64_t margin = 1 + int64_t(std::ceil(std::min(std::max(reach, 0.0), double(INT32_MAX))));
    struct Boxed {
        size_t index;
        IntegerBox box;
    };
    std::vector<Boxed> boxed;
    boxed.reserve(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        Part* part = parts[i];
        if (!part || !part->GetStl())
            continue;
        IntegerBox box;
        part->GetBoundingBox(box, true, MMTransformMatrix());
        if (!box.IsNonEmpty())
            continue;
        for (int k = 0; k < 6; ++k) {
            const int64_t grown = int64_t(box[k]) + (k % 2 ? margin : -margin);
            box[k] = int32_t(std::clamp<int64_t>(grown, INT32_MIN, INT32_MAX));
        }
        boxed.push_back({i, box});
    }
    std::sort(boxed.begin(), boxed.end(), [](const Boxed& l, const Boxed& r) { return l.box[0] < r.box[0]; });
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < boxed.size(); ++i) {
        const IntegerBox& a = boxed[i].box;
        for (size_t j = i + 1; j < boxed.size() && boxed[j].box[0] <= a[1]; ++j) {
            const IntegerBox& b = boxed[j].box;
            if (b[2] > a[3] || a[2] > b[3] || b[4] > a[5] || a[4] > b[5])
                continue;
            pairs.emplace_back(std::min(boxed[i].index, boxed[j].index), std::max(boxed[i].index, boxed[j].index));
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace

void FillDetectionScope(UndoScope& scope, const std::vector<Part*>& parts, bool allOfDataSet)
{
    if (allOfDataSet) {
        if (!parts.empty() && parts.front())
            for (Part* p : DataSetQuery<Part>(parts.front()->GetDataSet()))
                scope.insert(p);
        return;
    }
    for (Part* p : parts)
        if (p)
            scope.insert(p);
}

void IntersectedTrianglesPredicate::operator()(MStlTriangle* first, MStlTriangle* second)
{
    if (m_first)
        m_first->Mark(first);
    if (m_second)
        m_second->Mark(second);
}

bool OperationCollisionDetection::_PreOperation()
{
    const CollisionDetectionParameters& p = m_parameters;
    if (p.parts.size() < 2) {
        if (userInterface)
            userInterface->ErrNoInputParts();
        return false;
    }
    if (p.clearance < 0.0) {
        LogNegativeClearance(p.clearance, "OperationCollisionDetection.cpp", 82);
        return false;
    }
    SetContractRequiresStdMode(m_contract, true);
    SetContractRequiresNoAssembly(m_contract, p.requireNoAssembly);
    return ValidateOperationContract(m_contract, AsItems(NonNull(p.parts)));
}

bool OperationCollisionDetection::_DoOperation()
{
    for (Part* p : m_parameters.parts)
        if (p && p->GetMarking())
            p->GetMarking()->UnmarkAll();
    const bool ok = m_parameters.clearance < 1.0 ? IntersectionPass() : ClearancePass();
    if (ok)
        ShowMarkedParts(m_parameters.parts);
    return ok;
}

bool OperationCollisionDetection::IntersectionPass()
{
    const std::vector<Part*>& parts = m_parameters.parts;
    // Parts whose boxes do not meet cannot cross; their trees are not even built.
    for (const auto& [i, j] : PairsWhoseBoxesMeet(parts)) {
        Part* a = parts[i];
        Part* b = parts[j];
        const auto treeA = MeshQueries::GetTriangleTree(a->GetStl());
        const auto treeB = MeshQueries::GetTriangleTree(b->GetStl());
        IntersectedTrianglesPredicate marks(a->GetMarking(), b->GetMarking());
        MeshQueries::IntersectTrees(a->GetTransformation(), &marks, *treeA, *treeB, b->GetTransformation());
    }
    return true;
}

bool OperationCollisionDetection::ClearancePass()
{
    const std::vector<Part*>& parts = m_parameters.parts;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (!parts[i] || !parts[i]->GetStl()) {
            if (userInterface)
                userInterface->ErrInvalidParameters(L"RC_PART_NOT_SPECIFIED");
            return false;
        }
    // Parts whose boxes stay further apart than the clearance cannot come closer than it.
    for (const auto& [i, j] : PairsWhoseBoxesMeet(parts, m_parameters.clearance)) {
        Part* a = parts[i];
        Part* b = parts[j];
        ClearanceRequest request;
        request.meshA = a->GetStl();
        request.meshB = b->GetStl();
        request.markingA = MarkingOf(a);
        request.markingB = MarkingOf(b);
        request.transformA = a->GetTransformation();
        request.transformB = b->GetTransformation();
        request.clearance = m_parameters.clearance;
        if (!CheckClearance(request))
            return false;
    }
    return true;
}

bool OperationClearanceDetection::_PreOperation()
{
    const ClearanceDetectionParameters& p = m_parameters;
    if (p.parts.empty()) {
        if (userInterface)
            userInterface->ErrNoInputParts();
        return false;
    }
    const std::vector<Part*> parts = NonNull(p.parts);
    if (!ValidateOperationContract(m_contract, AsItems(parts)))
        return false;
    if (p.clearance < 0.0) {
        LogNegativeClearance(p.clearance, "OperationClearanceDetection.cpp", 91);
        return false;
    }
    if (!EnsurePartsInMemory(parts, true)) {
        if (userInterface)
            userInterface->ErrInvalidParameters(L"cancelled memory state switch");
        return false;
    }
    return true;
}

bool OperationClearanceDetection::_DoOperation()
{
    const std::vector<Part*> parts = NonNull(m_parameters.parts);
    for (Part* p : parts)
        if (p->GetMarking())
            p->GetMarking()->UnmarkAll();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i]->GetStl())
            return false;
        // A part alone is checked against itself; several against each other.
        const size_t last = parts.size() == 1 ? 1 : parts.size();
        for (size_t j = parts.size() == 1 ? 0 : i + 1; j < last; ++j) {
            ClearanceRequest request;
            request.meshA = parts[i]->GetStl();
            request.markingA = MarkingOf(parts[i]);
            request.transformA = parts[i]->GetTransformation();
            if (parts.size() > 1) {
                request.meshB = parts[j]->GetStl();
                request.markingB = MarkingOf(parts[j]);
                request.transformB = parts[j]->GetTransformation();
            }
            request.clearance = m_parameters.clearance;
            if (!CheckClearance(request))
                return false;
        }
    }
    ShowMarkedParts(parts);
    return true;
}
