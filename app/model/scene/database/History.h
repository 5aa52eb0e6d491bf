#pragma once
// One history entry per action and per history. Meshes and platforms carry a history
// (`MHistory`, in their identity card); the history manager holds at most one open event
// per history, scoped events open it (or join the one already open) when an action starts,
// the action appends description lines, and the event is written into the history when the
// first of its scopes ends, or dropped.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "kernel/mesh/tracking/MHistory.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/UndoPersist.h"

class MStlBase;
namespace MStlRevisionSystem {
class MIDCard;
}

namespace CorvanCore {

class DataSet;
class Part;
class UniquePart;

class IHistoryEvent {
public:
    virtual void SetCaption(const std::wstring& caption) = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual ~IHistoryEvent() = default;
    // No separator is inserted.
    virtual void AppendDescription(const std::wstring& text) = 0;
    virtual void ReplaceDescription(const std::wstring& text) = 0;
    virtual const wchar_t* GetDescription() const = 0;
    virtual const wchar_t* GetName() const = 0;
    virtual const wchar_t* GetCaption() const = 0;

    // Name, caption and description (replaced) of the other event become this event's.
    void CopyTo(IHistoryEvent& other) const;
};

class EmptyEvent : public IHistoryEvent {
public:
    void SetCaption(const std::wstring& caption) override { m_caption = caption; }
    void SetName(const std::wstring& name) override { m_name = name; }
    void AppendDescription(const std::wstring& text) override { m_description += text; }
    void ReplaceDescription(const std::wstring& text) override { m_description = text; }
    const wchar_t* GetDescription() const override { return m_description.c_str(); }
    const wchar_t* GetName() const override { return m_name.c_str(); }
    const wchar_t* GetCaption() const override { return m_caption.c_str(); }

private:
    std::wstring m_name, m_caption, m_description;
};

// The key generator through which an open event is written into a history.
class EventKeyGen : public MHistoryEvent::IKeyGen {
public:
    explicit EventKeyGen(const IHistoryEvent* event) : m_event(event) {}
    const wchar_t* GetKey() const override { return m_event->GetName(); }
    std::wstring GetDisplayName() const override { return m_event->GetCaption(); }

private:
    const IHistoryEvent* m_event;
};

// Marker base of the scopes that assign an event's key.
class IKeyAssigner {};

// The one manager of the process. A notifier so that views of a history can listen.
class HistoryManager : public MNotifier {
public:
    static HistoryManager& Instance();

    // The preference "History"/"enable_history" when preferences exist, else the
    // manager's own flag (true).
    bool IsRecordingEnabled() const;
    // Never null: an empty event is opened when the history has none.
    IHistoryEvent* GetOrCreateEvent(MHistory* history);
    IHistoryEvent* GetOpenEvent(MHistory* history) const;
    bool ContainsEvent(const IHistoryEvent* event) const;
    // Writes the event into its history (when recording) and deletes it; nothing for an
    // event that is not open.
    void CommitEvent(IHistoryEvent* event);
    void DiscardEvent(IHistoryEvent* event);
    // The target history's event becomes a copy of the source's open event.
    void CopyOpenEvent(MHistory* target, MHistory* source);
    size_t CountOpenEvents() const { return m_open.size(); }

    // Each opened event gets a number of its own, so that a scope never mistakes a later
    // event at the same address for the one it opened.
    uint64_t GetSerial(const IHistoryEvent* event) const;
    bool IsOpen(const IHistoryEvent* event, uint64_t serial) const;

private:
    HistoryManager();
    struct Open {
        std::unique_ptr<IHistoryEvent> event;
        uint64_t serial = 0;
    };
    using OpenEvents = std::map<MHistory*, Open>;
    OpenEvents::iterator FindEntry(const IHistoryEvent* event);
    OpenEvents::const_iterator FindEntry(const IHistoryEvent* event) const;

    bool m_recording = true;
    uint64_t m_lastSerial = 0;
    OpenEvents m_open;
};

namespace HistoryUtilities {

// The history of the mesh's identity card (the card is made when missing).
MHistory* GetMeshHistory(MStlBase* mesh);
// The history of the data set's identity card.
MHistory* GetPlatformHistory(DataSet* set);
// "[" label "] = " value and a line feed.
std::wstring MakeParameterLine(const std::wstring& label, const std::wstring& value);

class ScopedEventBase : private boost::noncopyable {
public:
    virtual ~ScopedEventBase() = default;
    // Both act only while the scope's event is still open.
    void SetDescription(const std::wstring& text);
    void ReplaceDescription(const std::wstring& text);
    IHistoryEvent* GetEvent() const { return m_event; }

protected:
    // Name and caption from the key generator.
    void Open(MHistory* history, const MHistoryEvent::IKeyGen* keys);
    // Writes the event unless another scope already did.
    void CommitNow();
    // The event this scope opened or joined is still open.
    bool IsEventOpen() const;

    IHistoryEvent* m_event = nullptr;
    uint64_t m_serial = 0;
};

// An operation event on a mesh; the entry is written when the first scope that shares the
// event ends.
class ScopedOperationEvent : public ScopedEventBase, public IKeyAssigner {
public:
    ScopedOperationEvent(MStlBase* mesh, int32_t type);
    // On the mesh of the part.
    static ScopedOperationEvent ScopedOperationEventForPart(Part* part, int32_t type);
    ~ScopedOperationEvent() override;
    void Close();
    // The history gets no entry; a later scope starts a new, empty event.
    void Discard();
};

class ScopedPlatformEvent : public ScopedEventBase, public IKeyAssigner {
public:
    ScopedPlatformEvent(DataSet* set, int32_t type);
    ~ScopedPlatformEvent() override;
};

// A user's comment on the card's history, written as "UserComments" when the scope ends.
class ScopedUserDefEvent : public ScopedEventBase, public IKeyAssigner {
public:
    explicit ScopedUserDefEvent(MStlRevisionSystem::MIDCard* card);
    ~ScopedUserDefEvent() override;
    void SetComment(const std::wstring& text) { m_comment = text; }

private:
    std::wstring m_comment;
};

// One operation event per distinct mesh of the parts (by their main parts), all with one
// description; the entries are written when the batch ends.
class BatchOfScopedEvents : private boost::noncopyable {
public:
    BatchOfScopedEvents(const std::vector<Part*>& parts, int32_t type);
    virtual ~BatchOfScopedEvents();
    virtual void SetDescription(const std::wstring& text);
    // Drops every event unwritten.
    void Discard();
    size_t GetCount() const { return m_events.size(); }

private:
    std::list<std::unique_ptr<ScopedOperationEvent>> m_events;
};

// The form the repair wizard's pages use: one event of type 14 per distinct mesh of the
// active data set's selected parts, for the writer's life.
class HistoryWriterForFixWizard : private boost::noncopyable {
public:
    HistoryWriterForFixWizard();
    virtual ~HistoryWriterForFixWizard();
    virtual void SetDescription(const std::wstring& text);
    const std::vector<Part*>& GetParts() const { return m_parts; }

private:
    std::vector<Part*> m_parts;
    std::unique_ptr<BatchOfScopedEvents> m_batch;
};

// One-shot events for callers that keep no scope of their own. Each distinct mesh of the
// parts (virtual copies share one) gets an operation event of type 56 with the description.
void RecordOperationEventForParts(const std::wstring& description, const std::vector<Part*>& parts);
// Each data set, in list order, gets a platform event of type 10 with the description.
void RecordPlatformEventForDataSets(const std::wstring& description, const std::vector<DataSet*>& sets);
// Writes (or drops, when not recording) the open event of each distinct main part's mesh.
void CloseOpenEventsOfMainParts(const std::vector<Part*>& parts);
// The open event of the source mesh continues on the target mesh; the answer is the
// target's open event afterwards, or null.
IHistoryEvent* TransferOpenEvent(MStlBase* source, MStlBase* target);

// A platform entry on a new data set: type 18 with the line "[From] = <global GUID of the
// source's card>" when it was copied, else type 1.
void RecordDataSetCreation(DataSet* created, DataSet* source);

// The target card takes a deep copy of the source's card as a new ancestor (only while
// recording).
void CopyHistory(MStlBase* target, MStlBase* source);
void CopyPlatformHistory(DataSet* target, DataSet* source);
void CopyHistoryFromCard(MStlBase* target, MStlRevisionSystem::MIDCard* source);

// "Virtual Copy" (the part's own GUID), "Global Guid" and "Revision Guid" of its mesh.
void AppendPartIdentity(ScopedEventBase& scope, Part* part);
// "Global Guid" and "Revision Guid" of the mesh; "N / A" for a card without a current
// revision.
void AppendMeshIdentity(ScopedEventBase& scope, Part* part);

// Platform entries "AddParts" (2) and "RemoveParts" (3) with the part's identity.
void RecordPartAddedToPlatform(DataSet* set, Part* part);
void RecordPartRemovedFromPlatform(DataSet* set, Part* part);

// Old unique part -> the parts that now use a new one; ordered by reference.
using RebindMap = std::map<UniquePart*, std::vector<Part*>, UndoPersistOrder>;
// A "Rebind" (4) entry per data set and old mesh; the operation event open on the old mesh
// continues on each new mesh, and the old mesh's event is dropped when none of the parts
// uses it any more.
void RecordRebind(const RebindMap& rebinds, const std::vector<Part*>& parts);
void RecordRebindFromUniquePart(const std::vector<Part*>& parts, UniquePart* oldUniquePart);

// Makes the history manager the database's recorder of platform entries.
void InstallPlatformHistoryRecorder();

} // namespace HistoryUtilities

} // namespace CorvanCore
