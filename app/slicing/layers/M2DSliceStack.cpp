/*
 * Owns slices in a map by height, with a vector of the same pointers derived from it for access by
 * position. Slices are made by the stack's current caching strategy but given back to the strategy
 * each slice names, since the two can differ. Look-ups hold the stack lock just long enough to
 * fetch pointers, and longer work such as computing bounds or clearing slices runs on a copied
 * list. The bounds are cached behind their own flag and computed again on demand.
 */
#include "slicing/layers/M2DSliceStack.h"

#include "common/MInternalUnits.h"
#include "slicing/layers/M2DSliceStackCaching.h"

using SliceStackLocks::InStackLock;
using SliceStackLocks::InStrategyLock;

namespace {
std::atomic<int> g_defaultStrategy{M2DSliceStack::MultipleTempFiles};
} // namespace

void M2DSliceStack::SetDefaultCachingStrategyType(int type)
{
    g_defaultStrategy = type;
}

int M2DSliceStack::GetDefaultCachingStrategyType()
{
    return g_defaultStrategy;
}

M2DSliceStack::M2DSliceStack()
    : m_fileParameters(std::make_unique<MSliceFileParameters>()),
      m_properties(std::make_unique<PersistentProperties>())
{
    m_options.length1 = m_options.length2 = int32_t(StdBase::MInternalUnits::Get() * 3.0 / 10.0);
    SetCachingStrategy(GetDefaultCachingStrategyType());
    // The default type is stored unchecked, and an unknown one yields no strategy. This fallback
    // is there because GetOrCreateSlice uses the strategy without testing it.
    if (!m_strategy)
        SetCachingStrategy(MultipleTempFiles);
}

M2DSliceStack::~M2DSliceStack()
{
    // The map holds plain pointers, so the slices have to be handed back explicitly.
    Clear();
}

int32_t M2DSliceStack::GetSliceThickness() const
{
    return m_properties->GetTyped<int32_t>(L"SliceThickness", 0);
}

void M2DSliceStack::SetSliceThickness(int32_t value)
{
    SetLongProperty(*m_properties, L"SliceThickness", value);
}

void M2DSliceStack::SetCachingStrategy(int type)
{
    if (auto strategy = I2DSliceStackCachingStrategy::Make(type, this))
        m_strategy = std::move(strategy);
}

std::vector<M2DSliceStackSlice*> M2DSliceStack::Slices()
{
    std::vector<M2DSliceStackSlice*> slices;
    InStackLock([&] {
        // Called only to refill the index, its result is not needed. Callers get a copy and can
        // walk it without holding the lock.
        SliceAt(0);
        slices = m_index;
    });
    return slices;
}

// Under the stack lock.
M2DSliceStackSlice* M2DSliceStack::SliceAt(uint32_t index) const
{
    // An empty index beside a filled map means it is out of date, and the map's order makes the
    // rebuilt one ascending. With 100 and 200 indexed, adding 300 appends, while adding 150
    // empties the index until the next look-up.
    if (m_index.empty() && !m_slices.empty()) {
        m_index.reserve(m_slices.size());
        for (const auto& [height, slice] : m_slices)
            m_index.push_back(slice);
    }
    return index < m_index.size() ? m_index[index] : nullptr;
}

uint32_t M2DSliceStack::GetSliceCount()
{
    uint32_t n = 0;
    InStackLock([&] { n = uint32_t(m_slices.size()); });
    return n;
}

M2DSlice* M2DSliceStack::GetSlice(uint32_t index)
{
    M2DSlice* s = nullptr;
    InStackLock([&] { s = SliceAt(index); });
    return s;
}

const M2DSlice* M2DSliceStack::GetSlice(uint32_t index) const
{
    const M2DSlice* s = nullptr;
    InStackLock([&] { s = SliceAt(index); });
    return s;
}

M2DSliceZRange M2DSliceStack::GetSliceZRange(uint32_t index)
{
    const M2DSlice* s = GetSlice(index);
    return s ? M2DSliceZRange(s->GetHeight()) : M2DSliceZRange();
}

void M2DSliceStack::CopySlice(M2DSlice& target, uint32_t index)
{
    // An index out of range leaves the target as it was.
    if (M2DSlice* s = GetSlice(index))
        s->CopyTo(target);
}

const M2DSliceBounds& M2DSliceStack::GetBounds()
{
    if (!m_boundsValid) {
        // Outside the stack lock: loading a slice may pull from another stack.
        M2DSliceBounds bounds;
        for (M2DSliceStackSlice* s : Slices()) {
            s->UpdateBounds();
            bounds.Add(s->GetBounds());
        }
        InStackLock([&] {
            // The bounds are stored before the flag is raised, so a reader that sees the flag does
            // not get the old value.
            m_bounds = bounds;
            m_boundsValid = true;
        });
    }
    return m_bounds;
}

// The height alone is the key. A slice already there is returned as it is, and the other fields of
// the range are ignored.
M2DSliceStackSlice* M2DSliceStack::GetOrCreateSlice(const M2DSliceZRange& range)
{
    M2DSliceStackSlice* slice = nullptr;
    InStackLock([&] {
        const auto it = m_slices.find(range.height);
        if (it != m_slices.end()) {
            slice = it->second;
            return;
        }
        // The strategy lock is taken inside the stack lock here. Taking them the other way round
        // elsewhere could deadlock.
        InStrategyLock([&] { slice = m_strategy->CreateSlice(range.height); });
        slice->SetZRange(range);
        try {
            m_slices.emplace(range.height, slice);
        } catch (...) {
            // Without its map entry nothing would refer to the slice any more, so it goes back to
            // its strategy before the exception travels on.
            auto* strategy = slice->GetStrategy();
            InStrategyLock([&] { strategy->DeleteSlice(slice); });
            throw;
        }
        // Slices arriving bottom up keep the index.
        if (!m_index.empty() && m_index.back()->GetHeight() < range.height)
            m_index.push_back(slice);
        else
            m_index.clear();
    });
    return slice;
}

M2DSliceStackSlice* M2DSliceStack::FindSlice(int32_t height)
{
    M2DSliceStackSlice* slice = nullptr;
    InStackLock([&] {
        const auto it = m_slices.find(height);
        slice = it == m_slices.end() ? nullptr : it->second;
    });
    return slice;
}

M2DSliceStackSlice* M2DSliceStack::FindSlice(int32_t height, bool create)
{
    M2DSliceStackSlice* slice = FindSlice(height);
    // The lock is released between the two calls, but GetOrCreateSlice searches again and so finds
    // a slice that another thread has added meanwhile.
    return slice || !create ? slice : GetOrCreateSlice(height);
}

void M2DSliceStack::AddSlice(M2DSlice& source, bool move)
{
    M2DSlice::Assign(*GetOrCreateSlice(source.GetHeight()), source, move);
}

void M2DSliceStack::AddSlice(M2DSlice& source)
{
    source.CopyTo(*GetOrCreateSlice(source.GetHeight()));
}

void M2DSliceStack::Clear()
{
    // Copied first, because emptying the map drops the stack's own pointers to the slices.
    const std::vector<M2DSliceStackSlice*> slices = Slices();
    // The slices leave the map before they are destroyed, so later look-ups cannot return one that
    // is being deleted.
    InStackLock([&] {
        m_index.clear();
        m_slices.clear();
    });
    for (M2DSliceStackSlice* s : slices) {
        s->Clear();
        // Asked of the slice, as SetCachingStrategy may have replaced the stack's strategy since
        // the slice was made.
        I2DSliceStackCachingStrategy* strategy = s->GetStrategy();
        InStrategyLock([&] { strategy->DeleteSlice(s); });
    }
    m_bounds = M2DSliceBounds();
    m_boundsValid = false;
}

void M2DSliceStack::SetParkWatcher(ParkWatcher watcher)
{
    InStrategyLock([&] { m_parkWatcher = std::move(watcher); });
}

void M2DSliceStack::TellParking(M2DSliceStackSlice& slice, int kind)
{
    // Takes no lock itself and relies on the caller holding the strategy lock, under which the
    // watcher is replaced.
    if (m_parkWatcher)
        m_parkWatcher(slice, kind);
}

void M2DSliceStack::Swap(M2DSliceStack& other)
{
    if (&other == this)
        return;
    // The lock is shared by all stacks, so one acquisition covers both sides and no locking order
    // between them is needed.
    InStackLock([&] {
        std::swap(m_bounds, other.m_bounds);
        // An atomic cannot go through std::swap, hence the detour through a local.
        const bool valid = m_boundsValid;
        m_boundsValid = other.m_boundsValid.load();
        other.m_boundsValid = valid;
        m_fileParameters.swap(other.m_fileParameters);
        std::swap(m_options, other.m_options);
        m_properties.swap(other.m_properties);
        m_slices.swap(other.m_slices);
        m_index.swap(other.m_index);
        m_strategy.swap(other.m_strategy);
    });
    // Strategies and slices still point at the stack they came from, so each is redirected to its
    // new owner.
    InStrategyLock([&] {
        for (M2DSliceStack* stack : {this, &other}) {
            if (stack->m_strategy)
                stack->m_strategy->SetStack(stack);
            for (const auto& [height, slice] : stack->m_slices) {
                slice->SetSliceStack(stack);
                // A slice may belong to an older strategy than the stack's current one, which the
                // call above would not reach.
                slice->GetStrategy()->SetStack(stack);
            }
        }
    });
}
