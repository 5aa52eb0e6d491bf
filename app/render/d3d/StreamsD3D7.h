/*
 * Turns primitives into Direct3D 7 vertex buffers and draws them. A Begin call opens a window, the
 * Add calls write through the cursor or weld into a set, and a window without room is flushed and
 * reopened until End flushes the last. A dynamic flush draws at once and keeps nothing; static
 * flushes leave chunks that Render draws until they are released. When a buffer fails, its
 * primitives are dropped and the rest still draws.
 */
#pragma once
// The Direct3D 7 vertex streams: dynamic windows in the render's shared buffer of the
// format, static chunks in their own write-only buffers optimised once filled, and static
// shared chunks of welded vertices drawn with 16-bit index arrays.
#include <memory>
#include <vector>

#include "render/SharedVertexSet.h"
#include "render/d3d/RendersD3D.h"
#include "render/d3d/StreamD3D.h"

// Streams of one format on a render write into the same buffer, so one must flush its window
// before another opens: the discarding lock gives up the old contents.
template <class V> struct IVVertexBufferDynamicSharedD3D7 {
    using Vertex = V;
    IDirect3DVertexBuffer7* buffer = nullptr;
    uint32_t capacity = kDynamicWindowVertices;
};

template <class V> struct IVVertexBufferStaticD3D7 {
    IDirect3DVertexBuffer7* buffer = nullptr;
    // Stays 0, and the chunk undrawn, until the window is flushed. The flush narrows to 16 bits,
    // so kChunkVertices must fit.
    uint16_t count = 0;
};

// Two triangles sharing an edge take 4 vertices and 6 indices once their common corners are
// welded. Direct3D 7 has no index buffers, so the indices stay in an ordinary array.
template <class V> struct IVVertexBufferStaticSharedD3D7 {
    IDirect3DVertexBuffer7* buffer = nullptr;
    uint16_t count = 0;
    std::vector<uint16_t> indices;
    uint32_t indexCount = 0;
};

// The description of a buffer of `vertices` vertices of V on the render's device: write
// only, in system memory unless the device transforms and lights in hardware.
template <class V> D3DVERTEXBUFFERDESC VertexBufferDescD3D7(const IVRenderD3D7& render, uint32_t vertices)
{
    // Without hardware transform the processor reads the vertices itself, which is slow from video
    // memory.
    const bool tnl = IsEqualGUID(render.GetDeviceType(), IID_IDirect3DTnLHalDevice);
    return {sizeof(D3DVERTEXBUFFERDESC), DWORD(tnl ? D3DVBCAPS_WRITEONLY : D3DVBCAPS_WRITEONLY | D3DVBCAPS_SYSTEMMEMORY),
            V::kFvf, vertices};
}

// Creates `*buffer` for `vertices` vertices of V; false (and no buffer) when refused.
template <class V> bool CreateVertexBufferD3D7(const IVRenderD3D7& render, IDirect3DVertexBuffer7** buffer, uint32_t vertices)
{
    *buffer = nullptr;
    IDirect3D7* direct3d = render.GetDirect3D();
    D3DVERTEXBUFFERDESC desc = VertexBufferDescD3D7<V>(render, vertices);
    if (!direct3d || direct3d->CreateVertexBuffer(&desc, buffer, 0) != D3D_OK || !*buffer) {
        *buffer = nullptr;
        return false;
    }
    return true;
}

// Creates `*buffer` and locks it whole for writing; null (and no buffer) when either fails.
template <class V>
unsigned char* CreateLockedVertexBufferD3D7(const IVRenderD3D7& render, IDirect3DVertexBuffer7** buffer, uint32_t vertices)
{
    if (!CreateVertexBufferD3D7<V>(render, buffer, vertices))
        return nullptr;
    void* data = nullptr;
    if ((*buffer)->Lock(DDLOCK_DISCARDCONTENTS | DDLOCK_WRITEONLY, &data, nullptr) != D3D_OK || !data) {
        // A buffer that cannot be locked is released here, so a non-null result is the caller's
        // sign that an Unlock is due.
        ReleaseInterface(*buffer);
        return nullptr;
    }
    return static_cast<unsigned char*>(data);
}

template <class V> class IVVertexStreamDynamicD3D7 final : public IVVertexStreamD3D<V> {
public:
    explicit IVVertexStreamDynamicD3D7(IVRenderD3D7* render) : IVVertexStreamD3D<V>(render), m_d3d7(render) {}
    // A window still open is unlocked but not drawn. The buffer belongs to the render, which must
    // therefore outlive the stream.
    ~IVVertexStreamDynamicD3D7() override
    {
        if (m_locked)
            m_d3d7->Shared<V>().buffer->Unlock();
    }
    bool HasData() override { return false; }
    void Clear() override {}
    void Render() override {}

    void OpenWindow() override
    {
        if (m_open)
            FlushWindow();
        auto& shared = m_d3d7->Shared<V>();
        void* data = nullptr;
        // A failed lock still opens a window: with m_left at full capacity and a null cursor, Room
        // drops each primitive instead of trying the lock again.
        m_locked = shared.buffer &&
                   shared.buffer->Lock(DDLOCK_DISCARDCONTENTS | DDLOCK_WRITEONLY, &data, nullptr) == D3D_OK && data;
        this->m_cursor = m_locked ? static_cast<unsigned char*>(data) : nullptr;
        this->m_left = int32_t(shared.capacity);
        m_open = true;
    }
    void FlushWindow() override
    {
        if (!m_open)
            return;
        auto& shared = m_d3d7->Shared<V>();
        // The used part follows from what is left: with a capacity of 12000 and 11994 left, 6
        // vertices make two triangles.
        const DWORD vertices = DWORD(int32_t(shared.capacity) - this->m_left);
        // Direct3D 7 refuses to draw from a locked vertex buffer, so the unlock comes first.
        if (m_locked)
            shared.buffer->Unlock();
        if (m_locked && vertices) {
            IDirect3DDevice7* device = m_d3d7->GetDevice();
            auto draw = [&] { device->DrawPrimitiveVB(DWORD(this->m_type), shared.buffer, 0, vertices, 0); };
            // Lines take the single pass because DrawPasses would switch the depth bias off after
            // one window, while BeginLines sets it once for all windows up to End.
            if (this->m_type == D3DPT_TRIANGLELIST)
                this->DrawPasses(draw);
            else
                DrawStreamOnce<V>(*m_d3d7, draw);
        }
        this->m_cursor = nullptr;
        this->m_left = 0;
        m_locked = m_open = false;
    }

private:
    IVRenderD3D7* m_d3d7;
    bool m_open = false, m_locked = false;
};

template <class V, class Chunk> class IVVertexStreamStaticBaseD3D7 : public IVVertexStreamStaticD3D<V> {
public:
    explicit IVVertexStreamStaticBaseD3D7(IVRenderD3D7* render) : IVVertexStreamStaticD3D<V>(render), m_d3d7(render) {}
    ~IVVertexStreamStaticBaseD3D7() override { ReleaseChunks(); }
    bool HasData() override { return !m_chunks.empty(); }
    void Clear() override { ReleaseChunks(); }
    // End calls this after the last flush, so new content is drawn at once; later calls repeat the
    // same chunks.
    void Render() override
    {
        if (!m_chunks.empty())
            this->DrawPasses([this] { DrawChunks(); });
    }
    const std::vector<std::unique_ptr<Chunk>>& Chunks() const { return m_chunks; }

protected:
    // Runs once per pass, over all chunks with the type of the latest Begin call, so a stream's
    // chunks must hold one kind of primitive.
    void DrawChunks()
    {
        IDirect3DDevice7* device = m_d3d7->GetDevice();
        for (const auto& chunk : m_chunks) {
            if (!chunk->buffer || chunk->count == 0)
                continue;
            if constexpr (requires { chunk->indices; }) {
                if (chunk->indexCount)
                    device->DrawIndexedPrimitiveVB(DWORD(this->m_type), chunk->buffer, 0, chunk->count,
                                                   chunk->indices.data(), chunk->indexCount, 0);
            } else {
                device->DrawPrimitiveVB(DWORD(this->m_type), chunk->buffer, 0, chunk->count, 0);
            }
        }
    }
    void ReleaseChunks()
    {
        // Destroying a chunk does not release its COM buffer, so this must precede the clear.
        for (auto& chunk : m_chunks)
            ReleaseInterface(chunk->buffer);
        m_chunks.clear();
        this->m_cursor = nullptr;
        this->m_left = 0;
    }

    IVRenderD3D7* m_d3d7;
    uint32_t m_chunkCapacity = kChunkVertices;
    std::vector<std::unique_ptr<Chunk>> m_chunks;
};

template <class V> class IVVertexStreamStaticD3D7 final : public IVVertexStreamStaticBaseD3D7<V, IVVertexBufferStaticD3D7<V>> {
    using Base = IVVertexStreamStaticBaseD3D7<V, IVVertexBufferStaticD3D7<V>>;

public:
    using Base::Base;
    // Must happen here: the base destructor releases the chunks but can no longer reach this
    // class's FlushWindow to unlock an open one.
    ~IVVertexStreamStaticD3D7() override { FlushWindow(); }
    // A window still open is closed first, so no chunk is left locked or half counted.
    void Clear() override
    {
        FlushWindow();
        Base::Clear();
    }
    void OpenWindow() override
    {
        FlushWindow();
        auto chunk = std::make_unique<IVVertexBufferStaticD3D7<V>>();
        this->m_cursor = CreateLockedVertexBufferD3D7<V>(*this->m_d3d7, &chunk->buffer, this->m_chunkCapacity);
        this->m_chunks.push_back(std::move(chunk));
        this->m_left = int32_t(this->m_chunkCapacity);
        m_open = true;
    }
    void FlushWindow() override
    {
        if (!m_open)
            return;
        auto& chunk = *this->m_chunks.back();
        const int32_t written = int32_t(this->m_chunkCapacity) - this->m_left;
        assert(written >= 0 && written <= kChunkVertices);
        if (chunk.buffer) {
            chunk.buffer->Unlock();
            // Optimize needs an unlocked buffer and rules out any later lock, so it waits until
            // the chunk is complete.
            if (written)
                chunk.buffer->Optimize(this->m_d3d7->GetDevice(), 0);
            chunk.count = uint16_t(written);
        }
        this->m_cursor = nullptr;
        this->m_left = 0;
        m_open = false;
    }

private:
    bool m_open = false;
};

template <class V>
class IVVertexStreamStaticSharedD3D7 final
    : public IVVertexStreamSharedFillD3D<V, IVVertexStreamStaticBaseD3D7<V, IVVertexBufferStaticSharedD3D7<V>>> {
    using Base = IVVertexStreamSharedFillD3D<V, IVVertexStreamStaticBaseD3D7<V, IVVertexBufferStaticSharedD3D7<V>>>;
    using Base::m_set;

public:
    using Base::Base;

    // A chunk whose buffer fails keeps its indices but no vertices and is skipped.
    void FlushWindow() override
    {
        const size_t vertices = m_set.Count();
        if (vertices == 0)
            return;
        assert(vertices <= size_t(kChunkVertices));
        // Vertices gather in m_set until now, so the buffer gets their exact number and is never
        // left locked between calls.
        auto chunk = std::make_unique<IVVertexBufferStaticSharedD3D7<V>>();
        unsigned char* data = CreateLockedVertexBufferD3D7<V>(*this->m_d3d7, &chunk->buffer, uint32_t(vertices));
        chunk->indices = m_set.Indices();
        chunk->indexCount = uint32_t(chunk->indices.size());
        if (data) {
            m_set.CopyOut(data, nullptr, true);
            chunk->buffer->Unlock();
            chunk->buffer->Optimize(this->m_d3d7->GetDevice(), 0);
            chunk->count = uint16_t(vertices);
        } else {
            NoteRenderBufferFailure();
        }
        this->m_chunks.push_back(std::move(chunk));
        this->m_cursor = nullptr;
        m_set.Reset();
    }
};

template <class V> IIVVertexStream<V>* CreateVertexStreamD3D7(IVRender* render, bool dynamic, bool shared)
{
    // The cast gives null for a null render or another back-end's. `dynamic` wins over `shared`,
    // and the caller takes over the new stream.
    auto* d3d7 = dynamic_cast<IVRenderD3D7*>(render);
    if (!d3d7)
        return nullptr;
    if (dynamic)
        return new IVVertexStreamDynamicD3D7<V>(d3d7);
    if (shared)
        return new IVVertexStreamStaticSharedD3D7<V>(d3d7);
    return new IVVertexStreamStaticD3D7<V>(d3d7);
}
