#include "visual/Dependency.h"

#include <algorithm>
#include <unordered_set>

#include "visual/Axis.h"
#include "visual/ObjectChunks.h"

namespace vis {

using namespace chunks;

namespace {

MDynBase* MakeDependency()
{
    return new MDependency;
}

bool Holds(const std::vector<MHDynBase>& list, const MDynBase* object)
{
    return std::any_of(list.begin(), list.end(), [&](const MHDynBase& h) { return h.Get() == object; });
}

// Drops the first handle to object.
void RemoveFirst(std::vector<MHDynBase>& list, const MDynBase* object)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const MHDynBase& h) { return h.Get() == object; });
    if (it != list.end())
        list.erase(it);
}

// A count, then that many references behind "MD"; objects that cannot be named are left out.
bool WriteLinkList(MFile& file, const std::vector<MHDynBase>& list)
{
    const auto n = std::count_if(list.begin(), list.end(), [](const MHDynBase& h) { return Referable(h) != nullptr; });
    if (!Put(file, int32_t(n)))
        return false;
    for (const MHDynBase& h : list)
        if (MUID* object = Referable(h))
            if (!PutBytes(file, "MD", 2) || !object->WriteReference(file))
                return false;
    return true;
}

// A count of 16-byte references, bounded by the bytes left before end.
bool ReadLinkCount(MFile& file, int64_t end, int32_t& n)
{
    return Get(file, n) && n >= 0 && n <= (end - file.TELL()) / 16;
}

bool ReadMarker(MFile& file)
{
    char marker[2];
    return GetBytes(file, marker, 2) && marker[0] == 'M' && marker[1] == 'D';
}

} // namespace

const MDynClassInfo& MDependency::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "MDependency", "MDEPD", 2, 0, &MakeDependency, "MUID");
    return info;
}

MUID* Referable(const MHDynBase& handle)
{
    auto* object = dynamic_cast<MUID*>(handle.Get());
    return object && !object->GetClassInfo().Tag().empty() ? object : nullptr;
}

void DetachGraph(const std::vector<MHDynBase>& objects)
{
    std::vector<MHDynBase> todo(objects);
    std::vector<MHDynBase> reached;
    std::unordered_set<const MDynBase*> seen;
    while (!todo.empty()) {
        MHDynBase next = std::move(todo.back());
        todo.pop_back();
        auto* links = dynamic_cast<MDependency*>(next.Get());
        if (!links || !seen.insert(next.Get()).second)
            continue;
        todo.insert(todo.end(), links->Sources().begin(), links->Sources().end());
        todo.insert(todo.end(), links->Dependents().begin(), links->Dependents().end());
        reached.push_back(std::move(next));
    }
    for (const MHDynBase& object : reached)
        dynamic_cast<MDependency&>(*object).RemoveAllSources();
}

MDependency::~MDependency()
{
    RemoveAllSources();
}

void MDependency::AddSource(const MHDynBase& source)
{
    if (!source)
        return;
    m_sources.push_back(source);
    if (auto* links = dynamic_cast<MDependency*>(source.Get()))
        links->m_dependents.emplace_back(this);
}

void MDependency::RemoveAllSources()
{
    for (const MHDynBase& source : m_sources)
        if (auto* links = dynamic_cast<MDependency*>(source.Get()))
            RemoveFirst(links->m_dependents, this);
    linkValue1 = 0;
    linkValue2 = 0;
    changed = 1;
    // Cleared through a local list: releasing a source may end objects that look back here.
    std::vector<MHDynBase> dropped;
    dropped.swap(m_sources);
}

void MDependency::DropLinks()
{
    RemoveAllSources();
    for (const MHDynBase& dependent : m_dependents)
        if (auto* links = dynamic_cast<MDependency*>(dependent.Get()))
            RemoveFirst(links->m_sources, this);
    std::vector<MHDynBase> dropped;
    dropped.swap(m_dependents);
}

void MDependency::CopyFrom(const MDynBase& source)
{
    MUID::CopyFrom(source);
    if (const auto* links = dynamic_cast<const MDependency*>(&source))
        changed = links->changed;
    linkValue2 = 0;
}

void MDependency::CopySharingSources(const MDynBase& source)
{
    CopyFrom(source);
    if (const auto* links = dynamic_cast<const MDependency*>(&source)) {
        linkValue2 = links->linkValue2;
        for (const MHDynBase& s : std::vector<MHDynBase>(links->m_sources))
            AddSource(s);
    }
}

void MDependency::CopyWithNewSources(const MDynBase& source, std::vector<MHDynBase>* newSources)
{
    // Each upstream object and its copy; the handles of the links keep the copies alive.
    std::map<const MDynBase*, MDynBase*> copies{{&source, this}};
    CopyUpstream(source, newSources, copies);
}

void MDependency::CopyUpstream(const MDynBase& source, std::vector<MHDynBase>* newSources,
                               std::map<const MDynBase*, MDynBase*>& copies)
{
    CopyFrom(source);
    const auto* links = dynamic_cast<const MDependency*>(&source);
    if (!links)
        return;
    linkValue2 = links->linkValue2;
    for (const MHDynBase& upstream : std::vector<MHDynBase>(links->m_sources)) {
        const auto seen = copies.find(upstream.Get());
        if (seen != copies.end()) {
            const MHDynBase shared(seen->second); // a ring or a shared source: one copy serves every link
            AddSource(shared);
            if (newSources)
                newSources->push_back(shared);
            continue;
        }
        MHDynBase copy;
        copy.Create(upstream->GetClassInfo());
        if (!copy)
            continue;
        copies[upstream.Get()] = copy.Get();
        AddSource(copy);
        if (newSources)
            newSources->push_back(copy);
        if (auto* next = dynamic_cast<MDependency*>(copy.Get()))
            next->CopyUpstream(*upstream, nullptr, copies);
        else
            copy->CopyFrom(*upstream);
    }
}

bool MDependency::WriteDependencyPart(MFile& file)
{
    return WriteClassChunk(file, *this, ClassInfo(), nullptr, [&](MFile& f) {
        return Put(f, linkValue1) && Put(f, linkValue2) && WriteLinkList(f, m_sources) && WriteLinkList(f, m_dependents);
    });
}

bool MDependency::Write(MFile& file)
{
    return WriteDependencyPart(file);
}

bool MDependency::Read(MFile& file)
{
    return ReadDependencyPart(file);
}

bool MDependency::ReadDependencyPart(MFile& file)
{
    return ReadClassChunk(file, ClassInfo(), {}, [&](MFile& f, int64_t end) {
        if (ReadLinkFields(f, end))
            return true;
        // A half-read object leaves no links behind: they would keep it and its partners
        // alive with nobody holding either.
        DropLinks();
        return false;
    });
}

bool MDependency::ReadLinkFields(MFile& file, int64_t end)
{
    int32_t v1 = 0, v2 = 0;
    if (!Get(file, v1) || !Get(file, v2))
        return false;
    // The old lists live until the new ones are read: their objects may be named again.
    const std::vector<MHDynBase> keptSources = std::move(m_sources);
    const std::vector<MHDynBase> keptDependents = std::move(m_dependents);
    m_sources.clear();
    m_dependents.clear();
    linkValue1 = v1;
    linkValue2 = v2;

    int32_t n = 0;
    if (!ReadLinkCount(file, end, n))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        MHDynBase source;
        // A source of a class this program does not know cannot be linked: the object fails.
        // A class that cannot be made (abstract) cannot be linked either.
        if (!ReadMarker(file) || !MUID::ReadReference(file, source) || !source)
            return false;
        // A link to itself would keep the object alive for ever.
        if (source.Get() == this)
            continue;
        if (auto* links = dynamic_cast<MDependency*>(source.Get()))
            if (!Holds(links->m_dependents, this))
                links->m_dependents.emplace_back(this);
        m_sources.push_back(std::move(source));
    }
    int32_t m = 0;
    if (!ReadLinkCount(file, end, m))
        return false;
    for (int32_t i = 0; i < m; ++i) {
        MHDynBase dependent;
        if (!ReadMarker(file))
            return false;
        // The count was bounded by the bytes left, so a false here is an unknown class:
        // that dependent is dropped.
        if (!MUID::ReadReference(file, dependent) || !dependent || dependent.Get() == this ||
            Holds(m_dependents, dependent.Get()))
            continue;
        if (auto* links = dynamic_cast<MDependency*>(dependent.Get()))
            if (!Holds(links->m_sources, this))
                links->m_sources.emplace_back(this);
        m_dependents.push_back(std::move(dependent));
    }
    return true;
}

} // namespace vis
