#pragma once
// Readers of the build platforms of an older project file: a "Platform" element below
// "Object" becomes a platform of the legacy platform manager, each "Part" child a virtual
// copy bound after the parse to the part whose mesh it names; copies whose part was not found
// are dropped.
#include <cstdint>
#include <memory>
#include <string>

#include "document/legacy/model/LegacyPlatforms.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "xmlpersist/SAXPersist.h"

namespace Old {

class CorvanPlatform;
class Machine;
class CorvanPlatformManager;
class MStlPlatform;
class MStlVirtualCopy;
class MSceneCorvan;

// The machine of a platform or of the file: its name and its maker's; the rest of the
// definition keeps what the machine had.
class CorvanSAXMachine : public ISAXPersist {
public:
    explicit CorvanSAXMachine(Machine* machine = nullptr) : machine(machine) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }
    Machine* machine;
};

class MSaxStlPlatform : public MSAXPersistHelper<MStlPlatform> {
public:
    explicit MSaxStlPlatform(MStlPlatform* platform) : MSAXPersistHelper(platform) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Copies without part data go.
    void InitAfterLoading() override;
    bool Write(MSAXWriter&) const override { return false; }
};

class CorvanSaxStlPlatform : public MSaxStlPlatform {
public:
    explicit CorvanSaxStlPlatform(CorvanPlatform* platform);
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The named scene becomes the platform's, the one it was given goes.
    void ResolveReferences(MSAXReader& reader) override;

    MSceneCorvan* scene = nullptr;

private:
    CorvanPlatform* m_platform;
    CorvanSAXMachine m_machineReader;
    uint32_t m_sceneNumber = 0;
    bool m_sceneRead = false;
};

class MSaxStlPlatformFactory : public ISAXPersist {
public:
    explicit MSaxStlPlatformFactory(CorvanPlatformManager* manager) : manager(manager) {}
    // "Platform": a new platform in the manager and its reader pushed.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }
    virtual MSaxStlPlatform* CreatePlatformReader(MStlPlatform* platform);

    CorvanPlatformManager* manager;
};

class CorvanSAXStlPlatformFactory : public MSaxStlPlatformFactory {
public:
    using MSaxStlPlatformFactory::MSaxStlPlatformFactory;
    MSaxStlPlatform* CreatePlatformReader(MStlPlatform* platform) override;
};

class MSaxStlVirtualCopy : public MSAXPersistHelper<MStlVirtualCopy> {
public:
    MSaxStlVirtualCopy(MStlVirtualCopy* copy, MStlPlatform* platform);
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Binds the copy to the part data of the named mesh, with the transform read.
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return false; }

    MStlPlatform* platform;
    MMTransformMatrix matrix;

private:
    uint32_t m_partNumber = 0;
    bool m_partRead = false;
};

} // namespace Old
