#pragma once
// The revision ID card and its history as the content of an "IDCard" element of project
// XML: GUIDs, committed state, parent cards, milestones and the revision relations that
// lead to the nearest committed revisions.
#include <cstdint>
#include <string>
#include "kernel/mesh/tracking/MStlRevision.h"
#include "xmlpersist/SAXPersist.h"

class MHistory;

namespace MStlRevisionSystem {

class MIDCardSax : public ISAXPersistHelper {
public:
    explicit MIDCardSax(MIDCard* card, bool readIdCardLinks = true);

    // The caller writes the "IDCard" tags around it.
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

    // False: history and parent cards are skipped when reading.
    bool ReadIdCardLinks = true;
    // The card tracks relations: "Relations" is written when any were collected.
    bool WriteRelations = true;

private:
    bool WriteRevision(MSAXWriter& writer) const;
    void WriteRelationsElement(MSAXWriter& writer) const;
    bool HandleRelationTag(const std::wstring& tag, MSAXReader& reader);
    void AddRelation();

    MIDCard* m_card;

    // "RevisionGuid"
    MRevGuid m_revision;
    bool m_committed = false;

    // "IntermediateGuid", reset per element.
    MGuid m_intermediate;
    bool m_intermediateValid = false;
    bool m_intermediateCommitted = false;

    // "Relation", reset per element so that no value carries over to the next one.
    RelationType m_type = eRevision;
    MRevGuid m_parent;
    MRevGuid m_child;
    MGuid m_splitGuid;
    bool m_haveParent = false;
    bool m_haveChild = false;
    bool m_haveSplitGuid = false;
    uint16_t m_splitIndex = 0;
    uint16_t m_splitQuantity = 0;
};

} // namespace MStlRevisionSystem

// The milestones of a history under "History". Reading appends; when the reader lets go of
// it, duplicate milestones (same timestamp, key and comment) are removed.
class MHistorySax : public ISAXPersistHelper {
public:
    explicit MHistorySax(MHistory* history) : m_history(history) {}
    ~MHistorySax() override;

    bool WriteItem(MSAXWriter& writer) const;
    bool Write(MSAXWriter& writer) const override { return WriteItem(writer); }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

private:
    MHistory* m_history;
    bool m_read = false;
};
