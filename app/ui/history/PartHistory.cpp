/*
 * Filters a card's history into cached lists of milestone pointers, turns them into report rows
 * and writes user comments back to the card. BuildReport reads through GetMilestones, which
 * filters a card once and reuses the result until its record is dropped, as AddUserComment does
 * after writing. The lists point into the history, so other code that changes a history must
 * invalidate the card too.
 */
#include "ui/history/PartHistory.h"

#include <algorithm>
#include <ctime>
#include <cwctype>

#include "model/scene/database/History.h"

namespace {

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return text;
}

} // namespace

const std::vector<const MHistoryMilestone*>& CMilestoneFilterBase::GetMilestones(const MStlRevisionSystem::MIDCard* card)
{
    // Indexing creates an invalid record for a card not seen before. The returned reference
    // survives the adding of other cards, but not an Invalidate of this one.
    if (!m_cache[card].valid)
        Filter(card);
    return m_cache[card].milestones;
}

void CMilestoneFilterBase::Filter(const MStlRevisionSystem::MIDCard* card)
{
    Record& record = m_cache[card];
    record.milestones.clear();
    if (card && card->history)
        for (size_t i = 0; i < card->history->GetCount(); ++i)
            if (const MHistoryMilestone* milestone = card->history->Get(i); milestone && Matches(*milestone))
                record.milestones.push_back(milestone);
    // Set for a null card or one without history too, so their empty lists are cached like others.
    record.valid = true;
}

void CMilestoneFilterBase::Invalidate(const MStlRevisionSystem::MIDCard* card)
{
    m_cache.erase(card);
}

CMilestoneFilterText::CMilestoneFilterText(const std::wstring& text, int32_t field) : m_text(Lower(text)), m_field(field)
{
}

bool CMilestoneFilterText::Matches(const MHistoryMilestone& milestone) const
{
    const std::wstring empty;
    const std::wstring& field = m_field == Header ? milestone.header : m_field == Comment ? milestone.comment : empty;
    // Both sides are in lower case, the search text since construction: "PAIR" finds "Repair". An
    // empty search text matches every milestone.
    return Lower(field).find(m_text) != std::wstring::npos;
}

namespace PartHistory {

std::vector<ReportRow> BuildReport(CMilestoneFilterBase& filter, const MStlRevisionSystem::MIDCard* card,
                                   const std::wstring& badTime)
{
    std::vector<ReportRow> rows;
    for (const MHistoryMilestone* milestone : filter.GetMilestones(card)) {
        ReportRow row;
        row.header = milestone->header;
        row.time = FormatMilestoneTime(milestone->timestamp).value_or(badTime);
        row.user = milestone->user;
        row.application = milestone->application;
        row.computer = milestone->computer;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::wstring CommentForDisplay(const std::wstring& comment)
{
    std::wstring shown;
    shown.reserve(comment.size());
    for (size_t i = 0; i < comment.size(); ++i) {
        // "a\nb\r\n" becomes "a\r\nb\r\n": the bare line feed gains a carriage return and the
        // existing pair stays.
        if (comment[i] == L'\n' && (i == 0 || comment[i - 1] != L'\r'))
            shown += L'\r';
        shown += comment[i];
    }
    return shown;
}

std::optional<std::wstring> FormatMilestoneTime(int64_t seconds)
{
    // The span of Windows system times: 1601-01-01 to the end of 30827.
    constexpr int64_t kFirst = -11644473600LL;
    constexpr int64_t kLast = 910692730085LL;
    if (seconds < kFirst || seconds > kLast)
        return std::nullopt;
    const auto value = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&value, &local))
        return std::nullopt;
    wchar_t text[64];
    // Zero means the text did not fit the buffer, whose contents are then not usable.
    if (std::wcsftime(text, 64, L"%a, %d %b %Y %H:%M:%S", &local) == 0)
        return std::nullopt;
    return std::wstring(text);
}

void AddUserComment(MStlRevisionSystem::MIDCard* card, const std::wstring& header, const std::wstring& comment,
                    CMilestoneFilterBase& filter)
{
    if (!card)
        return;
    {
        // The block ends the event before the cache is dropped. Note the naming: the header goes
        // in as the event's comment, the comment as its description.
        CorvanCore::HistoryUtilities::ScopedUserDefEvent event(card);
        event.SetComment(header);
        event.SetDescription(comment);
    }
    filter.Invalidate(card);
}

} // namespace PartHistory
