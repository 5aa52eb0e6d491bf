#pragma once
// The history of a part: one milestone per operation that changed it, with who, where,
// with which application and when, recorded through short-lived event scopes.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include "kernel/mesh/tracking/MStlRevisionGuid.h"

namespace MHistoryEvent {
// Supplies an event's stored key (never translated) and its display text.
class IKeyGen {
public:
    virtual ~IKeyGen() = default;
    // Owned by the program; empty for a code without a key.
    virtual const wchar_t* GetKey() const = 0;
    virtual std::wstring GetDisplayName() const = 0;
};
} // namespace MHistoryEvent

// Mesh events by code (1 to 91); display texts come from the program's string-resource
// provider (LoadResourceText), empty without one.
class MStlEventKeyGen : public MHistoryEvent::IKeyGen {
public:
    explicit MStlEventKeyGen(int32_t code) : m_code(code) {}
    const wchar_t* GetKey() const override;
    std::wstring GetDisplayName() const override;
    // The display text's resource identifier, 0 for an unknown code.
    static uint32_t DisplayId(int32_t code);

private:
    int32_t m_code;
};

// Platform events by code (1 to 20).
class MPlatformEventKeyGen : public MHistoryEvent::IKeyGen {
public:
    explicit MPlatformEventKeyGen(int32_t code) : m_code(code) {}
    const wchar_t* GetKey() const override;
    std::wstring GetDisplayName() const override;
    static uint32_t DisplayId(int32_t code);

private:
    int32_t m_code;
};

// A user's comment: text 11734 followed directly by the comment.
class MUserDefinedEventKeyGen : public MHistoryEvent::IKeyGen {
public:
    explicit MUserDefinedEventKeyGen(std::wstring comment) : m_comment(std::move(comment)) {}
    const wchar_t* GetKey() const override { return L"UserComments"; }
    std::wstring GetDisplayName() const override;

private:
    std::wstring m_comment;
};

struct MHistorySubEvent {
    std::wstring header;
    std::wstring comment;
};

struct MHistoryMilestone {
    MHistoryMilestone();
    void CopyFrom(const MHistoryMilestone& other);
    // Duplicates compare equal: timestamp, then key, then comment.
    bool operator<(const MHistoryMilestone& o) const;

    std::wstring key, header, comment;
    int64_t timestamp = 0;
    std::wstring user, computer, application;
    std::deque<MHistorySubEvent> subEvents;
    MStlRevisionSystem::MGuid guid;
};

// Process-wide defaults of new milestones, set once at start-up.
void SetHistoryDefaults(const std::wstring& user, const std::wstring& computer, const std::wstring& application);
// The user (getpwuid) and computer (gethostname) of this process, with the given application.
void InitHistoryDefaultsFromSystem(const std::wstring& application);
// Seconds since 1970 (`_time64`); tests install their own clock, an empty one restores it.
void SetHistoryClock(std::function<int64_t()> clock);
int64_t HistoryTime();

class MHistory {
public:
    MHistory() = default;
    MHistory(const MHistory& other) { CopyFrom(other); }
    MHistory& operator=(const MHistory& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    virtual ~MHistory() { Clear(); }

    void CopyFrom(const MHistory& other);
    void Clear();
    MHistoryMilestone* AddMilestone();
    MHistoryMilestone* AddMilestone(const std::wstring& key, const std::wstring& header, const std::wstring& comment,
                                   int64_t timestamp, const std::wstring& user, const std::wstring& computer,
                                   const std::wstring& application, const MStlRevisionSystem::MGuid& guid);
    // Keeps the first of every group of equal milestones, in order.
    void RemoveDuplicates();

    size_t GetCount() const { return m_milestones.size(); }
    MHistoryMilestone* Get(size_t i) const { return m_milestones[i]; }
    int32_t GetOpenDepth() const { return m_openDepth; }

private:
    friend class MHistoryEventScope;
    std::deque<MHistoryMilestone*> m_milestones;
    int32_t m_openDepth = 0;
};

class MHistoryEventScope {
public:
    MHistoryEventScope(MHistory* history, const MHistoryEvent::IKeyGen& keys, bool isSubEvent = false);
    MHistoryEventScope(const MHistoryEventScope&) = delete;
    MHistoryEventScope& operator=(const MHistoryEventScope&) = delete;
    // A scope left without Close closes on the way out.
    ~MHistoryEventScope() { Close(); }
    void SetComment(const std::wstring& text);
    void Close();
    MHistoryMilestone* GetMilestone() const { return m_opened; }

private:
    MHistory* m_history;
    MHistoryMilestone* m_opened = nullptr;
    MHistorySubEvent* m_subEvent = nullptr;
    bool m_closed = false;
};
