#pragma once
// Placements in older project files: a tree of coordinate systems ("Transforms"), each a
// matrix relative to its parent, that parts, features and measurements name. Lengths in the
// file are millimetres; a scaling system between the file's systems and the world turns them
// into internal units. Also the readers of the user's own coordinate systems.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/legacy/model/LegacyUserCoordinateSystems.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "xmlpersist/SAXPersist.h"

namespace Old {

class STL_DATA;

// 16 numbers separated by white space, row by row; false and `matrix` unchanged otherwise.
bool ReadTransform(MSAXReader& reader, MMTransformMatrix& matrix);

class CorvanSAXCoordinateSystem : public ISAXPersist {
public:
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }

    CorvanSAXCoordinateSystem* parent = nullptr;
    MMTransformMatrix matrix;

private:
    uint32_t m_parentNumber = 0;
    bool m_parentRead = false;
};

class CorvanSAXTransforms : public ISAXPersist {
public:
    CorvanSAXTransforms();
    ~CorvanSAXTransforms() override;

    // Forgets the systems of an earlier "Transforms"; they stay alive until the reader goes,
    // since the file's identifiers may still name them.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }

    // unscaling, then the system, its parent and so on up to one without parent (or up to a
    // system met before, so that a cycle in the file ends).
    MMTransformMatrix ComputePlacement(const CorvanSAXCoordinateSystem* system) const;
    // A system with an identity matrix under `scaling`, for a reader that owns it.
    std::unique_ptr<CorvanSAXCoordinateSystem> MakeDefaultSystem();

    const std::vector<std::unique_ptr<CorvanSAXCoordinateSystem>>& GetSystems() const { return m_systems; }

    CorvanSAXCoordinateSystem world;
    CorvanSAXCoordinateSystem scaling;
    CorvanSAXCoordinateSystem unscaling;
    bool inWorld = false;

private:
    std::vector<std::unique_ptr<CorvanSAXCoordinateSystem>> m_systems;
    std::vector<std::unique_ptr<CorvanSAXCoordinateSystem>> m_retired;
};

class CorvanSAXUserCoordinateSystem : public MSAXPersistHelper<MUserCoordinateSystem> {
public:
    explicit CorvanSAXUserCoordinateSystem(MUserCoordinateSystem* system) : MSAXPersistHelper(system) {}
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    void InitAfterLoading() override;
    bool Write(MSAXWriter&) const override { return false; }

    STL_DATA* attached = nullptr;

private:
    uint32_t m_attachedNumber = 0;
    bool m_attachedRead = false;
};

class CorvanSAXUserCoordinateSystems : public MSAXPersistHelper<MUserCoordinateSystemData> {
public:
    explicit CorvanSAXUserCoordinateSystems(MUserCoordinateSystemData* data);
    ~CorvanSAXUserCoordinateSystems() override;

    // Empties the data; no active system.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    // Copies of the systems read join the data; the active one's place becomes its index.
    void InitAfterLoading() override;
    bool Write(MSAXWriter&) const override { return false; }

    std::vector<std::unique_ptr<MUserCoordinateSystem>> read;
    MUserCoordinateSystem* active = nullptr;

private:
    std::vector<CorvanSAXUserCoordinateSystem*> m_readers; // the library owns them
    uint32_t m_activeNumber = 0;
    bool m_activeRead = false;
};

} // namespace Old
