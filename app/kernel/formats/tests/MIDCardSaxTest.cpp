/*
 * Checks that identity cards survive a trip through XML: the card's GUIDs, its modified flag,
 * milestones, parent cards and the relations between revisions. A card is written inside an
 * "IDCard" element by WriteCard and read into a second card by ReadCard, while malformed or
 * unusual input is composed tag by tag through WriteRaw. Commit marks and revision links are not
 * reached through the card but through free functions keyed by revision GUID, so the tests work
 * with freshly generated GUIDs and register links and commits before writing.
 */
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include "MeshXmlTestSupport.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/mesh/tracking/MIDCardSax.h"

using namespace MStlRevisionSystem;
using meshxml::Scratch;

namespace {

// Generates a new value on each call; a default-constructed MGuid stands for "no GUID" in these
// tests.
MGuid NewGuid()
{
    MGuid g;
    g.Generate();
    return g;
}

// Commit marks and links are looked up by revision, so a fresh revision keeps what one test
// registers apart from the others.
MRevGuid NewRevision()
{
    MRevGuid r;
    r.Generate();
    return r;
}

// MIDCardSax writes only the content of the card, so the enclosing element is opened and closed
// here.
void WriteCard(const std::wstring& path, MIDCard& card)
{
    meshxml::WriteXml(path, [&](MSAXWriter& w) {
        w.WriteStartTag(L"IDCard");
        EXPECT_TRUE(MIDCardSax(&card).Write(w));
        w.WriteEndTag(L"IDCard");
    });
}

// With links false the handler still reads the card's own identity but leaves out milestones and
// parent cards. Tags other than "IDCard" are declined by returning false.
void ReadCard(const std::wstring& path, MIDCard& card, bool links = true)
{
    meshxml::ReadXml(path, [&](const std::wstring& tag, MSAXReader& r) {
        if (tag != L"IDCard")
            return false;
        // Nothing here deletes the handler: it is handed over to the reader.
        r.PushTagHandlerHelper(new MIDCardSax(&card, links));
        return true;
    });
}

// A hand-made "IDCard" element.
void WriteRaw(const std::wstring& path, const std::function<void(MSAXWriter&)>& content)
{
    meshxml::WriteXml(path, [&](MSAXWriter& w) {
        w.WriteStartTag(L"IDCard");
        content(w);
        w.WriteEndTag(L"IDCard");
    });
}

// Gives the raw text, needed where a test asks which elements were written or left out, which a
// card read back would not show. A file that can't be opened gives an empty string.
std::string FileText(const std::wstring& path)
{
    std::ifstream in(hvn::win::WideToUtf8(path));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each text argument has its own value, so two fields exchanged in writing or reading would show
// up. The sub-event is appended through the returned pointer, after the milestone is already in
// the history.
void AddMilestone(MHistory& h, const wchar_t* key, const wchar_t* comment, int64_t time)
{
    MHistoryMilestone* m = h.AddMilestone(key, L"Header", comment, time, L"ann", L"host", L"Corvan", NewGuid());
    m->subEvents.push_back({L"Sub", L"Detail"});
}

} // namespace

// The card is up to date and its parent is modified, so the round trip shows that the flag belongs
// to each card and is not taken over from the enclosing one.
TEST(MIDCardSax, CardWithParentsAndHistoryRoundTrips)
{
    Scratch dir;
    MIDCard card(true);
    card.NewRevision(); // clean, with a revision GUID
    AddMilestone(*card.history, L"Repair", L"first", 1700000000);
    // The other extreme of a milestone: empty texts, a negative time, an unset GUID and no
    // sub-events. It must neither be dropped nor inherit anything from the milestone before it.
    card.history->AddMilestone(L"Cut", L"", L"", -5, L"", L"", L"", MGuid());
    MIDCard* parent = card.AddParentCard();
    parent->NewRevision();
    // Has to follow NewRevision, which leaves a card clean.
    parent->MarkModified();
    AddMilestone(*parent->history, L"Import", L"old", 1600000000);
    // The commit state is part of what gets written, so the mark has to be set before WriteCard.
    MarkCommitted(card.revisionGuid, 17);
    WriteCard(dir.File("c.xml"), card);

    MIDCard back(true);
    ReadCard(dir.File("c.xml"), back);
    EXPECT_EQ(back.globalGuid, card.globalGuid);
    EXPECT_EQ(back.revisionGuid, card.revisionGuid);
    EXPECT_TRUE(back.IsUpToDate()); // "Modified" false
    EXPECT_TRUE(GetCommitState(back.revisionGuid).committed);
    EXPECT_EQ(GetCommitState(back.revisionGuid).parentId, 17);
    // Milestones keep their order: index 0 is "Repair", index 1 is "Cut".
    ASSERT_EQ(back.history->GetCount(), 2u);
    const MHistoryMilestone& m = *back.history->Get(0);
    EXPECT_EQ(m.key, L"Repair");
    EXPECT_EQ(m.header, L"Header");
    EXPECT_EQ(m.comment, L"first");
    EXPECT_EQ(m.timestamp, 1700000000);
    EXPECT_EQ(m.user, L"ann");
    EXPECT_EQ(m.computer, L"host");
    EXPECT_EQ(m.application, L"Corvan");
    EXPECT_EQ(m.guid, card.history->Get(0)->guid);
    ASSERT_EQ(m.subEvents.size(), 1u);
    EXPECT_EQ(m.subEvents[0].header, L"Sub");
    EXPECT_EQ(m.subEvents[0].comment, L"Detail");
    EXPECT_EQ(back.history->Get(1)->timestamp, -5);
    EXPECT_TRUE(back.history->Get(1)->subEvents.empty());
    ASSERT_EQ(back.parentCards.size(), 1u);
    EXPECT_EQ(back.parentCards[0]->globalGuid, parent->globalGuid);
    EXPECT_EQ(back.parentCards[0]->revisionGuid, parent->revisionGuid);
    EXPECT_FALSE(back.parentCards[0]->IsUpToDate());
    ASSERT_EQ(back.parentCards[0]->history->GetCount(), 1u);
    EXPECT_EQ(back.parentCards[0]->history->Get(0)->key, L"Import");
}

// For a revision that was never committed the state is written out as false, whereas the parent
// number and the relations are left out altogether, not written as empty elements.
TEST(MIDCardSax, UncommittedCardWritesNoParentIdAndNoRelations)
{
    Scratch dir;
    MIDCard card(true);
    card.NewRevision();
    WriteCard(dir.File("c.xml"), card);
    const std::string text = FileText(dir.File("c.xml"));
    EXPECT_NE(text.find("<Committed>false</Committed>"), std::string::npos);
    EXPECT_EQ(text.find("ParentId"), std::string::npos);
    EXPECT_EQ(text.find("Relations"), std::string::npos);
    const std::string global = hvn::win::WideToUtf8(card.globalGuid.ToString());
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(global.size(), 38u);
    EXPECT_NE(text.find("<Guid>" + global + "</Guid>"), std::string::npos);
}

// Builds root (committed as 3) to middle to leaf, plus a merge from other into leaf, so that each
// of the three link types occurs once on the way back from the leaf.
TEST(MIDCardSax, RelationsToTheCommittedAncestorsRoundTrip)
{
    Scratch dir;
    const MRevGuid root = NewRevision(), middle = NewRevision(), other = NewRevision(), leaf = NewRevision();
    MarkCommitted(root, 3);
    AddRevisionLink(root, middle);
    // The quantity 4 belongs to the split itself, the index 2 to the single link made with it; the
    // file shows both.
    MSplitGuid* split = CreateSplitGuid(4);
    AddSplitLink(middle, leaf, split, 2);
    AddMergeLink(other, leaf);
    MIDCard card(true);
    // The card is told only its own revision. Writing finds the middle, the root and the merged
    // revision through the links registered above.
    card.SetRevisionGuid(leaf, true);
    WriteCard(dir.File("c.xml"), card);
    const std::string text = FileText(dir.File("c.xml"));
    for (const char* word : {"<Type>eRevision</Type>", "<Type>eSplit</Type>", "<Type>eMerge</Type>",
                             "<SplitQuantity>4</SplitQuantity>", "<SplitIndex>2</SplitIndex>", "IntermediateGuid"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    // The committed root is written as an intermediate revision with its parent number.
    EXPECT_NE(text.find("<ParentId>3</ParentId>"), std::string::npos);
    // One "Relations" element, after "History".
    EXPECT_LT(text.find("</History>"), text.find("<Relations>"));
}

TEST(MIDCardSax, ReadingRelationsRegistersThemAndResetsTheirBuffers)
{
    Scratch dir;
    const MRevGuid committed = NewRevision(), a = NewRevision(), b = NewRevision(), c = NewRevision(),
                   d = NewRevision();
    const MGuid splitGuid = NewGuid();
    // Writes one relation; a null pointer or a negative quantity leaves that element out, which is
    // how the incomplete relations below are made. SplitIndex is written in every case.
    auto relation = [](MSAXWriter& w, const wchar_t* type, const MGuid* child, const MGuid* parent,
                       const MGuid* split, int quantity) {
        w.WriteStartTag(L"Relation");
        w.WriteValue(L"Type", std::wstring(type));
        if (child)
            w.WriteValue(L"Child", child->ToString());
        if (parent)
            w.WriteValue(L"Parent", parent->ToString());
        w.WriteValue(L"SplitIndex", 1u);
        if (split)
            w.WriteValue(L"SplitGuid", split->ToString());
        if (quantity >= 0)
            w.WriteValue(L"SplitQuantity", unsigned(quantity));
        w.WriteEndTag(L"Relation");
    };
    WriteRaw(dir.File("r.xml"), [&](MSAXWriter& w) {
        w.WriteStartTag(L"Relations");
        // Carries the commit state of a revision that is not the card's own; reading it must
        // register the mark and the number 9 for that GUID.
        w.WriteStartTag(L"IntermediateGuid");
        w.WriteValue(L"Guid", committed.ToString());
        w.WriteValue(L"Committed", true);
        w.WriteValue(L"ParentId", 9u);
        w.WriteEndTag(L"IntermediateGuid");
        relation(w, L"eSplit", &a, &committed, &splitGuid, 2);
        // Without its own split GUID: the previous one must not be taken.
        relation(w, L"eSplit", &b, &committed, nullptr, 2);
        // Without a parent: names nothing.
        relation(w, L"eRevision", &c, nullptr, nullptr, -1);
        // A clone is registered as a plain revision link, as the check on d shows.
        relation(w, L"eClone", &d, &a, nullptr, -1);
        // An unknown type is refused; the relation keeps the reset type.
        relation(w, L"eBogus", &c, &a, nullptr, -1);
        w.WriteEndTag(L"Relations");
    });
    MIDCard card(true);
    ReadCard(dir.File("r.xml"), card);
    EXPECT_TRUE(GetCommitState(committed).committed);
    EXPECT_EQ(GetCommitState(committed).parentId, 9);
    // One vector serves all the queries, so links[0] has to belong to the latest call: for a it is
    // a split, for d a revision.
    std::vector<MRelation*> links;
    ASSERT_EQ(GetParentLinks(a, links), 1u);
    EXPECT_EQ(links[0]->type, eSplit);
    EXPECT_EQ(links[0]->parent, committed);
    ASSERT_NE(links[0]->split, nullptr);
    // Compared by GUID value, since the file can carry the split's GUID but not its address.
    EXPECT_EQ(*static_cast<MGuid*>(links[0]->split), splitGuid);
    EXPECT_EQ(GetParentLinks(b, links), 0u);
    ASSERT_EQ(GetParentLinks(d, links), 1u);
    EXPECT_EQ(links[0]->type, eRevision);
    ASSERT_EQ(GetParentLinks(c, links), 1u); // only the "eBogus" one, read as a revision
    EXPECT_EQ(links[0]->parent, a);
    EXPECT_EQ(links[0]->type, eRevision);
}

// The file does contain a milestone and a parent card, so their absence after reading comes from
// the links argument alone. GUIDs and the modified flag are still taken.
TEST(MIDCardSax, WithoutLinksHistoryAndParentsAreSkipped)
{
    Scratch dir;
    MIDCard card(true);
    card.NewRevision();
    card.MarkModified();
    AddMilestone(*card.history, L"Repair", L"c", 1);
    card.AddParentCard()->NewRevision();
    WriteCard(dir.File("c.xml"), card);
    MIDCard back(true);
    ReadCard(dir.File("c.xml"), back, false);
    EXPECT_EQ(back.globalGuid, card.globalGuid);
    EXPECT_EQ(back.revisionGuid, card.revisionGuid);
    EXPECT_FALSE(back.IsUpToDate());
    EXPECT_EQ(back.history->GetCount(), 0u);
    EXPECT_TRUE(back.parentCards.empty());
}

// A GUID that can't be parsed leaves the card's present value in place and does not stop the
// reading: the revision element behind it is still taken.
TEST(MIDCardSax, UnparsableGuidsAreRefused)
{
    Scratch dir;
    MIDCard card(true);
    const MGlobalGuid before = card.globalGuid;
    const MRevGuid revision = NewRevision();
    WriteRaw(dir.File("g.xml"), [&](MSAXWriter& w) {
        // Both elements hold a child called "Guid"; the enclosing element decides which of the
        // card's GUIDs it sets.
        w.WriteStartTag(L"GlobalGuid");
        w.WriteValue(L"Guid", std::wstring(L"{not-a-guid}"));
        w.WriteEndTag(L"GlobalGuid");
        w.WriteStartTag(L"RevisionGuid");
        w.WriteValue(L"Guid", revision.ToString());
        w.WriteValue(L"Modified", false);
        w.WriteEndTag(L"RevisionGuid");
    });
    ReadCard(dir.File("g.xml"), card);
    EXPECT_EQ(card.globalGuid, before);
    EXPECT_EQ(card.revisionGuid, revision);
    EXPECT_TRUE(card.IsUpToDate());
}

// Milestones 0 and 1 agree in key, comment and timestamp and differ only in their header, so the
// header does not make a milestone distinct. Milestone 2 has another key and an empty timestamp.
TEST(MIDCardSax, DuplicateMilestonesReadAsOneAndEmptyTimestampsKeepZero)
{
    Scratch dir;
    WriteRaw(dir.File("h.xml"), [&](MSAXWriter& w) {
        w.WriteStartTag(L"History");
        w.WriteStartTag(L"Milestones");
        for (int i = 0; i < 3; ++i) {
            w.WriteStartTag(L"Milestone");
            w.WriteValue(L"Key", std::wstring(i == 2 ? L"Other" : L"Same"));
            w.WriteValue(L"Comment", std::wstring(L"c"));
            // 1234567890123 does not fit into 32 bits, so the time must be parsed as a 64-bit
            // number.
            w.WriteValue(L"Timestamp", std::wstring(i == 2 ? L"" : L"1234567890123"));
            // Adding an int to a wide character gives an int; the cast turns it back into a
            // character, giving h0, h1 and h2.
            w.WriteValue(L"Header", std::wstring(L"h") + wchar_t(L'0' + i));
            w.WriteEndTag(L"Milestone");
        }
        w.WriteEndTag(L"Milestones");
        w.WriteEndTag(L"History");
    });
    MIDCard card(true);
    ReadCard(dir.File("h.xml"), card);
    ASSERT_EQ(card.history->GetCount(), 2u);
    EXPECT_EQ(card.history->Get(0)->header, L"h0"); // the first of the duplicates stays
    EXPECT_EQ(card.history->Get(0)->timestamp, 1234567890123);
    EXPECT_EQ(card.history->Get(1)->key, L"Other");
    EXPECT_EQ(card.history->Get(1)->timestamp, 0);
    // No user or GUID element was written, so both stay at their empty defaults.
    EXPECT_EQ(card.history->Get(1)->user, L"");
    EXPECT_FALSE(card.history->Get(1)->guid.IsSet());
}
