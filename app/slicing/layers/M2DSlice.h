#pragma once
// One layer of a sliced part: a Z range and four components of planar geometry in 32-bit
// internal units (contours, vectors, points and additional contours). Each component can
// be parked in a temporary slice file and is loaded back on the next access; a slice
// stack's caching strategy decides when.
//
// Record of a parked component (32-bit values in the file's byte order): the letters
// "Contours", "Vectors" or "Points" (no terminator), the slice's height, then the items of
// every contour or block in order (X, Y per point; x1, y1, x2, y2 per vector). The
// directory of the record (flags, vector type, item count and position per contour or
// block) stays in memory.
#include <atomic>
#include <cstdint>
#include <vector>

#include "kernel/mesh/containers/M3dBorder.h"
#include "stdbase/MBlockArray.h"
#include "slicing/layers/M2DSliceTempFile.h"
#include "slicing/layers/M2DSliceVectorType.h"

class M2DSliceStack;
class M2DSlice;

// The Z range of a layer.
struct M2DSliceZRange {
    static constexpr int32_t UNSET_HEIGHT = int32_t(0xFEFEFEFE);

    M2DSliceZRange() { UpdateLayerZRange(); }
    // Placement: 0 the height is the top of the layer, 1 its middle, else its bottom.
    // Reported Z: 0 the upper Z, 2 the lower Z, else the middle.
    explicit M2DSliceZRange(int32_t height, int32_t thickness = 0, int32_t placement = 2, int32_t reported = 1)
        : heightPlacement(placement), reportedZ(reported), thickness(thickness), height(height)
    {
        UpdateLayerZRange();
    }

    // Computes the reported value, the lower and the upper Z from the first four fields.
    void UpdateLayerZRange();
    bool IsHeightSet() const { return height != UNSET_HEIGHT; }

    int32_t heightPlacement = 2;
    int32_t reportedZ = 1;
    int32_t thickness = 0;
    int32_t height = UNSET_HEIGHT;
    int32_t reportedValue = 0;
    int32_t lowerZ = 0;
    int32_t upperZ = 0;
};

// ---- contours ----

struct M2DSliceContourPoint : M3dBorderPoint<int32_t, void*> {};

class M2DSliceContour : public M3dBorderContourBase<int32_t, void*, M2DSliceContourPoint, M2DSliceContour>,
                        public M2DSliceVectorTypeInfoHolder {
    using Base = M3dBorderContourBase<int32_t, void*, M2DSliceContourPoint, M2DSliceContour>;

public:
    M2DSliceContour() = default;
    // The points go with their pool's pages at once, none of them unlinked one by one.
    ~M2DSliceContour() override;

    using Base::AddPoint;
    M2DSliceContourPoint* AddPoint(int32_t x, int32_t y) { return Base::AddPoint(nullptr, x, y); }
    // Points, flags and vector type.
    void CopyFrom(const M2DSliceContour& source);
};

class M2DSliceContourLayer : public M3dBorder<int32_t, void*, M2DSliceContour>,
                             public M2DSliceDefaultVectorTypeInfoHolder {
public:
    // A new contour with the layer's default vector type.
    M2DSliceContour* NewContour() override;
    uint32_t GetCount() const { return contourCount; }

    // Where a layer that stands alone (a slice preview's) lies; a slice's own layers take
    // their height from the slice's Z range instead.
    int32_t height = 0;
};

// ---- vectors and points ----

struct M2DSliceVector {
    int32_t x1, y1, x2, y2;
    bool operator==(const M2DSliceVector&) const = default;
};

struct M2DSlicePoint {
    int32_t x, y;
    bool operator==(const M2DSlicePoint&) const = default;
};

class M2DSliceVectorBlock : public std::vector<M2DSliceVector>, public M2DSliceVectorTypeInfoHolder {
public:
    using Base = std::vector<M2DSliceVector>;
    M2DSliceVectorBlock* next = nullptr;
    M2DSliceVectorBlock* previous = nullptr;
};

class M2DSlicePointBlock : public MBlockArray<M2DSlicePoint, 1024>, public M2DSliceVectorTypeInfoHolder {
public:
    using Base = MBlockArray<M2DSlicePoint, 1024>;
    M2DSlicePointBlock* next = nullptr;
    M2DSlicePointBlock* previous = nullptr;
};

// An ordered, doubly linked list of owned blocks.
template <class Block>
class M2DSliceBlockLayer : public M2DSliceDefaultVectorTypeInfoHolder {
public:
    M2DSliceBlockLayer() = default;
    M2DSliceBlockLayer(const M2DSliceBlockLayer&) = delete;
    M2DSliceBlockLayer& operator=(const M2DSliceBlockLayer&) = delete;
    ~M2DSliceBlockLayer() { DeleteAllBlocks(); }

    // A new block with the default vector type at the end of the list.
    Block* AddBlock()
    {
        Block* b = new Block;
        b->SetVectorType(GetDefaultVectorType());
        AppendBlock(b);
        return b;
    }
    // Links a block that is in no list at the end.
    void AppendBlock(Block* b)
    {
        b->next = nullptr;
        b->previous = tail;
        (tail ? tail->next : head) = b;
        tail = b;
        ++blockCount;
    }
    // Unlinks a block known to be in this list.
    void UnlinkBlock(Block* b)
    {
        (b->previous ? b->previous->next : head) = b->next;
        (b->next ? b->next->previous : tail) = b->previous;
        b->next = b->previous = nullptr;
        --blockCount;
    }
    void DeleteAllBlocks()
    {
        while (Block* b = head) {
            UnlinkBlock(b);
            delete b;
        }
    }
    uint32_t GetCount() const { return blockCount; }

    Block* head = nullptr;
    Block* tail = nullptr;
    uint32_t blockCount = 0;
};

class M2DSliceVectorLayer : public M2DSliceBlockLayer<M2DSliceVectorBlock> {};
class M2DSlicePointLayer : public M2DSliceBlockLayer<M2DSlicePointBlock> {};

// ---- components ----

// What the record of a component says about one contour or block.
struct M2DSliceStoredEntry {
    uint8_t outer = 1;
    uint8_t closed = 1;
    M2DSliceVectorTypeInfo vectorType;
    uint32_t count = 0;
    int64_t position = 0;
};

// One component of a slice: its layer and, once parked, the temporary file and directory of
// its record. Fresh (in memory, no valid record), mirrored (in memory and recorded) or parked
// (recorded only). Record reading and writing runs under M2DSliceTempFile::LockRegistry.
template <class Layer>
class M2DSliceComponent {
public:
    explicit M2DSliceComponent(M2DSlice* slice) : m_slice(slice) {}
    M2DSliceComponent(const M2DSliceComponent&) = delete;
    M2DSliceComponent& operator=(const M2DSliceComponent&) = delete;
    virtual ~M2DSliceComponent();

    // No contour or block (counted from the directory while parked).
    virtual bool IsEmpty() const { return GetCount() == 0; }
    // Deletes the contours or blocks; the directory stays.
    virtual void ClearData();
    // The record holds exactly the data in memory.
    virtual bool EqualsStoredCopy();
    // Rebuilds the data from the record; false (and no data) when the record is damaged.
    virtual bool ReadStoredCopy();
    // Appends a record of the data to the file; the component takes file, position and
    // directory only when everything was written and flushed.
    virtual bool WriteStoredCopy(const M2DSliceTempFile::Ptr& file);
    // The layer's contours or blocks replaced by copies of the source's, or by the source's
    // own (moved; the source is left empty).
    virtual void AssignLayer(Layer& source, bool move);

    // Brings a parked component back; false when it was loaded, had no record or the record
    // could not be read (a warning then says so).
    bool LoadFromTempFile();
    // Writes the data to the file when it has no record equal to it, then drops it. False,
    // with the data kept, for an empty or pinned component or a failed write (warned).
    bool ParkInTempFile(const M2DSliceTempFile::Ptr& file);
    // ParkInTempFile for several components: the records that have to be written go to
    // the file together (large writes cost the system less per byte) and are flushed once,
    // before any component drops its data; when that fails, all of them keep their data
    // (warned). The number parked.
    static size_t ParkAllInTempFile(const std::vector<M2DSliceComponent*>& components,
                                    const M2DSliceTempFile::Ptr& file);

    // Streaming into a file: a record header now, then entries and their items.
    bool BeginOnDisk(const M2DSliceTempFile::Ptr& file);
    // A new directory entry whose items start at the file's current end; its index.
    uint32_t AddStoredEntry();
    M2DSliceStoredEntry& GetStoredEntry(uint32_t index) { return m_directory[index]; }
    const std::vector<M2DSliceStoredEntry>& GetDirectory() const { return m_directory; }
    // An item of the last entry (points and contours: two values; vectors: four).
    bool AddStoredItem(const int32_t* values);
    // `count` items of the last entry in one write.
    bool AddStoredItems(const int32_t* values, uint32_t count);
    // Item `item` of entry `entry` straight from the record.
    bool ReadStoredItem(uint32_t entry, uint32_t item, int32_t* values);
    // Items [first, first + count) of entry `entry` in one read.
    bool ReadStoredItems(uint32_t entry, uint32_t first, uint32_t count, int32_t* values);

    uint32_t GetCount() const;
    Layer& GetLayer() { return m_layer; }
    const Layer& GetLayer() const { return m_layer; }
    bool IsLoaded() const { return m_loaded; }
    bool IsStoredCopyValid() const { return m_storedValid; }
    // Parking would have to write a record (in memory, none valid).
    bool NeedsRecord() const { return m_loaded && !m_storedValid && !IsEmpty(); }
    void SetStoredCopyValid(bool valid) { m_storedValid = valid; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }
    const M2DSliceTempFile::Ptr& GetTempFile() const { return m_file; }
    int64_t GetPosition() const { return m_position; }

    // Open edit accesses; a component with any is never parked.
    int32_t GetLockCount() const { return m_lockCount; }
    void Lock() { ++m_lockCount; }
    void Unlock() { --m_lockCount; }
    // A touch pins the component until its load is done; pinned components are not parked.
    void Pin() { ++m_pins; }
    void Unpin() { --m_pins; }
    bool IsPinned() const { return m_lockCount > 0 || m_pins > 0; }

    // Data deleted, loaded, no record (a cleared slice).
    void Reset();
    // Data and record dropped, not loaded: the content comes again from the slice's source.
    void Forget();

private:
    // The record header (the kind's letters, no NUL, and the slice height); its length.
    static size_t HeaderSize();
    size_t MakeHeader(unsigned char* out) const;
    bool CheckHeader(const unsigned char* header) const;
    // Where the record's last byte ends by its directory.
    int64_t StoredEnd() const;
    void Warn(const wchar_t* what, const M2DSliceTempFile::Ptr& file) const;

    M2DSlice* m_slice;
    std::atomic<bool> m_loaded{true};
    std::atomic<bool> m_storedValid{false};
    Layer m_layer;
    M2DSliceTempFile::Ptr m_file;
    int64_t m_position = -1;
    // Where the next streamed item goes.
    int64_t m_streamEnd = -1;
    std::atomic<int32_t> m_lockCount{0};
    std::atomic<int32_t> m_pins{0};
    std::vector<M2DSliceStoredEntry> m_directory;
};

class M2DSliceComponentContours : public M2DSliceComponent<M2DSliceContourLayer> {
public:
    M2DSliceComponentContours(M2DSlice* slice, bool additional)
        : M2DSliceComponent<M2DSliceContourLayer>(slice), m_additional(additional)
    {
    }
    bool IsAdditional() const { return m_additional; }

private:
    bool m_additional;
};
class M2DSliceComponentVectors : public M2DSliceComponent<M2DSliceVectorLayer> {
public:
    using M2DSliceComponent<M2DSliceVectorLayer>::M2DSliceComponent;
};
class M2DSliceComponentPoints : public M2DSliceComponent<M2DSlicePointLayer> {
public:
    using M2DSliceComponent<M2DSlicePointLayer>::M2DSliceComponent;
};

extern template class M2DSliceComponent<M2DSliceContourLayer>;
extern template class M2DSliceComponent<M2DSliceVectorLayer>;
extern template class M2DSliceComponent<M2DSlicePointLayer>;

// An edit access: the component is loaded, marked changed and locked against parking until
// the access is released (explicitly or when it goes).
template <class Layer>
class M2DSliceAccess {
public:
    M2DSliceAccess() = default;
    explicit M2DSliceAccess(M2DSliceComponent<Layer>* component) : m_component(component) {}
    M2DSliceAccess(M2DSliceAccess&& other) noexcept : m_component(other.m_component) { other.m_component = nullptr; }
    M2DSliceAccess& operator=(M2DSliceAccess&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_component = other.m_component;
            other.m_component = nullptr;
        }
        return *this;
    }
    ~M2DSliceAccess() { Release(); }

    void Release()
    {
        if (m_component)
            m_component->Unlock();
        m_component = nullptr;
    }
    explicit operator bool() const { return m_component != nullptr; }
    Layer* GetLayer() const { return m_component ? &m_component->GetLayer() : nullptr; }
    Layer* operator->() const { return GetLayer(); }
    Layer& operator*() const { return *GetLayer(); }
    M2DSliceComponent<Layer>* GetComponent() const { return m_component; }

private:
    M2DSliceComponent<Layer>* m_component = nullptr;
};

using M2DSliceContoursAccess = M2DSliceAccess<M2DSliceContourLayer>;
using M2DSliceVectorsAccess = M2DSliceAccess<M2DSliceVectorLayer>;
using M2DSlicePointsAccess = M2DSliceAccess<M2DSlicePointLayer>;

// True also for a layer without contours.
bool AllContoursClosed(const M2DSliceContourLayer& layer);

inline void ReleaseSliceContoursAccess(M2DSliceContoursAccess& access) { access.Release(); }
inline void ReleaseSliceVectorsAccess(M2DSliceVectorsAccess& access) { access.Release(); }
inline void ReleaseSliceVectorsAccess(M2DSlicePointsAccess& access) { access.Release(); }

// ---- the slice ----

struct M2DSliceBounds {
    int32_t minX = 2147483647;
    int32_t maxX = -2147483647 - 1;
    int32_t minY = 2147483647;
    int32_t maxY = -2147483647 - 1;
    bool IsEmpty() const { return minX > maxX || minY > maxY; }
    void Add(int32_t x, int32_t y);
    void Add(const M2DSliceBounds& other);
    bool operator==(const M2DSliceBounds&) const = default;
};

class M2DSlice {
public:
    M2DSlice();
    explicit M2DSlice(const M2DSliceZRange& range);
    // The source's Z range, then a copy of its content (CopyTo).
    M2DSlice(const M2DSlice& other);
    M2DSlice& operator=(const M2DSlice&) = delete;
    virtual ~M2DSlice();

    virtual M2DSliceStack* GetSliceStack() { return nullptr; }
    virtual const M2DSliceStack* GetSliceStack() const { return nullptr; }
    // Starts streaming the component into a temporary file; false in a free slice.
    virtual bool BeginContoursOnDisk() { return false; }
    virtual bool BeginVectorsOnDisk() { return false; }
    virtual bool BeginPointsOnDisk() { return false; }
    virtual bool BeginAdditionalContoursOnDisk() { return false; }
    virtual void DetachSource() {}
    virtual void ResetHeight();
    // Bring a parked component back; true when it was read.
    virtual bool LoadContours();
    virtual bool LoadVectors();
    virtual bool LoadPoints();
    virtual bool LoadAdditionalContours();
    virtual void ReservedLoad() {}
    // The component's record and the slice's bounds are out of date.
    virtual void ContoursChanged();
    virtual void VectorsChanged();
    virtual void PointsChanged();
    virtual void AdditionalContoursChanged();
    virtual void ReservedChanged() {}

    // Detached, empty bounds, every component empty, loaded and without record; height unset
    // (except in a stack).
    void Clear();
    // Into `target`: the Z range when the target has no height and this slice has one, then
    // a deep copy of every component replacing the target's.
    void CopyTo(M2DSlice& target);
    // CopyTo from source to target; with `move` the contours and blocks are relinked and the
    // source's components are left empty.
    static void Assign(M2DSlice& target, M2DSlice& source, bool move);
    // The source's contours and blocks after the target's, copied or moved; Z ranges stay.
    static void Append(M2DSlice& target, M2DSlice& source, bool move);
    static void AppendCopy(M2DSlice& target, M2DSlice& source) { Append(target, source, false); }
    // Loads every component and recomputes the bounds when they are out of date.
    void UpdateBounds();
    // Brings parked contours back to look at them; opens no access and marks nothing
    // changed, so the slice may still count as unchanged afterwards.
    bool AllContoursClosed();
    // True from the slice's making until any component is edited.
    bool IsUnchanged() const { return m_unchanged; }

    M2DSliceContoursAccess EditContours() { return Edit(m_contours, &M2DSlice::LoadContours, &M2DSlice::ContoursChanged); }
    M2DSliceContoursAccess EditAdditionalContours()
    {
        return Edit(m_additionalContours, &M2DSlice::LoadAdditionalContours, &M2DSlice::AdditionalContoursChanged);
    }
    M2DSliceVectorsAccess EditVectors() { return Edit(m_vectors, &M2DSlice::LoadVectors, &M2DSlice::VectorsChanged); }
    M2DSlicePointsAccess EditPoints() { return Edit(m_points, &M2DSlice::LoadPoints, &M2DSlice::PointsChanged); }

    const M2DSliceZRange& GetZRange() const { return m_zRange; }
    void SetZRange(const M2DSliceZRange& range) { m_zRange = range; }
    int32_t GetHeight() const { return m_zRange.height; }
    const M2DSliceBounds& GetBounds() const { return m_bounds; }
    bool AreBoundsValid() const { return m_boundsValid; }

    M2DSliceComponentContours& GetContours() { return m_contours; }
    M2DSliceComponentVectors& GetVectors() { return m_vectors; }
    M2DSliceComponentPoints& GetPoints() { return m_points; }
    M2DSliceComponentContours& GetAdditionalContours() { return m_additionalContours; }

protected:
    void InvalidateBounds() { m_boundsValid = false; }

private:
    // Locked first, so that nothing parks it between the load and the change.
    template <class Layer>
    M2DSliceAccess<Layer> Edit(M2DSliceComponent<Layer>& component, bool (M2DSlice::*load)(),
                               void (M2DSlice::*changed)())
    {
        component.Lock();
        (this->*load)();
        (this->*changed)();
        return M2DSliceAccess<Layer>(&component);
    }

private:
    M2DSliceZRange m_zRange;
    M2DSliceBounds m_bounds;
    std::atomic<bool> m_boundsValid{true};
    std::atomic<bool> m_unchanged{true};
    M2DSliceComponentContours m_contours{this, false};
    M2DSliceComponentVectors m_vectors{this};
    M2DSliceComponentPoints m_points{this};
    M2DSliceComponentContours m_additionalContours{this, true};
};
