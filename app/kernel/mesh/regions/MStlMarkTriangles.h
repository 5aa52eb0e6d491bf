#pragma once
// Triangle markings: per triangle, the set of the eight channels it is marked in. The
// mesh's own marking keeps them in the triangle's mark byte; the mask marking in one
// bit mask per channel. Region growing and bulk operations work over either.
#include <cstdint>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;

class IStlMarkTriangles {
public:
    explicit IStlMarkTriangles(MStlBase* mesh) : m_mesh(mesh) {}
    IStlMarkTriangles(const IStlMarkTriangles&) = delete;
    IStlMarkTriangles& operator=(const IStlMarkTriangles&) = delete;
    virtual ~IStlMarkTriangles() = default;

    virtual void Mark(MStlTriangle* t) = 0;
    virtual void Unmark(MStlTriangle* t) = 0;
    virtual void MarkBit(MStlTriangle* t, int channel) = 0;
    virtual bool IsMarked(const MStlTriangle* t) const = 0;
    virtual bool IsMarkedBit(const MStlTriangle* t, int channel) const = 0;
    virtual uint8_t GetMarks(const MStlTriangle* t) const = 0;
    virtual void SetMarks(MStlTriangle* t, uint8_t marks) = 0;

    MStlBase* GetMarkingMesh() const { return m_mesh; }
    MChangeTracker& GetTracker() { return m_tracker; }
    void UnmarkAll();

protected:
    MStlBase* m_mesh;
    MChangeTracker m_tracker;
};

class MStlMarkTrianglesDefault : public IStlMarkTriangles {
public:
    using IStlMarkTriangles::IStlMarkTriangles;

    void Mark(MStlTriangle* t) override;
    void Unmark(MStlTriangle* t) override;
    void MarkBit(MStlTriangle* t, int channel) override;
    // Hidden triangles are not marked here, whatever their byte says.
    bool IsMarked(const MStlTriangle* t) const override;
    bool IsMarkedBit(const MStlTriangle* t, int channel) const override;
    uint8_t GetMarks(const MStlTriangle* t) const override;
    void SetMarks(MStlTriangle* t, uint8_t marks) override;
};

class MStlMarkTrianglesByMasks : public IStlMarkTriangles, public IStlDependency {
public:
    static constexpr int CHANNELS = 8;

    explicit MStlMarkTrianglesByMasks(MStlBase* mesh);
    ~MStlMarkTrianglesByMasks() override;

    void Mark(MStlTriangle* t) override;
    void Unmark(MStlTriangle* t) override;
    void MarkBit(MStlTriangle* t, int channel) override;
    bool IsMarked(const MStlTriangle* t) const override;
    bool IsMarkedBit(const MStlTriangle* t, int channel) const override;
    uint8_t GetMarks(const MStlTriangle* t) const override;
    void SetMarks(MStlTriangle* t, uint8_t marks) override;

    int32_t GetChannelCount() const { return m_channelCount; }
    // Deletes every channel's mask: no triangle is marked afterwards.
    void ReleaseChannels();
    bool HasChannel(int channel) const { return channel >= 0 && channel < CHANNELS && m_channels[channel]; }

private:
    MDataMaskBits<MStlTriangle>* Channel(int channel);

    MDataMaskBits<MStlTriangle>* m_channels[CHANNELS] = {};
    int32_t m_channelCount = 0;
};

// Same mesh: triangle by triangle; otherwise the i-th triangles of both, following the
// source (a target with fewer triangles takes what it has room for).
void CopyMarks(IStlMarkTriangles& source, IStlMarkTriangles& target);
void SwapMarks(IStlMarkTriangles& a, IStlMarkTriangles& b);
// Without a marking the mesh's own is used.
void DeleteMarkedTriangles(IStlMarkTriangles* marking, MStlBase* mesh, bool notify);

// Region growing across clean manifold, consistently oriented edges to visible triangles.
void MarkSmoothRegion(MStlTriangle* seed, IStlMarkTriangles& marking, float threshold);
void UnmarkSmoothRegion(MStlTriangle* seed, IStlMarkTriangles& marking, float threshold);
void UnmarkConnected(MStlTriangle* seed, IStlMarkTriangles& marking);
void ToggleSameColourRegion(IStlMarkTriangles& marking, MStlTriangle* seed);
