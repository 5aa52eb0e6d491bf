#include "render/RenderFactory.h"

namespace {

// Ordered by stub address as the registry always was; each entry counts its users.
std::map<IIVRenderFactoryStub*, int32_t>& Registry()
{
    static std::map<IIVRenderFactoryStub*, int32_t> registry;
    return registry;
}

std::unique_ptr<IIVRenderFactoryStub>& Current()
{
    static std::unique_ptr<IIVRenderFactoryStub> current;
    return current;
}

IIVRenderFactoryStub*& Offscreen()
{
    static IIVRenderFactoryStub* stub = nullptr;
    return stub;
}

} // namespace

IIVRenderFactoryStub::~IIVRenderFactoryStub() = default;

bool IIVRenderFactoryStub::CreateRender(int)
{
    return false;
}

#define IV_BASE_CREATOR(V)                                                                                  \
    IIVVertexStream<V>* IIVRenderFactoryStub::CreateVertexStream(VertexFormatTag<V>, bool, bool) { return nullptr; }
IV_FOR_EACH_VERTEX_FORMAT(IV_BASE_CREATOR)
#undef IV_BASE_CREATOR

bool IVRenderFactoryStubSoftware::CreateRender(int typeId)
{
    m_render = std::make_unique<IVRender>(typeId);
    return true;
}

void IVRenderFactory::SetCurrentStub(std::unique_ptr<IIVRenderFactoryStub> stub)
{
    if (auto& current = Current()) {
        current->DestroyRender();
        current.reset();
    }
    Current() = std::move(stub);
}

IIVRenderFactoryStub* IVRenderFactory::GetCurrentStub()
{
    return Current().get();
}

IIVRenderFactoryStub* IVRenderFactory::GetStubOf(const IVRender* render)
{
    for (const auto& [stub, uses] : Registry())
        if (stub->GetRender() == render)
            return stub;
    return Current().get();
}

IVRender* IVRenderFactory::AcquireOffscreenRender()
{
    IIVRenderFactoryStub*& stub = Offscreen();
    if (!stub)
        stub = new IVRenderFactoryStubSoftware;
    int32_t& uses = Registry()[stub];
    if (uses == 0)
        stub->CreateRender(kRenderSoftware);
    ++uses;
    return stub->GetRender();
}

void IVRenderFactory::ReleaseOffscreenRender()
{
    IIVRenderFactoryStub*& stub = Offscreen();
    const auto it = stub ? Registry().find(stub) : Registry().end();
    if (it == Registry().end())
        return;
    if (it->second-- == 1) {
        stub->DestroyRender();
        delete stub;
        Registry().erase(it);
        stub = nullptr;
    }
}

IIVRenderFactoryStub* IVRenderFactory::GetOffscreenStub()
{
    return Offscreen();
}

size_t IVRenderFactory::RegisteredStubCount()
{
    return Registry().size();
}

void IVRenderFactory::Teardown()
{
    SetCurrentStub(nullptr);
    for (auto& [stub, uses] : Registry())
        delete stub;
    Registry().clear();
    Offscreen() = nullptr;
}
