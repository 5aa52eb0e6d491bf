/*
 * Keeps the ordered-part records in one process-wide map, with a private copy for each non-null
 * key. Lookups hand out pointers into that map; setting a key again replaces the object, so
 * earlier pointers to it end there. A record held elsewhere refreshes itself by copying from the
 * map.
 */
#include "ordrixproxy/OrdrixProxy.h"

#include <map>
#include <memory>

namespace ORDRIX {

namespace {

std::map<UniquePartKey, std::unique_ptr<OrdrixOrderedPartInfo>>& Records()
{
    static std::map<UniquePartKey, std::unique_ptr<OrdrixOrderedPartInfo>> records;
    return records;
}

} // namespace

OrdrixOrderedPartInfo::OrdrixOrderedPartInfo(int orderId, int lineId) : m_orderId(orderId), m_lineId(lineId) {}

OrdrixOrderedPartInfo::~OrdrixOrderedPartInfo() = default;

std::wstring OrdrixOrderedPartInfo::GetDueDate() const
{
    return m_dueDateKnown ? m_dueDate : std::wstring();
}

void OrdrixOrderedPartInfo::SetDueDate(const std::wstring& text)
{
    m_dueDate = text;
    // Setting an empty text makes the date unknown again.
    m_dueDateKnown = !text.empty();
}

void OrdrixOrderedPartInfo::SetQuantities(int32_t ordered, int32_t toPrint, int32_t printed, int32_t inProduction,
                                          int32_t rejected)
{
    m_ordered = ordered;
    m_toPrint = toPrint;
    m_printed = printed;
    m_inProduction = inProduction;
    m_rejected = rejected;
}

void OrdrixOrderedPartInfo::Update(UniquePartKey uniquePart)
{
    const OrdrixOrderedPartInfo* current = GetORDRIXOrderedPartInfo(uniquePart);
    // The copy takes over every field, the order and line ids included; it is skipped when this is
    // the map's own record.
    if (current && current != this)
        *this = *current;
}

bool OrdrixOrderedPartInfo::HasSameDataSource(const OrdrixOrderedPartInfo* other) const
{
    // Two empty records do not match, although both hold (-1, -1).
    return other && !IsEmpty() && other->m_orderId == m_orderId && other->m_lineId == m_lineId;
}

bool HasORDRIXOrderedPartInfo(UniquePartKey uniquePart)
{
    return GetORDRIXOrderedPartInfo(uniquePart) != nullptr;
}

OrdrixOrderedPartInfo* GetORDRIXOrderedPartInfo(UniquePartKey uniquePart)
{
    const auto it = Records().find(uniquePart);
    return it == Records().end() ? nullptr : it->second.get();
}

void SetORDRIXOrderedPartInfo(UniquePartKey uniquePart, const OrdrixOrderedPartInfo& info)
{
    // A null key is ignored, so it never gets a record.
    if (uniquePart)
        Records()[uniquePart] = std::make_unique<OrdrixOrderedPartInfo>(info);
}

void RemoveORDRIXOrderedPartInfo(UniquePartKey uniquePart)
{
    Records().erase(uniquePart);
}

void ClearORDRIXOrderedPartInfos()
{
    Records().clear();
}

} // namespace ORDRIX
