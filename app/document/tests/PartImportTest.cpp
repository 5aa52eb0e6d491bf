/*
 * Feeds sound, damaged and foreign STL files to the document's import and checks the parts,
 * messages, side files and undo steps that result. A test puts a file in the fixture's folder,
 * scripts the answers the import will ask for, and calls Import, which passes on to IMPORT_STL_EX.
 * The outcome is the returned bool and the part pointer read together: false means refused, true
 * with a null part means the file was passed over by choice. Prompter is shared between the script
 * and the checks, so steps must be scripted before the import that uses them, and its log grows
 * until ClearLog.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "DocumentFixture.h"
#include "document/parts/Confirmers.h"
#include "document/parts/EjectorPins.h"
#include "document/parts/PartSaving.h"
#include "document/dialogs/PartDialogs.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/PropertyCollection.h"
#include "platform/win/CodePage.h"

using namespace doctest_support;
using hvn::win::Prompter;

namespace {

// Holds each test to the exact number of questions: one too many fails through the overrun
// handler, one too few fails in the destructor. A test that expects silence therefore only has to
// script nothing.
class PartImport : public DocumentTest {
protected:
    PartImport()
    {
        // ADD_FAILURE does not stop the test, so an unexpected question is reported with its kind
        // and text and the checks after it still run.
        Prompter::SetOverrunHandler([](const hvn::win::Prompt& p) {
            ADD_FAILURE() << "unexpected question " << std::string(p.kind.begin(), p.kind.end()) << ":"
                          << std::string(p.text.begin(), p.text.end());
        });
    }
    // Runs before the base fixture is torn down. A step still waiting here means that an expected
    // question was never asked.
    ~PartImport() override { EXPECT_EQ(Prompter::StepsLeft(), 0u); }

    // IMPORT_STL_EX as the open command uses it, with translate mode and state.
    bool Import(const std::string& path, CorvanCore::Part*& part, int translateMode = 0,
                Confirmers::OversizedPartState* state = nullptr)
    {
        // Cleared first so that a part left over from an earlier call cannot pass for the result
        // of this one. This Import also hides the base fixture's function of the same name, which
        // returns the part directly.
        part = nullptr;
        return document->IMPORT_STL_EX(W(path), false, true, part, -1, true, true, nullptr, translateMode, state);
    }
    // Answers a dialog with the given button and leaves the other fields of the step at their
    // defaults. Message boxes are scripted with a plain PromptStep instead.
    static hvn::win::PromptStep Press(int button)
    {
        DialogStep step;
        step.button = button;
        return MakeStep(step);
    }
};

} // namespace

TEST_F(PartImport, FileSizesAndCountField)
{
    // A binary STL is an 80-byte header, a 4-byte count and 50 bytes for each facet, so 84 bytes
    // hold no facet at all.
    CorvanCore::Part* part = nullptr;
    // Header and count only: refused with the message.
    Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
    EXPECT_FALSE(Import(Stl("84.stl", std::string(84, '\0')), part));
    EXPECT_EQ(MessageBoxes(), 1u);
    // 85 to 133 bytes pass the size test with no records to measure, and give no part.
    for (size_t size : {85u, 133u}) {
        // The first whole record would need 84 + 50 = 134 bytes, which makes 133 the largest size
        // that still holds none.
        Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
        EXPECT_FALSE(Import(Stl("short.stl", std::string(size, '\0')), part)) << size;
        EXPECT_EQ(part, nullptr);
    }
    // The log is not cleared in this test, so the counts add up: one message for the 84-byte file,
    // two from the loop, and a fourth for the wrong count below.
    EXPECT_EQ(MessageBoxes(), 3u);
    EXPECT_TRUE(Parts().empty());
    // A count field that disagrees with the size: the records the size holds are read, and
    // the user hears that the file is shorter than it says.
    Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
    // The file has 84 + 12 * 50 = 684 bytes while its count field says 1000. The size wins, and
    // the import still succeeds after the message.
    EXPECT_TRUE(Import(Stl("count.stl", BinaryStl(Cube(0, 0, 0, 10), 1000)), part));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetStl()->CountTriangles(), 12u);
    EXPECT_EQ(MessageBoxes(), 4u);
}

TEST_F(PartImport, CoordinatesThatCannotBecomeMeshPointsAreRefused)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad value in an otherwise sound cube is enough to refuse the whole file; the other
    // facets are not kept.
    std::vector<Triangle> bad = Cube(0, 0, 0, 10);
    bad[3][4] = nan;
    std::vector<Triangle> infinite = Cube(0, 0, 0, 10);
    infinite[7][0] = inf;
    // Far beyond what any accepted scale brings into range, with a remembered "rescale" at 1.
    std::vector<Triangle> huge = Cube(1e30f, 1e30f, 0, 1e29f);
    for (const auto& [name, triangles] :
         {std::pair{"nan.stl", bad}, std::pair{"inf.stl", infinite}, std::pair{"huge.stl", huge}}) {
        // Translate mode 1 and the remembered answer keep the placement and size questions away,
        // so the single scripted step can only be used by the refusal message.
        Confirmers::OversizedPartState remembered;
        remembered.applyToAll = true;
        // Cleared for each file so that the count of one message below belongs to this file alone.
        Prompter::ClearLog();
        Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
        CorvanCore::Part* part = nullptr;
        EXPECT_FALSE(Import(Stl(name, BinaryStl(triangles)), part, 1, &remembered)) << name;
        EXPECT_EQ(part, nullptr);
        EXPECT_EQ(MessageBoxes(), 1u) << name;
    }
    EXPECT_TRUE(Parts().empty());
}

TEST_F(PartImport, FarAwayPartAsksWhereToPutIt)
{
    // 1 m cube 500 m from the origin, 10000 units per millimetre.
    const std::string path = Stl("far.stl", BinaryStl(Cube(500000, 0, 0, 1000)));
    // Mesh coordinates are 32-bit integers. At 500000 mm * 10000 = 5,000,000,000 units the cube
    // lies beyond their limit of 2,147,483,647, although its own edge of 10,000,000 units fits
    // easily. Moving it is therefore enough, and no scaling is needed.
    CorvanCore::Part* part = nullptr;

    // Cancel is not an error: the import returns true and leaves the part null. A caller that
    // tests only the return value would go on to use a null pointer.
    Prompter::ScriptSteps({Press(IDCANCEL)});
    EXPECT_TRUE(Import(path, part));
    EXPECT_EQ(part, nullptr);
    EXPECT_TRUE(Parts().empty());

    // OK: the box's minimum corner lands on the platform point (the origin here).
    Prompter::ScriptSteps({Press(IDOK)});
    ASSERT_TRUE(Import(path, part));
    ASSERT_NE(part, nullptr);
    MStlBase* mesh = part->GetStl();
    // The tolerance is one mesh unit, 0.0001 mm, which leaves room for rounding when floats become
    // integers.
    EXPECT_NEAR(mesh->GetBoundingBoxMinX(), 0.0, 1.0);
    EXPECT_NEAR(mesh->GetBoundingBoxMinY(), 0.0, 1.0);
    EXPECT_NEAR(mesh->GetBoundingBoxMaxX(), 1000.0 * 10000.0, 1.0);

    // The second button: the reader's own centring.
    Prompter::ScriptSteps({Press(CDlgPartTranslate::IDC_KEEP)});
    // Centring puts half of the 1000 mm edge on each side of the origin, so the minimum is -500
    // mm, or -5,000,000 units.
    ASSERT_TRUE(Import(path, part));
    ASSERT_NE(part, nullptr);
    EXPECT_NEAR(part->GetStl()->GetBoundingBoxMinX(), -500.0 * 10000.0, 1.0);

    // Translate mode 1 never asks.
    ASSERT_TRUE(Import(path, part, 1));
    EXPECT_NE(part, nullptr);
}

TEST_F(PartImport, RememberedOversizeAnswers)
{
    // 50 km: beyond the range at 10000 units per millimetre and the safety factor 5.
    const std::string path = Stl("big.stl", BinaryStl(Cube(0, 0, 0, 50000)));
    // The edge of 50000 mm becomes 500,000,000 units. That alone would fit 32 bits, but times the
    // safety factor 5 it is 2,500,000,000 and exceeds 2,147,483,647, so the part counts as
    // oversized.
    CorvanCore::Part* part = nullptr;
    Confirmers::OversizedPartState skip;
    skip.applyToAll = true;
    skip.result = Confirmers::OversizedPartState::Skip;
    // A remembered skip ends like a cancelled dialog, with true and no part.
    EXPECT_TRUE(Import(path, part, 0, &skip));
    EXPECT_EQ(part, nullptr);

    Confirmers::OversizedPartState rescale;
    rescale.applyToAll = true;
    // Scaled by 0.1 the edge is 5000 mm or 50,000,000 units, and five times that is well within
    // range.
    rescale.scale = 0.1;
    rescale.appendScaleToName = true;
    ASSERT_TRUE(Import(path, part, 0, &rescale));
    ASSERT_NE(part, nullptr);
    EXPECT_NEAR(part->GetStl()->GetBoundingBoxMaxX(), 5000.0 * 10000.0, 1.0);
    EXPECT_NE(part->GetName(), L"big"); // the scale was appended
    // rfind with position 0 can only match at the very start, so this checks that the original
    // name is still the prefix.
    EXPECT_EQ(part->GetName().rfind(L"big", 0), 0u);
    // Neither import may have asked anything: the remembered state replaces the question
    // completely.
    EXPECT_TRUE(Prompter::Log().empty());
}

TEST_F(PartImport, NamesSideFileAndUndo)
{
    const std::string path = Stl("bracket.stl", BinaryStl(Cube(0, 0, 0, 10)));
    // The side file is found by the STL's name with another extension. Its last line has no equals
    // sign and is passed over, which is why two entries are expected below.
    WriteFile(folder.File("bracket.inf"), "[User Info]\r\nCustomer=ACME\r\nOrder=17\r\nno pair here\r\n");
    CorvanCore::Part* first = nullptr;
    CorvanCore::Part* second = nullptr;
    ASSERT_TRUE(Import(path, first));
    // This refers to the document's own map, not to a copy. The information belongs to the
    // document and not to a part, so the next import replaces it, and the lookups have to come
    // before that.
    const CMapStringToString& info = document->GetUserInformation();
    EXPECT_EQ(info.GetCount(), 2);
    CString value;
    EXPECT_TRUE(info.Lookup(L"Customer", value));
    EXPECT_EQ(std::wstring(value), L"ACME");
    EXPECT_TRUE(info.Lookup(L"Order", value));
    EXPECT_EQ(std::wstring(value), L"17");

    ASSERT_TRUE(Import(Stl("other.stl", BinaryStl(Cube(0, 0, 0, 10))), second));
    EXPECT_EQ(document->GetUserInformation().GetCount(), 0); // no side file: emptied

    // The same file a third time round: its name is already taken by the first part, so the new
    // part must get a different one.
    ASSERT_TRUE(Import(path, second));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetName(), L"bracket");
    EXPECT_NE(second->GetName(), first->GetName());
    EXPECT_TRUE(second->IsSelected());
    EXPECT_EQ(Parts().size(), 3u);

    // One undo removes the last part only.
    EXPECT_TRUE(manager.Undo());
    EXPECT_EQ(Parts().size(), 2u);
}

TEST_F(PartImport, AsciiFilesBecomePartsToo)
{
    // Plain text with one facet. The part takes its name from the file, "tri", and not from the
    // "solid t" line.
    const std::string text = "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                             "   vertex 0 1 0\n  endloop\n endfacet\nendsolid t\n";
    CorvanCore::Part* part = nullptr;
    ASSERT_TRUE(Import(Stl("tri.stl", text), part));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetStl()->CountTriangles(), 1u);
    EXPECT_EQ(part->GetName(), L"tri");

    // A facet whose corners coincide would leave an empty mesh: the file gives no part, and
    // the user learns why, without a size question.
    const std::string degenerate = "solid d\n facet normal 0 0 1\n  outer loop\n   vertex 1 1 1\n"
                                   "   vertex 1 1 1\n   vertex 1 1 1\n  endloop\n endfacet\nendsolid d\n";
    Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
    EXPECT_FALSE(Import(Stl("degenerate.stl", degenerate), part));
    EXPECT_EQ(part, nullptr);
    // Only the part from tri.stl is there; the refused file added nothing.
    EXPECT_EQ(Parts().size(), 1u);
}

TEST_F(PartImport, AsciiFileWithCoordinatesOutOfRangeIsRefusedWhole)
{
    // The first facet is sound, but 1e30 in the second is a valid number that no mesh coordinate
    // can hold, so nothing is kept. A number that does not parse is treated more mildly and costs
    // only its own facet.
    const std::string text = "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                             "   vertex 0 1 0\n  endloop\n endfacet\n facet normal 0 0 1\n  outer loop\n"
                             "   vertex 1e30 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\nendsolid t\n";
    Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
    CorvanCore::Part* part = nullptr;
    EXPECT_FALSE(Import(Stl("far.stl", text), part));
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(MessageBoxes(), 1u);
}

TEST_F(PartImport, EjectorPinSideFileIdsAreMadeUniqueInTheDataSet)
{
    // An identifier that is still free is kept, including 0 and values above the signed range. On
    // a clash the lowest free number counting from 1 is taken: with 7, 1, 2 and 4 in use, a stored
    // 7 becomes 3.
    struct Case {
        std::vector<uint32_t> others; // identifiers already in the data set
        uint32_t stored;
        uint32_t expected;
    } cases[] = {{{}, 0, 0}, {{}, 0xFFFFFFF0u, 0xFFFFFFF0u}, {{41}, 41, 1}, {{7, 1, 2, 4}, 7, 3}, {{7, 1}, 2, 2}};
    const std::string pin = Stl("pin.stl", BinaryStl(Cube(0, 0, 0, 4)));
    const std::string plain = Stl("plain.stl", BinaryStl(Cube(10, 0, 0, 4)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new document for each case, because identifiers left by the case before would change
        // which numbers are free.
        document = std::make_unique<CCorvanDoc>();
        document->OnNewDocument();
        // plain.stl has no side file, so these parts arrive without an identifier and are given
        // theirs by hand.
        for (uint32_t other : c.others) {
            CorvanCore::Part* part = nullptr;
            ASSERT_TRUE(Import(plain, part));
            EjectorPins::SetEjectorPinId(*part, other);
        }
        std::string bytes;
        PutU32(bytes, c.stored);
        WriteFile(folder.File("pin.ejp"), bytes);
        CorvanCore::Part* loaded = nullptr;
        ASSERT_TRUE(Import(pin, loaded));
        ASSERT_TRUE(EjectorPins::HasEjectorPinId(*loaded));
        EXPECT_EQ(c.expected, EjectorPins::GetEjectorPinId(*loaded));
    }
    // A short side file changes nothing.
    WriteFile(folder.File("short.ejp"), "ab");
    // Two bytes cannot hold the four-byte identifier. The part is imported all the same, only
    // without one.
    CorvanCore::Part* third = nullptr;
    ASSERT_TRUE(Import(Stl("short.stl", BinaryStl(Cube(0, 0, 0, 4))), third));
    EXPECT_FALSE(EjectorPins::HasEjectorPinId(*third));
}

TEST_F(PartImport, SavingAPinWritesItsFourByteSideFileAndAPlainPartNone)
{
    CorvanCore::Part* part = nullptr;
    ASSERT_TRUE(Import(Stl("source.stl", BinaryStl(Cube(0, 0, 0, 4))), part));
    // Saved before the identifier is set, so the same part serves as the plain case here and as
    // the pin below.
    ASSERT_TRUE(SavePartAsStl(*part, W(folder.File("plain.stl")), *document));
    EXPECT_FALSE(std::filesystem::exists(folder.File("plain.ejp")));
    EjectorPins::SetEjectorPinId(*part, 0x01020304u);
    ASSERT_TRUE(SavePartAsStl(*part, W(folder.File("pin.stl")), *document));
    std::ifstream in(folder.File("pin.ejp"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The low byte comes first, so 0x01020304 is stored as 04 03 02 01. The stream is read to its
    // end, so extra bytes would fail the comparison too.
    EXPECT_EQ(std::string("\x04\x03\x02\x01", 4), bytes);
}

namespace {

// The one message of the last import: its text, with its icon.
struct Told {
    std::wstring text;
    UINT icon = 0;
};
// Keeps only message boxes, in the order they were shown. Dialogs in the same log are left out, so
// a test can count what the user was told apart from what was asked.
std::vector<Told> MessagesTold()
{
    std::vector<Told> told;
    for (const auto& p : Prompter::Log())
        if (p.kind == L"MessageBox")
            told.push_back({p.text, p.icon});
    return told;
}

// Longer than 84 bytes on purpose: a shorter text would be refused for its size before its first
// word mattered.
std::string Prose()
{
    return "Minutes of the meeting: the part list was read out, the printer was booked for Friday and the "
           "new resin is on order. Nothing in this letter is a mesh.\n";
}

// Bytes without a pattern (a compressed or foreign file), 20 records long.
std::string Noise()
{
    // The fixed seed gives the same bytes on every run. The top byte is used because the low bits
    // of such a generator repeat after short periods; the unsigned overflow is well defined.
    std::string bytes;
    uint32_t x = 12345;
    for (int i = 0; i < 84 + 50 * 20; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.push_back(char(x >> 24));
    }
    return bytes;
}

// The coordinate is text rather than a number so that a test can pass one that does not parse. A
// facet takes seven lines, which the line numbers in the expected warnings depend on.
std::string AsciiFacet(const std::string& y)
{
    return " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 " + y + " 0\n   vertex 0 1 0\n"
           "  endloop\n endfacet\n";
}

} // namespace

TEST_F(PartImport, WhatIsNoStlIsRefusedBeforeAnyQuestion)
{
    std::vector<Triangle> nan = Cube(0, 0, 0, 10);
    nan[3][4] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(::mkdir(folder.File("folder.stl").c_str(), 0700), 0);
    // Opening a pipe that has no writer normally blocks, so the import has to recognise what it is
    // before trying to read it, or this test would hang.
    ASSERT_EQ(::mkfifo(folder.File("pipe.stl").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string bytes; // none: the test made the path itself
        const wchar_t* why;
    } cases[] = {
        {"letter.stl", Prose(), L"is not an STL file: its text does not begin with \"solid\""},
        {"noise.stl", Noise(), L"is not an STL file: read as binary STL"},
        {"header.stl", std::string(84, '\0'), L"is too short for an STL file (84 bytes)"},
        {"nan.stl", BinaryStl(nan), L"a facet has a coordinate that is not a number"},
        {"missing.stl", "", L"does not exist"},
        {"folder.stl", "", L"is not a file (a folder, a pipe or a device)"},
        {"pipe.stl", "", L"is not a file (a folder, a pipe or a device)"},
    };
    // The general "cannot read" text comes from the string resources. Each message must start with
    // it and then give the path and the particular reason.
    CString cannotRead;
    cannotRead.LoadString(34826);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prompter::ClearLog();
        // Only one step is scripted, so a placement or size question in addition to the refusal
        // would fail the test.
        Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
        const std::string path = c.bytes.empty() ? folder.File(c.name) : Stl(c.name, c.bytes);
        CorvanCore::Part* part = nullptr;
        EXPECT_FALSE(Import(path, part));
        EXPECT_EQ(part, nullptr);
        const std::vector<Told> told = MessagesTold();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].icon, UINT(MB_ICONERROR));
        EXPECT_EQ(told[0].text.find(cannotRead.GetString()), 0u);
        EXPECT_NE(told[0].text.find(W(path)), std::wstring::npos);
        EXPECT_NE(told[0].text.find(c.why), std::wstring::npos) << hvn::win::WideToUtf8(told[0].text);
    }
    EXPECT_TRUE(Parts().empty());
    // A binary file whose header starts with "solid" is still binary STL, count right or not.
    for (int64_t count : {12, 0}) {
        // The replacement is exactly 20 characters long, so the header keeps its length and the
        // count stays at byte 80. A count of 0 brings no warning here, unlike the wrong counts in
        // the test on damaged files.
        std::string bytes = BinaryStl(Cube(0, 0, 0, 10), count);
        bytes.replace(0, 20, "solid from exporter ");
        Prompter::ClearLog();
        CorvanCore::Part* part = nullptr;
        ASSERT_TRUE(Import(Stl("solid.stl", bytes), part)) << count;
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetStl()->CountTriangles(), 12u);
        EXPECT_TRUE(MessagesTold().empty());
    }
}

TEST_F(PartImport, DamagedFilesGiveWhatTheyHoldWithAWarning)
{
    const std::string cube = BinaryStl(Cube(0, 0, 0, 10));
    const std::string text = "solid t\n" + AsciiFacet("0") + AsciiFacet("2") + AsciiFacet("3");
    // For binary files the whole records decide: cut.stl has 84 + 11 * 50 + 20 bytes, so 11 facets
    // are kept and the 20 bytes left over are dropped. The announced 4294967280 must not set how
    // much is read or reserved, since the file holds only 12.
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t triangles;
        const wchar_t* warning; // empty: a sound file, nothing is said
        const wchar_t* read;
    } cases[] = {
        {"sound.stl", cube, 12, L"", L""},
        {"count.stl", BinaryStl(Cube(0, 0, 0, 10), 100), 12, L"holds 12 whole facets, where its header announces 100",
         L"What it holds was read: 12 facets read."},
        {"huge-count.stl", BinaryStl(Cube(0, 0, 0, 10), 0xFFFFFFF0), 12,
         L"where its header announces 4294967280", L"12 facets read."},
        {"cut.stl", cube.substr(0, 84 + 50 * 11 + 20), 11, L"holds 11 whole facets, where its header announces 12",
         L"11 facets read."},
        {"cut-text.stl", text.substr(0, text.size() - 30), 2, L"ends inside a facet (line 16)", L"2 facets read."},
        {"letter-o.stl", "solid t\n" + AsciiFacet("0") + AsciiFacet("1O") + AsciiFacet("3"), 2,
         L"\"1O\" on line 12 is not a number", L"3 facets read, 1 left out for a number that does not parse."},
        {"text.stl", text + "endsolid t\n", 3, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prompter::ClearLog();
        if (*c.warning)
            Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
        CorvanCore::Part* part = nullptr;
        const std::string path = Stl(c.name, c.bytes);
        // Damage is not refusal: the import succeeds and the part holds the facets that could be
        // read.
        ASSERT_TRUE(Import(path, part));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetStl()->CountTriangles(), c.triangles);
        const std::vector<Told> told = MessagesTold();
        if (!*c.warning) {
            EXPECT_TRUE(told.empty());
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].icon, UINT(MB_ICONWARNING));
        EXPECT_EQ(told[0].text.find(L"'" + W(path) + L"' is damaged: "), 0u) << hvn::win::WideToUtf8(told[0].text);
        EXPECT_NE(told[0].text.find(c.warning), std::wstring::npos) << hvn::win::WideToUtf8(told[0].text);
        EXPECT_NE(told[0].text.find(c.read), std::wstring::npos) << hvn::win::WideToUtf8(told[0].text);
    }
}

TEST_F(PartImport, AFileWhoseFacetsAllCollapseGivesNoPart)
{
    // Corners closer than the mesh's resolution coincide: a part drawn in metres read as
    // millimetres a thousand times over, or a file of flat facets.
    const std::vector<Triangle> tiny = Cube(0, 0, 0, 0.00001f);
    // Two equal corners are enough to make a facet degenerate, even though the third lies apart.
    const std::string flat = "solid f\n facet normal 0 0 1\n  outer loop\n   vertex 1 1 1\n   vertex 1 1 1\n"
                             "   vertex 2 2 2\n  endloop\n endfacet\nendsolid f\n";
    // In tiny.stl the edge of 0.00001 mm is a tenth of a mesh unit, so the corners of each facet
    // fall together. empty.stl is padded with 80 spaces because its 19 characters alone would be
    // refused as too short.
    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* why;
    } cases[] = {
        {"tiny.stl", BinaryStl(tiny),
         L"holds no facets that make a part: 12 facets read, 12 left out as degenerate (corners closer than the "
         L"resolution of 0.0001 mm)."},
        {"flat.stl", flat, L"holds no facets that make a part: 1 facets read, 1 left out as degenerate"},
        {"empty.stl", "solid e\nendsolid e\n" + std::string(80, ' '), L"holds no facets that make a part: 0 facets read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prompter::ClearLog();
        Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L""}});
        CorvanCore::Part* part = nullptr;
        EXPECT_FALSE(Import(Stl(c.name, c.bytes), part));
        EXPECT_EQ(part, nullptr);
        const std::vector<Told> told = MessagesTold();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].text.find(c.why), std::wstring::npos) << hvn::win::WideToUtf8(told[0].text);
    }
    EXPECT_TRUE(Parts().empty());
}

// Facets whose corners coincide are left out of the part; the import says how many and why,
// for the log and for the status bar of an import the user asked for.
TEST_F(PartImport, FacetsLeftOutAreCountedAndTold)
{
    // Some facets lost beside a sound cube are no reason for a message box: no step is scripted,
    // and the loss is reported only through the import note.
    struct Case {
        int collapsed;
        const wchar_t* note;
    } cases[] = {
        {0, L""},
        {1, L"'worn.stl': 1 facets with coinciding corners were left out."},
        {56, L"'worn.stl': 56 facets with coinciding corners were left out."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collapsed);
        std::vector<Triangle> facets = Cube(0, 0, 0, 10);
        for (int i = 0; i < c.collapsed; ++i)
            facets.push_back(Cube(float(i), 0, 0, 0.00001f).front());
        // The cube's 12 facets survive in every case, so the count below does not change with the
        // number of collapsed ones.
        CorvanCore::Part* part = nullptr;
        ASSERT_TRUE(Import(Stl("worn.stl", BinaryStl(facets)), part));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetStl()->CountTriangles(), 12u);
        EXPECT_EQ(document->TakeImportNote(), c.note);
        EXPECT_EQ(document->TakeImportNote(), L"") << "taken once";
        Db()->RemoveItem(part, true);
    }
}

TEST_F(PartImport, FilesOfOtherProgramsImportWithoutAWord)
{
    int imported = 0;
    for (const char* path : {"/usr/share/doc/admesh/examples/block.stl", "/usr/share/assimp/models/STL/Wuson.stl",
                             "/usr/share/assimp/models/STL/Spider_ascii.stl",
                             "/usr/share/assimp/models/STL/formatDetection",
                             "/usr/share/assimp/models/STL/triangle_with_two_solids.stl"}) {
        // These files belong to packages that may not be installed, so an absent one is passed
        // over without failing.
        if (::access(path, R_OK) != 0)
            continue;
        SCOPED_TRACE(path);
        Prompter::ClearLog();
        CorvanCore::Part* part = nullptr;
        ASSERT_TRUE(Import(path, part));
        ASSERT_NE(part, nullptr);
        EXPECT_GT(part->GetStl()->CountTriangles(), 0u);
        EXPECT_TRUE(MessagesTold().empty());
        ++imported;
    }
    // Without this a machine that has none of the files would report a pass though nothing was
    // imported.
    if (imported == 0)
        GTEST_SKIP() << "no STL files of other programs on this machine";
}
