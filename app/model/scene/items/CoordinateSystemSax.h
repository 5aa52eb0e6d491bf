#pragma once
// The user coordinate systems and their manager as project-file elements. A system writes
// its name, visibility, frame and attached part; the manager only the active system and
// whether names are shown: the world system is always the identity.
#include <cstdint>
#include <memory>
#include <string>

#include "model/scene/items/CoordinateSystems.h"
#include "xmlpersist/SAXPersist.h"

class MSAXReader;
class MSAXWriter;

namespace CorvanCore {
class DataSet;
}

namespace Corvan {

class CorvanSAXCoordinateSystem : public MSAXPersistHelper<CoordinateSystem> {
public:
    using Item = CoordinateSystem;

    // Reading: a new system (identity, visible, no name), owned until released.
    CorvanSAXCoordinateSystem();
    // Writing the system.
    explicit CorvanSAXCoordinateSystem(CoordinateSystem* system);
    ~CorvanSAXCoordinateSystem() override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // A number that names no part leaves the system free.
    void ResolveReferences(MSAXReader& reader) override;
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

    CoordinateSystem* GetItem() const { return GetObject(); }
    CoordinateSystem* ReleaseItem() { return m_owned.release(); }

private:
    std::unique_ptr<CoordinateSystem> m_owned;
    uint32_t m_partId = 0;
    const CorvanCore::Part* m_part = nullptr;
};

class CorvanSAXCoordinateSystemManager : public MSAXPersistHelper<CoordinateSystemManager> {
public:
    // Reading fills the manager of the data set's database, so a project never makes a
    // second one; it is already in its data set.
    explicit CorvanSAXCoordinateSystemManager(CorvanCore::DataSet* set);
    // Writing the manager.
    explicit CorvanSAXCoordinateSystemManager(CoordinateSystemManager* manager);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // A number that names no coordinate system leaves the world active.
    void ResolveReferences(MSAXReader& reader) override;
    // Parts do not move: their stored placements already belong to the active system.
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

private:
    uint32_t m_activeId = 0;
    CoordinateSystem* m_active = nullptr;
};

} // namespace Corvan
