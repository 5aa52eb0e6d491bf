/*
 * Keeps virtual copies in step with the meshes they place, and platforms in step with their
 * scenes. A copy subscribes to its part data's mesh; events arrive in OnMeshEvent, which cancels
 * the mesh's move out of the copy's transform or has the platform delete the copy. Platforms own
 * their copies and the factory owns the platforms, while the manager's PlatformAdded and
 * PlatformRemoved create and remove the matching scene and move activePlatform off a platform that
 * goes. The collect methods turn a scene into a list of part data and copies, from which
 * ArrangeAddedCopies lays out the newest ones.
 */
#include "document/legacy/model/LegacyPlatforms.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/MInternalUnits.h"
#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/model/LegacyPreferences.h"
#include "document/legacy/model/LegacyScenes.h"
#include "kernel/mesh/core/MStlBase.h"

namespace Old {

namespace {

// Counts the Corvan copies of the whole process; the pre-increment in CreateVirtualCopy gives the
// first one serial 1, and the number of a deleted copy is not used again.
int32_t& CopySerialCounter()
{
    static int32_t counter = 0;
    return counter;
}

// Drops the fraction toward zero, so -2.7 gives -2, and clamps to the int32_t range, because
// casting a double outside it is undefined. The negated comparison also sends NaN to INT32_MIN.
int32_t Truncated(double v)
{
    if (!(v > double(INT32_MIN)))
        return INT32_MIN;
    return v < double(INT32_MAX) ? int32_t(v) : INT32_MAX;
}

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix t;
    t.SetTranslation(MMPoint3d<double>(x, y, z));
    return t;
}

} // namespace

// ---- virtual copy ----

MStlVirtualCopy::MStlVirtualCopy(STL_DATA* data, MStlPlatform* owner) : partData(data), platform(owner)
{
    transform.SetIdentity();
    if (partData) {
        Attach(partData->GetMesh());
        Observe();
    }
}

MStlVirtualCopy::~MStlVirtualCopy()
{
    if (partData)
        UnsubscribeAll();
}

void MStlVirtualCopy::Observe()
{
    // Subscribing twice leaves one entry.
    for (int event : {STL_EVENT_DESTROYED, STL_EVENT_TRANSLATED, STL_EVENT_TRANSFORMED}) {
        Unsubscribe(event);
        Subscribe(event);
    }
}

void MStlVirtualCopy::Rebind(STL_DATA* data)
{
    // The subscriptions to the old mesh end before Attach moves the copy to the new one; with null
    // data the copy stays on its platform, attached to nothing.
    UnsubscribeAll();
    partData = data;
    Attach(data ? data->GetMesh() : nullptr);
    if (data)
        Observe();
}

void MStlVirtualCopy::Refresh()
{
    if (partData)
        partData->Refresh();
}

void MStlVirtualCopy::EndEditRecord()
{
    if (!editRecord || !editRecord->active) {
        editRecord.reset();
        return;
    }
    if (editRecord->owned) {
        editRecord->owned.reset();
    } else if (partData) {
        // The mesh takes the copy's placement without the copy hearing its own move.
        Unsubscribe(STL_EVENT_TRANSFORMED);
        partData->Transform(transform);
        Subscribe(STL_EVENT_TRANSFORMED);
        partData->GetMesh()->Update(0xffff);
    }
    editRecord.reset();
}

void MStlVirtualCopy::OnMeshEvent(int event, void* data)
{
    switch (event) {
    case STL_EVENT_DESTROYED:
        EndEditRecord();
        // Cleared before the delete, so that the destructor does not unsubscribe from a mesh that
        // is going away. A copy without a platform lives on with no part data.
        partData = nullptr;
        if (platform)
            platform->DeleteVirtualCopy(this); // deletes this
        return;
    case STL_EVENT_TRANSLATED: {
        const auto* v = static_cast<const MStlEventTranslated*>(data);
        if (!v)
            return;
        // Example: a copy shifted by 100 shows a vertex at x 10 at 110. When the mesh moves by dx
        // 5 the vertex is at 15, the transform's shift becomes 95, and the vertex still shows at
        // 110.
        transform.PostMultiply(Translation(-double(v->dx), -double(v->dy), -double(v->dz)), false);
        Refresh();
        return;
    }
    case STL_EVENT_TRANSFORMED: {
        const auto* t = static_cast<const MStlEventTransformed*>(data);
        double m[16];
        if (!t || !t->transform || !t->transform->GetMatrix(m))
            return;
        MMTransformMatrix moved;
        moved.SetMatrix(m);
        // With the flag set the matrix is applied as it comes, otherwise its inverse is; a matrix
        // that cannot be inverted leaves the copy's transform as it was.
        if (!t->flag && !moved.Invert())
            return;
        transform.PostMultiply(moved, false);
        Refresh();
        return;
    }
    default:
        return;
    }
}

// ---- platforms ----

MStlPlatform::~MStlPlatform()
{
    m_copies.clear();
}

// The caller owns the returned copy; AddVirtualCopy puts it into m_copies, whose unique_ptr then
// deletes it.
MStlVirtualCopy* MStlPlatform::CreateVirtualCopy(STL_DATA* partData)
{
    return new MStlVirtualCopy(partData, this);
}

MStlVirtualCopy* MStlPlatform::AddVirtualCopy(STL_DATA* partData)
{
    m_copies.emplace_back(CreateVirtualCopy(partData));
    return m_copies.back().get();
}

void MStlPlatform::DeleteVirtualCopy(MStlVirtualCopy* copy)
{
    const auto it = std::find_if(m_copies.begin(), m_copies.end(), [&](const auto& c) { return c.get() == copy; });
    if (it != m_copies.end())
        m_copies.erase(it);
}

CorvanPlatform::CorvanPlatform()
{
    // Points into this object, which holds because platforms cannot be copied.
    machinePointer = &machine;
}

CorvanPlatform::~CorvanPlatform()
{
    // The copies go here while machine and basePlate still exist; the base destructor would run
    // only after those members are gone.
    m_copies.clear();
}

MStlVirtualCopy* CorvanPlatform::CreateVirtualCopy(STL_DATA* partData)
{
    return new CorvanVirtualCopy(partData, this, ++CopySerialCounter());
}

void CorvanPlatform::SetBasePlate(const STL_DATA* partData)
{
    // The new object is made before reset frees the old one, so even the current base plate may be
    // passed in.
    basePlate.reset(partData ? new STL_DATA(*partData) : nullptr);
}

// ---- factory and manager ----

MStlPlatformFactory::~MStlPlatformFactory()
{
    // Virtual calls from this destructor reach only this class's empty PlatformRemoved, so a
    // derived class that needs its own removal steps must empty the list in its own destructor.
    RemoveAllPlatforms();
}

void MStlPlatformFactory::PlatformAdded(MStlPlatform*) {}

void MStlPlatformFactory::PlatformRemoved(MStlPlatform*) {}

MStlPlatform* MStlPlatformFactory::CreatePlatform()
{
    return new MStlPlatform();
}

bool MStlPlatformFactory::RemovePlatform(MStlPlatform* platform)
{
    const auto it = std::find(m_platforms.begin(), m_platforms.end(), platform);
    if (it == m_platforms.end())
        return false;
    // The order matters: the platform leaves the list first, so that PlatformRemoved can take the
    // front entry as the next active one, and it is deleted last, because PlatformRemoved still
    // reads its scene id.
    m_platforms.erase(it);
    PlatformRemoved(platform);
    platform->owner = nullptr;
    delete platform;
    return true;
}

void MStlPlatformFactory::RemoveAllPlatforms()
{
    // The front is fetched anew each time, as RemovePlatform erases from the vector and would
    // invalidate an iterator held across the call.
    while (!m_platforms.empty())
        RemovePlatform(m_platforms.front());
}

CorvanPlatformManager::CorvanPlatformManager() = default;

CorvanPlatformManager::~CorvanPlatformManager()
{
    // The manager's own removal steps, while it is still whole.
    RemoveAllPlatforms();
}

MStlPlatform* CorvanPlatformManager::CreatePlatform()
{
    return new CorvanPlatform();
}

void CorvanPlatformManager::PlatformAdded(MStlPlatform* platform)
{
    auto* corvan = dynamic_cast<CorvanPlatform*>(platform);
    if (!scenesEnabled || !corvan)
        return;
    MSceneManagerCorvan& scenes = GetLegacySceneManager();
    auto* scene = dynamic_cast<MSceneCorvan*>(scenes.CreateScene(std::wstring(), false));
    if (!scene)
        return;
    scene->isPlatformScene = true;
    scene->Label.clear();
    // Replaces the default id 1, so that FindPlatformByScene can lead from the scene back to this
    // platform.
    corvan->sceneId = int32_t(scene->SceneId);
    corvan->furtherFlag = true;
    corvan->SetHasMachine(!Machine::IsNoneName(corvan->machine.GetName()));
}

void CorvanPlatformManager::PlatformRemoved(MStlPlatform* platform)
{
    if (platform == activePlatform)
        activePlatform = m_platforms.empty() ? nullptr : dynamic_cast<CorvanPlatform*>(m_platforms.front());
    if (auto* corvan = dynamic_cast<CorvanPlatform*>(platform); corvan && scenesEnabled)
        GetLegacySceneManager().RemoveScene(corvan->sceneId);
}

CorvanPlatform* CorvanPlatformManager::AddNewPlatform()
{
    // The cast relies on CreatePlatform returning a CorvanPlatform, which an override in a derived
    // class must keep to. The owner test keeps a platform that already has an owner from being
    // listed a second time.
    auto* platform = static_cast<CorvanPlatform*>(CreatePlatform());
    if (!platform->owner) {
        m_platforms.push_back(platform);
        platform->owner = this;
        PlatformAdded(platform);
    }
    return platform;
}

Machine& CorvanPlatformManager::GetMachine()
{
    if (activePlatform)
        return activePlatform->machine;
    if (!defaultMachine)
        defaultMachine = std::make_unique<Machine>();
    return *defaultMachine;
}

Machine& CorvanPlatformManager::GetNoneMachine()
{
    if (!noneMachine)
        noneMachine = std::make_unique<Machine>();
    // The machine definition file of no machine is not shipped; its name says what it is.
    noneMachine->SetName(LoadLegacyText(TextNoneMachine));
    return *noneMachine;
}

void CorvanPlatformManager::SetActivePlatform(CorvanPlatform* platform, bool adjustScene)
{
    activePlatform = platform;
    if (adjustScene && platform && scenesEnabled) {
        MSceneManagerCorvan& scenes = GetLegacySceneManager();
        if (auto* current = dynamic_cast<MSceneCorvan*>(scenes.GetCurrentScene())) {
            // The view record is reset on the scene being left, so this has to come before
            // SetCurrentScene.
            current->viewRecord = ViewRecord();
            current->viewRecord.first.transform.SetIdentity();
            current->viewRecord.second.transform.SetIdentity();
            current->hasViewRecord = GetPartDataHeader().GetCount() > 0;
        }
        scenes.SetCurrentScene(platform->sceneId);
    }
    // The copies are refreshed even when the scene is not adjusted; a null platform only clears
    // the active one.
    if (activePlatform)
        for (const auto& copy : activePlatform->GetCopies())
            copy->Refresh();
}

CorvanPlatform* CorvanPlatformManager::FindPlatformByScene(int32_t sceneId) const
{
    for (MStlPlatform* p : m_platforms)
        if (auto* corvan = dynamic_cast<CorvanPlatform*>(p); corvan && corvan->sceneId == sceneId)
            return corvan;
    return nullptr;
}

size_t CorvanPlatformManager::CollectHeaderPartData(LegacyPartList& list) const
{
    for (STL_DATA* p = GetPartDataHeader().GetFirst(); p; p = p->next)
        list.entries.push_back({p, nullptr, 0});
    // Entries are appended, so the result also counts those the list held before the call.
    return list.entries.size();
}

size_t CorvanPlatformManager::CollectScenePartData(int32_t sceneId, LegacyPartList& list) const
{
    const MSceneCorvan* scene = GetLegacySceneManager().FindLegacySceneById(sceneId);
    if (!scene || !scene->isPlatformScene)
        return CollectHeaderPartData(list);
    // A platform scene that no platform claims adds nothing; it does not fall back to the header's
    // list.
    if (const CorvanPlatform* platform = FindPlatformByScene(sceneId))
        for (const auto& copy : platform->GetCopies())
            list.entries.push_back({copy->partData, copy.get(), 0});
    return list.entries.size();
}

void CorvanPlatformManager::CopyBoundingBox(const MStlVirtualCopy& copy, int32_t box[6])
{
    // The box starts inverted, so the first point sets both ends of each axis. A copy without part
    // data or points keeps it inverted, which callers can tell by a minimum above the maximum.
    box[0] = box[2] = box[4] = INT32_MAX;
    box[1] = box[3] = box[5] = INT32_MIN;
    if (!copy.partData)
        return;
    MStlBase* mesh = copy.partData->GetMesh();
    for (const MStlPointNode* n = mesh->GetPointContainer().GetHeadNode(); n; n = n->next) {
        MMPoint3d<double> placed;
        copy.transform.Transform(placed, MMPoint3d<double>(n->value.x, n->value.y, n->value.z), false);
        const int32_t v[3] = {Truncated(placed.x), Truncated(placed.y), Truncated(placed.z)};
        for (int k = 0; k < 3; ++k) {
            box[2 * k] = std::min(box[2 * k], v[k]);
            box[2 * k + 1] = std::max(box[2 * k + 1], v[k]);
        }
    }
}

// Fills rows from the top edge (sizeY) downward and from left to right. With gap 10, a 200 by 200
// platform and three 80 by 50 copies on an empty scene, the first lands at x 10 to 90, y 140 to
// 190, and the second at x 100 to 180. The third would end at 270, so it starts a new row at x 10
// to 90, y 80 to 130.
void CorvanPlatformManager::ArrangeAddedCopies(size_t count, bool useZ, int32_t z)
{
    LegacyPartList list;
    CollectScenePartData(int32_t(CurrentLegacySceneId()), list);
    const size_t total = list.entries.size();
    // Clamped so that the unsigned total - count below cannot wrap.
    count = std::min(count, total);
    const Machine& m = GetMachine();
    const int64_t gap = int64_t(std::lround(10 * StdBase::MInternalUnits::Get()));
    const int64_t sizeX = int64_t(m.GetPlatformSizeX());
    const int64_t sizeY = int64_t(m.GetPlatformSizeY());
    const int64_t level = int64_t(m.GetOriginZ());
    int64_t curX = 0;
    int64_t lowestY = sizeY;
    int64_t rowTop = sizeY;
    int32_t box[6];
    for (size_t i = 0; i + count < total; ++i) {
        // Entries from the header's list have no copy, so outside a platform scene nothing is
        // moved.
        if (!list.entries[i].copy)
            continue;
        CopyBoundingBox(*list.entries[i].copy, box);
        curX = std::max<int64_t>(curX, box[1]);
        lowestY = std::min<int64_t>(lowestY, box[2]);
    }
    for (size_t i = total - count; i < total; ++i) {
        MStlVirtualCopy* copy = list.entries[i].copy;
        if (!copy)
            continue;
        CopyBoundingBox(*copy, box);
        // The sums are 64-bit because box values may lie at the ends of the int32_t range.
        int64_t dx = gap + curX - box[0];
        if (box[1] + dx > sizeX) {
            dx = gap - box[0];
            rowTop = lowestY;
        }
        const int64_t dy = rowTop - gap - box[3];
        const int64_t dz = (useZ ? int64_t(z) : level) - box[4];
        // The shift was worked out from the placed box, so it must act after the existing
        // placement; hence PreMultiply here, where mesh moves use PostMultiply.
        copy->transform.PreMultiply(Translation(double(dx), double(dy), double(dz)));
        copy->Refresh();
        // Measured again, since curX and lowestY must describe the copy at its new place for the
        // next one.
        CopyBoundingBox(*copy, box);
        curX = box[1];
        lowestY = std::min<int64_t>(lowestY, box[2]);
    }
}

} // namespace Old
