#pragma once
// Caching strategies of slice stacks. A strategy creates a stack's slices and is told each
// time a slice component is accessed ("touched"); it decides which components stay in
// memory and parks the others in temporary slice files:
//   NoTempFiles        keeps everything;
//   MultipleTempFiles  a least-recently-used list per component kind (contours and additional
//                      contours 100 slices, vectors and points 10), trimmed to half the
//                      limit, with a file per kind;
//   SingleTempFile     one process-wide list of whole slices (100), the shared file;
//   ZRange             a 12 mm window per kind around the last height outside it.
// A component with an open edit access, or touched and not yet loaded, is never parked.
//
// A stack slice may take its content from another source (AttachSource): it is copied in
// ("pulled") on first access, and rather than parked it is dropped ("forgotten") and pulled
// again later.
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/M2DSliceTempFile.h"

class ISource2DSlices;
class M2DSliceStack;
class I2DSliceStackCachingStrategy;

// The process-wide locks of slice stacks; each runs `body` inside its lock. Exceptions
// leave the lock and are thrown on. The pull lock may be taken again by its holder (a
// source's slice may itself pull), and the strategies only ever try it.
namespace SliceStackLocks {
void InStackLock(const std::function<void()>& body);
void InStrategyLock(const std::function<void()>& body);
void InPullLock(const std::function<void()>& body);
} // namespace SliceStackLocks

class M2DSliceStackSlice : public M2DSlice {
public:
    enum EKind { Contours = 0, Vectors = 1, Points = 2, AdditionalContours = 3, KIND_COUNT = 4 };

    M2DSliceStackSlice(M2DSliceStack* stack, std::shared_ptr<I2DSliceStackCachingStrategy> strategy,
                       const M2DSliceZRange& range);
    ~M2DSliceStackSlice() override;

    M2DSliceStack* GetSliceStack() override { return m_stack; }
    const M2DSliceStack* GetSliceStack() const override { return m_stack; }
    bool BeginContoursOnDisk() override { return BeginOnDisk(Contours); }
    bool BeginVectorsOnDisk() override { return BeginOnDisk(Vectors); }
    bool BeginPointsOnDisk() override { return BeginOnDisk(Points); }
    bool BeginAdditionalContoursOnDisk() override { return BeginOnDisk(AdditionalContours); }
    void DetachSource() override;
    void ResetHeight() override {}
    bool LoadContours() override { return Load(Contours); }
    bool LoadVectors() override { return Load(Vectors); }
    bool LoadPoints() override { return Load(Points); }
    bool LoadAdditionalContours() override { return Load(AdditionalContours); }
    void ContoursChanged() override { Changed(Contours); }
    void VectorsChanged() override { Changed(Vectors); }
    void PointsChanged() override { Changed(Points); }
    void AdditionalContoursChanged() override { Changed(AdditionalContours); }

    // The content is the source's slice at the index until pulled or changed.
    void AttachSource(std::shared_ptr<ISource2DSlices> source, uint32_t index);
    bool HasSource() const { return m_hasSource; }
    bool IsPulled() const { return m_pulled; }
    // Copies the content from the source once.
    void Pull();
    // With a source and nothing pinned: drops the content (it is pulled again on the next
    // access). False, nothing done, otherwise.
    bool Forget();

    void SetSliceStack(M2DSliceStack* stack) { m_stack = stack; }
    I2DSliceStackCachingStrategy* GetStrategy() const { return m_strategy.get(); }

    // The component kinds through one door, for the strategies.
    bool IsEmpty(EKind kind) const;
    bool IsPinned(EKind kind) const;
    bool IsAnyPinned() const;
    bool IsLoaded(EKind kind) const;
    bool NeedsRecord(EKind kind) const;
    bool LoadFromTempFile(EKind kind);
    bool ParkInTempFile(EKind kind, const M2DSliceTempFile::Ptr& file);
    // The kind's component of every slice parked together (M2DSliceComponent::ParkAllInTempFile).
    static size_t ParkAllInTempFile(EKind kind, const std::vector<M2DSliceStackSlice*>& slices,
                                    const M2DSliceTempFile::Ptr& file);

private:
    bool BeginOnDisk(EKind kind);
    bool Load(EKind kind);
    void Changed(EKind kind);
    void Pin(EKind kind);
    void Unpin(EKind kind);

    M2DSliceStack* m_stack;
    std::shared_ptr<I2DSliceStackCachingStrategy> m_strategy;
    std::atomic<bool> m_pulled{false};
    std::shared_ptr<ISource2DSlices> m_source;
    // Mirrors m_source for readers that must not wait for the pull lock.
    std::atomic<bool> m_hasSource{false};
    uint32_t m_sourceIndex = 0;
};

class I2DSliceStackCachingStrategy : public std::enable_shared_from_this<I2DSliceStackCachingStrategy> {
public:
    // A strategy of the type bound to the stack; null for a type outside 0 to 3.
    static std::shared_ptr<I2DSliceStackCachingStrategy> Make(int type, M2DSliceStack* stack);

    explicit I2DSliceStackCachingStrategy(M2DSliceStack* stack);
    I2DSliceStackCachingStrategy(const I2DSliceStackCachingStrategy&) = delete;
    I2DSliceStackCachingStrategy& operator=(const I2DSliceStackCachingStrategy&) = delete;
    virtual ~I2DSliceStackCachingStrategy();

    // A slice of the height (placement 2, reported Z 1, thickness 0), owned by the caller.
    virtual M2DSliceStackSlice* CreateSlice(int32_t height);
    // Unlists and deletes the slice.
    virtual void DeleteSlice(M2DSliceStackSlice* slice);
    virtual bool BeginContoursOnDisk(M2DSliceStackSlice&) { return false; }
    virtual bool BeginVectorsOnDisk(M2DSliceStackSlice&) { return false; }
    virtual bool BeginPointsOnDisk(M2DSliceStackSlice&) { return false; }
    virtual bool BeginAdditionalContoursOnDisk(M2DSliceStackSlice&) { return false; }
    virtual void TouchContours(M2DSliceStackSlice& slice) = 0;
    virtual void TouchVectors(M2DSliceStackSlice& slice) = 0;
    virtual void TouchPoints(M2DSliceStackSlice& slice) = 0;
    virtual void TouchAdditionalContours(M2DSliceStackSlice& slice) = 0;
    virtual void ReservedStrategy() {}
    virtual void TrimAll() {}
    virtual int GetSliceBudget() const { return 1; }

    void Touch(M2DSliceStackSlice& slice, M2DSliceStackSlice::EKind kind);
    M2DSliceStack* GetStack() const { return m_stack; }
    void SetStack(M2DSliceStack* stack) { m_stack = stack; }
    // From a process-wide counter (the shared file's number is never given out).
    uint32_t GetNumber() const { return m_number; }

protected:
    // The strategy's own slice class.
    virtual M2DSliceStackSlice* NewSlice(const M2DSliceZRange& range);
    // The file in `slot`, replaced by a new one of this strategy once it is full.
    M2DSliceTempFile::Ptr CurrentFile(M2DSliceTempFile::Ptr& slot);
    // Parks the component, in the file of `slot` when a record has to be written.
    void ParkKind(M2DSliceStackSlice& slice, M2DSliceStackSlice::EKind kind, M2DSliceTempFile::Ptr& slot);
    // ParkKind for several slices, their records written together.
    void ParkKinds(const std::vector<M2DSliceStackSlice*>& slices, M2DSliceStackSlice::EKind kind,
                   M2DSliceTempFile::Ptr& slot);

private:
    M2DSliceStack* m_stack;
    uint32_t m_number;
    uint32_t m_fileIndex = 0;
};

class M2DSliceStackCachingStrategyNoTempFiles : public I2DSliceStackCachingStrategy {
public:
    using I2DSliceStackCachingStrategy::I2DSliceStackCachingStrategy;
    void TouchContours(M2DSliceStackSlice&) override {}
    void TouchVectors(M2DSliceStackSlice&) override {}
    void TouchPoints(M2DSliceStackSlice&) override {}
    void TouchAdditionalContours(M2DSliceStackSlice&) override {}
};

// The strategies that act on touches: the four touches are one operation by kind.
class M2DSliceStackCachingStrategyByKind : public I2DSliceStackCachingStrategy {
public:
    using I2DSliceStackCachingStrategy::I2DSliceStackCachingStrategy;
    void TouchContours(M2DSliceStackSlice& slice) final { TouchKind(slice, M2DSliceStackSlice::Contours); }
    void TouchVectors(M2DSliceStackSlice& slice) final { TouchKind(slice, M2DSliceStackSlice::Vectors); }
    void TouchPoints(M2DSliceStackSlice& slice) final { TouchKind(slice, M2DSliceStackSlice::Points); }
    void TouchAdditionalContours(M2DSliceStackSlice& slice) final
    {
        TouchKind(slice, M2DSliceStackSlice::AdditionalContours);
    }

protected:
    virtual void TouchKind(M2DSliceStackSlice& slice, M2DSliceStackSlice::EKind kind) = 0;
};

class M2DSliceStackCachingStrategyMultipleTempFiles : public M2DSliceStackCachingStrategyByKind {
public:
    static constexpr std::array<size_t, 4> DEFAULT_LIMITS = {100, 10, 10, 100};

    class MSlice;
    using List = std::list<MSlice*>;
    class MSlice : public M2DSliceStackSlice {
    public:
        using M2DSliceStackSlice::M2DSliceStackSlice;
        std::array<List::iterator, 4> position{};
        std::array<bool, 4> listed{};
    };

    using M2DSliceStackCachingStrategyByKind::M2DSliceStackCachingStrategyByKind;
    ~M2DSliceStackCachingStrategyMultipleTempFiles() override;

    void DeleteSlice(M2DSliceStackSlice* slice) override;
    void TrimAll() override;
    int GetSliceBudget() const override { return int(std::min(m_limits[0], m_limits[1])); }

    size_t GetListedCount(M2DSliceStackSlice::EKind kind) const { return m_lists[kind].size(); }

protected:
    M2DSliceStackSlice* NewSlice(const M2DSliceZRange& range) override;
    void TouchKind(M2DSliceStackSlice& slice, M2DSliceStackSlice::EKind kind) override;

private:
    void Trim(M2DSliceStackSlice::EKind kind);

    std::array<size_t, 4> m_limits = DEFAULT_LIMITS;
    std::array<List, 4> m_lists;
    std::array<M2DSliceTempFile::Ptr, 4> m_files;
};

class M2DSliceStackCachingStrategySingleTempFile : public M2DSliceStackCachingStrategyByKind {
public:
    static constexpr size_t LIMIT = 100;

    class MSlice;
    using List = std::list<MSlice*>;
    class MSlice : public M2DSliceStackSlice {
    public:
        using M2DSliceStackSlice::M2DSliceStackSlice;
        List::iterator position{};
        bool listed = false;
    };

    using M2DSliceStackCachingStrategyByKind::M2DSliceStackCachingStrategyByKind;

    void DeleteSlice(M2DSliceStackSlice* slice) override;
    bool BeginContoursOnDisk(M2DSliceStackSlice& slice) override;
    bool BeginVectorsOnDisk(M2DSliceStackSlice& slice) override;
    bool BeginPointsOnDisk(M2DSliceStackSlice& slice) override;

    // Slices listed over all stacks of this strategy.
    static size_t GetListedCount();

protected:
    M2DSliceStackSlice* NewSlice(const M2DSliceZRange& range) override;
    // Every kind alike: the whole slice.
    void TouchKind(M2DSliceStackSlice& slice, M2DSliceStackSlice::EKind kind) override;
};

class M2DSliceStackCachingStrategyZRange : public M2DSliceStackCachingStrategyByKind {
public:
    // Half the window, in internal units.
    static constexpr int32_t HALF_WINDOW = 60000;

    class MSlice : public M2DSliceStackSlice {
    public:
        using M2DSliceStackSlice::M2DSliceStackSlice;
    };

    using M2DSliceStackCachingStrategyByKind::M2DSliceStackCachingStrategyByKind;

    void DeleteSlice(M2DSliceStackSlice* slice) override;

    int32_t GetWindowLower(M2DSliceStackSlice::EKind kind) const { return m_lower[kind]; }
    int32_t GetWindowUpper(M2DSliceStackSlice::EKind kind) const { return m_upper[kind]; }

protected:
    M2DSliceStackSlice* NewSlice(const M2DSliceZRange& range) override;
    void TouchKind(M2DSliceStackSlice& slice, M2DSliceStackSlice::EKind kind) override;

private:
    std::array<std::map<int32_t, MSlice*>, 4> m_sets;
    std::array<int32_t, 4> m_lower{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    std::array<int32_t, 4> m_upper{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    std::array<M2DSliceTempFile::Ptr, 4> m_files;
};
