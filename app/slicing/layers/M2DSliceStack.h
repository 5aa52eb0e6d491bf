#pragma once
// Slice stacks: the slices of a sliced or imported part keyed by height, the parameters of
// the slice file they came from, a set of persistent properties and the caching strategy
// that creates the slices and keeps the memory they use bounded. Producers fill a stack
// through ITarget2DSlices, consumers read it through ISource2DSlices / ISliceContainer.
//
// Stacks may be filled and read from parallel loops: every look-up, insertion and index
// rebuild of any stack runs under the process-wide stack lock, every call into a caching
// strategy under the strategy lock (taken inside the stack lock when a slice is created).
// Reading a slice's geometry is not locked.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/MSliceFileParameters.h"
#include "slicing/properties/PersistentProperties.h"

class I2DSliceStackCachingStrategy;
class M2DSliceStackSlice;

// Handed out by the stack, never read by it: a flag and two lengths (0.3 mm each).
struct M2DSliceStackOptions {
    bool flag = true;
    int32_t length1 = 0;
    int32_t length2 = 0;
};

class ISource2DSlices {
public:
    virtual ~ISource2DSlices() = default;
    // The "SliceThickness" property, 0 when missing, of another type or deleted.
    virtual int32_t GetSliceThickness() const = 0;
    virtual PersistentProperties& GetProperties() = 0;
    virtual MSliceFileParameters& GetFileParameters() = 0;
    virtual M2DSliceStackOptions& GetSliceStackOptions() = 0;
    virtual const M2DSliceBounds& GetBounds() = 0;
    // Asked before a slice is copied out of the source by a pulling slice.
    virtual bool SourceCheck() = 0;
    virtual uint32_t GetSize() { return GetSliceCount(); }
    virtual uint32_t GetSliceCount() = 0;
    // The height of the slice at the index with placement 2, reported Z 1, thickness 0.
    virtual M2DSliceZRange GetSliceZRange(uint32_t index) = 0;
    virtual void CopySlice(M2DSlice& target, uint32_t index) = 0;
    virtual void ReservedSource() {}

    // Counted by slices that pull their content from this source.
    void CountAccess() { ++m_accessCounter; }
    uint32_t GetAccessCounter() const { return m_accessCounter; }

private:
    std::atomic<uint32_t> m_accessCounter{0};
};

class ITarget2DSlices {
public:
    virtual ~ITarget2DSlices() = default;
    virtual PersistentProperties& GetProperties() = 0;
    virtual MSliceFileParameters& GetFileParameters() = 0;
    virtual M2DSliceStackOptions& GetSliceStackOptions() = 0;
    // Before the first slice of a transfer.
    virtual bool BeginSlices() { return true; }
    // The content of the slice at the source's height becomes the source's (moved or copied).
    virtual void AddSlice(M2DSlice& source, bool move) = 0;
    virtual void AddSlice(M2DSlice& source) = 0;
    // A transfer ended without success; what was added stays.
    virtual bool AbortSlices() { return true; }
};

class ISliceContainer : public ISource2DSlices, public ITarget2DSlices {
public:
    // The slice at the index in ascending height; null outside.
    virtual M2DSlice* GetSlice(uint32_t index) = 0;
    virtual const M2DSlice* GetSlice(uint32_t index) const = 0;
};

class M2DSliceStack : public ISliceContainer, public ISAXReference {
public:
    enum ECachingStrategy { NoTempFiles = 0, MultipleTempFiles = 1, SingleTempFile = 2, ZRange = 3 };
    // The strategy of stacks made from now on (1 at first).
    static void SetDefaultCachingStrategyType(int type);
    static int GetDefaultCachingStrategyType();

    M2DSliceStack();
    M2DSliceStack(const M2DSliceStack&) = delete;
    M2DSliceStack& operator=(const M2DSliceStack&) = delete;
    ~M2DSliceStack() override;

    int32_t GetSliceThickness() const override;
    PersistentProperties& GetProperties() override { return *m_properties; }
    MSliceFileParameters& GetFileParameters() override { return *m_fileParameters; }
    M2DSliceStackOptions& GetSliceStackOptions() override { return m_options; }
    const M2DSliceBounds& GetBounds() override;
    bool SourceCheck() override { return true; }
    uint32_t GetSliceCount() override;
    M2DSliceZRange GetSliceZRange(uint32_t index) override;
    void CopySlice(M2DSlice& target, uint32_t index) override;
    M2DSlice* GetSlice(uint32_t index) override;
    const M2DSlice* GetSlice(uint32_t index) const override;
    void AddSlice(M2DSlice& source, bool move) override;
    void AddSlice(M2DSlice& source) override;

    // Types 0 to 3 make a new strategy for this stack; others change nothing. Slices made
    // before keep theirs.
    void SetCachingStrategy(int type);
    const std::shared_ptr<I2DSliceStackCachingStrategy>& GetCachingStrategy() const { return m_strategy; }

    // The slice at the range's height, made by the strategy with all of the range's fields
    // when there is none.
    M2DSliceStackSlice* GetOrCreateSlice(const M2DSliceZRange& range);
    M2DSliceStackSlice* GetOrCreateSlice(int32_t height) { return GetOrCreateSlice(M2DSliceZRange(height)); }
    M2DSliceStackSlice* FindSlice(int32_t height);
    M2DSliceStackSlice* FindSlice(int32_t height, bool create);

    // Every slice cleared and handed to its strategy, lowest first.
    void Clear();
    // Exchanges everything, then tells strategies and slices their new stack.
    void Swap(M2DSliceStack& other);
    void SetSliceThickness(int32_t value);
    // A slice changed: the bounds are computed again when next asked.
    void InvalidateBounds() { m_boundsValid = false; }

    // Told of each non-empty slice component (kind as M2DSliceStackSlice::EKind) the caching
    // strategy is about to park while its content is still in memory, under the strategy
    // lock: a reader may summarise its layers as they go by rather than load them back
    // afterwards. It stays with this stack object (Swap does not exchange it); an empty
    // function removes it.
    using ParkWatcher = std::function<void(M2DSliceStackSlice& slice, int kind)>;
    void SetParkWatcher(ParkWatcher watcher);
    void TellParking(M2DSliceStackSlice& slice, int kind);

private:
    // The slices in ascending height, the index rebuilt when needed (under the stack lock).
    std::vector<M2DSliceStackSlice*> Slices();
    M2DSliceStackSlice* SliceAt(uint32_t index) const;

    M2DSliceBounds m_bounds;
    std::atomic<bool> m_boundsValid{false};
    std::unique_ptr<MSliceFileParameters> m_fileParameters;
    M2DSliceStackOptions m_options;
    std::unique_ptr<PersistentProperties> m_properties;
    std::map<int32_t, M2DSliceStackSlice*> m_slices;
    mutable std::vector<M2DSliceStackSlice*> m_index;
    std::shared_ptr<I2DSliceStackCachingStrategy> m_strategy;
    ParkWatcher m_parkWatcher;
};
