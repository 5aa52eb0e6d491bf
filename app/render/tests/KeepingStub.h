#pragma once
// A recording back-end for the render layer's tests: its streams keep what they are given
// (static ones until Clear, dynamic ones their last fill), its textures what they were
// created and uploaded with, and the stub counts what it made.
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "render/RenderFactory.h"
#include "render/Texture.h"

namespace keeping {

struct Log {
    std::map<DWORD, int> streamsMade; // by vertex format code
    int texturesMade = 0;
    size_t staticRenders = 0; // Render calls of every stream
};

// A static stream keeps its vertices until Clear; a dynamic one keeps those of its last fill.
template <class V>
struct KeepingStream : IIVVertexStream<V> {
    struct Group {
        char kind;
        size_t first;
    };
    std::vector<Group> groups;
    KeepingStream(bool dynamic, Log* log = nullptr) : log(log), dynamic(dynamic) {}
    Log* log;
    // What every deleted stream of the format held, in the order they went.
    static std::vector<std::vector<V>>& Finished()
    {
        static std::vector<std::vector<V>> finished;
        return finished;
    }
    ~KeepingStream() override
    {
        if (!vertices.empty())
            Finished().push_back(vertices);
    }
    bool dynamic;
    int fills = 0;
    std::vector<V> vertices;
    bool HasData() override { return !dynamic && !vertices.empty(); }
    void Clear() override { vertices.clear(); }
    void Render() override
    {
        if (log)
            ++log->staticRenders;
    }
    void BeginTriangles() override { Begin('t'); }
    void BeginLines() override { Begin('l'); }
    void BeginPoints() override { Begin('p'); }
    void End() override {}
    void AddTriangle(const V& a, const V& b, const V& c) override { vertices.insert(vertices.end(), {a, b, c}); }
    void AddLine(const V& a, const V& b) override { vertices.insert(vertices.end(), {a, b}); }
    void AddPoint(const V& a) override { vertices.push_back(a); }
    void Begin(char kind)
    {
        if (open++ == 0)
            ++fills;
        groups.push_back({kind, vertices.size()});
    }
    int open = 0;
};

struct KeepingTexture : IVTexture {
    bool Create(int w, int h, int format) override
    {
        m_width = w, m_height = h, m_format = format;
        return w > 0 && h > 0;
    }
    bool UploadRGBA(const uint32_t*, int count, const IVTextureUpload& upload) override
    {
        m_upload = upload;
        uploaded = count;
        return true;
    }
    // As a back-end that pads 3 × 3 images to 4 × 4.
    float GetExtentU() const override { return 0.75f; }
    float GetExtentV() const override { return 0.75f; }
    int uploaded = 0;
};

struct KeepingStub : IIVRenderFactoryStub {
    explicit KeepingStub(Log& log) : log(log) { m_render = std::make_unique<IVRender>(kRenderDirect3D9Hardware); }
    Log& log;
    IVTexture* CreateTexture() override
    {
        ++log.texturesMade;
        return new KeepingTexture;
    }
#define KEEP(V)                                                                                                        \
    IIVVertexStream<V>* CreateVertexStream(VertexFormatTag<V>, bool dynamic, bool) override                            \
    {                                                                                                                  \
        ++log.streamsMade[V::kFvf];                                                                                    \
        return new KeepingStream<V>(dynamic, &log);                                                                    \
    }
    KEEP(IVVertexPN)
    KEEP(IVVertexPNC)
    KEEP(IVVertexPNT)
    KEEP(IVVertexPNCT)
    KEEP(IVVertexPC)
    KEEP(IVVertexPT)
#undef KEEP
};

// The stub as the current one, with an empty record of finished streams.
struct Rig {
    Log log;
    IVRender* render;
    Rig()
    {
        auto stub = std::make_unique<KeepingStub>(log);
        render = stub->GetRender();
        SetCurrentRenderFactoryStub(std::move(stub));
        KeepingStream<IVVertexPC>::Finished().clear();
        KeepingStream<IVVertexPT>::Finished().clear();
    }
    ~Rig() { SetCurrentRenderFactoryStub(nullptr); }
};

} // namespace keeping
