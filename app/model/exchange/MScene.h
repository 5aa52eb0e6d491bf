#pragma once
// One named view of a project of an older version: light and background colours, camera
// locks and the visibility default of its objects. Scene properties key their values by
// the runtime identifier; the scene labelled "Default" is 0xFFFFFFFF.
#include <cstdint>
#include <string>

#include "common/MColor.h"
#include "xmlpersist/SAXPersist.h"

class MScene : public ISAXPersist {
public:
    static constexpr uint32_t kDefaultSceneId = 0xFFFFFFFFu;

    // Bits of `LockFlags`; the camera interaction uses the same values.
    enum : uint32_t {
        LockCameraPanning = 1,
        LockCameraRotation = 2,
        LockCameraRotationAroundZ = 4,
        LockCameraZoom = 8,
    };

    explicit MScene(const std::wstring& label);
    ~MScene() override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // Every axis -10..10 when any maximum is below its minimum (a box never set).
    virtual void EnsureValidBox();
    // The runtime identifier (0xFFFFFFFF is -1). Signed so that it never takes the
    // reader's binding of the file's "id" number, which is a different number.
    virtual void SetID(int32_t id);
    virtual bool IsPersistent() const;

    uint32_t GetID() const { return SceneId; }

    std::wstring Label;
    uint32_t SceneId = 0;
    // Minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
    float Box[6];
    MColor LightAmbient;
    MColor LightDiffuse;
    MColor LightSpecular;
    MColor ColorBackground;
    uint32_t LockFlags = 0;
    bool ObjectsVisibleByDefault = true;

private:
    // The reader hands the file's "id" number here; it is not the runtime identifier.
    void SetID(unsigned int) override {}
};
