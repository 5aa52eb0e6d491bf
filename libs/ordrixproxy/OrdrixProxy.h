#pragma once
// The order-management proxy: ordered-part records of the order system, one per unique part.
// The proxy does not know the program's parts: a unique part is an opaque key to it (the
// address of the program's unique part), which only has to stay the same for the part's life.
// Records are read through their accessors; nothing outside relies on their layout.
#include <cstdint>
#include <string>

#define ORDRIX_PROXY_API __attribute__((visibility("default")))

namespace ORDRIX {

using UniquePartKey = const void*;

class ORDRIX_PROXY_API OrdrixOrderedPartInfo {
public:
    // The order and its line; (-1, -1) is the empty record.
    OrdrixOrderedPartInfo(int orderId, int lineId);
    OrdrixOrderedPartInfo(const OrdrixOrderedPartInfo& other) = default;
    OrdrixOrderedPartInfo& operator=(const OrdrixOrderedPartInfo& other) = default;
    virtual ~OrdrixOrderedPartInfo();

    int GetOrderId() const { return m_orderId; }
    int GetLineId() const { return m_lineId; }
    bool IsEmpty() const { return m_orderId == -1 && m_lineId == -1; }

    const std::wstring& GetCustomer() const { return m_customer; }
    const std::wstring& GetOrderNumber() const { return m_orderNumber; }
    bool IsDueDateKnown() const { return m_dueDateKnown; }
    // Empty while not known.
    std::wstring GetDueDate() const;
    int32_t GetOrderedQuantity() const { return m_ordered; }
    int32_t GetQuantityToPrint() const { return m_toPrint; }
    const std::wstring& GetToPrintNote() const { return m_toPrintNote; }
    int32_t GetPrintedQuantity() const { return m_printed; }
    int32_t GetInProductionQuantity() const { return m_inProduction; }
    int32_t GetRejectedQuantity() const { return m_rejected; }
    const std::wstring& GetRemarks() const { return m_remarks; }
    // 1: the order carries notices the user must see.
    int32_t GetNoticeState() const { return m_notices; }
    // The line is spread over several jobs: its open quantity has no single value.
    bool IsSplit() const { return m_split; }
    // When the record was last taken from the order system; empty before.
    std::wstring GetUpdateTime() const { return m_updateTime; }

    // The proxy's current data of the unique part taken over (the record keeps its own
    // when the proxy has none for it).
    void Update(UniquePartKey uniquePart);
    // Both records describe the same order line.
    bool HasSameDataSource(const OrdrixOrderedPartInfo* other) const;

    // What the order system hands over.
    void SetCustomer(const std::wstring& text) { m_customer = text; }
    void SetOrderNumber(const std::wstring& text) { m_orderNumber = text; }
    // Empty: not known.
    void SetDueDate(const std::wstring& text);
    void SetQuantities(int32_t ordered, int32_t toPrint, int32_t printed, int32_t inProduction, int32_t rejected);
    void SetToPrintNote(const std::wstring& text) { m_toPrintNote = text; }
    void SetRemarks(const std::wstring& text) { m_remarks = text; }
    void SetNoticeState(int32_t state) { m_notices = state; }
    void SetSplit(bool split) { m_split = split; }
    void SetUpdateTime(const std::wstring& text) { m_updateTime = text; }

private:
    int m_orderId, m_lineId;
    std::wstring m_customer, m_orderNumber, m_dueDate, m_toPrintNote, m_remarks, m_updateTime;
    bool m_dueDateKnown = false, m_split = false;
    int32_t m_ordered = 0, m_toPrint = 0, m_printed = 0, m_inProduction = 0, m_rejected = 0, m_notices = 0;
};

ORDRIX_PROXY_API bool HasORDRIXOrderedPartInfo(UniquePartKey uniquePart);
// The proxy's record of the unique part; null when it has none. Valid until the record is
// replaced or removed.
ORDRIX_PROXY_API OrdrixOrderedPartInfo* GetORDRIXOrderedPartInfo(UniquePartKey uniquePart);

// The order system's side: records handed over, replaced and withdrawn.
ORDRIX_PROXY_API void SetORDRIXOrderedPartInfo(UniquePartKey uniquePart, const OrdrixOrderedPartInfo& info);
ORDRIX_PROXY_API void RemoveORDRIXOrderedPartInfo(UniquePartKey uniquePart);
ORDRIX_PROXY_API void ClearORDRIXOrderedPartInfos();

} // namespace ORDRIX
