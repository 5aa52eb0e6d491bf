#pragma once
// The user coordinate systems of an older project: the world system and those the user
// made, each a frame with a name, a type, a visibility and the part it may be attached to.
// They are read and kept until the next reset; nothing carries them further.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "xmlpersist/SAXPersist.h"

namespace Old {

class STL_DATA;
class STL_DATA_HEADER;

class MUserCoordinateSystem : public ISAXReference {
public:
    enum Type : int16_t { World = 0, User = 1 };

    // The world system: identity frame, "WCS", type 0, visible, attached to nothing.
    MUserCoordinateSystem();
    // The source's frame and type; no name, visible, attached to nothing.
    MUserCoordinateSystem(const MUserCoordinateSystem& source);
    MUserCoordinateSystem& operator=(const MUserCoordinateSystem&) = delete;
    ~MUserCoordinateSystem() override;

    int32_t frameKind = 1;
    MMTransformMatrix frame;
    std::wstring name = L"WCS";
    int16_t type = World;
    int16_t visible = 1;
    STL_DATA* attachedPart = nullptr;
};

class MUserCoordinateSystemData : public ISAXReference {
public:
    explicit MUserCoordinateSystemData(STL_DATA_HEADER* header);
    MUserCoordinateSystemData(const MUserCoordinateSystemData&) = delete;
    MUserCoordinateSystemData& operator=(const MUserCoordinateSystemData&) = delete;
    ~MUserCoordinateSystemData() override;

    // The world system alone, current.
    void Reset();
    // A copy of the source named "UCS <n>" from a process-wide counter that never goes
    // back, typed as a user system and appended.
    MUserCoordinateSystem* AddUserSystem(const MUserCoordinateSystem& source);
    void DeleteAll();

    const std::vector<std::unique_ptr<MUserCoordinateSystem>>& GetSystems() const { return m_systems; }
    int32_t currentIndex = 0;
    STL_DATA_HEADER* header = nullptr;
    bool showNames = true;
    int16_t reserved16 = 0;
    int32_t reserved32 = 1;

private:
    std::vector<std::unique_ptr<MUserCoordinateSystem>> m_systems;
};

} // namespace Old
