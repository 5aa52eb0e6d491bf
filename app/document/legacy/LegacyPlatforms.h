#pragma once
// Build platforms of older projects: each a list of virtual copies (a placement of a part
// data whose mesh they share) with its own machine and scene, owned by the one process-wide
// platform manager. A copy follows moves of its shared mesh so that its placed geometry
// stays where it was.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/legacy/model/LegacyMachine.h"
#include "document/legacy/model/LegacyNotifier.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "xmlpersist/SAXPersist.h"

namespace Old {

class STL_DATA;
class MStlPlatform;
class MStlVirtualCopy;

// An edit of a copy in progress: the copy, whether it runs, and what the edit owns.
struct EditRecord {
    struct Owned {
        virtual ~Owned() = default;
    };
    MStlVirtualCopy* copy = nullptr;
    bool active = false;
    std::unique_ptr<Owned> owned;
};

class MStlVirtualCopy : public MStlCallback, public virtual ISAXReference {
public:
    // Observes the part data's mesh for its removal, translation and transformation.
    MStlVirtualCopy(STL_DATA* partData, MStlPlatform* platform);
    ~MStlVirtualCopy() override;

    void Notify(int event, void* data) override { OnMeshEvent(event, data); }
    // 0: the copy goes; 9 and 11: the transform takes the inverse of the mesh's move.
    virtual void OnMeshEvent(int event, void* data);
    // The copy places the other part data's mesh.
    virtual void Rebind(STL_DATA* partData);
    // The cached state of the placed mesh goes stale.
    virtual void Refresh();

    // Applies a running edit to the shared mesh (or drops what it owns) and forgets it.
    void EndEditRecord();

    STL_DATA* partData = nullptr;
    MMTransformMatrix transform;
    MStlPlatform* platform = nullptr;
    bool selected = false;
    bool visible = true;
    std::wstring name;
    std::unique_ptr<EditRecord> editRecord;

private:
    void Observe();
};

class CorvanVirtualCopy : public MStlVirtualCopy {
public:
    CorvanVirtualCopy(STL_DATA* partData, MStlPlatform* platform, int32_t serial)
        : MStlVirtualCopy(partData, platform), serialNumber(serial)
    {
    }
    int32_t serialNumber;
};

class MStlPlatformFactory;

class MStlPlatform : public virtual ISAXReference {
public:
    MStlPlatform() = default;
    MStlPlatform(const MStlPlatform&) = delete;
    MStlPlatform& operator=(const MStlPlatform&) = delete;
    ~MStlPlatform() override;

    virtual MStlVirtualCopy* CreateVirtualCopy(STL_DATA* partData);
    MStlVirtualCopy* AddVirtualCopy(STL_DATA* partData);
    // Nothing when the copy is not on this platform.
    void DeleteVirtualCopy(MStlVirtualCopy* copy);

    const std::vector<std::unique_ptr<MStlVirtualCopy>>& GetCopies() const { return m_copies; }

    MStlPlatformFactory* owner = nullptr;
    Machine* machinePointer = nullptr;

protected:
    std::vector<std::unique_ptr<MStlVirtualCopy>> m_copies;
};

class CorvanPlatform : public MStlPlatform {
public:
    CorvanPlatform();
    ~CorvanPlatform() override;

    // A copy with the next serial number of the process.
    MStlVirtualCopy* CreateVirtualCopy(STL_DATA* partData) override;
    // The base plate becomes a copy of the part data (none: no base plate).
    void SetBasePlate(const STL_DATA* partData);

    bool HasMachine() const { return machine.realMachine; }
    void SetHasMachine(bool value) { machine.realMachine = value; }

    Machine machine;
    int32_t sceneId = 1;
    bool furtherFlag = true;
    std::unique_ptr<STL_DATA> basePlate;
};

class MStlPlatformFactory : public virtual ISAXReference {
public:
    MStlPlatformFactory() = default;
    MStlPlatformFactory(const MStlPlatformFactory&) = delete;
    MStlPlatformFactory& operator=(const MStlPlatformFactory&) = delete;
    // Removes and deletes every platform.
    ~MStlPlatformFactory() override;

    virtual void PlatformAdded(MStlPlatform* platform);
    virtual void PlatformRemoved(MStlPlatform* platform);
    virtual MStlPlatform* CreatePlatform();

    // False when the platform is not in the list; else it is removed and deleted.
    bool RemovePlatform(MStlPlatform* platform);
    void RemoveAllPlatforms();

    const std::vector<MStlPlatform*>& GetPlatforms() const { return m_platforms; }

protected:
    std::vector<MStlPlatform*> m_platforms;
};

// Part data with the copy that places it (none for the header's own list).
struct LegacyPartEntry {
    STL_DATA* partData = nullptr;
    MStlVirtualCopy* copy = nullptr;
    int32_t reserved = 0;
};

struct LegacyPartList {
    std::vector<LegacyPartEntry> entries;
    MNotifier notifier;
};

class CorvanPlatformManager : public MStlPlatformFactory, public MNotifier {
public:
    CorvanPlatformManager();
    ~CorvanPlatformManager() override;

    // With scenes on: a platform scene of its own for the new platform.
    void PlatformAdded(MStlPlatform* platform) override;
    // The first remaining platform becomes active in its place; its scene goes.
    void PlatformRemoved(MStlPlatform* platform) override;
    MStlPlatform* CreatePlatform() override;

    CorvanPlatform* AddNewPlatform();
    // The active platform's machine, else the default machine.
    Machine& GetMachine();
    // The machine that stands for none.
    Machine& GetNoneMachine();
    void SetActivePlatform(CorvanPlatform* platform, bool adjustScene);
    CorvanPlatform* FindPlatformByScene(int32_t sceneId) const;

    // Every part data of the header, in list order; the count of the list.
    size_t CollectHeaderPartData(LegacyPartList& list) const;
    // The copies of a platform scene's platform; every part data for any other scene.
    size_t CollectScenePartData(int32_t sceneId, LegacyPartList& list) const;
    // The copy's placed mesh: min x, max x, min y, max y, min z, max z, each truncated.
    static void CopyBoundingBox(const MStlVirtualCopy& copy, int32_t box[6]);
    // The last `count` copies of the current scene's list placed in rows beside those there.
    void ArrangeAddedCopies(size_t count, bool useZ, int32_t z);

    CorvanPlatform* activePlatform = nullptr;
    std::unique_ptr<Machine> defaultMachine;
    std::unique_ptr<Machine> noneMachine;
    bool scenesEnabled = true;
    Machine machine;
};

} // namespace Old
