#pragma once
// Where a part's geometry stands: the transformation from mesh coordinates to the world, a
// preferred position and named user positions ("DesignPosition" among them). In-place
// transformations of the mesh are undone on the stored positions, so that they keep
// describing the same placement in the world.
#include <map>
#include <string>
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;

class MStlBasePosition : public MStlCallback {
public:
    using UserPositions = std::map<std::wstring, MMTransformMatrix>;
    static constexpr const wchar_t* DESIGN_POSITION = L"DesignPosition";

    explicit MStlBasePosition(MStlBase* mesh);
    ~MStlBasePosition() override;

    void Notify(int event, void* data) override { OnEvent(event, data); }
    virtual void OnEvent(int event, void* data);

    // Preferred and user positions := position x inverse (a transform that cannot be
    // inverted is used as it is); the transformation to world stays.
    void ApplyInverse(const MMTransformMatrix& transform);
    // Preferred position and transformation to world back to the identity; transformations
    // of the mesh are no longer followed.
    void Reset();

    bool HasUserPosition(const std::wstring& name) const { return m_user.count(name) != 0; }
    void SetUserPosition(const std::wstring& name, const MMTransformMatrix& transform);
    const MMTransformMatrix& GetDesignPosition() const;
    void SetDesignPosition(const MMTransformMatrix& transform) { m_user[DESIGN_POSITION] = transform; }
    // Created as the identity when missing.
    MMTransformMatrix& GetUserPosition(const std::wstring& name) { return m_user[name]; }
    const UserPositions& GetUserPositions() const { return m_user; }

    const MMTransformMatrix& GetTransformationToWorld() const { return m_toWorld; }
    const MMTransformMatrix& GetPreferredPosition() const { return m_preferred; }
    // Both mark the placement changed when the value differs.
    void SetTransformationToWorld(const MMTransformMatrix& transform);
    void SetPreferredPosition(const MMTransformMatrix& transform);

    // Same world transformation, preferred position and user positions, value for value.
    bool HasSamePlacement(const MStlBasePosition& other) const;
    // The other record's placement data, without touching observation or trackers.
    void CopyPlacementFrom(const MStlBasePosition& other);

    MStlBase* GetOwner() const { return m_owner; }

private:
    void MarkPlacementChanged();

    MStlBase* m_owner;
    MMTransformMatrix m_default;
    MMTransformMatrix m_toWorld;
    MMTransformMatrix m_preferred;
    UserPositions m_user;
};

// Writes the position's elements inside the mesh's element: "TransformationToWorld" and
// "PreferredPosition" when not the identity, then one "UserPosition" per entry.
class MStlBasePositionSaxWrite : public ISAXPersistHelper {
public:
    explicit MStlBasePositionSaxWrite(MStlBasePosition* position) : m_position(position) {}
    bool Write(MSAXWriter& writer) const override;

private:
    MStlBasePosition* m_position;
};

// Reads the same elements back, one at a time; any other element fails.
class MStlBasePositionSaxRead : public ISAXPersistHelper {
public:
    explicit MStlBasePositionSaxRead(MStlBasePosition* position) : m_position(position) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

private:
    MStlBasePosition* m_position;
};
