#pragma once
// What the part history window shows of an identity card: its milestones through a filter
// with a per-card cache, the rows of the milestone report, the comment text of a row, and
// the user comments it records.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/mesh/tracking/MStlRevision.h"

class CMilestoneFilterBase {
public:
    virtual ~CMilestoneFilterBase() = default;

    // The card's matching milestones in history order, filtered again when not cached.
    const std::vector<const MHistoryMilestone*>& GetMilestones(const MStlRevisionSystem::MIDCard* card);
    // Fills the card's record and marks it valid.
    void Filter(const MStlRevisionSystem::MIDCard* card);
    void Invalidate(const MStlRevisionSystem::MIDCard* card);
    void InvalidateAll() { m_cache.clear(); }

protected:
    virtual bool Matches(const MHistoryMilestone& milestone) const = 0;

private:
    struct Record {
        std::vector<const MHistoryMilestone*> milestones;
        bool valid = false;
    };
    std::map<const MStlRevisionSystem::MIDCard*, Record> m_cache;
};

class CMilestoneFilterNoFilter : public CMilestoneFilterBase {
protected:
    bool Matches(const MHistoryMilestone&) const override { return true; }
};

// A milestone matches when the chosen field (0 header, 1 comment; another counts as empty)
// contains the text, case ignored.
class CMilestoneFilterText : public CMilestoneFilterBase {
public:
    enum Field : int32_t { Header = 0, Comment = 1 };
    CMilestoneFilterText(const std::wstring& text, int32_t field);

protected:
    bool Matches(const MHistoryMilestone& milestone) const override;

private:
    std::wstring m_text;
    int32_t m_field;
};

namespace PartHistory {

struct ReportRow {
    std::wstring header;
    std::wstring time;
    std::wstring user;
    std::wstring application;
    std::wstring computer;
};

// One row per milestone the filter lets through; `badTime` for a time that cannot be shown.
std::vector<ReportRow> BuildReport(CMilestoneFilterBase& filter, const MStlRevisionSystem::MIDCard* card,
                                   const std::wstring& badTime);

// The comment as the edit control shows it: a carriage return before every bare line feed.
std::wstring CommentForDisplay(const std::wstring& comment);

// Seconds since 1970-01-01 UTC as local "ddd, dd MMM yyyy hh:mm:ss"; nothing outside the
// range the system's times cover (the years 1601 to 30827).
std::optional<std::wstring> FormatMilestoneTime(int64_t seconds);

// Records a user-defined milestone on the card with the header and comment; the filter's
// record of the card is renewed at its next use.
void AddUserComment(MStlRevisionSystem::MIDCard* card, const std::wstring& header, const std::wstring& comment,
                    CMilestoneFilterBase& filter);

} // namespace PartHistory
