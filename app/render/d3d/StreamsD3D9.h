/*
 * Vertices enter through a window: OpenWindow points m_cursor at writable memory and sets m_left
 * to the room in it, and FlushWindow turns what was written into a draw or a stored chunk. The
 * dynamic kind draws at once from a buffer that its streams share and keeps nothing, while the two
 * static kinds collect chunks that Render draws later and Clear releases. The shared dynamic
 * record must be created before a dynamic stream can lock anything. A Redirect parameter chosen at
 * compile time decides whether a draw goes straight to the device or through the redirection
 * targets.
 */
#pragma once
// The Direct3D 9 vertex streams, plain and redirectable: dynamic batches through a shared
// dynamic buffer per format, static chunks of up to 12000 vertices in write-only buffers,
// and static shared chunks of welded vertices drawn through 16-bit index buffers. The
// redirectable kinds pack every drawing job into a render functor that the back-end's
// redirection targets run once per target; filling and chunking are the same.
#include <memory>
#include <vector>

#include "render/RenderFactory.h"
#include "render/SharedVertexSet.h"
#include "render/d3d/RendersD3D.h"
#include "render/d3d/StreamD3D.h"

// One per format and set (plain, redirectable), made by the back-end's constructor.
template <class V> struct IVVertexBufferDynamicSharedD3D9 {
    // The record owns this reference. It lies in the default pool, so it has to be released before
    // the device can be reset.
    IDirect3DVertexBuffer9* buffer = nullptr;
    uint32_t capacity = kDynamicWindowVertices;

    // The two slots are separate per vertex format, since the struct is a template. Streams look
    // the slot up again at each use, so the record may be replaced between windows.
    inline static IVVertexBufferDynamicSharedD3D9* plain = nullptr;
    inline static IVVertexBufferDynamicSharedD3D9* redirectable = nullptr;

    // A refused buffer leaves the record without one; its streams then drop their vertices.
    static void CreateShared(IVVertexBufferDynamicSharedD3D9*& slot)
    {
        // Releasing first makes a repeated call replace the record instead of leaking the old
        // buffer.
        ReleaseShared(slot);
        slot = new IVVertexBufferDynamicSharedD3D9;
        // The dynamic usage flag is what permits the discarding lock in OpenWindow; write-only
        // means the vertices can't be read back through the lock.
        if (IDirect3DDevice9* device = ProcessDirect3DDevice9())
            device->CreateVertexBuffer(slot->capacity * sizeof(V), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, V::kFvf,
                                       D3DPOOL_DEFAULT, &slot->buffer, nullptr);
    }
    // Takes the slot by reference so that it ends up null; a second call then does nothing.
    static void ReleaseShared(IVVertexBufferDynamicSharedD3D9*& slot)
    {
        if (!slot)
            return;
        ReleaseInterface(slot->buffer);
        delete slot;
        slot = nullptr;
    }
};

// A plain record without a destructor: the stream that holds the chunk releases the buffer. The
// count stays 0 until the window is flushed, and a chunk with count 0 is skipped when drawing.
// Sixteen bits are enough for the 12000 vertices of a full chunk.
template <class V> struct IVVertexBufferStaticD3D9 {
    IDirect3DVertexBuffer9* buffer = nullptr;
    uint16_t count = 0;
};

// The vertex count fits 16 bits, but the index count needs 32: welded vertices are used again and
// again, so 22000 triangles already take 66000 indices.
template <class V> struct IVVertexBufferStaticSharedD3D9 {
    IDirect3DVertexBuffer9* buffer = nullptr;
    uint16_t count = 0;
    IDirect3DIndexBuffer9* indices = nullptr;
    uint32_t indexCount = 0;
};

// One draw of a shared dynamic buffer's batch.
template <class V> void DrawDynamicBatchD3D9(IDirect3DVertexBuffer9* buffer, int type, uint32_t vertices)
{
    IDirect3DDevice9* device = ProcessDirect3DDevice9();
    if (!device)
        return;
    device->SetStreamSource(0, buffer, 0, sizeof(V));
    device->SetFVF(V::kFvf);
    // Direct3D wants primitives, not vertices: 30 vertices of a triangle list give 10. The
    // division rounds down, so an incomplete last primitive is not drawn.
    device->DrawPrimitive(DWORD(type), 0, vertices / VerticesPerPrimitive(type));
}

template <class V> void DrawChunkD3D9(const IVVertexBufferStaticD3D9<V>& chunk, int type)
{
    IDirect3DDevice9* device = ProcessDirect3DDevice9();
    // Skips chunks whose buffer was refused as well as those whose window is still open, as both
    // have a count of 0.
    if (!device || !chunk.buffer || chunk.count == 0)
        return;
    device->SetStreamSource(0, chunk.buffer, 0, sizeof(V));
    device->SetFVF(V::kFvf);
    device->DrawPrimitive(DWORD(type), 0, chunk.count / VerticesPerPrimitive(type));
}

template <class V> void DrawChunkD3D9(const IVVertexBufferStaticSharedD3D9<V>& chunk, int type)
{
    IDirect3DDevice9* device = ProcessDirect3DDevice9();
    if (!device || !chunk.buffer || chunk.count == 0 || !chunk.indices || chunk.indexCount == 0)
        return;
    device->SetIndices(chunk.indices);
    device->SetStreamSource(0, chunk.buffer, 0, sizeof(V));
    device->SetFVF(V::kFvf);
    // The vertex count only tells the device which range the indices may touch, here 0 to count -
    // 1; the amount drawn comes from the index count.
    device->DrawIndexedPrimitive(DWORD(type), 0, 0, chunk.count, 0, chunk.indexCount / VerticesPerPrimitive(type));
}

// A batch of a shared dynamic buffer: the passes for triangles, one draw for lines and
// points (their fill and wire flags do not apply); nothing for an empty batch.
template <class V> class IVVertexBufferDynamicRenderFunctor final : public IIVRenderFunctor {
public:
    IVVertexBufferDynamicRenderFunctor(IVVertexBufferDynamicSharedD3D9<V>* shared, IVRenderD3DBase* render,
                                       uint32_t vertices, int type, bool fill, bool wire, uint32_t wireColour)
        : m_shared(shared), m_render(render), m_vertices(vertices), m_type(type), m_fill(fill), m_wire(wire),
          m_wireColour(wireColour)
    {
    }
    void operator()() override
    {
        if (m_vertices == 0 || !m_shared || !m_render)
            return;
        // The lambda reads the members when it is called, so it must not outlive this functor.
        auto draw = [this] { DrawDynamicBatchD3D9<V>(m_shared->buffer, m_type, m_vertices); };
        if (m_type == D3DPT_TRIANGLELIST)
            DrawStreamPasses<V>(*m_render, m_type, m_fill, m_wire, m_wireColour, draw);
        else
            DrawStreamOnce<V>(*m_render, draw);
    }

private:
    // Neither pointer is owned. The functor is built on the stack in FlushWindow and describes
    // just the batch now in the shared buffer, which the next discarding lock throws away.
    IVVertexBufferDynamicSharedD3D9<V>* m_shared;
    IVRenderD3DBase* m_render;
    uint32_t m_vertices;
    int32_t m_type;
    bool m_fill, m_wire;
    uint32_t m_wireColour;
};

// One stored chunk; the stream has set the drawing state before.
template <class Chunk> class IVVertexBufferStaticD3DRenderFunctor final : public IIVRenderFunctor {
public:
    // Keeps the address of a chunk owned by the stream, so it must be run before the stream's
    // Clear.
    IVVertexBufferStaticD3DRenderFunctor(const Chunk* chunk, int type) : m_chunk(chunk), m_type(type) {}
    void operator()() override
    {
        if (m_chunk)
            DrawChunkD3D9(*m_chunk, m_type);
    }

private:
    const Chunk* m_chunk;
    int32_t m_type;
};

// Draws while flushing and stores nothing, which is why HasData is false and Render and Clear are
// empty. Streams of one format and Redirect value write into the same buffer, so a window has to
// be flushed before another such stream opens one.
template <class V, bool Redirect> class IVVertexStreamDynamicD3D9 final : public IVVertexStreamD3D<V> {
public:
    using IVVertexStreamD3D<V>::IVVertexStreamD3D;
    bool HasData() override { return false; }
    void Clear() override {}
    void Render() override {}

    void OpenWindow() override
    {
        IVVertexBufferDynamicSharedD3D9<V>* shared = Shared();
        void* data = nullptr;
        if (m_locked)
            FlushWindow();
        // The discarding lock covers the whole buffer and hands out fresh memory, so the processor
        // needn't wait for the card to finish the previous batch. The cursor is null when the
        // record, its buffer or the lock is missing.
        m_locked = shared && shared->buffer && shared->buffer->Lock(0, 0, &data, D3DLOCK_DISCARD) == D3D_OK;
        this->m_cursor = m_locked ? static_cast<unsigned char*>(data) : nullptr;
        this->m_left = shared ? int32_t(shared->capacity) : kDynamicWindowVertices;
        // Set even if the lock failed: m_open says a window must be closed, m_locked says the
        // buffer must be unlocked.
        m_open = true;
    }
    void FlushWindow() override
    {
        if (!m_open)
            return;
        IVVertexBufferDynamicSharedD3D9<V>* shared = Shared();
        const int32_t capacity = shared ? int32_t(shared->capacity) : kDynamicWindowVertices;
        // The buffer has to be unlocked before the draw below can use it.
        if (m_locked)
            shared->buffer->Unlock();
        // What was written is the capacity less the room left: with a capacity of 1000 and 940
        // left, the batch has 60 vertices. The capacity must be the one OpenWindow used.
        const uint32_t vertices = uint32_t(capacity - this->m_left);
        IVVertexBufferDynamicRenderFunctor<V> functor(shared, this->m_render, vertices, this->m_type, this->fill,
                                                      this->wire, this->wireColour);
        if constexpr (Redirect) {
            // Handed over even when empty: every target still sees its begin and end.
            if (IIVVertexStreamRedirectionTargets* targets = this->m_render->GetRedirectionTargets())
                targets->RunOnTargets(&functor);
        } else {
            functor();
        }
        this->m_cursor = nullptr;
        this->m_left = 0;
        m_locked = m_open = false;
    }
    ~IVVertexStreamDynamicD3D9() override
    {
        // An open window is abandoned here: its buffer is unlocked for the other streams, but the
        // vertices are not drawn.
        if (m_locked)
            if (IVVertexBufferDynamicSharedD3D9<V>* shared = Shared())
                shared->buffer->Unlock();
    }

private:
    static IVVertexBufferDynamicSharedD3D9<V>* Shared()
    {
        return Redirect ? IVVertexBufferDynamicSharedD3D9<V>::redirectable : IVVertexBufferDynamicSharedD3D9<V>::plain;
    }
    bool m_open = false, m_locked = false;
};

// The chunk list of both static kinds and their drawing: directly, or per chunk through
// the redirection targets of the 3D view's back-end.
template <class V, class Chunk, bool Redirect> class IVVertexStreamStaticBaseD3D9 : public IVVertexStreamStaticD3D<V> {
public:
    using IVVertexStreamStaticD3D<V>::IVVertexStreamStaticD3D;
    ~IVVertexStreamStaticBaseD3D9() override { ReleaseChunks(); }

    bool HasData() override { return !m_chunks.empty(); }
    void Clear() override { ReleaseChunks(); }
    void Render() override
    {
        if (!m_chunks.empty())
            DrawAllPasses();
    }
    const std::vector<std::unique_ptr<Chunk>>& Chunks() const { return m_chunks; }

protected:
    // The chunk loop is passed as a callback, so the base class sets up a pass and then has the
    // whole list drawn in it.
    void DrawAllPasses()
    {
        this->DrawPasses([this] { DrawChunks(); });
    }
    void DrawChunks()
    {
        for (const auto& chunk : m_chunks) {
            if constexpr (Redirect) {
                // Targets are looked up from the current factory at drawing time, not from the
                // render the stream was made with. Without targets the chunk is left out rather
                // than drawn directly.
                IIVRenderFactoryStub* stub = GetCurrentRenderFactoryStub();
                IVRender* render = stub ? stub->GetRender() : nullptr;
                IIVVertexStreamRedirectionTargets* targets = render ? render->GetRedirectionTargets() : nullptr;
                if (!targets)
                    continue;
                IVVertexBufferStaticD3DRenderFunctor<Chunk> functor(chunk.get(), this->m_type);
                targets->RunOnTargets(&functor);
            } else {
                DrawChunkD3D9(*chunk, this->m_type);
            }
        }
    }
    void ReleaseChunks()
    {
        // The smart pointers free only the records, so the Direct3D references must be released by
        // hand before the list is cleared. The index buffer is released just for chunk types that
        // have one.
        for (auto& chunk : m_chunks) {
            ReleaseInterface(chunk->buffer);
            if constexpr (requires { chunk->indices; })
                ReleaseInterface(chunk->indices);
        }
        m_chunks.clear();
        this->m_cursor = nullptr;
        this->m_left = 0;
    }

    // The plain static kind uses this both as the size of a new buffer and as the starting m_left;
    // the written count is the difference of the two.
    uint32_t m_chunkCapacity = kChunkVertices;
    std::vector<std::unique_ptr<Chunk>> m_chunks;
};

template <class V, bool Redirect>
class IVVertexStreamStaticD3D9 final : public IVVertexStreamStaticBaseD3D9<V, IVVertexBufferStaticD3D9<V>, Redirect> {
    using Base = IVVertexStreamStaticBaseD3D9<V, IVVertexBufferStaticD3D9<V>, Redirect>;

public:
    using Base::Base;
    // The flush must happen here, as the base destructor releases the chunks and knows nothing of
    // an open window.
    ~IVVertexStreamStaticD3D9() override { FlushWindow(); }
    // A window still open is closed first, so no chunk is left locked or half counted.
    void Clear() override
    {
        FlushWindow();
        Base::Clear();
    }

    // Always a new chunk, even when the last one has room.
    void OpenWindow() override
    {
        FlushWindow();
        auto chunk = std::make_unique<IVVertexBufferStaticD3D9<V>>();
        void* data = nullptr;
        IDirect3DDevice9* device = ProcessDirect3DDevice9();
        // The lock is tried only after a successful creation. If it fails the buffer is dropped,
        // so that while a window is open a chunk with a buffer is always a locked one; FlushWindow
        // relies on this.
        if (device && device->CreateVertexBuffer(this->m_chunkCapacity * sizeof(V), D3DUSAGE_WRITEONLY, V::kFvf,
                                                 D3DPOOL_DEFAULT, &chunk->buffer, nullptr) == D3D_OK &&
            chunk->buffer && chunk->buffer->Lock(0, 0, &data, 0) != D3D_OK) {
            ReleaseInterface(chunk->buffer);
            data = nullptr;
        }
        if (!chunk->buffer)
            data = nullptr;
        this->m_cursor = static_cast<unsigned char*>(data);
        // The chunk joins the list while still being filled, and FlushWindow finds it as the last
        // element. Nothing else may be appended before the flush.
        this->m_chunks.push_back(std::move(chunk));
        this->m_left = int32_t(this->m_chunkCapacity);
        m_open = true;
    }
    void FlushWindow() override
    {
        if (!m_open)
            return;
        auto& chunk = *this->m_chunks.back();
        if (chunk.buffer) {
            chunk.buffer->Unlock();
            // With a capacity of 12000 and 11970 left, 30 vertices were written. The buffer keeps
            // its full size; only the count limits the draw.
            const int32_t written = int32_t(this->m_chunkCapacity) - this->m_left;
            assert(written >= 0 && written <= kChunkVertices);
            chunk.count = uint16_t(written);
        }
        this->m_cursor = nullptr;
        this->m_left = 0;
        m_open = false;
    }

private:
    bool m_open = false;
};

template <class V, bool Redirect>
class IVVertexStreamStaticSharedD3D9 final
    : public IVVertexStreamSharedFillD3D<V, IVVertexStreamStaticBaseD3D9<V, IVVertexBufferStaticSharedD3D9<V>, Redirect>> {
    using Base = IVVertexStreamSharedFillD3D<V, IVVertexStreamStaticBaseD3D9<V, IVVertexBufferStaticSharedD3D9<V>, Redirect>>;
    using Base::m_set;

public:
    using Base::Base;

    // A chunk whose buffers the device refuses keeps no buffers and draws nothing; the
    // stream goes on with the next chunk.
    void FlushWindow() override
    {
        // The vertices wait in m_set until now, so both buffers can be made to the exact size,
        // unlike the plain kind, which reserves a full chunk beforehand.
        const size_t vertices = m_set.Count(), indices = m_set.IndexCount();
        if (vertices == 0)
            return;
        assert(vertices <= size_t(kChunkVertices));
        auto chunk = std::make_unique<IVVertexBufferStaticSharedD3D9<V>>();
        IDirect3DDevice9* device = ProcessDirect3DDevice9();
        void* vertexData = nullptr;
        void* indexData = nullptr;
        bool ok = device &&
                  device->CreateVertexBuffer(UINT(vertices * sizeof(V)), D3DUSAGE_WRITEONLY, V::kFvf, D3DPOOL_DEFAULT,
                                             &chunk->buffer, nullptr) == D3D_OK &&
                  chunk->buffer && chunk->buffer->Lock(0, 0, &vertexData, 0) == D3D_OK;
        // Remembers how far the creation got: if the index buffer fails afterwards, the vertex
        // buffer is still locked and must be unlocked before its release.
        bool vertexLocked = ok;
        // An index takes two bytes, so 36000 indices need 72000. The limit is tested first because
        // the size is then narrowed to UINT.
        ok = ok && indices * 2 <= UINT_MAX &&
             device->CreateIndexBuffer(UINT(indices * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                       &chunk->indices, nullptr) == D3D_OK &&
             chunk->indices && chunk->indices->Lock(0, 0, &indexData, 0) == D3D_OK;
        if (ok) {
            m_set.CopyOut(static_cast<unsigned char*>(vertexData), static_cast<uint16_t*>(indexData), true);
            chunk->buffer->Unlock();
            chunk->indices->Unlock();
            chunk->count = uint16_t(vertices);
            chunk->indexCount = uint32_t(indices);
        } else {
            if (vertexLocked)
                chunk->buffer->Unlock();
            ReleaseInterface(chunk->buffer);
            ReleaseInterface(chunk->indices);
            NoteRenderBufferFailure();
        }
        this->m_chunks.push_back(std::move(chunk));
        this->m_cursor = nullptr;
        // Emptied after success and failure alike, so the next chunk starts its welding and its
        // 16-bit indices afresh.
        m_set.Reset();
    }
};

// The stream kind from the container's flags: dynamic first, then shared, else static.
template <class V, bool Redirect> IIVVertexStream<V>* CreateVertexStreamD3D9Kind(IVRender* render, bool dynamic, bool shared)
{
    // A render of another back-end, or a null one, yields no stream. Otherwise the caller receives
    // a new object it has to delete. When both flags are set, dynamic wins.
    auto* d3d = dynamic_cast<IVRenderD3DBase*>(render);
    if (!d3d)
        return nullptr;
    if (dynamic)
        return new IVVertexStreamDynamicD3D9<V, Redirect>(d3d);
    if (shared)
        return new IVVertexStreamStaticSharedD3D9<V, Redirect>(d3d);
    return new IVVertexStreamStaticD3D9<V, Redirect>(d3d);
}

template <class V> IIVVertexStream<V>* CreateVertexStreamD3D9(IVRender* render, bool dynamic, bool shared)
{
    return CreateVertexStreamD3D9Kind<V, false>(render, dynamic, shared);
}

template <class V> IIVVertexStream<V>* CreateVertexStreamD3D9Redirectable(IVRender* render, bool dynamic, bool shared)
{
    return CreateVertexStreamD3D9Kind<V, true>(render, dynamic, shared);
}
