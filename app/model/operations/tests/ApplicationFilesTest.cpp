// The application's exception and its texts, file names, folder and file helpers, the
// document type registration and the packing of part colours.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/operations/ApplicationFiles.h"
#include "model/operations/CorvanException.h"
#include "model/operations/parts/PartMaterialColours.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/system/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/Registry.h"
#include "../../scene/tests/SceneTestSupport.h"

using namespace CorvanCore;

namespace {

// A fresh temporary folder as TMP and a fresh registry for each test.
struct Files : ::testing::Test {
    void SetUp() override
    {
        // Ends the setup before TMP and the registry are pointed at a folder that does not exist.
        ASSERT_TRUE(m_temp.IsValid());
        temp = m_temp.Path();
        // The helpers that make temporary files and folders then work inside the test's own
        // folder, which is where the tests look for the results.
        m_tmp = std::make_unique<testsupport::ScopedEnvironment>("TMP", temp);
        ::mkdir((temp + "/registry").c_str(), 0700);
        hvn::win::SetRegistryFolder(temp + "/registry");
    }
    // The write denial and the registry folder are global settings. They are put back here and not
    // in the test that changes them, because a failed ASSERT leaves a test early and the next one
    // would inherit them.
    void TearDown() override
    {
        hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, false);
        hvn::win::SetRegistryFolder("");
        m_tmp.reset();
    }
    std::wstring W(const std::string& s) const { return hvn::win::Utf8ToWide(s); }
    // Declared before m_tmp, so it is destroyed after it: TMP does not outlive the folder it
    // names.
    testsupport::TempFolder m_temp{"corvan-files-"};
    std::unique_ptr<testsupport::ScopedEnvironment> m_tmp;
    std::string temp;
};

// Reads the message with a given buffer size. The real buffer is one character longer, so a size
// of 0 still has a valid pointer, and the # filling makes a result that was not terminated show
// up. A refused call gives an empty string, which is why success is reported separately through
// ok.
std::wstring MessageIn(const CException& e, UINT size, bool* ok = nullptr)
{
    std::vector<wchar_t> buffer(size + 1, L'#');
    const BOOL r = e.GetErrorMessage(buffer.data(), size);
    if (ok)
        *ok = r != FALSE;
    return r ? std::wstring(buffer.data()) : std::wstring();
}

TEST(CorvanExceptionTexts, TruncationAndSources)
{
    const CorvanException e(L"abcdefgh"); // 8 characters
    struct Case {
        UINT size;
        bool ok;
        std::wstring text;
    };
    // The size includes the terminator. Eight characters fit in 9; a size of 8 leaves 7 places,
    // four for text and three for the dots; a size of 4 holds just the dots. At 3 the dots and the
    // terminator no longer fit, and the call fails.
    const Case cases[] = {
        {9, true, L"abcdefgh"}, {8, true, L"abcd..."}, {5, true, L"a..."}, {4, true, L"..."},
        {3, false, L""},        {0, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        bool ok = false;
        EXPECT_EQ(MessageIn(e, c.size, &ok), c.text);
        EXPECT_EQ(ok, c.ok);
    }
    // Narrow text is ANSI (Windows-1252).
    EXPECT_EQ(GetExceptionText(CorvanException("caf\xE9")), L"caf\u00E9");
    // An empty message and an exception that carries no text both give the fallback sentence, so a
    // user is not shown an empty box.
    EXPECT_EQ(GetExceptionText(CorvanException("")), L"No error message is available.");
    EXPECT_EQ(GetExceptionText(CUserException()), L"No error message is available.");
    try {
        ThrowCorvanExceptionFromErrorCode(ERROR_FILE_NOT_FOUND);
    } catch (const CException& caught) {
        EXPECT_EQ(GetExceptionText(caught), L"The file cannot be found.");
    }
    // A code without a system text is shown as eight hexadecimal digits, padded with zeros on the
    // left.
    EXPECT_EQ(FormatSystemErrorMessage(0xDEAD), L"Error code 0x0000DEAD");
    // Set right before the call, since any system call in between could replace the last error.
    // The same goes for errno below.
    SetLastError(ERROR_PATH_NOT_FOUND);
    EXPECT_THROW(ThrowCorvanExceptionFromLastError(), CorvanException);
    errno = ENOENT;
    try {
        ThrowCorvanExceptionFromErrno();
    } catch (const CorvanException& caught) {
        EXPECT_EQ(caught.GetMessage(), L"No such file or directory");
    }
}

TEST(CorvanExceptionTexts, Cancellations)
{
    for (uint32_t code : {0x80004004u, 0x8013153Bu, 0x80131936u})
        EXPECT_TRUE(IsCancellationError(HRESULT(code)));
    // 0x8013153A is one below an accepted code and shares its upper half, so the whole value has
    // to match and not just a part of it.
    for (uint32_t code : {0u, 0x80004005u, 0x8013153Au, 0x80070005u})
        EXPECT_FALSE(IsCancellationError(HRESULT(code)));
}

TEST(FileNames, MakeValidFileName)
{
    // Each forbidden character becomes one space, so the nine between x and y leave nine spaces.
    // Reserved device names get an underscore in any letter case, but only as the whole name:
    // console, com0 and aux.stl stay as they are. An empty name becomes a single underscore.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"a<b>c", L"a b c"}, {L"CON", L"CON_"},     {L"lpt1", L"lpt1_"}, {L"com0", L"com0"},
        {L"console", L"console"}, {L"", L"_"},       {L"Nul", L"Nul_"},   {L"COM9", L"COM9_"},
        {L"x\\/:*?\"<>|y", L"x         y"},          {L"aux.stl", L"aux.stl"},
    };
    for (const auto& [in, out] : cases) {
        std::wstring name = in;
        MakeValidFileName(name);
        EXPECT_EQ(name, out) << std::string(in.begin(), in.end());
    }
    EXPECT_EQ(AppendPath(L"C:\\a", L"b.txt"), L"C:\\a\\b.txt");
    // Separators on both sides of the joint shrink to one.
    EXPECT_EQ(AppendPath(L"C:\\a\\", L"\\b.txt"), L"C:\\a\\b.txt");
    // 255 characters, a separator and 6 more make 262. A path that long comes back empty and not
    // cut short, as a cut path could name another file.
    EXPECT_EQ(AppendPath(std::wstring(255, L'x'), L"abcdef"), L"");
}

TEST(FileNames, ComponentNames)
{
    // The log is shared by the whole process, so earlier prompts must go before the entries are
    // counted.
    hvn::win::Prompter::ClearLog();
    EXPECT_TRUE(ValidateComponentName(L"Frame", L"Frame"));
    EXPECT_TRUE(ValidateComponentName(L"Frame 2", L"Frame"));
    // Accepted names must not prompt the user at all.
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    EXPECT_FALSE(ValidateComponentName(L"", L"Frame"));
    for (const wchar_t* bad : {L"a/b", L"a\\b", L"x?", L"tab\tname"})
        EXPECT_FALSE(ValidateComponentName(bad, L"Frame"));
    // The empty name and the four bad ones prompt once each. Entry 0 belongs to the empty name, so
    // entry 1 is the one for a/b.
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 5u);
    EXPECT_EQ(hvn::win::Prompter::Log()[1].text, L"The file name, folder name or volume label syntax is incorrect.");
    EXPECT_EQ(hvn::win::Prompter::Log()[1].icon, MB_ICONERROR);
}

TEST(FileNames, PartFileRecord)
{
    Application app;
    Part* part = scenetest::NewPart(L"old name");
    app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), part, false);
    // The part takes its name from the path, without folder and extension.
    SetPartFileInfoFromPath(part, L"D:\\parts\\Bracket.stl");
    EXPECT_EQ(part->GetName(), L"Bracket");
    part->SetName(L"Bracket 2");
    // The file name is put together from the recorded folder and extension and the part's present
    // name, so renaming the part changes it as well.
    EXPECT_EQ(std::wstring(GetPartFileName(part).GET()), L"D:\\parts\\Bracket 2.stl");
}

TEST_F(Files, FoldersAndFileLists)
{
    const std::string folder = temp + "/work";
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/sub").c_str(), 0700);
    for (const char* name : {"b.log", "a.log", "c.txt"})
        std::ofstream(folder + "/" + name) << "x";
    // The pattern ignores letter case, and the list is sorted: b.log was created first but comes
    // second. The entries are full paths that begin with the folder as it was given.
    EXPECT_EQ(ListFiles(W(folder) + L"\\*.LOG"), (std::vector<std::wstring>{W(folder) + L"\\a.log", W(folder) + L"\\b.log"}));
    // A pattern without matches throws and does not return an empty list, so callers need a
    // handler for that case.
    try {
        ListFiles(W(folder) + L"\\*.none");
        ADD_FAILURE();
    } catch (const CorvanException& e) {
        EXPECT_EQ(e.GetMessage(), FormatSystemErrorMessage(ERROR_FILE_NOT_FOUND));
    }
    // A link inside is removed, its target stays.
    const std::string outside = temp + "/outside";
    ::mkdir(outside.c_str(), 0700);
    std::ofstream(outside + "/keep") << "x";
    // The link sits one level down, so the recursive part of the removal has to deal with it.
    ASSERT_EQ(::symlink(outside.c_str(), (folder + "/sub/link").c_str()), 0);
    EXPECT_TRUE(DeleteFolder(W(folder)));
    EXPECT_NE(::access(folder.c_str(), F_OK), 0);
    EXPECT_EQ(::access((outside + "/keep").c_str(), F_OK), 0);
    // Gone already: fine. A file, an empty path, the root, home: refused.
    EXPECT_TRUE(DeleteFolder(W(folder)));
    EXPECT_FALSE(DeleteFolder(W(outside) + L"\\keep"));
    // These paths must be refused before anything is removed, since a recursive delete of them
    // would take far more than a work folder.
    for (const std::wstring& refused : {std::wstring(), std::wstring(L"/"), std::wstring(L"\\"), W(std::getenv("HOME"))})
        EXPECT_FALSE(DeleteFolder(refused));
}

TEST_F(Files, UniqueTempFilesInOneTick)
{
    // The clock stands still, so both calls see the same tick. The name holds the tick as eight
    // hexadecimal digits; the second call finds 00001234 taken and moves on to 00001235.
    hvn::win::VirtualClockScope clock(0x1234);
    std::wstring a = CreateUniqueTempFile(L"pre_", L".tmp");
    std::wstring b = CreateUniqueTempFile(L"pre_", L".tmp");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a.find(L"pre_00001234.tmp"), std::wstring::npos);
    EXPECT_NE(b.find(L"pre_00001235.tmp"), std::wstring::npos);
    struct stat st {};
    ASSERT_EQ(::stat(hvn::win::ToFsPath(std::wstring_view(a)).c_str(), &st), 0);
    // Readable and writable for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        // The holder deletes its file when the scope ends, which the check after the block relies
        // on.
        TempFile held(a);
    }
    EXPECT_NE(::access(hvn::win::ToFsPath(std::wstring_view(a)).c_str(), F_OK), 0);
    // Takes over the second file only to have it removed at the end of the test.
    TempFile other(b);
}

TEST_F(Files, TemporaryNamesAreFilesKeptForTheCaller)
{
    hvn::win::VirtualClockScope clock(0xAB);
    // Gives -1 when the file is missing, so an absent file cannot pass for one with the right
    // mode.
    const auto mode = [](const std::wstring& path) {
        struct stat st {};
        return ::stat(hvn::win::ToFsPath(std::wstring_view(path)).c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const std::string beside = temp + "/work";
    ::mkdir(beside.c_str(), 0700);
    // The files are made while this table is filled. The first and third share a tick and a name
    // without counting up, because they lie in different folders.
    const struct {
        std::wstring made, expectedFolder, expectedName;
    } cases[] = {
        {MakeTempFileName(), W(temp), L"~TMP000000AB.tmp"},
        {MakeTempFileName(L"job", L".xml"), W(temp), L"job000000AB.xml"},
        {MakeTempFileNameBeside(W(beside) + L"\\fixture.fxd"), W(beside), L"~TMP000000AB.tmp"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.made.empty());
        EXPECT_EQ(c.made.substr(c.made.find_last_of(L"\\/") + 1), c.expectedName);
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // path begins with the folder.
        EXPECT_EQ(hvn::win::ToFsPath(std::wstring_view(c.made)).rfind(hvn::win::WideToUtf8(c.expectedFolder), 0), 0u);
        // Created exclusively for this user and left in place: nobody can slip in between.
        EXPECT_EQ(mode(c.made), 0600);
    }
    // A folder that does not exist gives an empty name; it is not created along the way.
    EXPECT_TRUE(MakeTempFileNameBeside(W(temp) + L"/missing/part.stl").empty());
}

TEST_F(Files, UniqueFileNamesAndExistence)
{
    const std::wstring folder = W(temp);
    std::ofstream(temp + "/part.stl") << "x";
    std::ofstream(temp + "/part001.stl") << "x";
    std::ofstream(temp + "/notes") << "x";
    ::mkdir((temp + "/dir.stl").c_str(), 0700);
    // A free name is kept. Otherwise a number of three digits goes before the extension, or at the
    // end without one, and counts up to the first free name: part001.stl exists, so part.stl
    // becomes part002.stl.
    const struct {
        std::wstring in, out;
    } cases[] = {
        {folder + L"/free.stl", folder + L"/free.stl"},
        {folder + L"/part.stl", folder + L"/part002.stl"},
        {folder + L"/notes", folder + L"/notes001"},
        {folder + L"/dir.stl", folder + L"/dir001.stl"}, // a folder takes the name too
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeUniqueFileName(c.in), c.out);

    // Filled with old text to show that both halves are overwritten. On a hit the second half
    // receives the path, and on a miss both are emptied.
    std::pair<std::wstring, std::wstring> found{L"old", L"old"};
    EXPECT_TRUE(FileExists(found, folder + L"/part.stl"));
    EXPECT_EQ(found, std::make_pair(std::wstring(), folder + L"/part.stl"));
    found = {L"old", L"old"};
    EXPECT_FALSE(FileExists(found, folder + L"/none.stl"));
    EXPECT_EQ(found, std::make_pair(std::wstring(), std::wstring()));
}

TEST_F(Files, DocumentTypeRegistration)
{
    const std::wstring prog = CorvanDocumentProgId;
    EXPECT_FALSE(IsFileExtensionRegistered(L".corvan", prog));
    // Reports whether the registry was written. The calls leave it alone when there was nothing to
    // do, so it is reset before each check.
    bool changed = false;
    EXPECT_TRUE(RegisterFileExtension(L".corvan", prog, &changed));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(IsFileExtensionRegistered(L".corvan", prog));
    // Already ours (in any letter case): nothing written.
    changed = false;
    EXPECT_TRUE(RegisterFileExtension(L".corvan", L"corvanrp.document", &changed));
    EXPECT_FALSE(changed);
    // The user's tree wins in the merged view.
    EXPECT_TRUE(SetClassesDefaultValue(L".corvan", HKEY_CURRENT_USER, L"Other.Program", nullptr));
    EXPECT_FALSE(IsFileExtensionRegistered(L".corvan", prog));
    // Unregistering leaves another program's value alone, and the machine's goes on.
    changed = false;
    // Succeeds although the user's value stays, because a value of another program is not this
    // call's to remove.
    EXPECT_TRUE(UnregisterFileExtension(L".corvan", prog, &changed));
    std::wstring value;
    EXPECT_TRUE(ReadClassesDefaultValue(HKEY_CURRENT_USER, L".corvan", value));
    EXPECT_EQ(value, L"Other.Program");
    // The machine's value is emptied but its key remains: reading it still succeeds and gives an
    // empty text.
    EXPECT_TRUE(ReadClassesDefaultValue(HKEY_LOCAL_MACHINE, L".corvan", value));
    EXPECT_EQ(value, L"");
    // The reader turns down a root it does not serve.
    EXPECT_FALSE(ReadClassesDefaultValue(HKEY_USERS, L".corvan", value));

    // Without rights on the machine's tree the user's carries the registration.
    hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, true);
    EXPECT_TRUE(RegisterShellOpenCommand(prog, L"/opt/corvan/Corvan"));
    EXPECT_TRUE(RegisterFileExtension(L".stl", prog, &changed));
    EXPECT_TRUE(ReadClassesDefaultValue(HKEY_CLASSES_ROOT, prog + L"\\shell\\open\\command", value));
    // Both the program and the %1 are quoted, so a path with spaces stays one argument.
    EXPECT_EQ(value, L"\"/opt/corvan/Corvan\" \"%1\"");
    EXPECT_TRUE(ReadClassesDefaultValue(HKEY_CLASSES_ROOT, prog + L"\\DefaultIcon", value));
    EXPECT_EQ(value, L"\"/opt/corvan/Corvan\",1");
    // Shows that the value read through the merged view came from the user's tree and that nothing
    // reached the machine's.
    EXPECT_FALSE(ReadClassesDefaultValue(HKEY_LOCAL_MACHINE, prog + L"\\DefaultIcon", value));
    EXPECT_TRUE(IsFileExtensionRegistered(L".stl", prog));
    // Only the user's and the machine's trees are written.
    EXPECT_FALSE(SetClassesDefaultValue(L".x", HKEY_CLASSES_ROOT, prog, nullptr));
    // A value longer than the reader's buffer is refused, never copied past its end.
    EXPECT_TRUE(SetClassesDefaultValue(L".long", HKEY_CURRENT_USER, std::wstring(3000, L'x'), nullptr));
    EXPECT_FALSE(ReadClassesDefaultValue(HKEY_CURRENT_USER, L".long", value));
}

TEST(PartColours, PackingAndRoundTrips)
{
    struct Case {
        float in;
        uint32_t byte;
    };
    // Values are limited to the range 0 to 1, multiplied by 255 and cut off, not rounded: 0.5
    // gives 127.5 and so 127, and 0.999 gives 254.7 and so 254. NaN has to become 0, because
    // converting it to an integer is undefined in C++.
    const Case cases[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {1.5f, 255}, {-0.2f, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0}, {0.999f, 254}};
    for (const Case& c : cases) {
        MMaterial m;
        m.SetDiffuse(c.in, 0, 0, 1);
        m.SetAmbient(0, c.in, 0, 0);
        m.SetSpecular(0, 0, 0, 0, 42.5f);
        MStlDisplayAttributes record;
        PackMaterialColours(m, record);
        // Red lies in the lowest byte and alpha in the highest. For 0.5 with an alpha of 1 the
        // colour is 0xFF00007F.
        EXPECT_EQ(record.colour, 0xFF000000u | c.byte) << c.in;
        // The value went into the ambient green, one byte higher, and alpha is 0 here: 0.5 gives
        // 0x00007F00.
        EXPECT_EQ(record.material0, c.byte << 8) << c.in;
        EXPECT_EQ(record.materialValue, 42.5f);
        MMaterial back;
        UnpackMaterialColours(record, back);
        float r, g, b, a;
        back.GetDiffuse(r, g, b, a);
        // The way back starts from the byte, so 0.5 returns as 127/255, about 0.498. The shininess
        // is kept as a float and returns exactly.
        EXPECT_FLOAT_EQ(r, float(c.byte) / 255.0f);
        EXPECT_EQ(back.GetShininess(), 42.5f);
    }
}

TEST(PartColours, PartAndMeshShareTheColours)
{
    Application app;
    Database& db = *app.GetDatabase();
    Part* part = scenetest::NewPart(L"p");
    db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
    db.ActivateDataSet(db.GetMainDataSet());
    // A new part has no material yet, so the data set has none in common. Applying the material to
    // the mesh is what creates the property.
    EXPECT_EQ(GetCommonMaterialOfActiveDataSet(&db), 0);
    EXPECT_EQ(GetPartMaterialProperty(part), nullptr);
    ApplyPartMaterialToMesh(part);
    PartMaterial* material = dynamic_cast<PartMaterial*>(GetPartMaterialProperty(part));
    ASSERT_NE(material, nullptr);
    MStlDisplayAttributes expected;
    PackMaterialColours(material->GetColors(), expected);
    EXPECT_EQ(part->GetStl()->GetDisplayAttributes().colour, expected.colour);

    // Works on a copy of the attributes, so it has to be set on the mesh again to take effect.
    MStlDisplayAttributes record = part->GetStl()->GetDisplayAttributes();
    record.colour = 0xFF0000FFu; // red
    part->GetStl()->SetDisplayAttributes(record);
    const float transparency = material->GetTransparency();
    TakeMeshMaterialIntoPart(part);
    float r, g, b, a;
    // Read through the pointer fetched earlier: the existing material is updated in place and not
    // replaced.
    material->GetColors().GetDiffuse(r, g, b, a);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 0.0f);
    // The mesh's alpha must not overwrite the transparency chosen for the part.
    EXPECT_EQ(material->GetTransparency(), transparency);
}

} // namespace

TEST(PrintQueueHelpers, GuidTextWithAndWithoutBraces)
{
    const GUID guid{0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
    const std::wstring text = GuidToString(guid);
    EXPECT_EQ(text, L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    const struct {
        const wchar_t* text;
        bool parses;
    } cases[] = {
        {L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", true},
        {L"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", true},
        {L"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", true},
        {L"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9 and more", true}, // the first 36 characters count
        {L"not a guid", false},
        {L"", true}, // the template's zeros
    };
    for (const auto& c : cases) {
        const GUID parsed = StringToGuid(c.text);
        // Compared as text, which is always written in capitals with braces, so the case and
        // braces of the input do not matter.
        const bool same = GuidToString(parsed) == text;
        // Empty input is checked on its own: it is accepted, but it gives the zero GUID and not
        // the one above.
        if (std::wstring(c.text).empty())
            EXPECT_EQ(GuidToString(parsed), L"{00000000-0000-0000-0000-000000000000}");
        else
            EXPECT_EQ(same, c.parses) << hvn::win::WideToUtf8(c.text);
    }
}

TEST_F(Files, TempFoldersInOneTickAreConsecutiveAndPrivate)
{
    hvn::win::VirtualClockScope clock(0x00C0FFEE);
    std::wstring a = CreateUniqueTempFolder();
    std::wstring b = CreateUniqueTempFolder();
    // The tick is padded to eight digits. The second folder takes the next number because the
    // first already exists.
    EXPECT_EQ(a, W(temp + "/Corvan00C0FFEE"));
    EXPECT_EQ(b, W(temp + "/Corvan00C0FFEF"));
    struct stat st {};
    ASSERT_EQ(::stat(hvn::win::ToFsPath(std::wstring_view(a)).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The contents go; a link inside is removed, not followed.
    const std::string outside = temp + "/outside.txt";
    std::ofstream(outside) << "kept";
    std::ofstream(hvn::win::ToFsPath(std::wstring_view(a)) + "/job.bin") << "data";
    ASSERT_EQ(::symlink(outside.c_str(), (hvn::win::ToFsPath(std::wstring_view(a)) + "/link").c_str()), 0);
    // Kept aside because RemoveTempFolder empties the string it is given, and the path is still
    // needed to check that the folder is gone.
    const std::string removed = hvn::win::ToFsPath(std::wstring_view(a));
    RemoveTempFolder(a);
    EXPECT_TRUE(a.empty());
    EXPECT_NE(::access(removed.c_str(), F_OK), 0);
    EXPECT_EQ(::access(outside.c_str(), F_OK), 0);
    RemoveTempFolder(a); // an empty holder is left alone
    RemoveTempFolder(b);
}

TEST_F(Files, Base64BreaksLinesAndDecodesBack)
{
    std::vector<uint8_t> bytes(200);
    // The factor 37 is odd, so the 200 bytes are all different modulo 256, and a lost or swapped
    // byte shows up after decoding.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 37 + 11);
    // Sizes 1 to 3 cover both kinds of padding and none. 57 bytes make exactly 76 characters, one
    // full line, and 58 is the first size that needs a second.
    const struct {
        size_t size;
        const char* expected; // null: checked by the system's decoder
    } cases[] = {{0, ""}, {1, nullptr}, {2, nullptr}, {3, nullptr}, {57, nullptr}, {58, nullptr}, {200, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string encoded;
        ASSERT_TRUE(EncodeBase64(bytes.data(), c.size, encoded));
        // Every line but the last holds 76 characters.
        size_t start = 0;
        for (size_t at = encoded.find("\r\n"); at != std::string::npos; at = encoded.find("\r\n", start)) {
            EXPECT_EQ(at - start, 76u);
            start = at + 2;
        }
        // After the loop start is the beginning of the last line, which may be shorter or, as with
        // 57 bytes, full.
        EXPECT_LE(encoded.size() - start, 76u);
        if (c.expected) {
            EXPECT_EQ(encoded, c.expected);
            continue;
        }
        // Without the tool only the decoding is skipped; the line lengths have been checked by
        // now.
        if (std::system("command -v base64 >/dev/null 2>&1") != 0)
            continue;
        const std::string in = temp + "/b64.txt", out = temp + "/b64.bin";
        // Binary mode keeps the line breaks exactly as they were encoded.
        std::ofstream(in, std::ios::binary) << encoded;
        ASSERT_EQ(std::system(("base64 -d -i '" + in + "' > '" + out + "'").c_str()), 0);
        std::ifstream back(out, std::ios::binary);
        const std::vector<uint8_t> decoded((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
        EXPECT_EQ(decoded, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(c.size)));
    }
    // Old content must be replaced, not added to.
    std::string out = "stale";
    EXPECT_TRUE(EncodeBase64(reinterpret_cast<const uint8_t*>("Man"), 3, out));
    EXPECT_EQ(out, "TWFu");
    // The buffer holds only 200 bytes, so a size of 2^29 has to be refused by its value alone,
    // before any byte is read.
    EXPECT_FALSE(EncodeBase64(bytes.data(), size_t(1) << 29, out));
}
