#include <filesystem>

#include "DocumentFixture.h"
#include "base/files/MTag.h"
#include "common/files/MFileMemory.h"
#include "document/parts/CvxExport.h"
#include "document/parts/PartContainer.h"
#include "document/parts/PartSaving.h"
#include "model/operations/commands/SectionExport.h"
#include "model/scene/items/CoordinateSystems.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/items/Material.h"
#include "visual/PartContainerImage.h"

using namespace doctest_support;
using hvn::win::Prompter;

namespace {

class PartContainer : public DocumentTest {
protected:
    PartContainer()
    {
        SetNdoContainerPassword(L"418562");
        SetCvxConverterPath(L"");
    }
    ~PartContainer() override
    {
        SetNdoContainerPassword(L"");
        SetCvxConverterPath(L"");
        SetContainerPasswordAsker(nullptr);
    }

    // Two cubes imported as parts "gear" (red) and "shaft".
    std::vector<CorvanCore::Part*> TwoParts()
    {
        EXPECT_TRUE(ImportStlFile(document.get(), W(Stl("gear.stl", BinaryStl(Cube(0, 0, 0, 10)))), false, 0));
        EXPECT_TRUE(ImportStlFile(document.get(), W(Stl("shaft.stl", BinaryStl(Cube(0, 0, 0, 4)))), false, 0));
        std::vector<CorvanCore::Part*> parts = Parts();
        EXPECT_EQ(parts.size(), 2u);
        CorvanCore::GetOrCreatePartMaterial(*parts[0])->SetColorRgb(1.0f, 0.0f, 0.0f);
        return parts;
    }
    std::wstring Path(const std::string& name) { return W(folder.File(name)); }
    bool Load(const std::string& name, const CString& password = CString(), bool noDialogs = false,
              bool unattended = false)
    {
        return LoadPartContainer(nullptr, password, document.get(), MFileName(Path(name).c_str()), 0, noDialogs, true,
                                 unattended, false);
    }
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void ClearParts()
    {
        for (CorvanCore::Part* part : Parts())
            Db()->RemoveItem(part, false);
        Prompter::ClearLog();
    }
};

TEST_F(PartContainer, WrittenPartsReadBackWithNamesColoursAndTriangles)
{
    struct Case {
        const char* file;
        const wchar_t* password;
    } cases[] = {{"plain.cvx", L""}, {"secret.cvx", L"opensesame"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<CorvanCore::Part*> parts = TwoParts();
        ASSERT_TRUE(WriteCvxFile(Path(c.file), c.password, parts, false));
        const std::string bytes = folder.Read(c.file);
        ASSERT_GT(bytes.size(), 9u);
        EXPECT_EQ(bytes.substr(0, 4), "HVNZ");
        if (*c.password == 0)
            EXPECT_EQ(bytes.substr(4, 4), std::string("IP\x02\x01", 4));
        else
            EXPECT_NE(bytes.substr(4, 4), std::string("IP\x02\x01", 4));
        ClearParts();
        ASSERT_TRUE(Load(c.file, c.password));
        std::vector<CorvanCore::Part*> loaded = Parts();
        ASSERT_EQ(loaded.size(), 2u);
        EXPECT_EQ(loaded[0]->GetName(), L"gear");
        EXPECT_EQ(loaded[1]->GetName(), L"shaft");
        EXPECT_EQ(loaded[0]->GetStl()->CountTriangles(), 12u);
        EXPECT_EQ(loaded[1]->GetStl()->CountTriangles(), 12u);
        const MColor red = CorvanCore::GetOrCreatePartMaterial(*loaded[0])->GetColor();
        EXPECT_NEAR(red.red, 1.0f, 1e-6);
        EXPECT_NEAR(red.green, 0.0f, 1e-6);
        EXPECT_TRUE(Messages().empty());
        ClearParts();
    }
}

TEST_F(PartContainer, PasswordsByExtensionAndWrongPasswordLeavesNothing)
{
    std::vector<CorvanCore::Part*> parts = TwoParts();
    ASSERT_TRUE(WriteCvxFile(Path("builtin.ndo"), L"418562", parts, false));
    ASSERT_TRUE(WriteCvxFile(Path("user.cvx"), L"418562", parts, false));
    ASSERT_TRUE(WriteCvxFile(Path("plain.cvx"), L"", parts, false));
    const std::vector<std::string> before = FolderNames();
    ClearParts();

    // A plain container never asks, whatever the caller passed.
    EXPECT_TRUE(Load("plain.cvx", L"ignored"));
    EXPECT_TRUE(Prompter::Log().empty());
    ClearParts();
    // ".ndo" takes the built-in password without a question.
    EXPECT_TRUE(Load("builtin.ndo"));
    EXPECT_TRUE(Prompter::Log().empty());
    ClearParts();
    // ".cvx" asks; the right answer opens it.
    Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L"418562"}});
    EXPECT_TRUE(Load("user.cvx"));
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].kind, L"Password");
    ClearParts();
    // A wrong answer: one message, no parts, nothing new in the folder.
    Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L"wrong"}});
    EXPECT_FALSE(Load("user.cvx"));
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(kContainerWrongPassword)});
    EXPECT_TRUE(Parts().empty());
    EXPECT_EQ(FolderNames(), before);
    ClearParts();
    // Cancelled: no message; unattended: no question and no message.
    Prompter::ScriptSteps({hvn::win::PromptStep{IDCANCEL, nullptr, L""}});
    EXPECT_FALSE(Load("user.cvx"));
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(Load("user.cvx", CString(), false, true));
    EXPECT_TRUE(Prompter::Log().size() == 1u && Messages().empty());
}

TEST_F(PartContainer, FilesThatAreNoContainersAreRefused)
{
    folder.Write("short.cvx", "HVN");
    folder.Write("part.cvx", BinaryStl(Cube(0, 0, 0, 1)));
    folder.Write("empty.cvx", "");
    folder.Write("method.cvx", std::string("HVNZIP\x02\x01\x07\0\0\0\0", 13));
    for (const char* name : {"short.cvx", "part.cvx", "empty.cvx", "method.cvx"}) {
        SCOPED_TRACE(name);
        ClearParts();
        EXPECT_FALSE(Load(name));
        EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(kContainerNotAContainer)});
        ClearParts();
        EXPECT_FALSE(Load(name, CString(), false, true));
        EXPECT_TRUE(Messages().empty());
    }
}

// The plain stream of one cube part, as the writer makes it before packing.
std::vector<uint8_t> PlainStream(const std::vector<CorvanCore::Part*>& parts)
{
    MFileMemory memory;
    memory.OPEN_WRITE(1 << 16, nullptr);
    MTag root("HVNZIP", 2, 1);
    EXPECT_TRUE(root.WRITE(memory) && WriteCvxScene(parts, memory) && root.UPDATE_SKIP(memory));
    std::vector<uint8_t> plain(memory.GET_BUFFER(), memory.GET_BUFFER() + memory.SIZE());
    memory.CLOSE();
    return plain;
}

TEST_F(PartContainer, ContainerFormsImportAlike)
{
    std::vector<CorvanCore::Part*> parts = TwoParts();
    const std::vector<uint8_t> plain = PlainStream({parts[0]});
    // Uncompressed "HVNCOM"; "HVNZIP" stored (method 0); with a file-properties chunk.
    std::string uncompressed(plain.begin(), plain.end());
    uncompressed.replace(3, 3, "COM");
    std::string stored(plain.begin(), plain.begin() + 8);
    stored.push_back('\0');
    stored.append(plain.begin() + 8, plain.end());
    std::string withProperties(uncompressed.substr(0, 12));
    withProperties += std::string("MFILEP\x02\x01\x05\0\0\0", 12) + "props";
    withProperties += uncompressed.substr(12);
    // A second chunk that is no "MFILEP": read from byte 12.
    const std::pair<const char*, std::string> forms[] = {
        {"com.cvx", uncompressed}, {"stored.cvx", stored}, {"props.cvx", withProperties}};
    for (const auto& [name, bytes] : forms) {
        SCOPED_TRACE(name);
        folder.Write(name, bytes);
        ClearParts();
        ASSERT_TRUE(Load(name));
        ASSERT_EQ(Parts().size(), 1u);
        EXPECT_EQ(Parts()[0]->GetName(), L"gear");
        EXPECT_EQ(Parts()[0]->GetStl()->CountTriangles(), 12u);
    }
}

TEST_F(PartContainer, PackingStoresSmallOrIncompressibleData)
{
    const std::vector<uint8_t> header = {'H', 'V', 'N', 'Z', 'I', 'P', 2, 1};
    auto make = [&](std::vector<uint8_t> rest) {
        std::vector<uint8_t> plain = header;
        plain.insert(plain.end(), rest.begin(), rest.end());
        return plain;
    };
    std::vector<uint8_t> noise(64);
    uint32_t state = 12345;
    for (uint8_t& b : noise)
        b = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    struct Case {
        std::vector<uint8_t> rest;
        uint8_t method;
    } cases[] = {{std::vector<uint8_t>(19, 'a'), 0}, {std::vector<uint8_t>(20, 'a'), 1}, {noise, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest.size());
        const std::vector<uint8_t> plain = make(c.rest);
        std::vector<uint8_t> image = vis::PackPartContainer(plain, "");
        ASSERT_GT(image.size(), 8u);
        EXPECT_EQ(image[8], c.method);
        if (c.method == 1) { // the length field holds the stored size
            EXPECT_EQ(image[9] | image[10] << 8 | image[11] << 16 | image[12] << 24, int(c.rest.size()));
        }
        EXPECT_EQ(vis::UnpackPartContainer(image, "", false), vis::ContainerUnpack::Ok);
        EXPECT_EQ(image, plain);
    }
    // An enciphered header of exactly eight bytes deciphers and stops there.
    std::vector<uint8_t> eight = vis::PackPartContainer({'H', 'V', 'N', 'C', 'O', 'M', 2, 1}, "pw");
    EXPECT_EQ(std::string(eight.begin(), eight.begin() + 4), "HVNC");
    EXPECT_EQ(vis::UnpackPartContainer(eight, "pw", false), vis::ContainerUnpack::Ok);
    EXPECT_EQ(std::string(eight.begin(), eight.end()), std::string("HVNCOM\x02\x01", 8));
    // A length field larger than what the stream inflates to is corrupt.
    std::vector<uint8_t> lying = vis::PackPartContainer(make(std::vector<uint8_t>(200, 'b')), "");
    lying[12] = 0x40;
    EXPECT_EQ(vis::UnpackPartContainer(lying, "", false), vis::ContainerUnpack::Corrupt);
}

TEST_F(PartContainer, SelfConvertingExecutableHoldsTheConverterSize)
{
    std::string converter = "MZ....";
    converter += std::string("Invalid CVX timecode %d:%d:%d-%04d", 34) + '\0' + std::string(40, 'x');
    folder.Write("cvx2stl.exe", converter);
    SetCvxConverterPath(Path("cvx2stl.exe"));
    std::vector<CorvanCore::Part*> parts = TwoParts();
    ASSERT_TRUE(std::filesystem::create_directory(folder.File("out")));
    ASSERT_TRUE(WriteCvxFile(Path("out/parts.cvx"), L"", parts, true));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("out")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"parts.exe"});
    const std::string exe = folder.Read("out/parts.exe");
    const size_t at = exe.find("Invalid CVX timecode");
    ASSERT_NE(at, std::string::npos);
    char expected[16];
    std::snprintf(expected, sizeof expected, " %8d", int(converter.size()));
    EXPECT_EQ(exe.substr(at + 20, 1), " ");
    EXPECT_EQ(exe.substr(at + 21, 10), std::string(expected) + '\0');
    EXPECT_EQ(exe.size() > converter.size() ? exe.substr(converter.size(), 4) : "", "HVNZ");

    // No converter, or an unknown one: a message, no executable, the container kept.
    folder.Write("plain.exe", "MZ without the marker");
    const std::pair<std::string, unsigned> failures[] = {{"missing.exe", kCvxConverterMissing},
                                                         {"plain.exe", kCvxConverterUnknown}};
    for (const auto& [converterName, message] : failures) {
        SCOPED_TRACE(converterName);
        SetCvxConverterPath(Path(converterName));
        Prompter::ClearLog();
        ASSERT_TRUE(std::filesystem::create_directory(folder.File("fail")));
        EXPECT_FALSE(WriteCvxFile(Path("fail/parts.cvx"), L"", parts, true));
        EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(message)});
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.File("fail")))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"parts.cvx"});
        std::filesystem::remove_all(folder.File("fail"));
    }
}

TEST_F(PartContainer, ExportLeavesOtherFilesBesideTheTargetAlone)
{
    // A file that happens to bear a name the export could use for its work survives it.
    std::vector<CorvanCore::Part*> parts = TwoParts();
    ASSERT_TRUE(std::filesystem::create_directory(folder.File("keep")));
    folder.Write("keep/parts.cvx.partial", "mine");
    ASSERT_TRUE(WriteCvxFile(Path("keep/parts.cvx"), L"", parts, false));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("keep")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"parts.cvx", "parts.cvx.partial"}));
    EXPECT_EQ(folder.Read("keep/parts.cvx.partial"), "mine");

    // A name with the other separator lands where the program's reader looks for it.
    const std::wstring backslashed = W(folder.Path() + "\\keep\\other.cvx");
    ASSERT_TRUE(WriteCvxFile(backslashed, L"", parts, false));
    EXPECT_TRUE(std::filesystem::exists(folder.File("keep/other.cvx")));
    ClearParts();
    EXPECT_TRUE(LoadPartContainer(nullptr, CString(), document.get(), MFileName(backslashed.c_str()), 0, true, true,
                                  true, false));
    EXPECT_EQ(Parts().size(), 2u);
}

TEST_F(PartContainer, ScriptedExportByIndex)
{
    TwoParts();
    EXPECT_FALSE(SaveCvxScripted(false, Path("five.cvx"), L"", document.get(), 5));
    EXPECT_FALSE(std::filesystem::exists(folder.File("five.cvx")));
    ASSERT_TRUE(SaveCvxScripted(false, Path("second.cvx"), L"", document.get(), 1));
    ClearParts();
    ASSERT_TRUE(Load("second.cvx"));
    ASSERT_EQ(Parts().size(), 1u);
    EXPECT_EQ(Parts()[0]->GetName(), L"shaft");
}

TEST_F(PartContainer, DroppedPartsJoinTheSceneUnlessTheProjectBeforeThemFails)
{
    std::vector<CorvanCore::Part*> parts = TwoParts();
    ASSERT_TRUE(WriteCvxFile(Path("two.cvx"), L"", parts, false));
    ClearParts();
    document->OpenDroppedFiles({Path("two.cvx"), Path("two.cvx")});
    EXPECT_EQ(Parts().size(), 4u);
    // A project that cannot be opened: the parts dropped with it stay out.
    document->OpenDroppedFiles({Path("two.cvx"), Path("missing.corvan")});
    EXPECT_EQ(Parts().size(), 4u);
}

TEST_F(PartContainer, DocumentOpensAndAddsContainers)
{
    std::vector<CorvanCore::Part*> parts = TwoParts();
    ASSERT_TRUE(WriteCvxFile(Path("two.cvx"), L"", parts, false));
    ASSERT_TRUE(WriteCvxFile(Path("none.cvx"), L"", {}, false));
    ClearParts();

    // Opening starts a new document with the container's parts.
    ASSERT_TRUE(document->OnOpenDocument(Path("two.cvx").c_str()));
    ASSERT_EQ(Parts().size(), 2u);
    // Adding to the scene keeps what is there, deselected, and records one undo step.
    const size_t steps = manager.GetUndoList().size();
    ASSERT_TRUE(document->LoadPartFile(Path("two.cvx").c_str()));
    std::vector<CorvanCore::Part*> all = Parts();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_FALSE(all[0]->IsSelected());
    EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
    // A container without meshes adds nothing and leaves no undo step behind.
    EXPECT_TRUE(document->LoadPartFile(Path("none.cvx").c_str()));
    EXPECT_EQ(Parts().size(), 4u);
    EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
}

TEST_F(PartContainer, AQuotationSessionSavesOrDropsItsWorkBeforeALoad)
{
    ASSERT_TRUE(WriteCvxFile(Path("two.cvx"), L"", TwoParts(), false));
    ClearParts();
    document->CreateQuotationData();
    document->SetModifiedFlag(TRUE);
    // Cancel on the save question loads nothing and keeps the work unsaved.
    Prompter::Script({IDCANCEL});
    EXPECT_FALSE(Load("two.cvx"));
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].buttons, UINT(MB_YESNOCANCEL));
    EXPECT_TRUE(Parts().empty());
    EXPECT_TRUE(document->IsModified());
    // No drops the work and loads.
    Prompter::Script({IDNO});
    EXPECT_TRUE(Load("two.cvx"));
    EXPECT_EQ(Parts().size(), 2u);
    // An unattended load cannot ask: it goes on without a question.
    ClearParts();
    document->SetModifiedFlag(TRUE);
    EXPECT_TRUE(Load("two.cvx", CString(), false, true));
    EXPECT_TRUE(Prompter::Log().empty());
    EXPECT_EQ(Parts().size(), 2u);
    document->ReleaseQuotationData();
}

TEST_F(PartContainer, OpeningAFileWhoseMeshesThePersonTurnsDownIsNoOpenedFile)
{
    ASSERT_TRUE(WriteCvxFile(Path("two.cvx"), L"", TwoParts(), false));
    ClearParts();
    SetCvxMeshChooser([](const std::vector<CvxMeshOffer>& meshes, bool) { return std::vector<bool>(meshes.size()); });
    // The open fails without an error box, so the program keeps neither its name nor a
    // recent part of it; a password question cancelled is turned down the same way.
    EXPECT_FALSE(document->OnOpenDocument(Path("two.cvx").c_str()));
    EXPECT_TRUE(Parts().empty());
    EXPECT_TRUE(Prompter::Log().empty());
    bool declined = false;
    LoadPartContainer(nullptr, CString(), document.get(), MFileName(Path("two.cvx").c_str()), 0, false, true, false,
                      false, &declined);
    EXPECT_TRUE(declined);
    ASSERT_TRUE(WriteCvxFile(Path("locked.cvx"), L"pw", TwoParts(), false));
    ClearParts();
    SetContainerPasswordAsker([](const std::wstring&) { return ContainerPasswordPrompt{}; });
    EXPECT_FALSE(document->OnOpenDocument(Path("locked.cvx").c_str()));
    EXPECT_TRUE(Prompter::Log().empty());
    // A file that cannot be read still says so.
    folder.Write("bad.cvx", "HVNZIP\x02\x01 no objects");
    EXPECT_FALSE(document->OnOpenDocument(Path("bad.cvx").c_str()));
    EXPECT_FALSE(Messages().empty());
    SetCvxMeshChooser(nullptr);
}

TEST_F(PartContainer, ExportCompressedMeshWritesTheSelectedPartsAndTheFixturesTheDialogMadeParts)
{
    std::vector<CorvanCore::Part*> parts = TwoParts();
    parts[0]->SetSelected(true);
    parts[1]->SetSelected(false);
    // The dialog is offered the selected part and the main data set, and hands back one
    // fixture made into a part of its own.
    static CorvanCore::DataSet* offeredSet = nullptr;
    SetCvxExportAsker([](const std::vector<CorvanCore::Part*>& offered, const std::vector<bool>& ticked,
                         CorvanCore::DataSet* fixtures) {
        offeredSet = fixtures;
        CvxExportChoice choice;
        choice.ok = offered.size() == 1;
        choice.ticked = ticked;
        auto* mesh = new MStlBase();
        mesh->CopyFrom(*offered[0]->GetStl());
        auto fixture = std::make_shared<CorvanCore::Part>(mesh);
        fixture->SetName(L"Fixture 01");
        choice.fixtureParts.push_back(fixture);
        return choice;
    });
    hvn::win::PromptStep save;
    save.answer = IDOK;
    save.text = Path("export.cvx");
    Prompter::ScriptSteps({save});
    ExportCvx(*document);
    SetCvxExportAsker(nullptr);
    EXPECT_EQ(offeredSet, Db()->GetMainDataSet());
    ClearParts();
    ASSERT_TRUE(Load("export.cvx"));
    std::vector<std::wstring> names;
    for (CorvanCore::Part* part : Parts())
        names.push_back(part->GetName());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"gear", L"Fixture 01"}));
}

// Neither the exports nor a part file carries the user's coordinate systems: with one in the
// scene each asks first, and No ends it before any file dialog; Yes goes on to the file.
TEST_F(PartContainer, WithUserCoordinateSystemsTheMeshExportsAskBeforeWriting)
{
    std::vector<CorvanCore::Part*> parts = TwoParts();
    parts[0]->SetSelected(true);
    Db()->MoveItemToDataSet(Db()->GetMainDataSet(), new Corvan::CoordinateSystem, false);
    std::vector<std::string> files = FolderNames();
    const struct {
        const char* name;
        void (*run)(CCorvanDoc&);
    } exports[] = {{"compressed mesh", ExportCvx},
                   {"wireframe", ExportWireframeAsIges},
                   {"part file", [](CCorvanDoc& d) { SaveSelectedParts(d); }}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        Prompter::ClearLog();
        Prompter::Script({IDNO});
        e.run(*document);
        const std::vector<hvn::win::Prompt> asked = Prompter::Log();
        ASSERT_EQ(asked.size(), 1u) << "nothing after No";
        EXPECT_EQ(asked[0].text, Text(kCvxUcsQuestion));
        EXPECT_EQ(asked[0].buttons, UINT(MB_YESNO));
    }
    EXPECT_EQ(FolderNames(), files);
    Prompter::ClearLog();
    hvn::win::PromptStep save;
    save.answer = IDOK;
    save.text = Path("kept.cvx");
    Prompter::ScriptSteps({hvn::win::PromptStep{IDYES, nullptr, L""}, save});
    ExportCvx(*document);
    EXPECT_EQ(Prompter::StepsLeft(), 0u);
    files.push_back("kept.cvx");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(FolderNames(), files);
}

// Records what the IGES export writes.
struct RecordingIgesWriter : CorvanCore::IIgesPolylineWriter {
    static inline std::vector<std::vector<MMPoint3d<float>>> lines;
    static inline std::vector<std::wstring> files;
    bool CreateParameterFile() override { return true; }
    bool CreateDirectoryFile() override { return true; }
    bool AddPolyline(uint32_t count, const std::vector<MMPoint3d<float>>& points, uint32_t first) override
    {
        lines.emplace_back(points.begin() + first, points.begin() + first + count);
        return true;
    }
    bool FlushTemporaryFiles() override { return true; }
    bool WriteIgesFile(const std::wstring& fileName) override
    {
        files.push_back(fileName);
        return true;
    }
    bool Finish() override { return true; }
};

TEST_F(PartContainer, WireframeContoursBecomeIgesPolylines)
{
    const std::vector<Triangle> square = {{0, 0, 0, 10, 0, 0, 10, 10, 0}, {0, 0, 0, 10, 10, 0, 0, 10, 0}};
    ASSERT_TRUE(ImportStlFile(document.get(), W(Stl("plate.stl", BinaryStl(square))), false, 0));
    ASSERT_TRUE(ImportStlFile(document.get(), W(Stl("cube.stl", BinaryStl(Cube(0, 0, 0, 4)))), false, 0));
    for (CorvanCore::Part* part : Parts())
        part->SetSelected(true);
    // Without a writer: the first warning; the second part's dialog is cancelled.
    Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, Path("plate_wireframe.igs")},
                           hvn::win::PromptStep{IDOK, nullptr, L""}, hvn::win::PromptStep{IDCANCEL, nullptr, L""}});
    ExportWireframeAsIges(*document);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(kIgesParameterFile)});

    CorvanCore::SetIgesPolylineWriterFactory([] { return std::make_unique<RecordingIgesWriter>(); });
    Prompter::ClearLog();
    Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, Path("plate_wireframe.igs")},
                           hvn::win::PromptStep{IDCANCEL, nullptr, L""}});
    ExportWireframeAsIges(*document);
    CorvanCore::SetIgesPolylineWriterFactory(nullptr);
    // The proposed name: the part name with "_wireframe.igs".
    ASSERT_FALSE(Prompter::Log().empty());
    EXPECT_NE(Prompter::Log()[0].text.find(L"plate_wireframe.igs"), std::wstring::npos);
    EXPECT_EQ(RecordingIgesWriter::files, std::vector<std::wstring>{Path("plate_wireframe.igs")});
    // The square's closed border of four points: five points, the first repeated, in mm.
    ASSERT_EQ(RecordingIgesWriter::lines.size(), 1u);
    const std::vector<MMPoint3d<float>>& line = RecordingIgesWriter::lines[0];
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(line.front().x, line.back().x);
    EXPECT_EQ(line.front().y, line.back().y);
    for (const MMPoint3d<float>& p : line) {
        EXPECT_TRUE(p.x == 0.0f || p.x == 10.0f);
        EXPECT_TRUE(p.y == 0.0f || p.y == 10.0f);
    }
}

} // namespace
