/*
 * Writes an ID card and its parent cards to a binary file as one recursive record, and reads it
 * back in the same field order. The record does not tell whether the outermost card's history is
 * included, so writer and reader must be given the same withHistory flag. Reading also registers
 * the committed revisions it meets.
 */
#include "kernel/mesh/tracking/MIDCardFileIO.h"
#include "common/files/MFile.h"
#include "platform/win/CodePage.h"

namespace MStlRevisionSystem {

bool FileIOGuid::Write(int32_t serial)
{
    // Written field by field, so structure padding cannot enter the file: 4 + 4 + 2 + 2 + 8 = 20
    // bytes with the serial.
    return m_file->WRITE(&serial, 1) == 1 && m_file->WRITE(&guid.Data1, 1) == 1 && m_file->WRITE(&guid.Data2, 1) == 1 &&
           m_file->WRITE(&guid.Data3, 1) == 1 && m_file->WRITE(guid.Data4, 8) == 8;
}

bool FileIOGuid::Read(int32_t* serial)
{
    int32_t s = 0;
    if (m_file->READ(&s, 1) != 1)
        return false;
    if (serial)
        *serial = s;
    return m_file->READ(&guid.Data1, 1) == 1 && m_file->READ(&guid.Data2, 1) == 1 && m_file->READ(&guid.Data3, 1) == 1 &&
           m_file->READ(guid.Data4, 8) == 8;
}

} // namespace MStlRevisionSystem

using namespace MStlRevisionSystem;

namespace {

// Smallest sizes: a milestone of empty strings and a parent card record.
constexpr int64_t MIN_MILESTONE = 7 * 2 + 8 + 2;
// Version 4, two GUID records of 20, two flag bytes, then parent id, history count and parent
// count at 4 each: 58 bytes.
constexpr int64_t MIN_CARD = 4 + 2 * 20 + 1 + 1 + 4 + 4 + 4; // parent cards carry a history count

bool WriteText(MFile& f, const std::wstring& text)
{
    const std::string utf8 = hvn::win::WideToUtf8(text);
    // The length is a 16-bit count of UTF-8 bytes, not characters; longer text fails the write
    // instead of being cut.
    if (utf8.size() > 0xFFFF)
        return false;
    const uint16_t n = uint16_t(utf8.size());
    return f.WRITE(&n, 1) == 1 && (n == 0 || f.WRITE(utf8.data(), n) == n);
}

bool ReadText(MFile& f, std::wstring& text)
{
    uint16_t n = 0;
    if (f.READ(&n, 1) != 1)
        return false;
    std::string utf8(n, '\0');
    if (n && f.READ(utf8.data(), n) != n)
        return false;
    text = hvn::win::Utf8ToWide(utf8);
    return true;
}

bool WriteRecord(MFile& f, MIDCard& c, bool history)
{
    const int32_t version = 1;
    bool ok = f.WRITE(&version, 1) == 1;
    ok = ok && FileIOGuid(&f, c.globalGuid).Write(0);
    ok = ok && FileIOGuid(&f, c.revisionGuid).Write(c.revisionGuid.serial);
    const uint8_t upToDate = c.IsUpToDate() ? 1 : 0;
    const CommitState state = GetCommitState(c.revisionGuid);
    const uint8_t committed = state.committed ? 1 : 0;
    const int32_t parentId = state.committed ? state.parentId : 0;
    ok = ok && f.WRITE(&upToDate, 1) == 1 && f.WRITE(&committed, 1) == 1 && f.WRITE(&parentId, 1) == 1;
    if (ok && history) {
        const int32_t n = c.history ? int32_t(c.history->GetCount()) : 0;
        ok = f.WRITE(&n, 1) == 1;
        for (int32_t i = 0; ok && i < n; ++i) {
            const MHistoryMilestone& m = *c.history->Get(size_t(i));
            // Low half first: 4294967298, which is 2^32 + 2, is stored as 2 and then 1.
            const int32_t halves[2] = {int32_t(uint32_t(uint64_t(m.timestamp))),
                                       int32_t(uint32_t(uint64_t(m.timestamp) >> 32))};
            ok = WriteText(f, m.key) && WriteText(f, m.header) && WriteText(f, m.comment) && f.WRITE(halves, 2) == 2 &&
                 WriteText(f, m.user) && WriteText(f, m.computer) && WriteText(f, m.application) &&
                 WriteText(f, m.guid.ToString());
        }
    }
    const int32_t parents = int32_t(c.parentCards.size());
    ok = ok && f.WRITE(&parents, 1) == 1;
    // Parent cards include their history whatever the caller chose for the outermost card, and
    // ReadRecord passes true for them to match.
    for (MIDCard* p : c.parentCards)
        ok = ok && WriteRecord(f, *p, true);
    return ok;
}

} // namespace

bool IDCardFileIO::Write()
{
    return card && file && WriteRecord(*file, *card, withHistory);
}

bool IDCardFileIO::Read()
{
    if (!card || !file)
        return false;
    // The end is measured once by seeking there and back, so the counts read later can be compared
    // with the bytes that remain.
    const __int64 at = file->TELL();
    if (at < 0 || !file->SEEK(0, 2))
        return false;
    const __int64 end = file->TELL();
    if (!file->SEEK(at, 0))
        return false;
    int32_t cards = 0;
    return ReadRecord(card, withHistory, 0, end, cards);
}

bool IDCardFileIO::ReadRecord(MIDCard* c, bool history, int depth, int64_t end, int32_t& cards)
{
    MFile& f = *file;
    auto left = [&]() { return end - int64_t(f.TELL()); };
    if (f.READ(&version, 1) != 1)
        return false;
    FileIOGuid global(&f);
    if (!global.Read(nullptr))
        return false;
    MGlobalGuid g;
    g.guid = global.guid;
    // Must come before SetRevisionGuid, because setting the global GUID clears the revision GUID.
    c->SetGlobalGuid(g);
    FileIOGuid revision(&f);
    MRevGuid r;
    uint8_t upToDate = 0, committed = 0;
    int32_t parentId = 0;
    if (!revision.Read(&r.serial) || f.READ(&upToDate, 1) != 1)
        return false;
    r.guid = revision.guid;
    c->SetRevisionGuid(r, upToDate != 0);
    if (f.READ(&committed, 1) != 1 || f.READ(&parentId, 1) != 1)
        return false;
    if (committed)
        MarkCommitted(r, parentId);
    if (history) {
        int32_t n = 0;
        // Checked before the old history is cleared, and in 64 bits so the product cannot
        // overflow. With 100 bytes left a count of 5 is refused, since 5 * 24 is 120.
        if (f.READ(&n, 1) != 1 || n < 0 || int64_t(n) * MIN_MILESTONE > left())
            return false;
        if (c->history)
            c->history->Clear();
        for (int32_t i = 0; i < n; ++i) {
            std::wstring key, header, comment, user, computer, application, guidText;
            int32_t halves[2];
            if (!ReadText(f, key) || !ReadText(f, header) || !ReadText(f, comment) || f.READ(halves, 2) != 2 ||
                !ReadText(f, user) || !ReadText(f, computer) || !ReadText(f, application) || !ReadText(f, guidText))
                return false;
            // Each half passes through uint32_t, or a low half with its top bit set would be
            // sign-extended over the high half: -1 and 0 give 4294967295.
            const int64_t timestamp = int64_t(uint64_t(uint32_t(halves[0])) | (uint64_t(uint32_t(halves[1])) << 32));
            MGuid mg;
            // Unreadable GUID text costs only the GUID; the milestone is kept with a default one.
            if (!mg.FromString(guidText))
                mg = MGuid();
            if (c->history)
                c->history->AddMilestone(key, header, comment, timestamp, user, computer, application, mg);
        }
    }
    c->ClearParentCards();
    int32_t parents = 0;
    if (f.READ(&parents, 1) != 1 || parents < 0)
        return false;
    if (parents == 0)
        return true;
    if (depth >= MIDCard::MAX_DEPTH || cards + parents > MIDCard::MAX_CARDS + 1 ||
        int64_t(parents) * MIN_CARD > left())
        return false;
    // Raised before descending, so the limit counts the whole tree: 10 parents, the first with 3
    // of its own, make 13.
    cards += parents;
    for (int32_t i = 0; i < parents; ++i)
        if (!ReadRecord(c->AddParentCard(), true, depth + 1, end, cards))
            return false;
    return true;
}
