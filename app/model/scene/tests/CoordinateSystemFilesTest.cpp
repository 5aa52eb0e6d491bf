// System files: the list file a user saves and loads, and the part file beside a mesh.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"

namespace {

using P = MMPoint3d<double>;

// The database is declared before the manager because members are initialised in that order and
// the manager is made from the database's address.
struct UcsScene {
    CorvanCore::Database database;
    Corvan::CoordinateSystemManager* manager = Corvan::CoordinateSystemManager::GetOrCreate(&database);

    CorvanCore::Part* AddPart(const wchar_t* name)
    {
        auto* part = new CorvanCore::Part;
        part->SetName(name);
        // Nothing here deletes the part once it has been moved to the main data set; the tests use
        // the returned pointer only while the scene lives.
        database.MoveItemToDataSet(database.GetMainDataSet(), part, false);
        return part;
    }
    // A null part makes a free system, one that belongs to no mesh. The order of these calls
    // matters to the tests, since it decides the record numbers in a saved file.
    Corvan::CoordinateSystem* AddSystem(const wchar_t* name, const MMTransformMatrix& frame,
                                        const CorvanCore::Part* part = nullptr, bool visible = true)
    {
        auto* system = new Corvan::CoordinateSystem;
        system->name = name;
        system->frame = frame;
        system->attachedPart = part;
        system->visible = visible;
        database.MoveItemToDataSet(database.GetMainDataSet(), system, false);
        return system;
    }
};

// Binary mode keeps the \r\n line ends visible to the comparisons on every platform. A file that
// can't be opened reads as an empty string.
std::string ReadAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& file, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the caller loads it. Earlier contents are replaced.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::wstring Wide(const std::string& path) { return hvn::win::Utf8ToWide(path); }

MMTransformMatrix Shifted(double x, double y, double z)
{
    MMTransformMatrix m;
    m.SetTranslation(P(x, y, z));
    return m;
}

// The list file's text, key by key; names go as UTF-8 bytes, numbers "%f" with a point
// even while the user's locale writes a comma.
TEST(CoordinateSystemFiles, ListFileHasTheFixedLayoutAndReadsBack)
{
    testsupport::TempFolder folder;
    const std::string file = folder.File("list.ucs");
    {
        // This scene ends with its block, so what the second scene holds after loading can only
        // have come from the file.
        UcsScene scene;
        CorvanCore::Part* bracket = scene.AddPart(L"Bracket");
        MMTransformMatrix turned;
        turned.SetRotationZYX(0, 0, 90);
        turned.SetTranslationPart(P(1.5, -2, 0.25));
        scene.AddSystem(L"B\u00fcgel", turned, bracket);
        Corvan::CoordinateSystem* free = scene.AddSystem(L"Free", Shifted(0, 0, 10), nullptr, false);
        scene.manager->SetActiveSystem(free);

        // The name is copied because setlocale returns storage that the next call may overwrite.
        // Where the German locale isn't installed, that call changes nothing and the test goes on
        // with the locale it had.
        const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // a comma locale where one is installed
        const bool saved = scene.manager->SaveSystemList(Wide(file));
        // The locale is put back before the assertion, which leaves the test on failure and would
        // otherwise pass the comma locale on to later tests.
        std::setlocale(LC_NUMERIC, previous.c_str());
        ASSERT_TRUE(saved);
    }
    using Cells = std::vector<std::string>;
    // Gives the expected lines of record k in file order. The part's name is not among them,
    // because only an attached system has that line.
    const auto record = [](int k, const char* name, const char* type, const char* visible, const Cells& rotation,
                           const Cells& inverse, const Cells& origin) {
        const std::string key = "UCS_" + std::to_string(k) + "_";
        std::string out = key + "Name=" + name + "\r\n" + key + "Type=" + type + "\r\n" + key + "visible=" + visible +
                          "\r\n";
        // The nine cells run row by row and the key ends in row and column, so i = 5 becomes
        // Transform_12.
        for (const auto& [what, cells] : {std::pair{"Transform_", &rotation}, std::pair{"Inverse_", &inverse}})
            for (size_t i = 0; i < 9; ++i)
                out += key + what + std::to_string(i / 3) + std::to_string(i % 3) + "=" + (*cells)[i] + "\r\n";
        for (size_t i = 0; i < 3; ++i)
            out += key + "Translate_" + std::to_string(i) + "=" + origin[i] + "\r\n";
        return out;
    };
    const std::string o = "0.000000", l = "1.000000", m = "-1.000000";
    const Cells identity = {l, o, o, o, l, o, o, o, l};
    // A turn of 90 degrees about z takes x to y and y to minus x, hence -1 in the first row and 1
    // in the second. Its inverse below is the transpose, and the origin has no part in either.
    const Cells quarter = {o, m, o, l, o, o, o, o, l};
    const Cells back = {o, l, o, m, o, o, o, o, l};
    // The world is always record 0 and counts in Number, so two user systems make 3. Free was
    // added second and is active, which gives ActiveIndex 2.
    const std::string golden = "[General]\r\nVersionMajor=1\r\nVersionMinor=0\r\n[UCS]\r\nActiveIndex=2\r\n"
                               "Number=3\r\n" +
                               record(0, "World", "World", "Yes", identity, identity, {o, o, o}) +
                               record(1, "B\xc3\xbcgel", "User", "Yes", quarter, back,
                                      {"1.500000", "-2.000000", "0.250000"}) +
                               "UCS_1_StlName=Bracket\r\n" +
                               record(2, "Free", "User", "No", identity, identity, {o, o, "10.000000"});
    EXPECT_EQ(ReadAll(file), golden);

    UcsScene scene;
    // The part is a new object with the same name as the saved one, so the attachment checked
    // below must have been found through StlName.
    CorvanCore::Part* bracket = scene.AddPart(L"Bracket");
    scene.AddSystem(L"Former", MMTransformMatrix());
    ASSERT_TRUE(scene.manager->LoadSystemList(Wide(file)));
    const std::vector<Corvan::CoordinateSystem*> systems = scene.manager->GetSystems();
    // Three records give two systems, as the world's record goes to the manager's own world system
    // and not into this list.
    ASSERT_EQ(systems.size(), 2u) << "the former system is replaced";
    EXPECT_EQ(systems[0]->name, L"B\u00fcgel");
    EXPECT_EQ(systems[0]->attachedPart, bracket);
    EXPECT_TRUE(systems[0]->visible);
    P x;
    // The quarter turn takes (1, 0, 0) to (0, 1, 0), and adding the origin (1.5, -2, 0.25) gives
    // (1.5, -1, 0.25).
    systems[0]->frame.Transform(x, P(1, 0, 0), false);
    EXPECT_NEAR(x.x, 1.5, 1e-6);
    EXPECT_NEAR(x.y, -1, 1e-6);
    EXPECT_EQ(systems[1]->name, L"Free");
    EXPECT_EQ(systems[1]->attachedPart, nullptr);
    EXPECT_FALSE(systems[1]->visible);
    EXPECT_EQ(scene.manager->GetActiveSystem(), systems[1]);
}

// Damaged or odd list files: a bad one changes nothing, a good one replaces what was there.
TEST(CoordinateSystemFiles, ListFileLoadingChecksTheFileFirst)
{
    const std::string head = "[General]\r\nVersionMajor=1\r\nVersionMinor=0\r\n";
    // A new scene's world is visible, so hiding it here leaves a trace by which a load that was
    // carried out can be told from one that was refused.
    const std::string world = "UCS_0_Type=World\r\nUCS_0_visible=No\r\n";
    struct Case {
        const char* what;
        std::string text;
        bool loads;
        size_t systems;   // user systems afterwards
        bool worldActive; // afterwards
    } cases[] = {
        {"no VersionMajor", "[General]\r\nVersionMinor=0\r\n[UCS]\r\nActiveIndex=0\r\nNumber=1\r\n" + world, false, 1,
         false},
        {"no ActiveIndex", head + "[UCS]\r\nNumber=1\r\n" + world, false, 1, false},
        {"negative Number", head + "[UCS]\r\nActiveIndex=0\r\nNumber=-1\r\n", false, 1, false},
        {"Number beyond the keys", head + "[UCS]\r\nActiveIndex=0\r\nNumber=2000000000\r\n" + world, false, 1, false},
        {"only the world", head + "[UCS]\r\nActiveIndex=0\r\nNumber=1\r\n" + world, true, 0, true},
        {"one-letter part name stays free",
         head + "[UCS]\r\nActiveIndex=1\r\nNumber=2\r\n" + world + "UCS_1_Name=S\r\nUCS_1_StlName=A\r\n", true, 1,
         false},
    };
    testsupport::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = folder.File("case.ucs");
        WriteAll(file, c.text);
        UcsScene scene;
        // The part exists so that StlName=A has something it could match; the last case expects
        // its system to stay unattached all the same.
        scene.AddPart(L"A");
        Corvan::CoordinateSystem* former = scene.AddSystem(L"Former", Shifted(1, 2, 3));
        scene.manager->SetActiveSystem(former);
        EXPECT_EQ(scene.manager->LoadSystemList(Wide(file)), c.loads);
        // One system can mean two things: the former one after a refused file, or the one read
        // from the file in the last case. The world's flag below tells them apart.
        EXPECT_EQ(scene.manager->GetSystems().size(), c.systems);
        EXPECT_EQ(scene.manager->GetActiveSystem() == &scene.manager->GetWorldSystem(), c.worldActive);
        EXPECT_EQ(scene.manager->GetWorldSystem().visible, !c.loads) << "the world record sets the world's flag";
        for (Corvan::CoordinateSystem* system : scene.manager->GetSystems())
            EXPECT_EQ(system->attachedPart, nullptr);
    }
}

// A rewrite of a longer list leaves no key of the old records behind.
TEST(CoordinateSystemFiles, SavingOverAnOlderListDropsItsKeys)
{
    testsupport::TempFolder folder;
    const std::string file = folder.File("list.ucs");
    {
        UcsScene scene;
        CorvanCore::Part* part = scene.AddPart(L"Bracket");
        scene.AddSystem(L"One", MMTransformMatrix(), part);
        scene.AddSystem(L"Two", MMTransformMatrix(), part);
        ASSERT_TRUE(scene.manager->SaveSystemList(Wide(file)));
    }
    // The first save wrote records 0 to 2 with two part names. This scene needs only records 0 and
    // 1 and has no part, so either text searched for below could only be left over.
    UcsScene scene;
    scene.AddSystem(L"Lone", MMTransformMatrix());
    ASSERT_TRUE(scene.manager->SaveSystemList(Wide(file)));
    const std::string text = ReadAll(file);
    EXPECT_EQ(text.find("StlName"), std::string::npos);
    EXPECT_EQ(text.find("UCS_2_"), std::string::npos);
}

TEST(CoordinateSystemFiles, PartFilesAttachToTheImportedPart)
{
    // The ending is replaced whatever its case, and only a dot after the last slash or backslash
    // starts one: "/data.v2/bracket" has none, so .ucs is appended.
    struct Path {
        const wchar_t* mesh;
        const wchar_t* part;
    } paths[] = {
        {L"/data/bracket.stl", L"/data/bracket.ucs"},
        {L"C:\\data\\bracket.STL", L"C:\\data\\bracket.ucs"},
        {L"/data.v2/bracket", L"/data.v2/bracket.ucs"},
        {L"a.b\\bracket", L"a.b\\bracket.ucs"},
    };
    for (const Path& p : paths)
        EXPECT_EQ(Corvan::CoordinateSystemPartFile(p.mesh), p.part) << std::string(p.mesh, p.mesh + wcslen(p.mesh));

    testsupport::TempFolder folder;
    const std::string file = folder.File("bracket.ucs");
    {
        UcsScene scene;
        CorvanCore::Part* bracket = scene.AddPart(L"Bracket");
        CorvanCore::Part* other = scene.AddPart(L"Other");
        scene.AddSystem(L"Hole", Shifted(4, 5, 6), bracket);
        // This system stands between the bracket's two to show that records are numbered by what
        // is written, not by place in the scene: Edge becomes record 1. A part file has no world
        // record, so its numbering starts with a user system.
        scene.AddSystem(L"Elsewhere", Shifted(7, 8, 9), other);
        scene.AddSystem(L"Edge", Shifted(1, 0, 0), bracket, false);
        ASSERT_TRUE(scene.manager->SavePartSystems(Wide(file), bracket));
    }
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("UCS_0_StlName=Bracket\r\n"), std::string::npos);
    EXPECT_NE(text.find("UCS_1_Name=Edge\r\n"), std::string::npos);
    EXPECT_NE(text.find("Number=2\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Elsewhere"), std::string::npos);

    UcsScene scene;
    // The name differs from the file's StlName on purpose: loading attaches every system to the
    // part passed in, whatever name was saved.
    CorvanCore::Part* imported = scene.AddPart(L"Renamed on import");
    ASSERT_TRUE(scene.manager->LoadPartSystems(Wide(file), imported));
    const std::vector<Corvan::CoordinateSystem*> systems = scene.manager->GetSystems();
    ASSERT_EQ(systems.size(), 2u);
    for (Corvan::CoordinateSystem* system : systems)
        EXPECT_EQ(system->attachedPart, imported);
    // Cell 7 holds the y of the translation, the 5 of Shifted(4, 5, 6).
    EXPECT_EQ(systems[0]->frame.matrix[7], 5.0);
    EXPECT_FALSE(systems[1]->visible);
    EXPECT_FALSE(scene.manager->LoadPartSystems(Wide(folder.File("missing.ucs")), imported));
}

// Files written elsewhere: UTF-16LE with its mark, and 8-bit text whose names are UTF-8.
TEST(CoordinateSystemFiles, ReadsUtf16AndEightBitFiles)
{
    // There is no ActiveIndex here. A list file without it is refused, but a part file loads. The
    // record also lacks the visible key and most of its frame, for the checks at the end.
    const std::string text = "[General]\r\nVersionMajor=1\r\nVersionMinor=0\r\n[UCS]\r\nNumber=1\r\n"
                             "UCS_0_Name=Na\xc3\xafve\r\nUCS_0_Type=User\r\nUCS_0_Translate_0=2.5\r\n";
    std::u16string utf16 = hvn::win::WideToUtf16(hvn::win::AnsiToWide(text));
    // These two bytes mark little-endian UTF-16, so the loop writes the low byte of each unit
    // first: 'N' becomes 4E 00.
    std::string utf16Bytes = "\xff\xfe";
    for (char16_t c : utf16) {
        utf16Bytes += static_cast<char>(c & 0xff);
        utf16Bytes += static_cast<char>(c >> 8);
    }
    testsupport::TempFolder folder;
    for (const std::string& bytes : {text, utf16Bytes}) {
        const std::string file = folder.File("part.ucs");
        WriteAll(file, bytes);
        UcsScene scene;
        CorvanCore::Part* part = scene.AddPart(L"P");
        ASSERT_TRUE(scene.manager->LoadPartSystems(Wide(file), part));
        ASSERT_EQ(scene.manager->GetSystems().size(), 1u);
        const Corvan::CoordinateSystem* system = scene.manager->GetSystems()[0];
        EXPECT_EQ(system->name, L"Na\u00efve");
        EXPECT_FALSE(system->visible) << "anything but Yes hides";
        // The file gives only Translate_0, so the 2.5 is dropped and the frame stays as it was
        // made, with no shift along x.
        EXPECT_TRUE(system->frame.IsIdentity()) << "an incomplete frame is not taken";
    }
}

// Another INI reader takes the written file as it is.
TEST(CoordinateSystemFiles, PythonConfigParserReadsAWrittenList)
{
    // This asks for the module as well as the interpreter, so a machine without either skips the
    // test and doesn't fail it.
    if (std::system("python3 -c 'import configparser' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 here";
    testsupport::TempFolder folder;
    const std::string file = folder.File("list.ucs");
    UcsScene scene;
    scene.AddSystem(L"Datum", Shifted(1, 2, 3));
    ASSERT_TRUE(scene.manager->SaveSystemList(Wide(file)));
    // ConfigParser turns keys to lower case but not section names, which is why the key is asked
    // for as ucs_1_translate_2. Datum is record 1 after the world, and its z is 3. If the file
    // can't be read, the lookup raises an error and the exit code is not 0.
    const std::string command = "python3 -c \"import configparser,sys; c=configparser.ConfigParser(); "
                                "c.read(sys.argv[1]); "
                                "sys.exit(0 if c['UCS']['ucs_1_translate_2']=='3.000000' and "
                                "c['General']['VersionMajor']=='1' else 1)\" '" +
                                file + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
