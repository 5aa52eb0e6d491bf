/*
 * Gathers the text of a history entry while an action runs and writes it when the action's scope
 * ends. HistoryManager keeps at most one open event per history; a scope opens that event or joins
 * the one already there, adds lines to it and commits it in its destructor. Each event has a
 * serial, by which a scope notices that its event was closed elsewhere. The record functions
 * further down are short uses of these scopes, and the recorder installed at the end lets the
 * database call two of them.
 */
#include "model/scene/database/History.h"

#include <set>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/projectmodel/Object.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/UniquePart.h"

namespace CorvanCore {

// ---- events ----

void IHistoryEvent::CopyTo(IHistoryEvent& other) const
{
    // All texts are read before the first is set, so an event copied onto itself keeps them. The
    // target's own description is replaced, not extended.
    const std::wstring name = GetName(), caption = GetCaption(), description = GetDescription();
    other.SetName(name);
    other.SetCaption(caption);
    other.ReplaceDescription(description);
}

// ---- the manager ----

HistoryManager::HistoryManager()
{
    SetEnabled(true);
}

HistoryManager& HistoryManager::Instance()
{
    // Lives to the end of the process: events still open then are dropped unwritten.
    static auto* manager = new HistoryManager();
    return *manager;
}

bool HistoryManager::IsRecordingEnabled() const
{
    // Nothing is remembered from the time an event was opened: what counts is the setting at the
    // moment of the commit or copy.
    return GetPreference<bool>(L"General/History", L"enable_history", m_recording);
}

IHistoryEvent* HistoryManager::GetOrCreateEvent(MHistory* history)
{
    Open& slot = m_open[history];
    if (!slot.event) {
        slot.event = std::make_unique<EmptyEvent>();
        // A later event may get the address of a deleted one, and the serial tells them apart: a
        // scope that holds serial 7 does not take an event with serial 8 for its own.
        slot.serial = ++m_lastSerial;
    }
    return slot.event.get();
}

IHistoryEvent* HistoryManager::GetOpenEvent(MHistory* history) const
{
    auto it = m_open.find(history);
    return it == m_open.end() ? nullptr : it->second.event.get();
}

HistoryManager::OpenEvents::iterator HistoryManager::FindEntry(const IHistoryEvent* event)
{
    // Few events are open at a time: one per history the running action touches.
    for (auto it = m_open.begin(); it != m_open.end(); ++it)
        if (event && it->second.event.get() == event)
            return it;
    return m_open.end();
}

HistoryManager::OpenEvents::const_iterator HistoryManager::FindEntry(const IHistoryEvent* event) const
{
    for (auto it = m_open.begin(); it != m_open.end(); ++it)
        if (event && it->second.event.get() == event)
            return it;
    return m_open.end();
}

bool HistoryManager::ContainsEvent(const IHistoryEvent* event) const
{
    return FindEntry(event) != m_open.end();
}

uint64_t HistoryManager::GetSerial(const IHistoryEvent* event) const
{
    auto it = FindEntry(event);
    return it == m_open.end() ? 0 : it->second.serial;
}

bool HistoryManager::IsOpen(const IHistoryEvent* event, uint64_t serial) const
{
    auto it = FindEntry(event);
    return it != m_open.end() && it->second.serial == serial;
}

void HistoryManager::CommitEvent(IHistoryEvent* event)
{
    auto it = FindEntry(event);
    if (it == m_open.end())
        return;
    MHistory* history = it->first;
    // The event leaves the map before it is written, so a scope that still points to it finds it
    // closed and a new event can open for the history. With recording off or a null history it is
    // dropped unwritten; either way it dies at the end of this function.
    std::unique_ptr<IHistoryEvent> owned = std::move(it->second.event);
    m_open.erase(it);
    if (history && IsRecordingEnabled()) {
        const EventKeyGen keys(owned.get());
        MHistoryEventScope writer(history, keys);
        writer.SetComment(owned->GetDescription());
        writer.Close();
    }
}

void HistoryManager::DiscardEvent(IHistoryEvent* event)
{
    auto it = FindEntry(event);
    if (it != m_open.end())
        m_open.erase(it);
}

void HistoryManager::CopyOpenEvent(MHistory* target, MHistory* source)
{
    if (target == source)
        return;
    // Without an open event at the source none is made at the target. The source event stays put
    // when the map grows, since the map holds it by pointer.
    if (IHistoryEvent* from = GetOpenEvent(source))
        from->CopyTo(*GetOrCreateEvent(target));
}

namespace HistoryUtilities {

namespace {

std::wstring GuidText(const MStlRevisionSystem::MGuid& guid)
{
    return guid.ToString();
}

MStlRevisionSystem::MIDCard* MeshCard(MStlBase* mesh)
{
    return mesh ? MStlRevisionSystem::GetIDCard(mesh) : nullptr;
}

class PlatformRecorder : public IPlatformHistoryRecorder {
public:
    void RecordPartAddedToPlatform(DataSet& set, Part& part) override
    {
        HistoryUtilities::RecordPartAddedToPlatform(&set, &part);
    }
    void RecordPartRemovedFromPlatform(DataSet& set, Part& part) override
    {
        HistoryUtilities::RecordPartRemovedFromPlatform(&set, &part);
    }
};

} // namespace

MHistory* GetMeshHistory(MStlBase* mesh)
{
    MStlRevisionSystem::MIDCard* card = MeshCard(mesh);
    return card ? card->history : nullptr;
}

MHistory* GetPlatformHistory(DataSet* set)
{
    MStlRevisionSystem::MIDCard* card = set ? GetOrCreateDataSetIDCard(*set) : nullptr;
    return card ? card->history : nullptr;
}

std::wstring MakeParameterLine(const std::wstring& label, const std::wstring& value)
{
    // The closing line break lets results be appended one after another: label From and value X
    // give [From] = X on a line of its own.
    return L"[" + label + L"] = " + value + L"\n";
}

// ---- scopes ----

void ScopedEventBase::Open(MHistory* history, const MHistoryEvent::IKeyGen* keys)
{
    if (!history)
        return;
    // A scope opened while another is open on the same history shares its event and, given keys,
    // renames it. The one that ends first commits the text of both; the other then finds the event
    // closed and writes nothing.
    m_event = HistoryManager::Instance().GetOrCreateEvent(history);
    m_serial = HistoryManager::Instance().GetSerial(m_event);
    if (keys) {
        const wchar_t* key = keys->GetKey();
        m_event->SetName(key ? key : L"");
        m_event->SetCaption(keys->GetDisplayName());
    }
}

bool ScopedEventBase::IsEventOpen() const
{
    return m_event && HistoryManager::Instance().IsOpen(m_event, m_serial);
}

void ScopedEventBase::CommitNow()
{
    if (IsEventOpen())
        HistoryManager::Instance().CommitEvent(m_event);
    m_event = nullptr;
}

void ScopedEventBase::SetDescription(const std::wstring& text)
{
    // Adds to the text in spite of the method's name; the records of several lines build on that.
    if (IsEventOpen())
        m_event->AppendDescription(text);
}

void ScopedEventBase::ReplaceDescription(const std::wstring& text)
{
    if (IsEventOpen())
        m_event->ReplaceDescription(text);
}

ScopedOperationEvent::ScopedOperationEvent(MStlBase* mesh, int32_t type)
{
    const MStlEventKeyGen keys(type);
    Open(GetMeshHistory(mesh), &keys);
}

ScopedOperationEvent ScopedOperationEvent::ScopedOperationEventForPart(Part* part, int32_t type)
{
    // Returned without a copy or move, as C++17 guarantees; a temporary's destructor would commit
    // the event before the caller could use it.
    return ScopedOperationEvent(part ? part->GetStl() : nullptr, type);
}

ScopedOperationEvent::~ScopedOperationEvent()
{
    CommitNow();
}

void ScopedOperationEvent::Close()
{
    CommitNow();
}

void ScopedOperationEvent::Discard()
{
    // Once the event is gone the destructor has nothing to commit. If the event was shared, the
    // other scope's text is lost too.
    if (IsEventOpen())
        HistoryManager::Instance().DiscardEvent(m_event);
    m_event = nullptr;
}

ScopedPlatformEvent::ScopedPlatformEvent(DataSet* set, int32_t type)
{
    const MPlatformEventKeyGen keys(type);
    Open(GetPlatformHistory(set), &keys);
}

ScopedPlatformEvent::~ScopedPlatformEvent()
{
    CommitNow();
}

ScopedUserDefEvent::ScopedUserDefEvent(MStlRevisionSystem::MIDCard* card)
{
    // Opened without keys, because the name comes from m_comment, which is read only when the
    // scope ends.
    Open(card ? card->history : nullptr, nullptr);
}

ScopedUserDefEvent::~ScopedUserDefEvent()
{
    if (IsEventOpen()) {
        const MUserDefinedEventKeyGen keys(m_comment);
        m_event->SetName(keys.GetKey());
        m_event->SetCaption(keys.GetDisplayName());
        HistoryManager::Instance().CommitEvent(m_event);
    }
    m_event = nullptr;
}

BatchOfScopedEvents::BatchOfScopedEvents(const std::vector<Part*>& parts, int32_t type)
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    // Parts that share a mesh lead to the same main part, so the set leaves one scope per mesh:
    // three platform copies of one mesh and one of another open two. Parts without a main part are
    // passed over. The order goes by reference, not by address.
    std::set<Part*, UndoPersistOrder> mains;
    for (Part* p : parts)
        if (Part* main = Database::FindMainPart(p, db))
            mains.insert(main);
    for (Part* main : mains)
        m_events.push_back(std::make_unique<ScopedOperationEvent>(main->GetStl(), type));
}

BatchOfScopedEvents::~BatchOfScopedEvents()
{
    while (!m_events.empty())
        m_events.pop_front();
}

void BatchOfScopedEvents::SetDescription(const std::wstring& text)
{
    for (auto& e : m_events)
        e->SetDescription(text);
}

void BatchOfScopedEvents::Discard()
{
    // Discarded before the clear, whose destructors would otherwise commit them.
    for (auto& e : m_events)
        e->Discard();
    m_events.clear();
}

HistoryWriterForFixWizard::HistoryWriterForFixWizard()
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    if (DataSet* set = db ? db->GetActiveDataSet() : nullptr)
        for (uint32_t i = 0; i < set->GetItemCount(); ++i)
            if (auto* part = dynamic_cast<Part*>(set->GetItem(i)); part && part->IsSelected())
                m_parts.push_back(part);
    // The parts are kept by plain pointer and used again in the destructor, so they must outlive
    // this object.
    m_batch = std::make_unique<BatchOfScopedEvents>(m_parts, 14);
}

HistoryWriterForFixWizard::~HistoryWriterForFixWizard()
{
    m_batch.reset();
    // Scopes opened by the pages against the same meshes end with the wizard too.
    CloseOpenEventsOfMainParts(m_parts);
}

void HistoryWriterForFixWizard::SetDescription(const std::wstring& text)
{
    m_batch->SetDescription(text);
}

void RecordOperationEventForParts(const std::wstring& description, const std::vector<Part*>& parts)
{
    std::vector<Part*> distinct;
    CollectDistinctMeshes(distinct, parts);
    for (Part* part : distinct) {
        if (!part->GetStl())
            continue;
        // The scope ends with each turn of the loop, so each mesh's event is committed at once. An
        // event already open for that mesh is joined, renamed and committed here.
        ScopedOperationEvent event(part->GetStl(), 56);
        event.SetDescription(description);
    }
}

void RecordPlatformEventForDataSets(const std::wstring& description, const std::vector<DataSet*>& sets)
{
    for (DataSet* set : sets) {
        if (!set)
            continue;
        ScopedPlatformEvent event(set, 10);
        event.SetDescription(description);
    }
}

void CloseOpenEventsOfMainParts(const std::vector<Part*>& parts)
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    std::set<Part*> mains;
    for (Part* p : parts)
        if (Part* main = Database::FindMainPart(p, db))
            mains.insert(main);
    HistoryManager& manager = HistoryManager::Instance();
    for (Part* main : mains)
        if (IHistoryEvent* open = manager.GetOpenEvent(GetMeshHistory(main->GetStl())))
            manager.CommitEvent(open);
}

IHistoryEvent* TransferOpenEvent(MStlBase* source, MStlBase* target)
{
    HistoryManager& manager = HistoryManager::Instance();
    MHistory* to = GetMeshHistory(target);
    // The event at the source stays open, as only its texts are copied. With the same mesh on both
    // sides its open event is simply returned.
    if (source != target)
        manager.CopyOpenEvent(to, GetMeshHistory(source));
    return to ? manager.GetOpenEvent(to) : nullptr;
}

void RecordDataSetCreation(DataSet* created, DataSet* source)
{
    if (!created)
        return;
    ScopedPlatformEvent event(created, source ? 18 : 1);
    if (source) {
        MStlRevisionSystem::MIDCard* card = GetOrCreateDataSetIDCard(*source);
        event.SetDescription(MakeParameterLine(L"From", card ? GuidText(card->globalGuid) : L""));
    }
}

// ---- history copies ----

void CopyHistoryFromCard(MStlBase* target, MStlRevisionSystem::MIDCard* source)
{
    MStlRevisionSystem::MIDCard* card = MeshCard(target);
    // A card must not be copied into itself, which would happen if both sides had the same one.
    // With recording off, no history is carried over.
    if (!card || !source || card == source || !HistoryManager::Instance().IsRecordingEnabled())
        return;
    card->CopyParentCard(*source);
}

void CopyHistory(MStlBase* target, MStlBase* source)
{
    CopyHistoryFromCard(target, MeshCard(source));
}

void CopyPlatformHistory(DataSet* target, DataSet* source)
{
    // Recording is tested before the cards are asked for, so none is created for a copy that will
    // not happen.
    if (!target || !source || !HistoryManager::Instance().IsRecordingEnabled())
        return;
    MStlRevisionSystem::MIDCard* to = GetOrCreateDataSetIDCard(*target);
    MStlRevisionSystem::MIDCard* from = GetOrCreateDataSetIDCard(*source);
    if (to && from && to != from)
        to->CopyParentCard(*from);
}

// ---- identity lines ----

void AppendPartIdentity(ScopedEventBase& scope, Part* part)
{
    if (!part)
        return;
    scope.SetDescription(MakeParameterLine(L"Virtual Copy", GuidText(part->GetGlobalGuid())));
    MStlRevisionSystem::MIDCard* card = MeshCard(part->GetStl());
    scope.SetDescription(MakeParameterLine(L"Global Guid", card ? GuidText(card->globalGuid) : L""));
    scope.SetDescription(MakeParameterLine(L"Revision Guid", card ? GuidText(card->revisionGuid) : L""));
}

void AppendMeshIdentity(ScopedEventBase& scope, Part* part)
{
    if (!part)
        return;
    MStlRevisionSystem::MIDCard* card = MeshCard(part->GetStl());
    scope.SetDescription(MakeParameterLine(L"Global Guid", card ? GuidText(card->globalGuid) : L""));
    // The revision is named only when the card is up to date and has one; otherwise the line says
    // N / A, unlike AppendPartIdentity, which writes the card's value as it stands.
    const bool locked = card && card->IsUpToDate() && card->revisionGuid.IsSet();
    scope.SetDescription(MakeParameterLine(L"Revision Guid", locked ? GuidText(card->revisionGuid) : L"N / A"));
}

// ---- records of the scene model ----

void RecordPartAddedToPlatform(DataSet* set, Part* part)
{
    ScopedPlatformEvent scope(set, 2);
    AppendPartIdentity(scope, part);
}

void RecordPartRemovedFromPlatform(DataSet* set, Part* part)
{
    ScopedPlatformEvent scope(set, 3);
    AppendPartIdentity(scope, part);
}

// Expects the parts to be rebound already, since it reads the new unique part from each. If A and
// B moved to V on one platform and C to W on another, the first platform gets one event with two
// Virtual Copy lines and one pair of old and new lines, and the second gets its own event.
void RecordRebind(const RebindMap& rebinds, const std::vector<Part*>& parts)
{
    for (const auto& [oldUnique, moved] : rebinds) {
        MStlBase* oldMesh = oldUnique ? oldUnique->GetStl() : nullptr;
        MHistory* oldHistory = GetMeshHistory(oldMesh);
        // Data set -> new unique part -> parts, all by reference.
        std::map<DataSet*, std::map<UniquePart*, std::vector<Part*>, UndoPersistOrder>, UndoPersistOrder> bySet;
        for (Part* p : moved)
            if (p && p->GetDataSet() && p->GetUniquePart())
                bySet[p->GetDataSet()][p->GetUniquePart()].push_back(p);
        for (const auto& [set, byUnique] : bySet) {
            ScopedPlatformEvent scope(set, 4);
            for (const auto& [newUnique, group] : byUnique) {
                HistoryManager::Instance().CopyOpenEvent(GetMeshHistory(newUnique->GetStl()), oldHistory);
                for (Part* p : group)
                    scope.SetDescription(MakeParameterLine(L"Virtual Copy", GuidText(p->GetGlobalGuid())));
                MStlRevisionSystem::MIDCard* oldCard = MeshCard(oldMesh);
                MStlRevisionSystem::MIDCard* newCard = MeshCard(newUnique->GetStl());
                scope.SetDescription(MakeParameterLine(L"Old Unique Part", oldCard ? GuidText(oldCard->globalGuid) : L""));
                scope.SetDescription(MakeParameterLine(L"New Unique Part", newCard ? GuidText(newCard->globalGuid) : L""));
            }
        }
        bool stillUsed = false;
        for (const Part* p : parts)
            stillUsed = stillUsed || (p && p->GetUniquePart() == oldUnique);
        // Once none of the given parts uses the old unique part, its pending event is dropped
        // unwritten; the copies made above live on with the new meshes. GetOrCreateEvent makes
        // sure there is an event to discard.
        if (!stillUsed && oldHistory)
            HistoryManager::Instance().DiscardEvent(HistoryManager::Instance().GetOrCreateEvent(oldHistory));
    }
}

void RecordRebindFromUniquePart(const std::vector<Part*>& parts, UniquePart* oldUniquePart)
{
    if (!oldUniquePart)
        return;
    RebindMap rebinds;
    // The parts are passed in both roles, so one that is still on the old unique part keeps its
    // event from being dropped.
    rebinds[oldUniquePart] = parts;
    RecordRebind(rebinds, parts);
}

void InstallPlatformHistoryRecorder()
{
    // Static, because only its address is handed over; installing again sets the same object.
    static PlatformRecorder recorder;
    SetPlatformHistoryRecorder(&recorder);
}

} // namespace HistoryUtilities

} // namespace CorvanCore
