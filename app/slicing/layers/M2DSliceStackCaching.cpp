/*
 * Decides which slice components stay in memory and moves the others to temporary files, or drops
 * them when a source can supply them again. A load pins its component, pulls the slice from its
 * source if it has one, and then tells the strategy under the strategy lock. The strategy reads
 * the data back, marks the slice as recently used and parks others from the old end of its list or
 * outside its height window. The strategy lock may be held when the pull lock is wanted, so that
 * side only tries the pull lock. Slices share ownership of their strategy, while the strategies'
 * lists hold plain pointers that DeleteSlice must take out first.
 */
#include "slicing/layers/M2DSliceStackCaching.h"

#include <exception>
#include <mutex>
#include <type_traits>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "slicing/layers/M2DSliceStack.h"

// ---- locks ----

namespace {

// Runs the body and hands back what it threw: nothing may leave an OpenMP critical region.
std::exception_ptr Guarded(const std::function<void()>& body)
{
    try {
        body();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Called after the critical region has ended, so the exception travels on to the caller as if the
// body had run without a lock. A null pointer means that nothing was thrown.
void Rethrow(const std::exception_ptr& e)
{
    if (e)
        std::rethrow_exception(e);
}

#ifdef _OPENMP
// A nestable lock rather than a critical region: the strategies must be able to try it.
struct PullLock {
    PullLock() { omp_init_nest_lock(&lock); }
    omp_nest_lock_t lock;
};
omp_nest_lock_t* PullLockHandle()
{
    static PullLock* pull = new PullLock; // never destroyed: stacks may outlive statics
    return &pull->lock;
}
void AcquirePull() { omp_set_nest_lock(PullLockHandle()); }
bool TryPull() { return omp_test_nest_lock(PullLockHandle()) != 0; }
void ReleasePull() { omp_unset_nest_lock(PullLockHandle()); }
#else
std::recursive_mutex& PullMutex()
{
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}
void AcquirePull() { PullMutex().lock(); }
bool TryPull() { return PullMutex().try_lock(); }
void ReleasePull() { PullMutex().unlock(); }
#endif

// Releases the lock on unwinding too, so InPullLock can let exceptions pass straight through and
// needs no Guarded.
struct PullHold {
    PullHold() { AcquirePull(); }
    ~PullHold() { ReleasePull(); }
};

} // namespace

namespace SliceStackLocks {

void InStackLock(const std::function<void()>& body)
{
    std::exception_ptr e;
#pragma omp critical(SliceStackLock)
    e = Guarded(body);
    Rethrow(e);
}

// A named critical region cannot be entered twice by one thread: a body that gets here again waits
// for itself. Code that runs inside, such as TouchKind, therefore calls LoadFromTempFile and not
// Load, which would take this lock again.
void InStrategyLock(const std::function<void()>& body)
{
    std::exception_ptr e;
#pragma omp critical(SliceStrategyLock)
    e = Guarded(body);
    Rethrow(e);
}

// The lock is nestable, so a body may call Pull, AttachSource or DetachSource on the same thread.
void InPullLock(const std::function<void()>& body)
{
    PullHold hold;
    body();
}

} // namespace SliceStackLocks

// ---- stack slices ----

namespace {

// Each component kind of a slice, by number.
template <class F>
auto WithComponent(M2DSlice& s, M2DSliceStackSlice::EKind kind, F&& f)
{
    // All four branches are compiled for every f, and they must agree on one return type even
    // though a single branch runs.
    switch (kind) {
    case M2DSliceStackSlice::Contours: return f(s.GetContours());
    case M2DSliceStackSlice::Vectors: return f(s.GetVectors());
    case M2DSliceStackSlice::Points: return f(s.GetPoints());
    default: return f(s.GetAdditionalContours());
    }
}

// The stack's watcher sees what is about to leave memory; an edited or loading component is
// not parked, so it is not shown either.
void TellParking(M2DSliceStackSlice& s, M2DSliceStackSlice::EKind kind)
{
    if (M2DSliceStack* stack = s.GetSliceStack())
        if (s.IsLoaded(kind) && !s.IsEmpty(kind) && !s.IsPinned(kind))
            stack->TellParking(s, kind);
}

constexpr M2DSliceStackSlice::EKind kKinds[] = {M2DSliceStackSlice::Contours, M2DSliceStackSlice::Vectors,
                                                M2DSliceStackSlice::Points, M2DSliceStackSlice::AdditionalContours};

} // namespace

M2DSliceStackSlice::M2DSliceStackSlice(M2DSliceStack* stack, std::shared_ptr<I2DSliceStackCachingStrategy> strategy,
                                       const M2DSliceZRange& range)
    : M2DSlice(range), m_stack(stack), m_strategy(std::move(strategy))
{
}

M2DSliceStackSlice::~M2DSliceStackSlice() = default;

bool M2DSliceStackSlice::IsEmpty(EKind kind) const
{
    // The cast is there because WithComponent takes a mutable slice; the lambda just asks a
    // question. The other const queries below do the same.
    return WithComponent(const_cast<M2DSliceStackSlice&>(*this), kind, [](auto& c) { return c.IsEmpty(); });
}

bool M2DSliceStackSlice::IsPinned(EKind kind) const
{
    return WithComponent(const_cast<M2DSliceStackSlice&>(*this), kind, [](auto& c) { return c.IsPinned(); });
}

bool M2DSliceStackSlice::IsAnyPinned() const
{
    for (EKind k : kKinds)
        if (IsPinned(k))
            return true;
    return false;
}

bool M2DSliceStackSlice::IsLoaded(EKind kind) const
{
    return WithComponent(const_cast<M2DSliceStackSlice&>(*this), kind, [](auto& c) { return c.IsLoaded(); });
}

bool M2DSliceStackSlice::NeedsRecord(EKind kind) const
{
    return WithComponent(const_cast<M2DSliceStackSlice&>(*this), kind, [](auto& c) { return c.NeedsRecord(); });
}

bool M2DSliceStackSlice::LoadFromTempFile(EKind kind)
{
    return WithComponent(*this, kind, [](auto& c) { return c.LoadFromTempFile(); });
}

bool M2DSliceStackSlice::ParkInTempFile(EKind kind, const M2DSliceTempFile::Ptr& file)
{
    // Must come before the parking: the watcher reads the layer, which may be gone from memory
    // afterwards.
    TellParking(*this, kind);
    return WithComponent(*this, kind, [&file](auto& c) { return c.ParkInTempFile(file); });
}

size_t M2DSliceStackSlice::ParkAllInTempFile(EKind kind, const std::vector<M2DSliceStackSlice*>& slices,
                                             const M2DSliceTempFile::Ptr& file)
{
    if (slices.empty())
        return 0;
    for (M2DSliceStackSlice* s : slices)
        if (s)
            TellParking(*s, kind);
    // The first slice serves to find the component type for this kind; its own component is
    // collected in the loop like the others.
    return WithComponent(*slices.front(), kind, [&](auto& first) {
        using Component = M2DSliceComponent<std::remove_reference_t<decltype(first.GetLayer())>>;
        std::vector<Component*> components;
        components.reserve(slices.size());
        for (M2DSliceStackSlice* s : slices)
            components.push_back(WithComponent(*s, kind, [](auto& c) -> Component* {
                // WithComponent compiles this lambda for the components of the other kinds as
                // well, whose type may not fit the vector. Those branches yield null to satisfy
                // the compiler; at run time the kind is the same as for the first slice, so the
                // matching branch is taken.
                if constexpr (std::is_base_of_v<Component, std::remove_reference_t<decltype(c)>>)
                    return &c;
                else
                    return nullptr;
            }));
        return Component::ParkAllInTempFile(components, file);
    });
}

void M2DSliceStackSlice::Pin(EKind kind)
{
    WithComponent(*this, kind, [](auto& c) { c.Pin(); });
}

void M2DSliceStackSlice::Unpin(EKind kind)
{
    WithComponent(*this, kind, [](auto& c) { c.Unpin(); });
}

bool M2DSliceStackSlice::BeginOnDisk(EKind kind)
{
    bool r = false;
    // Run under the strategy lock because the strategy chooses the file, and that choice is shared
    // with the parking done in TouchKind.
    SliceStackLocks::InStrategyLock([&] {
        switch (kind) {
        case Contours: r = m_strategy->BeginContoursOnDisk(*this); break;
        case Vectors: r = m_strategy->BeginVectorsOnDisk(*this); break;
        case Points: r = m_strategy->BeginPointsOnDisk(*this); break;
        default: r = m_strategy->BeginAdditionalContoursOnDisk(*this); break;
        }
    });
    return r;
}

// Clearing m_pulled makes the next Pull copy the slice from the new source. With a null source
// Pull finds nothing to copy and leaves the components as they are.
void M2DSliceStackSlice::AttachSource(std::shared_ptr<ISource2DSlices> source, uint32_t index)
{
    SliceStackLocks::InPullLock([&] {
        m_source = std::move(source);
        m_hasSource = m_source != nullptr;
        m_sourceIndex = index;
        m_pulled = false;
    });
}

// From here on the components are the slice's own data. Pull returns at its first check and Forget
// refuses, so a strategy has to write changed data to a file before it may drop it.
void M2DSliceStackSlice::DetachSource()
{
    SliceStackLocks::InPullLock([&] {
        m_pulled = true;
        m_source.reset();
        m_hasSource = false;
        m_sourceIndex = 0;
    });
}

void M2DSliceStackSlice::Pull()
{
    // The first check spares a pulled slice the lock. It is repeated inside, because another
    // thread may have pulled while this one waited.
    if (m_pulled)
        return;
    SliceStackLocks::InPullLock([&] {
        if (m_pulled || !m_source)
            return;
        // Set before the copy, so that a nested Pull on this thread, which the nestable lock would
        // let in, returns at once and does not start a second copy.
        m_pulled = true;
        M2DSlice copy;
        m_source->SourceCheck();
        m_source->CountAccess();
        m_source->CopySlice(copy, m_sourceIndex);
        GetContours().AssignLayer(copy.GetContours().GetLayer(), true);
        GetVectors().AssignLayer(copy.GetVectors().GetLayer(), true);
        GetPoints().AssignLayer(copy.GetPoints().GetLayer(), true);
        GetAdditionalContours().AssignLayer(copy.GetAdditionalContours().GetLayer(), true);
        // One copy brings the four kinds together, so each is marked as loaded, including those
        // that came out empty.
        for (EKind k : kKinds)
            WithComponent(*this, k, [](auto& c) { c.SetLoaded(true); });
    });
}

// True when the data was dropped and a later Pull can fetch it again. False has several causes:
// the pull lock is busy, there is no source, or some kind is pinned. Callers ask HasSource to tell
// a slice that must be parked in a file from one to try again later.
bool M2DSliceStackSlice::Forget()
{
    // Only tried: a pulling thread may be waiting for the strategy lock we hold.
    if (!TryPull())
        return false;
    // A pin on one kind protects all four, since they are forgotten together and pulled together.
    const bool forget = m_source && !IsAnyPinned();
    if (forget) {
        m_pulled = false;
        for (EKind k : kKinds)
            WithComponent(*this, k, [](auto& c) { c.Forget(); });
    }
    ReleasePull();
    return forget;
}

bool M2DSliceStackSlice::Load(EKind kind)
{
    // Pinned from before the pull until the load is done, so no trim drops it meanwhile.
    Pin(kind);
    struct Unpinner {
        M2DSliceStackSlice* s;
        EKind k;
        ~Unpinner() { s->Unpin(k); }
    } unpin{this, kind};
    // Done before the strategy lock is taken, so a long copy from the source does not hold up
    // other slices' loads.
    Pull();
    SliceStackLocks::InStrategyLock([&] { m_strategy->Touch(*this, kind); });
    // Forgotten by another thread before our pin counted: pull again.
    Pull();
    // The strategies ignore the result of their own load in TouchKind, so success or failure is
    // reported from this call.
    return LoadFromTempFile(kind);
}

// The slice is pulled in full before it leaves its source, because kinds that were not edited
// could not be fetched afterwards. The pin keeps Forget from dropping the data between the pull
// and the detach; once detached, the edit can no longer be replaced by the source's copy.
void M2DSliceStackSlice::Changed(EKind kind)
{
    Pin(kind);
    Pull();
    DetachSource();
    Unpin(kind);
    switch (kind) {
    case Contours: M2DSlice::ContoursChanged(); break;
    case Vectors: M2DSlice::VectorsChanged(); break;
    case Points: M2DSlice::PointsChanged(); break;
    default: M2DSlice::AdditionalContoursChanged(); break;
    }
    if (m_stack)
        m_stack->InvalidateBounds();
}

// ---- strategies ----

namespace {

std::atomic<uint32_t> g_strategyCounter{1};

uint32_t NextStrategyNumber()
{
    // Example: when the counter stands at 9999, that value is passed over and the caller gets
    // 10000. Zero can come up only after the 32-bit counter has wrapped round.
    for (;;) {
        const uint32_t n = g_strategyCounter++;
        // The shared file's number is not a strategy's.
        if (n != M2DSliceTempFile::SHARED_FILE_STRATEGY && n != 0)
            return n;
    }
}

constexpr int64_t k4GiB = int64_t(1) << 32;

} // namespace

// An unknown type gives null, which the caller has to handle. The strategies must live in a
// shared_ptr, as they do here, because NewSlice and DeleteSlice use shared_from_this.
std::shared_ptr<I2DSliceStackCachingStrategy> I2DSliceStackCachingStrategy::Make(int type, M2DSliceStack* stack)
{
    switch (type) {
    case 0: return std::make_shared<M2DSliceStackCachingStrategyNoTempFiles>(stack);
    case 1: return std::make_shared<M2DSliceStackCachingStrategyMultipleTempFiles>(stack);
    case 2: return std::make_shared<M2DSliceStackCachingStrategySingleTempFile>(stack);
    case 3: return std::make_shared<M2DSliceStackCachingStrategyZRange>(stack);
    default: return nullptr;
    }
}

I2DSliceStackCachingStrategy::I2DSliceStackCachingStrategy(M2DSliceStack* stack)
    : m_stack(stack), m_number(NextStrategyNumber())
{
}

I2DSliceStackCachingStrategy::~I2DSliceStackCachingStrategy() = default;

M2DSliceStackSlice* I2DSliceStackCachingStrategy::NewSlice(const M2DSliceZRange& range)
{
    return new M2DSliceStackSlice(m_stack, shared_from_this(), range);
}

M2DSliceStackSlice* I2DSliceStackCachingStrategy::CreateSlice(int32_t height)
{
    return NewSlice(M2DSliceZRange(height));
}

void I2DSliceStackCachingStrategy::DeleteSlice(M2DSliceStackSlice* slice)
{
    // The slice may hold the last reference to this strategy.
    const auto self = shared_from_this();
    delete slice;
}

void I2DSliceStackCachingStrategy::Touch(M2DSliceStackSlice& slice, M2DSliceStackSlice::EKind kind)
{
    switch (kind) {
    case M2DSliceStackSlice::Contours: TouchContours(slice); break;
    case M2DSliceStackSlice::Vectors: TouchVectors(slice); break;
    case M2DSliceStackSlice::Points: TouchPoints(slice); break;
    default: TouchAdditionalContours(slice); break;
    }
}

// Gives the file that new records go to, replacing it once it has grown too large. Resetting the
// slot gives up this reference alone; the old file stays on disk while anything else shares it.
M2DSliceTempFile::Ptr I2DSliceStackCachingStrategy::CurrentFile(M2DSliceTempFile::Ptr& slot)
{
    if (slot) {
        const int64_t size = slot->GetSize();
        // The limit is made signed because GetSize may answer -1, which an unsigned comparison
        // would take for a huge size. A file of exactly 200000000 bytes is still used; one byte
        // more starts the next index.
        if (size > int64_t(M2DSliceTempFile::FILE_SIZE_LIMIT) || size >= k4GiB)
            slot.reset();
    }
    if (!slot)
        slot = M2DSliceTempFile::Create(m_number, m_fileIndex++);
    return slot;
}

void I2DSliceStackCachingStrategy::ParkKind(M2DSliceStackSlice& slice, M2DSliceStackSlice::EKind kind,
                                            M2DSliceTempFile::Ptr& slot)
{
    // An unchanged component is dropped without its file being looked at.
    if (!slice.IsEmpty(kind))
        slice.ParkInTempFile(kind, slice.NeedsRecord(kind) ? CurrentFile(slot) : nullptr);
}

// The file is chosen once for the whole batch, so a batch may carry it past the size limit; the
// next call to CurrentFile then starts a new one. When no slice needs a record, no file is asked
// for or created.
void I2DSliceStackCachingStrategy::ParkKinds(const std::vector<M2DSliceStackSlice*>& slices,
                                             M2DSliceStackSlice::EKind kind, M2DSliceTempFile::Ptr& slot)
{
    bool needsFile = false;
    for (M2DSliceStackSlice* s : slices)
        needsFile = needsFile || (!s->IsEmpty(kind) && s->NeedsRecord(kind));
    M2DSliceStackSlice::ParkAllInTempFile(kind, slices, needsFile ? CurrentFile(slot) : nullptr);
}

// ---- MultipleTempFiles ----

M2DSliceStackCachingStrategyMultipleTempFiles::~M2DSliceStackCachingStrategyMultipleTempFiles() = default;

M2DSliceStackSlice* M2DSliceStackCachingStrategyMultipleTempFiles::NewSlice(const M2DSliceZRange& range)
{
    auto* s = new MSlice(GetStack(), shared_from_this(), range);
    // The end iterators are placeholders. Whether a position may be used is told by the listed
    // flag of its kind.
    for (size_t k = 0; k < 4; ++k)
        s->position[k] = m_lists[k].end();
    return s;
}

// A slice can stand in up to four lists, one for each kind, and has to leave them all before it is
// deleted, or a later Trim would follow a dangling pointer.
void M2DSliceStackCachingStrategyMultipleTempFiles::DeleteSlice(M2DSliceStackSlice* slice)
{
    auto* s = static_cast<MSlice*>(slice);
    for (size_t k = 0; k < 4; ++k)
        if (s->listed[k]) {
            m_lists[k].erase(s->position[k]);
            s->listed[k] = false;
        }
    I2DSliceStackCachingStrategy::DeleteSlice(slice);
}

void M2DSliceStackCachingStrategyMultipleTempFiles::TouchKind(M2DSliceStackSlice& slice, M2DSliceStackSlice::EKind kind)
{
    // The cast holds because this strategy's NewSlice makes MSlice objects; a slice of another
    // strategy must not be passed in.
    auto& s = static_cast<MSlice&>(slice);
    s.LoadFromTempFile(kind);
    List& list = m_lists[kind];
    // Splicing moves the node without invalidating its iterator, so the stored position stays
    // right. The back of the list is the most recently used end.
    if (s.listed[kind])
        list.splice(list.end(), list, s.position[kind]);
    else
        s.position[kind] = list.insert(list.end(), &s);
    s.listed[kind] = true;
    Trim(kind);
}

// Trims to half the limit and not just below it, so that parking happens in batches and not on
// each touch. Example: with a limit of 100, the 101st entry starts a trim that goes on until 50
// are left, provided enough slices are neither pinned nor busy.
void M2DSliceStackCachingStrategyMultipleTempFiles::Trim(M2DSliceStackSlice::EKind kind)
{
    List& list = m_lists[kind];
    const size_t limit = m_limits[kind];
    if (list.size() <= limit)
        return;
    std::vector<M2DSliceStackSlice*> batch;
    // Pinned slices go to the back; each slice is looked at once at most.
    for (size_t visits = list.size(); list.size() > limit / 2 && visits > 0; --visits) {
        MSlice* f = list.front();
        // Forget drops the other kinds too, but the slice leaves this kind's list alone. Its
        // entries in the other lists stay until their own trims, where forgetting it again does no
        // harm.
        bool done = f->Forget();
        if (!done && !f->HasSource()) {
            if (f->IsPinned(kind)) {
                list.splice(list.end(), list, list.begin());
                continue;
            }
            // Parked together below; a failed write keeps the data (warned) and drops the
            // slice from the list.
            batch.push_back(f);
            done = true;
        }
        // A slice with a source that could not be forgotten now, because it is pinned or the pull
        // lock is busy. It is not written to a file, as its source still has the data.
        if (!done) {
            list.splice(list.end(), list, list.begin());
            continue;
        }
        // Cleared together with the removal, because pop_front makes the stored position invalid.
        f->listed[kind] = false;
        list.pop_front();
    }
    ParkKinds(batch, kind, m_files[kind]);
}

void M2DSliceStackCachingStrategyMultipleTempFiles::TrimAll()
{
    for (M2DSliceStackSlice::EKind k : kKinds)
        Trim(k);
}

// ---- SingleTempFile ----

namespace {

// The recency list of all stacks with this strategy (changed only under the strategy lock).
M2DSliceStackCachingStrategySingleTempFile::List& SharedList()
{
    // Not destroyed, so that slices deleted late in the program's shutdown can still take
    // themselves out.
    static auto* list = new M2DSliceStackCachingStrategySingleTempFile::List;
    return *list;
}

} // namespace

size_t M2DSliceStackCachingStrategySingleTempFile::GetListedCount()
{
    return SharedList().size();
}

M2DSliceStackSlice* M2DSliceStackCachingStrategySingleTempFile::NewSlice(const M2DSliceZRange& range)
{
    auto* s = new MSlice(GetStack(), shared_from_this(), range);
    s->position = SharedList().end();
    return s;
}

void M2DSliceStackCachingStrategySingleTempFile::DeleteSlice(M2DSliceStackSlice* slice)
{
    auto* s = static_cast<MSlice*>(slice);
    if (s->listed)
        SharedList().erase(s->position);
    s->listed = false;
    I2DSliceStackCachingStrategy::DeleteSlice(slice);
}

// Slices of all stacks with this strategy go to the process's shared file, which is asked for anew
// each time because it is replaced once it outgrows the size limit.
bool M2DSliceStackCachingStrategySingleTempFile::BeginContoursOnDisk(M2DSliceStackSlice& slice)
{
    return slice.GetContours().BeginOnDisk(M2DSliceTempFile::GetCurrentSharedFile());
}

bool M2DSliceStackCachingStrategySingleTempFile::BeginVectorsOnDisk(M2DSliceStackSlice& slice)
{
    return slice.GetVectors().BeginOnDisk(M2DSliceTempFile::GetCurrentSharedFile());
}

bool M2DSliceStackCachingStrategySingleTempFile::BeginPointsOnDisk(M2DSliceStackSlice& slice)
{
    return slice.GetPoints().BeginOnDisk(M2DSliceTempFile::GetCurrentSharedFile());
}

// Works on whole slices, whichever kind was asked for: all four are loaded, and one list entry
// stands for them. Because the list is shared, a touch in one stack can park slices of another.
void M2DSliceStackCachingStrategySingleTempFile::TouchKind(M2DSliceStackSlice& slice, M2DSliceStackSlice::EKind)
{
    auto& s = static_cast<MSlice&>(slice);
    for (M2DSliceStackSlice::EKind k : kKinds)
        s.LoadFromTempFile(k);
    List& list = SharedList();
    if (s.listed)
        list.splice(list.end(), list, s.position);
    else
        s.position = list.insert(list.end(), &s);
    s.listed = true;
    // Each entry is looked at once at most, so the loop ends even when everything is pinned; the
    // list then stays above LIMIT until a later touch.
    for (size_t visits = list.size(); list.size() > LIMIT && visits > 0; --visits) {
        MSlice* f = list.front();
        if (f->IsAnyPinned() || (!f->Forget() && f->HasSource())) {
            list.splice(list.end(), list, list.begin());
            continue;
        }
        if (!f->HasSource()) {
            M2DSliceTempFile::Ptr file;
            for (M2DSliceStackSlice::EKind k : kKinds) {
                // Fetched at the first kind that needs a record and kept for the rest of the
                // slice. Example: with unchanged contours and edited vectors, the contours are
                // parked with a null file, the vectors fetch the shared file, and the later kinds
                // are handed the same one.
                if (!file && f->NeedsRecord(k))
                    file = M2DSliceTempFile::GetCurrentSharedFile();
                f->ParkInTempFile(k, file);
            }
        }
        f->listed = false;
        list.pop_front();
    }
}

// ---- ZRange ----

M2DSliceStackSlice* M2DSliceStackCachingStrategyZRange::NewSlice(const M2DSliceZRange& range)
{
    return new MSlice(GetStack(), shared_from_this(), range);
}

void M2DSliceStackCachingStrategyZRange::DeleteSlice(M2DSliceStackSlice* slice)
{
    for (auto& set : m_sets) {
        const auto it = set.find(slice->GetHeight());
        // Sets are keyed by height, and emplace keeps the entry already there, so the one found
        // may belong to another slice of the same height and must then stay.
        if (it != set.end() && it->second == slice)
            set.erase(it);
    }
    I2DSliceStackCachingStrategy::DeleteSlice(slice);
}

// Keeps what lies within a height window and moves the window when a touch falls outside it.
// Example: with a half window of 100, a touch at 500 outside the old window sets it to 400..600.
// Touching 600 changes nothing; touching 601 moves it to 501..701 and parks the slice at 500
// unless it is pinned.
void M2DSliceStackCachingStrategyZRange::TouchKind(M2DSliceStackSlice& slice, M2DSliceStackSlice::EKind kind)
{
    auto& s = static_cast<MSlice&>(slice);
    const int32_t z = s.GetHeight();
    auto& set = m_sets[kind];
    set.emplace(z, &s);
    s.LoadFromTempFile(kind);
    if (z <= m_upper[kind] && z >= m_lower[kind])
        return;
    // Worked out in 64 bits and then clamped, since heights near the ends of the 32-bit range
    // would overflow: for z = 2147483647 the upper edge stays 2147483647.
    m_lower[kind] = int32_t(std::max<int64_t>(int64_t(z) - HALF_WINDOW, INT32_MIN));
    m_upper[kind] = int32_t(std::min<int64_t>(int64_t(z) + HALF_WINDOW, INT32_MAX));
    // Parked and dropped from the set; pinned slices stay for the next move.
    auto park = [&](auto from, auto to) {
        for (auto it = from; it != to;) {
            MSlice* f = it->second;
            if (f->IsPinned(kind)) {
                ++it;
                continue;
            }
            ParkKind(*f, kind, m_files[kind]);
            // Erasing yields the next entry, so the iterator is advanced here or in the pinned
            // branch, but not in the loop header.
            it = set.erase(it);
        }
    };
    // lower_bound and upper_bound leave slices lying exactly on an edge in the set, which agrees
    // with the inclusive test above.
    park(set.begin(), set.lower_bound(m_lower[kind]));
    park(set.upper_bound(m_upper[kind]), set.end());
}
