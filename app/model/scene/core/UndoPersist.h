#pragma once
// Undo in the scene model: every undo-persistable object is owned by one registry that
// keeps it live while it is part of the model and removed (kept for undo) once taken out,
// so that undo brings the very same object back. Undo records name objects by reference:
// a 32-bit serial handed out at registration, never 0 and never given to another object,
// which also orders the registry's sets. Records are written through undo streams on the
// undo provider's file, every value in the file's byte order.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "kernel/mesh/tracking/MRegisteredID.h"

class MFile;
class MMTransform;
class MMTransformMatrix;

namespace CorvanCore {

class UndoPersistItems;
class UndoStreamOut;
class UndoStreamIn;
class UndoStateInfo;
class IUndoPersist;

using UndoReference = uint32_t;

class IUndoPersist : public MRegisteredObject<MRegisteredID<IUndoPersist>, IUndoPersist> {
public:
    IUndoPersist() = default;
    // A copy is a new object: unregistered, without a reference yet.
    IUndoPersist(const IUndoPersist&) : MRegisteredObject() {}
    IUndoPersist& operator=(const IUndoPersist&) { return *this; }

    // Hooks of the registry: the object moves to the removed set, comes back from it, has
    // just been registered (the registry is set), is being released (still set).
    virtual void OnRemove() {}
    virtual void OnRestore() {}
    virtual void OnRegister() {}
    virtual void OnUnregister() {}
    ~IUndoPersist() override;
    virtual void SaveUndoState(UndoStreamOut& stream, const UndoStateInfo& infos);
    virtual void LoadUndoState(UndoStreamIn& stream, const UndoStateInfo& infos);
    virtual bool IsExcludedFromUndo() const { return false; }

    // In its registry's removed set; false without a registry.
    bool IsRemoved() const;
    UndoPersistItems* GetRegistry() const { return m_registry; }
    void RegisterInSameRegistry(IUndoPersist* other);
    void ReleaseFromSameRegistry(IUndoPersist* other);
    UndoReference GetUndoReference() const;

private:
    friend class UndoPersistItems;
    bool m_removed = false;
    UndoPersistItems* m_registry = nullptr;
};

// Orders objects by reference; also finds them by reference.
struct UndoPersistOrder {
    using is_transparent = void;
    bool operator()(const IUndoPersist* a, const IUndoPersist* b) const
    {
        return a->GetUndoReference() < b->GetUndoReference();
    }
    bool operator()(const IUndoPersist* a, UndoReference b) const { return a->GetUndoReference() < b; }
    bool operator()(UndoReference a, const IUndoPersist* b) const { return a < b->GetUndoReference(); }
};
using UndoPersistSet = std::set<IUndoPersist*, UndoPersistOrder>;

// The registry: owns every object of its three sets and deletes it when it releases it.
class UndoPersistItems : private boost::noncopyable {
public:
    UndoPersistItems() = default;
    // Releases the live objects, then the removed, then the untracked, smallest first.
    ~UndoPersistItems();

    // Excluded objects go to the untracked set without hooks; others become live once.
    // An object kept as removed stays removed.
    void Register(IUndoPersist* object);
    // A live, tracked object moves to the removed set after its OnRemove.
    void MarkRemoved(IUndoPersist* object);
    // Erases the object from its set, runs OnUnregister and deletes it; nothing for an
    // object the registry does not hold.
    void Release(IUndoPersist* object);

    bool IsLive(const IUndoPersist* object) const;
    bool IsRemoved(const IUndoPersist* object) const;
    bool IsUntracked(const IUndoPersist* object) const;
    bool Holds(const IUndoPersist* object) const;
    // The live or removed object of the reference; null for any other.
    IUndoPersist* Find(UndoReference reference) const;

    // Each given set that is not one of the registry's own becomes a copy of it.
    void GetSets(UndoPersistSet* live, UndoPersistSet* removed) const;
    const UndoPersistSet& GetLive() const { return m_live; }
    const UndoPersistSet& GetRemoved() const { return m_removed; }
    const UndoPersistSet& GetUntracked() const { return m_untracked; }

    // Live count and references, removed count and references, ascending.
    void WriteState(UndoStreamOut& stream) const;
    // Brings the sets to a written state: objects live there come back (OnRestore), others
    // leave (OnRemove), each once; references the registry does not hold are ignored and
    // nothing is deleted. False on a short or oversized record, with nothing changed.
    bool ReadState(UndoStreamIn& stream);

private:
    friend class IUndoPersist;
    // An object destroyed while held (by mistake) must not stay behind as a dangling entry.
    void Forget(IUndoPersist* object);

    UndoPersistSet m_live;
    UndoPersistSet m_removed;
    UndoPersistSet m_untracked;
};

class UndoStreamOut : private boost::noncopyable {
public:
    explicit UndoStreamOut(MFile* file) : m_file(file) {}
    virtual ~UndoStreamOut() = default;

    MFile* GetFile() const { return m_file; }
    // Every value so far went into the file whole.
    bool IsOk() const { return m_ok; }
    void Fail() { m_ok = false; }

    void WriteDword(uint32_t value);
    void WriteReference(const IUndoPersist* object) { WriteDword(object ? object->GetUndoReference() : 0); }
    void WriteWord(uint16_t value);
    void WriteBytes(const void* data, size_t count);
    void WriteDoubles(const double* values, unsigned count);
    // The 32-bit number of UTF-16 code units, then the units.
    void WriteString(const std::wstring& text);
    // The 16 matrix values in the order the transformation reports them.
    void WriteTransform(const MMTransform& transform);

private:
    MFile* m_file;
    bool m_ok = true;
};

class UndoStreamIn : private boost::noncopyable {
public:
    explicit UndoStreamIn(MFile* file) : m_file(file) {}
    virtual ~UndoStreamIn() = default;

    MFile* GetFile() const { return m_file; }
    // Every read so far was whole and every count fitted the bytes left.
    bool IsOk() const { return m_ok; }
    void Fail() { m_ok = false; }

    // A failed read leaves the variable unchanged and the stream failed.
    bool ReadValue(uint32_t& value);
    bool ReadDword(UndoReference& reference) { return ReadValue(reference); }
    bool ReadWord(uint16_t& value);
    bool ReadBytes(void* data, size_t count);
    bool ReadDoubles(double* values, unsigned count);
    bool ReadString(std::wstring& text);
    // 16 doubles set as the matrix (inverse and kind recomputed).
    bool ReadTransform(MMTransformMatrix& transform);
    uint64_t BytesLeft() const;
    // Fails the stream unless `count` values of `size` bytes can still be in the file.
    bool CanHold(uint64_t count, uint64_t size);

private:
    MFile* m_file;
    bool m_ok = true;
};

// ---- undo-state records: which aspects the items of an operation save ----

class IUndoStateInfo {
public:
    virtual ~IUndoStateInfo() = default;
};

class UndoStateInfoMaskBased : public IUndoStateInfo {
public:
    explicit UndoStateInfoMaskBased(int32_t mask) : m_mask(mask) {}
    int32_t GetMask() const { return m_mask; }
    bool Has(int32_t bits) const { return (m_mask & bits) != 0; }

protected:
    int32_t m_mask;
};

class UndoStateInfoPart : public UndoStateInfoMaskBased {
public:
    enum : int32_t {
        Transformation = 0x01,
        Marking = 0x02,
        Selection = 0x04,
        Visibility = 0x08,
        Material = 0x10,
        Name = 0x80,
    };
    using UndoStateInfoMaskBased::UndoStateInfoMaskBased;
};

class UndoStateInfoUniquePart : public UndoStateInfoMaskBased {
public:
    enum : int32_t {
        Mesh = 0x01,
        HiddenTriangles = 0x04,
    };
    // The whole mesh takes its parts' markings and hidden triangles with it.
    explicit UndoStateInfoUniquePart(int32_t mask) : UndoStateInfoMaskBased(mask & 1 ? mask | 0x06 : mask) {}
};

class UndoStateInfoDataSet : public UndoStateInfoMaskBased {
public:
    enum : int32_t { IDCard = 0x01 };
    using UndoStateInfoMaskBased::UndoStateInfoMaskBased;
};

// Measurement items save and restore their state.
class UndoStateInfoMeasurements : public IUndoStateInfo {};

} // namespace CorvanCore

namespace SliceViewer {
// Aspects of imported slice items.
class UndoStateInfoSlices : public CorvanCore::UndoStateInfoMaskBased {
public:
    using UndoStateInfoMaskBased::UndoStateInfoMaskBased;
};
} // namespace SliceViewer

namespace CorvanCore {

// The records of one operation; adding one hands it over.
class UndoStateInfo {
public:
    void Add(IUndoStateInfo* record) { m_records.emplace_back(record); }
    void Add(std::shared_ptr<IUndoStateInfo> record) { m_records.push_back(std::move(record)); }
    void Clear() { m_records.clear(); }
    const std::vector<std::shared_ptr<IUndoStateInfo>>& GetRecords() const { return m_records; }
    // The first record of the kind, or null.
    template <class T>
    const T* Find() const
    {
        for (const auto& r : m_records)
            if (const T* t = dynamic_cast<const T*>(r.get()))
                return t;
        return nullptr;
    }
    static const UndoStateInfoDataSet* FindDataSetInfo(const UndoStateInfo& infos)
    {
        return infos.Find<UndoStateInfoDataSet>();
    }

private:
    std::vector<std::shared_ptr<IUndoStateInfo>> m_records;
};

} // namespace CorvanCore
