/*
 * Debug builds record in one process-wide map which owner holds which scratch byte of which mesh.
 * A claim enters itself through Take when constructed and leaves through Give when destroyed; a
 * nested claim by the same `who` only raises a depth.
 */
#include "kernel/mesh/elements/MStlScratchClaim.h"

#ifndef NDEBUG
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct Holder {
    // Only the pointer is kept, so the owner's name must outlive the claim.
    const char* owner;
    const void* who;
    unsigned depth;
};

using Key = std::pair<const MStlBase*, MStlScratch>;

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

// Callers hold Lock() while they use the map.
std::map<Key, Holder>& Holders()
{
    static std::map<Key, Holder> holders;
    return holders;
}

const char* ByteName(MStlScratch byte)
{
    return byte == MStlScratch::TriangleByte ? "triangle scratch byte" : "point state byte";
}

} // namespace

void MStlScratchClaim::Take(const char* owner, const void* who)
{
    if (!m_mesh)
        return;
    std::lock_guard<std::mutex> guard(Lock());
    auto [it, fresh] = Holders().try_emplace(Key{m_mesh, m_byte}, Holder{owner, who, 1});
    if (fresh)
        return;
    if (it->second.who == who) {
        ++it->second.depth;
        return;
    }
    std::fprintf(stderr, "%s of mesh %p already claimed by %s when %s claims it\n", ByteName(m_byte),
                 static_cast<const void*>(m_mesh), it->second.owner, owner);
    std::abort();
}

void MStlScratchClaim::Give()
{
    if (!m_mesh)
        return;
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Holders().find(Key{m_mesh, m_byte});
    // Two nested claims give depth 2; the entry goes when the second Give brings it to 0.
    if (it != Holders().end() && --it->second.depth == 0)
        Holders().erase(it);
}

const char* MStlScratchClaim::OwnerOf(const MStlBase* mesh, MStlScratch byte)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Holders().find(Key{mesh, byte});
    return it == Holders().end() ? nullptr : it->second.owner;
}
#endif
