#pragma once
// What the Direct3D 7 and 9 streams share: the write cursor into an open window, the
// window capacity rule (a primitive never straddles two windows), the conversion of every
// vertex to the Direct3D layout with triangles written a, c, b, the drawing passes, and the
// one-time notice when a buffer could not be created or locked.
#include <cassert>
#include <climits>
#include <cstdint>

#include "render/Render.h"
#include "render/SharedVertexSet.h"
#include "render/VertexStream.h"

// Posted once per process to the main window when a stream drops vertices because a
// buffer could not be created or locked.
inline constexpr UINT kRenderBufferFailedMessage = 0x0400 + 1200;
void NoteRenderBufferFailure();

inline constexpr int VerticesPerPrimitive(int type)
{
    return type == D3DPT_POINTLIST ? 1 : type == D3DPT_LINELIST ? 2 : 3;
}

// The drawing passes of a stream's content (`drawAll` draws every chunk or the batch once):
// the fill pass, the back-face pass of two-sided triangles, the wire overlay; lines with the
// projection's depth bias on, and off again after.
template <class V, class DrawAll>
void DrawStreamPasses(IVRenderD3DBase& render, int type, bool fill, bool wire, uint32_t wireColour, DrawAll&& drawAll)
{
    const bool lines = type == D3DPT_LINELIST;
    if (lines)
        render.SetProjectionDepthBias(true);
    render.SetColorSource(V::kHasColour, V::kHasNormal);
    if (fill) {
        render.SelectFaceSide(false);
        drawAll();
        if (render.twoSided && type == D3DPT_TRIANGLELIST) {
            render.SelectFaceSide(true);
            render.SetColorSource(V::kHasColour && render.backFaceColours, V::kHasNormal);
            drawAll();
            render.SelectFaceSide(false);
        }
    }
    if (wire) {
        WireOverlayGuard guard(render, wireColour);
        drawAll();
    }
    if (lines)
        render.SetProjectionDepthBias(false);
}

// A batch of lines or points from a shared dynamic buffer: one pass, whatever the flags.
template <class V, class Draw> void DrawStreamOnce(IVRenderD3DBase& render, Draw&& draw)
{
    render.SetColorSource(V::kHasColour, V::kHasNormal);
    render.SelectFaceSide(false);
    draw();
}

template <class V> class IVVertexStreamD3D : public IIVVertexStream<V> {
public:
    explicit IVVertexStreamD3D(IVRenderD3DBase* render) : m_render(render) { assert(render); }

    void BeginTriangles() override
    {
        m_type = D3DPT_TRIANGLELIST;
        OpenWindow();
    }
    void BeginLines() override
    {
        m_type = D3DPT_LINELIST;
        m_render->SetProjectionDepthBias(true);
        OpenWindow();
    }
    void BeginPoints() override
    {
        m_type = D3DPT_POINTLIST;
        OpenWindow();
    }
    void End() override
    {
        FlushWindow();
        m_render->SetProjectionDepthBias(false);
    }
    void AddTriangle(const V& a, const V& b, const V& c) override
    {
        if (!Room(3))
            return;
        m_cursor = WriteDirect3DVertex(WriteDirect3DVertex(WriteDirect3DVertex(m_cursor, a), c), b);
    }
    void AddLine(const V& a, const V& b) override
    {
        if (!Room(2))
            return;
        m_cursor = WriteDirect3DVertex(WriteDirect3DVertex(m_cursor, a), b);
    }
    void AddPoint(const V& a) override
    {
        if (!Room(1))
            return;
        m_cursor = WriteDirect3DVertex(m_cursor, a);
    }

    virtual void OpenWindow() = 0;
    virtual void FlushWindow() = 0;

    int PrimitiveType() const { return m_type; }
    IVRenderD3DBase* GetRender() const { return m_render; }

protected:
    // Flushes and opens a new window when fewer than n vertices are free; false when the
    // window has no cursor (its buffer failed), and the primitive is dropped.
    bool Room(int n)
    {
        if (m_left < n) {
            FlushWindow();
            OpenWindow();
        }
        if (!m_cursor) {
            NoteRenderBufferFailure();
            return false;
        }
        assert(m_left >= n);
        m_left -= n;
        return true;
    }
    void DrawPasses(auto&& drawAll)
    {
        DrawStreamPasses<V>(*m_render, m_type, this->fill, this->wire, this->wireColour, drawAll);
    }

    int32_t m_type = INT32_MAX; // none yet
    IVRenderD3DBase* m_render;
    unsigned char* m_cursor = nullptr;
    int32_t m_left = 0; // free vertices in the open window, at most 12000
};

// What both static kinds of both generations do at End: close the window, switch the
// depth bias off and draw everything stored.
template <class V> class IVVertexStreamStaticD3D : public IVVertexStreamD3D<V> {
public:
    using IVVertexStreamD3D<V>::IVVertexStreamD3D;
    void End() override
    {
        this->FlushWindow();
        this->m_render->SetProjectionDepthBias(false);
        this->Render();
    }
};

// The filling of a static shared stream over its static base (either generation): vertices
// welded into the chunk being built, a, c, b for triangles; a chunk is built when the next
// primitive might not find room among its distinct vertices, known or not.
template <class V, class StaticBase> class IVVertexStreamSharedFillD3D : public StaticBase {
public:
    using StaticBase::StaticBase;

    void End() override
    {
        StaticBase::End();
        m_set.Free();
    }
    void OpenWindow() override
    {
        if (!m_set.IsAllocated())
            m_set.Allocate(this->m_chunkCapacity);
    }
    void AddTriangle(const V& a, const V& b, const V& c) override
    {
        Room(3);
        m_set.Add(a);
        m_set.Add(c);
        m_set.Add(b);
    }
    void AddLine(const V& a, const V& b) override
    {
        Room(2);
        m_set.Add(a);
        m_set.Add(b);
    }
    void AddPoint(const V& a) override
    {
        Room(1);
        m_set.Add(a);
    }
    const IVSharedVertexSet<V>& VertexSet() const { return m_set; }

protected:
    IVSharedVertexSet<V> m_set;

private:
    void Room(size_t n)
    {
        // A chunk ends when its distinct vertices or its index list would pass what 16 bits
        // count: a well-welded mesh reuses each vertex about six times.
        if (m_set.Capacity() - m_set.Count() < n || m_set.IndexCount() + n > 0xFFFF) {
            this->FlushWindow();
            OpenWindow();
        }
    }
};

// Releases a COM reference and forgets it.
template <class T> void ReleaseInterface(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}
