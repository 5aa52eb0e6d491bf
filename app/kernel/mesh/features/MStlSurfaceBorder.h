#pragma once
// Borders of groups of triangles: contours are rings of contour points, each on a mesh
// point; a border is an ordered list of contours that computes itself from the triangles
// and can follow triangle insertions and removals.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MRegisteredID.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;
class MStlSurface;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;
class MStlSubContour;

class ICurve {
public:
    virtual bool HasBadSegments() = 0;
    virtual ~ICurve() = default;
};

struct MStlContourPoint {
    MStlContourPoint* next = nullptr;
    MStlContourPoint* prev = nullptr;
    double* parameters = nullptr; // u, v; owned, null reads as (0, 0)
    MStlPoint* point = nullptr;
    MStlContourPoint* partner = nullptr;
    MStlSurfaceBorderContour* contour = nullptr;
    bool corner = false;
    uint8_t spare = 0;
    bool partnerValid = true;

    bool IsMeshEdge() const;
    bool HasTriangleAlong() const;
    bool HasTriangleAgainst() const;
    void FindPartner();
    bool ComputeCorner() const;
    void DetachFromPoint();
    void SetParameters(double u, double v);
    double U() const { return parameters ? parameters[0] : 0.0; }
    double V() const { return parameters ? parameters[1] : 0.0; }
    void FreeParameters()
    {
        delete[] parameters;
        parameters = nullptr;
    }
};

void CopyParameters(const MStlContourPoint* source, MStlContourPoint* target);
// Clears the partner flags of the records along the segment a-b (a's records whose next,
// or whose previous, lies on b's point).
void InvalidatePartners(const MStlContourPoint* a, const MStlContourPoint* b);

// The records that refer to one point, in the order they were added. Counts are 32-bit:
// a point may lie on more than 65535 contours.
class MStlContourRefList {
public:
    MStlContourRefList() = default;
    MStlContourRefList(const MStlContourRefList&) = delete;
    MStlContourRefList& operator=(const MStlContourRefList&) = delete;
    ~MStlContourRefList() { std::free(m_items); }
    void Add(MStlContourPoint* r);
    // False when the record is not listed.
    bool Remove(MStlContourPoint* r);
    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    MStlContourPoint* operator[](uint32_t i) const { return m_items[i]; }

private:
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    MStlContourPoint** m_items = nullptr;
};

// Contour points of a mesh, in chunks of 1000 with a free list; never freed one by one.
class MStlContourPointStore {
public:
    static constexpr uint32_t CHUNK_SIZE = 1000;
    MStlContourPointStore() = default;
    MStlContourPointStore(const MStlContourPointStore&) = delete;
    MStlContourPointStore& operator=(const MStlContourPointStore&) = delete;
    ~MStlContourPointStore() { Clear(); }

    MStlContourPoint* Take();
    void Release(MStlContourPoint* r);
    // Frees every chunk; no record may be in use.
    void Clear();
    size_t GetChunkCount() const { return m_chunks.size(); }
    uint32_t GetFreeCount() const { return m_freeCount; }
    MStlContourPoint* GetLastTaken() const { return m_last; }

private:
    std::vector<MStlContourPoint*> m_chunks;
    MStlContourPoint* m_free = nullptr;
    uint32_t m_freeCount = 0;
    MStlContourPoint* m_last = nullptr;
};

class MStlSurfaceBorderContour
    : public MRegisteredObject<MRegisteredID<MStlSurfaceBorderContour>, MStlSurfaceBorderContour>,
      public ICurve {
public:
    explicit MStlSurfaceBorderContour(MStlBase* mesh);
    explicit MStlSurfaceBorderContour(MStlSurfaceBorder* border);
    MStlSurfaceBorderContour(const MStlSurfaceBorderContour&) = delete;
    MStlSurfaceBorderContour& operator=(const MStlSurfaceBorderContour&) = delete;
    ~MStlSurfaceBorderContour() override;

    bool HasBadSegments() override;
    void Clear();
    void AddPoint(MStlContourPoint* r);
    void LinkAfter(MStlContourPoint* after, MStlContourPoint* r);
    void RemovePoint(MStlContourPoint* r, bool release);
    MStlContourPoint* AppendPoint(MStlPoint* p);
    MStlContourPoint* InsertPointAfter(MStlPoint* p, MStlContourPoint* after);
    MStlContourPoint* PrependPoint(MStlPoint* p);
    MStlContourPoint* FindPoint(const MStlPoint* p) const;
    void CopyFrom(const MStlSurfaceBorderContour& source);
    void Reverse();
    double GetLength() const;
    double GetParameterArea() const;
    MStlSubContour* AddSubContour(MStlContourPoint* start, MStlContourPoint* end, bool whole);
    // Segments: count - 1 when open, count when closed, 0 when empty.
    int GetSegmentCount() const { return count == 0 ? 0 : closed ? count : count - 1; }

    MStlContourPoint* GetFirst() const { return first; }
    MStlContourPoint* GetLast() const { return first ? first->prev : nullptr; }
    int32_t GetCount() const { return count; }
    bool IsClosed() const { return closed; }
    void SetClosed(bool c) { closed = c; }
    MStlSurfaceBorder* GetBorder() const { return border; }
    MStlBase* GetMesh() const { return mesh; }
    void SetHighlighted(bool h) { highlighted = h; }
    bool IsHighlighted() const { return highlighted; }
    const std::list<MStlSubContour*>& GetSubContours() const { return subContours; }
    bool IsLastPointOfOpenContour(const MStlContourPoint* r) const { return !closed && r == GetLast(); }
    // Chosen by the user's hole selection.
    bool IsMarked() const { return marked; }
    void SetMarked(bool m) { marked = m; }
    // Already handed to a hole filler during one fill run.
    bool IsSkipped() const { return skipped; }
    void SetSkipped(bool s) { skipped = s; }

    MStlSurfaceBorderContour* next = nullptr;
    MStlSurfaceBorderContour* prev = nullptr;

private:
    friend class MStlSurfaceBorder;
    MStlContourPoint* Take(MStlPoint* p);
    void RepairSubContoursAfterFirstChanged();
    void Link(MStlContourPoint* after, MStlContourPoint* r);

    MStlContourPoint* first = nullptr;
    int32_t count = 0;
    MStlSurfaceBorder* border = nullptr;
    MStlBase* mesh = nullptr;
    std::list<MStlSubContour*> subContours;
    bool highlighted = false;
    bool closed = true;
    bool marked = false;
    bool skipped = false;
};

class MStlSurfaceBorder : public MRegisteredObject<MRegisteredID<MStlSurfaceBorder>, MStlSurfaceBorder>,
                          public ICurve,
                          public MStlCallback {
public:
    explicit MStlSurfaceBorder(MStlBase* mesh);
    MStlSurfaceBorder(MStlBase* mesh, bool trackPartners, bool constructionFlag);
    ~MStlSurfaceBorder() override;

    virtual void Calculate();
    virtual MStlSurfaceBorderContour* AddContour(MStlSurfaceBorderContour* contour = nullptr);
    bool HasBadSegments() override;
    void Notify(int event, void* data) override;

    MStlBase* GetMesh() const;
    void Clear();
    void CopyFrom(const MStlSurfaceBorder& source);
    MStlTriangle* FindTriangleOfSegment(const MStlContourPoint* r) const;
    void ReverseContours();
    int GetSegmentCount() const;
    // Each answers false when it found nothing to change.
    bool RemoveTriangleContour(MStlPoint* a, MStlPoint* b, MStlPoint* c);
    bool InsertBetween(MStlPoint* p, MStlPoint* q, MStlPoint* point);
    bool RemoveBetween(MStlPoint* p, MStlPoint* q, MStlPoint* r);
    // Subscribes to (or leaves) the mesh's triangle insertions and removals.
    void FollowEdits(bool follow);

    MStlSurfaceBorderContour* GetFirst() const { return first; }
    int32_t GetCount() const { return count; }
    MStlSurface* GetSurface() const { return surface; }
    void SetSurface(MStlSurface* s) { surface = s; }
    bool TracksPartners() const { return trackPartners; }
    MCacheSlot& GetCacheSlot() { return cacheSlot; }

protected:
    // Interior: the neighbour across edge k lies on the same surface.
    bool IsInteriorEdge(MStlTriangle* t, int k, MStlTriangle*& neighbour);
    void Unlink(MStlSurfaceBorderContour* c);
    // Patches the contours for one triangle added or removed, given which of its edges lie
    // on a contour; false where the rings do not hold the pattern the patch looks for.
    bool PatchContours(MStlTriangle* t, const bool onContour[3], bool added);

private:
    void Update(MStlTriangle* t, bool added);

    MStlSurfaceBorderContour* first = nullptr;
    MStlSurfaceBorderContour* last = nullptr;
    int32_t count = 0;
    MStlSurface* surface = nullptr;
    MStlBase* mesh = nullptr;
    [[maybe_unused]] bool constructionFlag = true;
    bool trackPartners = false;
    MCacheSlot cacheSlot;
    friend class MStlSurfaceBorderContour;
};

class MStlSubContour : public MRegisteredObject<MRegisteredID<MStlSubContour>, MStlSubContour>, public ICurve {
public:
    MStlSubContour(MStlSurfaceBorderContour* contour, MStlContourPoint* start, MStlContourPoint* end);
    ~MStlSubContour() override;
    bool HasBadSegments() override { return GetGoodSegmentCount() != GetSegmentCount(); }
    void SetName(const wchar_t* name);
    const wchar_t* GetName() const { return name.get(); }
    int GetSegmentCount() const;
    int GetGoodSegmentCount() const;

    MStlContourPoint* start;
    MStlContourPoint* end;
    MStlSurfaceBorderContour* contour;
    bool whole = false;
    std::unique_ptr<wchar_t[]> name;
    int32_t value = 0;
};

// The holes and open rims of a mesh (and unpaired non-manifold edges).
class MStlSurfaceBorderBadEdges : public MStlSurfaceBorder {
public:
    explicit MStlSurfaceBorderBadEdges(MStlBase* mesh);
    void Calculate() override;
    bool flag = true;

private:
    bool IsBadEdge(MStlTriangle* t, int k, MStlTriangle*& neighbour);
};

// The corner threshold: the cosine of 30 taken in radians.
extern const double STL_CORNER_COSINE;
