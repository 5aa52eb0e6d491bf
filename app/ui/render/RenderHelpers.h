#pragma once
// Small services of the dialogs: the result list of a section display with the removal of
// its low-level entries, the deletion of an owned object during clean-up, and the
// log-provider interface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An entry of a section display's result list, owned by the list.
struct SectionResultEntry {
    virtual ~SectionResultEntry() = default;
    uint32_t level = 0;
    SectionResultEntry* previous = nullptr;
    SectionResultEntry* next = nullptr;
};

class SectionResultList {
public:
    SectionResultList() = default;
    SectionResultList(const SectionResultList&) = delete;
    SectionResultList& operator=(const SectionResultList&) = delete;
    ~SectionResultList() { Clear(); }

    void Append(std::unique_ptr<SectionResultEntry> entry);
    void Clear();
    // Unlinks and deletes the entry.
    void Remove(SectionResultEntry* entry);

    SectionResultEntry* head = nullptr;
    SectionResultEntry* tail = nullptr;
    uint32_t count = 0;
};

// Deletes every entry below level 3; the others keep their order.
void RemoveLowLevelEntries(SectionResultList& list);

// Clean-up step of owners: deletes the held object; the variable keeps its value.
template <class T>
void DeleteOwnedObject(T* const& object)
{
    delete object;
}

// Gives the texts of a dialog's log; the defaults are empty.
class ILogProvider {
public:
    virtual ~ILogProvider() {}
    virtual std::wstring GetLogText(int32_t writerId);
    virtual std::wstring GetFullLogText();
};
