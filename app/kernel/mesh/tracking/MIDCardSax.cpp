/*
 * Writes an ID card, its history and its relations as XML, and reads them back one tag at a time.
 * HandleTag picks its action from the tag and its enclosing tag, and what one element leaves for
 * the next is kept in members, so the result depends on the order in which the writing methods
 * emit the elements. Parent cards and histories are read by handlers of their own, pushed onto the
 * reader. Committed states and relations are registered outside the card. A history handler that
 * has read something removes duplicate milestones when it is destroyed.
 */
#include "kernel/mesh/tracking/MIDCardSax.h"
#include <charconv>
#include <limits>
#include "kernel/mesh/tracking/MHistory.h"
#include "platform/win/Format.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

using namespace MStlRevisionSystem;

namespace {

// Element text, white space around it dropped.
std::string Text(MSAXReader& reader)
{
    std::wstring text;
    reader.ReadValue(text);
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return std::string();
    const size_t last = text.find_last_not_of(L" \t\r\n");
    std::string narrow;
    for (size_t i = first; i <= last; ++i) {
        if (text[i] > 0x7F)
            return std::string(); // no number or keyword holds such a character
        narrow.push_back(char(text[i]));
    }
    return narrow;
}

template <class T>
bool ReadNumber(MSAXReader& reader, T& value)
{
    const std::string text = Text(reader);
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a minus but no plus sign, so a leading plus is skipped by hand.
    if (begin != end && *begin == '+')
        ++begin;
    T v{};
    const auto r = std::from_chars(begin, end, v);
    // The whole text must be the number: 12a stops at the a and fails, as do empty text and a
    // value too large for T. The caller's value is then unchanged.
    if (begin == end || r.ec != std::errc() || r.ptr != end)
        return false;
    value = v;
    return true;
}

bool ReadBool(MSAXReader& reader, bool& value)
{
    const std::string text = Text(reader);
    if (text == "true" || text == "1" || text == "yes")
        value = true;
    else if (text == "false" || text == "0" || text == "no")
        value = false;
    else
        return false;
    return true;
}

bool ReadGuid(MSAXReader& reader, MGuid& guid)
{
    std::wstring text;
    reader.ReadValue(text);
    MGuid parsed;
    if (!parsed.FromString(text))
        return false;
    // Only the GUID part is assigned, so a serial in a derived object stays as it was; a failed
    // parse leaves guid untouched.
    guid.guid = parsed.guid;
    return true;
}

void WriteGuid(MSAXWriter& writer, const wchar_t* tag, const MGuid& guid)
{
    writer.WriteValue(tag, guid.ToString());
}

void WriteCommitState(MSAXWriter& writer, const MGuid& revision)
{
    // Asking adds an unknown revision to the registry as uncommitted.
    const CommitState state = GetCommitState(revision);
    // Committed precedes ParentId because the reader needs the flag when the id arrives. The id is
    // written unsigned and cast back on reading, so -1 travels as 4294967295.
    writer.WriteValue(L"Committed", state.committed);
    if (state.committed)
        writer.WriteValue(L"ParentId", uint32_t(state.parentId));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The card

MIDCardSax::MIDCardSax(MIDCard* card, bool readIdCardLinks) : ReadIdCardLinks(readIdCardLinks), m_card(card) {}

bool MIDCardSax::WriteRevision(MSAXWriter& writer) const
{
    // The global GUID has to come first: reading it clears the revision GUID, which would
    // otherwise be lost.
    writer.WriteStartTag(L"GlobalGuid");
    WriteGuid(writer, L"Guid", m_card->globalGuid);
    writer.WriteEndTag(L"GlobalGuid");

    writer.WriteStartTag(L"RevisionGuid");
    WriteGuid(writer, L"Guid", m_card->revisionGuid);
    WriteCommitState(writer, m_card->revisionGuid);
    // Clean only with a revision GUID (IsUpToDate looks at both).
    writer.WriteValue(L"Modified", !m_card->IsUpToDate());
    writer.WriteEndTag(L"RevisionGuid");
    return true;
}

void MIDCardSax::WriteRelationsElement(MSAXWriter& writer) const
{
    GuidSet visited, committed;
    std::vector<MRelation*> relations;
    CollectAncestry(m_card->revisionGuid, visited, committed, relations, true);
    if (relations.empty())
        return;
    writer.WriteStartTag(L"Relations");
    // Committed states first, so that a reader knows them before it adds the relations.
    for (const GuidSet* set : {&visited, &committed})
        for (const MGuid& g : *set) {
            writer.WriteStartTag(L"IntermediateGuid");
            WriteGuid(writer, L"Guid", g);
            WriteCommitState(writer, g);
            writer.WriteEndTag(L"IntermediateGuid");
        }
    for (const MRelation* r : relations) {
        writer.WriteStartTag(L"Relation");
        // Type goes first, since the reader looks at it to decide which later element completes
        // the relation. Without a Type the relation reads back as a revision.
        if (r->type == eRevision || r->type == eSplit || r->type == eMerge)
            writer.WriteValue(L"Type", std::wstring(RelationTypeName(r->type)));
        WriteGuid(writer, L"Child", r->child);
        WriteGuid(writer, L"Parent", r->parent);
        // Through uint16_t a negative index stays within 16 bits, -1 as 65535; the reader's cast
        // to int16_t restores it.
        writer.WriteValue(L"SplitIndex", uint32_t(uint16_t(r->splitIndex)));
        if (r->type == eSplit) {
            WriteGuid(writer, L"SplitGuid", r->split ? static_cast<const MGuid&>(*r->split) : MGuid());
            writer.WriteValue(L"SplitQuantity", uint32_t(uint16_t(r->split ? r->split->quantity : 0)));
        }
        writer.WriteEndTag(L"Relation");
    }
    writer.WriteEndTag(L"Relations");
}

bool MIDCardSax::Write(MSAXWriter& writer) const
{
    if (!m_card)
        return false;
    WriteRevision(writer);
    for (MIDCard* parent : m_card->parentCards) {
        writer.WriteStartTag(L"ParentIDCard");
        const bool ok = MIDCardSax(parent).Write(writer);
        // Closed before ok is tested, so the tags stay balanced when a parent card fails.
        writer.WriteEndTag(L"ParentIDCard");
        if (!ok)
            return false;
    }
    writer.WriteStartTag(L"History");
    const bool historyOk = MHistorySax(m_card->history).WriteItem(writer);
    writer.WriteEndTag(L"History");
    if (!historyOk)
        return false;
    if (WriteRelations)
        WriteRelationsElement(writer);
    return true;
}

bool MIDCardSax::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_card)
        return false;
    const std::wstring parent = reader.GetParentTag(1);
    if (tag == L"GlobalGuid")
        return true;
    if (tag == L"Guid" && parent == L"GlobalGuid") {
        MGlobalGuid g;
        if (!ReadGuid(reader, g))
            return false;
        m_card->SetGlobalGuid(g); // clears the revision GUID and marks the card modified
        return true;
    }
    if (tag == L"ParentIDCard") {
        if (!ReadIdCardLinks)
            return false;
        // A nesting deeper or wider than cards may grow is skipped.
        if (m_card->depth >= MIDCard::MAX_DEPTH || (m_card->treeInfo && m_card->treeInfo->cardCount > MIDCard::MAX_CARDS))
            return false;
        // The parent card is added before its content is known; a handler of its own then fills
        // it, deeper parents included.
        reader.PushTagHandlerHelper(new MIDCardSax(m_card->AddParentCard(), true));
        return true;
    }
    if (tag == L"RevisionGuid") {
        // A revision counts as modified until a Modified element says otherwise, so a file without
        // one yields a modified card.
        m_card->MarkModified();
        m_revision = MRevGuid();
        m_committed = false;
        return true;
    }
    if (parent == L"RevisionGuid") {
        if (tag == L"Guid") {
            MRevGuid r;
            if (!ReadGuid(reader, r))
                return false;
            r.serial = 0;
            m_revision = r;
            m_card->SetRevisionGuid(r, false);
            return true;
        }
        if (tag == L"Committed") {
            if (!ReadBool(reader, m_committed))
                return false;
            // Registered with parent id 0 at once, because ParentId may be missing; if it follows,
            // the call is repeated with the id that was read.
            if (m_committed)
                MarkCommitted(m_revision, 0);
            return true;
        }
        if (tag == L"ParentId") {
            uint32_t id = 0;
            if (!ReadNumber(reader, id))
                return false;
            if (m_committed)
                MarkCommitted(m_revision, int32_t(id));
            return true;
        }
        if (tag == L"Modified") {
            bool modified = true;
            if (!ReadBool(reader, modified))
                return false;
            if (modified)
                m_card->MarkModified();
            else
                m_card->MarkUpToDate();
            return true;
        }
        return false;
    }
    if (tag == L"History") {
        if (!ReadIdCardLinks || !m_card->history)
            return false;
        reader.PushTagHandlerHelper(new MHistorySax(m_card->history));
        return true;
    }
    if (tag == L"Relations")
        return true;
    if (tag == L"IntermediateGuid") {
        // These fields collect one entry across several calls; clearing them keeps the previous
        // entry's GUID from being registered again.
        m_intermediate = MGuid();
        m_intermediateValid = false;
        m_intermediateCommitted = false;
        return true;
    }
    if (parent == L"IntermediateGuid") {
        if (tag == L"Guid") {
            m_intermediateValid = ReadGuid(reader, m_intermediate);
            return m_intermediateValid;
        }
        if (tag == L"Committed")
            return ReadBool(reader, m_intermediateCommitted);
        if (tag == L"ParentId") {
            uint32_t id = 0;
            // ParentId is the element that registers the state, and the writer emits it only for
            // committed ones, so an uncommitted entry leaves the registry alone. An id after an
            // unreadable Guid is ignored.
            if (!m_intermediateValid || !ReadNumber(reader, id))
                return false;
            MarkCommitted(m_intermediate, m_intermediateCommitted ? int32_t(id) : 0);
            return true;
        }
        return false;
    }
    if (tag == L"Relation") {
        m_type = eRevision;
        m_parent = MRevGuid();
        m_child = MRevGuid();
        m_splitGuid = MGuid();
        m_haveParent = m_haveChild = m_haveSplitGuid = false;
        m_splitIndex = 0;
        m_splitQuantity = 0;
        return true;
    }
    if (parent == L"Relation")
        return HandleRelationTag(tag, reader);
    return false;
}

bool MIDCardSax::HandleRelationTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Type") {
        std::wstring name;
        reader.ReadValue(name);
        return RelationTypeFromName(name, m_type);
    }
    if (tag == L"Child")
        return m_haveChild = ReadGuid(reader, m_child);
    if (tag == L"Parent")
        return m_haveParent = ReadGuid(reader, m_parent);
    if (tag == L"SplitGuid")
        return m_haveSplitGuid = ReadGuid(reader, m_splitGuid);
    if (tag == L"SplitIndex") {
        if (!ReadNumber(reader, m_splitIndex))
            return false;
        // SplitIndex is the last element written for a revision or merge, so the relation is added
        // here. A split waits for SplitQuantity, because its GUID and quantity are written after
        // the index.
        if (m_type != eSplit)
            AddRelation();
        return true;
    }
    if (tag == L"SplitQuantity") {
        if (!ReadNumber(reader, m_splitQuantity))
            return false;
        AddRelation();
        return true;
    }
    return false;
}

void MIDCardSax::AddRelation()
{
    // A relation without both ends, or a split without its GUID, names nothing.
    if (!m_haveChild || !m_haveParent || (m_type == eSplit && !m_haveSplitGuid))
        return;
    if (m_type == eSplit) {
        FindOrAddLink(eSplit, int16_t(m_splitIndex), m_splitGuid, m_splitQuantity, m_parent, m_child);
        return;
    }
    // A parent already linked to this child is left alone, whatever the type of that link, so
    // reading the same relations twice does not double them.
    std::vector<MRelation*> links;
    GetParentLinks(m_child, links);
    for (MRelation* r : links)
        if (r->parent == m_parent)
            return;
    MRelation* r = m_type == eMerge ? AddMergeLink(m_parent, m_child) : AddRevisionLink(m_parent, m_child);
    r->splitIndex = int16_t(m_splitIndex);
}

// ---------------------------------------------------------------------------------------
// The history

MHistorySax::~MHistorySax()
{
    // Reading appends to what the history already held, so reading the same history twice would
    // double it without this step. m_read is set only by HandleTag, so a handler used for writing
    // changes nothing. The history must outlive this object.
    if (m_read && m_history)
        m_history->RemoveDuplicates();
}

bool MHistorySax::WriteItem(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"Milestones");
    const size_t n = m_history ? m_history->GetCount() : 0;
    for (size_t i = 0; i < n; ++i) {
        const MHistoryMilestone& m = *m_history->Get(i);
        writer.WriteStartTag(L"Milestone");
        writer.WriteValue(L"Key", m.key);
        writer.WriteValue(L"Header", m.header);
        writer.WriteValue(L"Comment", m.comment);
        writer.WriteValue(L"Timestamp", hvn::win::FormatW(L"%I64d", m.timestamp));
        writer.WriteValue(L"User", m.user);
        writer.WriteValue(L"Computer", m.computer);
        writer.WriteValue(L"Application", m.application);
        WriteGuid(writer, L"Guid", m.guid);
        // Header and Comment occur in both milestone and sub-event; the reader tells them apart by
        // the enclosing tag.
        for (const MHistorySubEvent& e : m.subEvents) {
            writer.WriteStartTag(L"SubEvent");
            writer.WriteValue(L"Header", e.header);
            writer.WriteValue(L"Comment", e.comment);
            writer.WriteEndTag(L"SubEvent");
        }
        writer.WriteEndTag(L"Milestone");
    }
    writer.WriteEndTag(L"Milestones");
    return true;
}

bool MHistorySax::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_history)
        return false;
    m_read = true;
    if (tag == L"Milestones")
        return true;
    if (tag == L"Milestone") {
        MHistoryMilestone* m = m_history->AddMilestone();
        // AddMilestone has stamped this process's user, computer and application, the time and a
        // new GUID. They are cleared, or elements missing from the file would credit the event to
        // the present user and moment.
        m->user.clear();
        m->computer.clear();
        m->application.clear();
        m->timestamp = 0;
        m->guid = MGuid();
        return true;
    }
    const size_t count = m_history->GetCount();
    if (count == 0)
        return false; // content outside a milestone belongs to none
    // The current milestone is the last one, so its elements must follow its start tag before the
    // next milestone begins.
    MHistoryMilestone& m = *m_history->Get(count - 1);
    if (tag == L"SubEvent") {
        m.subEvents.emplace_back();
        return true;
    }
    const std::wstring parent = reader.GetParentTag(1);
    // Stays null for a tag not listed here, and also for a Header or Comment in a SubEvent while
    // the milestone has no sub-event; the latter then ends in the return false below.
    std::wstring* target = nullptr;
    if (tag == L"Key")
        target = &m.key;
    else if (tag == L"Header")
        target = parent == L"SubEvent" ? (m.subEvents.empty() ? nullptr : &m.subEvents.back().header) : &m.header;
    else if (tag == L"Comment")
        target = parent == L"SubEvent" ? (m.subEvents.empty() ? nullptr : &m.subEvents.back().comment) : &m.comment;
    else if (tag == L"User")
        target = &m.user;
    else if (tag == L"Computer")
        target = &m.computer;
    else if (tag == L"Application")
        target = &m.application;
    if (target) {
        reader.ReadValue(*target);
        return true;
    }
    if (tag == L"Timestamp") {
        int64_t t = 0;
        if (ReadNumber(reader, t))
            m.timestamp = t;
        return true; // empty text leaves it unchanged
    }
    // Unreadable text leaves the GUID as it was, which is the default set when the milestone began
    // unless an earlier Guid was read.
    if (tag == L"Guid")
        return ReadGuid(reader, m.guid);
    return false;
}
