// The tools' own chapters under "Dialog_Settings": their order, resets, loading and saving,
// the start values taken from the process and the registry, and the dialogs' hooks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/settings/COXRegistry.h"
#include "common/MUserUnit.h"
#include "platform/mfc/CDialog.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that two saves can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A set file holding the given XML below the root element.
std::wstring SetFile(const testsupport::TempFolder& folder, const std::string& name, const std::string& body)
{
    // The stream is a temporary, so the file is closed and complete by the time its path is
    // returned. Using the same name again overwrites the earlier file.
    const std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>" << body
                                          << "</preferences>\n";
    return hvn::win::Utf8ToWide(path);
}

// The chapter belongs to the root, so the reference is good only while that root lives.
CPreferencesRPDialogSettings& Settings(CPreferencesRP& root)
{
    return *root.GetDialogSettings();
}

// Every element of a chapter moved away from its default, whatever its type.
void ChangeEveryElement(CPreferencesChapterRP& chapter)
{
    // Flags are flipped, whole numbers grow by 3 and doubles by 0.5, and dual elements get the
    // different halves 7 and 9. A type without a branch fails the test, so a new kind of element
    // cannot slip through the round trip unchanged.
    for (const auto& [tag, element] : chapter.GetElements()) {
        if (auto* b = dynamic_cast<CPreferencesElementSimpleRP<bool>*>(element))
            b->SetValue(!b->GetValue());
        else if (auto* i = dynamic_cast<CPreferencesElementSimpleRP<int32_t>*>(element))
            i->SetValue(i->GetValue() + 3);
        else if (auto* d = dynamic_cast<CPreferencesElementSimpleRP<double>*>(element))
            d->SetValue(d->GetValue() + 0.5);
        else if (auto* dual = dynamic_cast<CPreferenceElementDualBase*>(element))
            dual->Load(L"7 9");
        else
            ADD_FAILURE() << "no change for " << hvn::win::WideToUtf8(tag);
    }
}

CorvanCore::PreferenceValue ValueOf(CPreferenceChapter& chapter, const std::wstring& tag)
{
    // The cast passes a missing element on as null. EXPECT_NE reports it without leaving the
    // function, so the return below still has to handle null and gives an empty value.
    auto* e = dynamic_cast<IPreferenceValueRP*>(chapter.FindElement(tag));
    EXPECT_NE(e, nullptr) << hvn::win::WideToUtf8(tag);
    return e ? e->GetPreferenceValue() : CorvanCore::PreferenceValue();
}

// The process works in another directory while it lives.
class WorkingDirectory {
public:
    // The old directory is stored by the initialiser, before the body changes it. An object of
    // this class must be declared after the temporary folder it enters, so that it leaves the
    // folder before the folder object is destroyed.
    explicit WorkingDirectory(const fs::path& folder) : m_before(fs::current_path()) { fs::current_path(folder); }
    ~WorkingDirectory() { fs::current_path(m_before); }

private:
    fs::path m_before;
};

// A key store of the test's own.
class KeyStore {
public:
    // The folder member is complete before this body runs, although it is declared further down.
    // The directory is made before the registry is pointed at it.
    KeyStore()
    {
        fs::create_directories(folder.File("registry"));
        hvn::win::SetRegistryFolder(folder.File("registry"));
    }
    // A destructor's body runs before its members are destroyed, so the registry lets go of the
    // folder while the folder object still exists.
    ~KeyStore() { hvn::win::SetRegistryFolder(""); }
    testsupport::TempFolder folder{"prefs-tools-"};
};

} // namespace

TEST(DialogSettings, TheToolChaptersStandInTheirOrderEachUnderItsOwnTag)
{
    // Tags are compared letter for letter and are also the element names in a saved set, so a
    // changed spelling would no longer match files written with the old one.
    static const wchar_t* const expected[] = {
        L"Offset_Part", L"Create_Part", L"Triangle_Reduction", CPreferencesRPDialogSettings::kPlainRotateTag,
        CPreferencesRPDialogSettings::kPlainTranslateTag, L"Rotate_Part", L"Translate_Part", L"Rescale_Part",
        L"Mirror_Part", L"Dublicate_Part", L"UndoRedo", L"FixWizard", L"Boolean", L"Hollow_Part", L"Smoothing",
        L"Extrude", L"Bottom_Plane", L"Label_Part", L"Cut_and_Punch", L"ZCompensation", L"PartingLine",
        L"Tooling_Preprocessor", L"Mold_Setup", L"Preview_Slicer", L"Slicer_Properties", L"Create_From_Bitmap",
        L"Export_to_JPEG", L"Advanced_Translate", L"PrintRP", L"Part_Filter", L"Undercut_Detector", L"Open_Image",
        L"Save_Rename", L"Surface_To_Solid", L"Batch_Import", L"Part_Select", L"Wall_Thickness", L"FixturesContact",
        L"Shrink_Wrap", L"Perforator", L"LabelTags", L"Aspect_Ratio_Analysis", L"RefineAndSmoothParts",
        L"InternalStructures", L"SliceBasedStructures", L"TetraShell", L"Cone_Support", L"TechSupportRequest",
        L"Lattrix_Wizard", L"ClearanceDetection", L"CollisionDetection", L"PropGeneration", L"Orientation_Tool",
        L"TreeSupport", L"NoSupportZones", L"Foam_File_Creator", L"Label_Planning", L"Trapped_Volumes_Detection",
        L"VIsualiseTriangleAngle", L"Hull_And_Core", L"Lightweight_Structures", L"Save_Files"};
    CPreferencesRP root;
    CPreferencesRPDialogSettings& settings = Settings(root);
    ASSERT_EQ(root.FindChapter(L"Dialog_Settings"), &settings);
    const auto& order = settings.GetOwnedChapters();
    // Stops the test on a different count, since the loop below indexes both lists together.
    ASSERT_EQ(order.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(order[i]->GetTag(), expected[i]) << i;
        // Reached through the map, so it is saved, loaded and reset with the tree.
        EXPECT_EQ(settings.Child(expected[i]), order[i].get()) << i;
    }
    // Two chapters under one tag would share a place in the map and leave it smaller than the
    // owned list, so equal sizes prove the tags distinct.
    EXPECT_EQ(settings.GetChapters().size(), std::size(expected));
    EXPECT_TRUE(settings.GetElements().empty());
}

TEST(DialogSettings, ClearanceAndCollisionDetectionKeepTheirOwnValuesThroughAFile)
{
    testsupport::TempFolder folder{"prefs-tools-"};
    const std::wstring file = hvn::win::Utf8ToWide(folder.File("set.xml"));
    {
        // The first root ends with this block, so what the second one shows can only come from the
        // file.
        CPreferencesRP root;
        // The two chapters have members of the same names. Different distances, and a flag set in
        // only one of them, reveal values that end up in the wrong chapter.
        Settings(root).clearanceDetection->clearance->SetValue(0.25);
        Settings(root).collisionDetection->clearance->SetValue(4.0);
        Settings(root).collisionDetection->useClearance->SetValue(true);
        ASSERT_TRUE(root.Save(file));
    }
    CPreferencesRP root;
    ASSERT_TRUE(root.Load(file));
    EXPECT_EQ(Settings(root).clearanceDetection->clearance->GetValue(), 0.25);
    EXPECT_FALSE(Settings(root).clearanceDetection->useClearance->GetValue());
    EXPECT_EQ(Settings(root).collisionDetection->clearance->GetValue(), 4.0);
    EXPECT_TRUE(Settings(root).collisionDetection->useClearance->GetValue());
}

TEST(DialogSettings, AResetSparesThePropValuesAndRefillsTheCorrectionFactors)
{
    CPreferencesRP root;
    CPreferencesRPDialogSettings& settings = Settings(root);
    auto* strong = dynamic_cast<CPreferencesElementSimpleRP<double>*>(
        settings.propGeneration->FindElement(L"strong_section_thickness"));
    ASSERT_NE(strong, nullptr);
    // This value must outlive the reset, while the width set further down must not; together they
    // show that the reset ran and made an exception here.
    strong->SetValue(12345);
    const std::vector<float> factors = {1.0f, 0.74f, 0.5f, 0.293f, 0.134f, 0.034f, 0.0f};
    EXPECT_EQ(settings.zCompensation->correctionFactor->GetValues(), factors);
    // A single foreign factor replaces the seven. A reset that only appended the defaults would
    // leave eight entries and fail the comparison.
    settings.zCompensation->correctionFactor->Clear();
    settings.zCompensation->correctionFactor->AppendValue(0.9f);
    ASSERT_TRUE(root.SetValue(L"Dialog_Settings/Part_Select", L"width", CorvanCore::PreferenceValue(int32_t(500))));

    root.ResetToDefaults();
    EXPECT_EQ(strong->GetValue(), 12345);
    EXPECT_EQ(settings.zCompensation->correctionFactor->GetValues(), factors);
    EXPECT_EQ(root.Get<int32_t>(L"Dialog_Settings/Part_Select", L"width", 0), 186);
}

TEST(DialogSettings, LoadingSkipsUnknownChildrenAndKeepsWhatTheFileLacks)
{
    struct Case {
        const char* name;
        std::string body;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"no chapter", "<View><Section><step0>5</step0></Section></View>", 186, 161},
        {"unknown child", "<Dialog_Settings><No_Such_Tool><deep><x>1</x></deep><y>2</y></No_Such_Tool>"
                          "<Part_Select><width>300</width></Part_Select></Dialog_Settings>",
         300, 161},
        {"unknown element", "<Dialog_Settings><Part_Select><depth>9</depth><height>99</height></Part_Select>"
                            "</Dialog_Settings>",
         186, 99},
    };
    testsupport::TempFolder folder{"prefs-tools-"};
    // Each case gets a fresh root, so a width or height the file does not name must show the
    // defaults 186 and 161. In the second case the whole nested subtree has to be skipped for the
    // Part_Select behind it to be read.
    for (const Case& c : cases) {
        CPreferencesRP root;
        ASSERT_TRUE(root.Load(SetFile(folder, "set.xml", c.body))) << c.name;
        EXPECT_EQ(root.Get<int32_t>(L"Dialog_Settings/Part_Select", L"width", 0), c.width) << c.name;
        EXPECT_EQ(root.Get<int32_t>(L"Dialog_Settings/Part_Select", L"height", 0), c.height) << c.name;
        // A list the file does not mention keeps its seven default factors; loading does not empty
        // it first.
        EXPECT_EQ(Settings(root).zCompensation->correctionFactor->GetValues().size(), 7u) << c.name;
    }
}

TEST(DialogSettings, EveryElementOfTheStructureAndSectionChaptersRoundTrips)
{
    testsupport::TempFolder folder{"prefs-tools-"};
    const std::wstring file = hvn::win::Utf8ToWide(folder.File("set.xml"));
    const wchar_t* const paths[] = {L"Dialog_Settings/SliceBasedStructures",
                                    L"Dialog_Settings/Cut_and_Punch/Cut_and_Punch_Section"};
    CPreferencesRP changed;
    for (const wchar_t* path : paths)
        ChangeEveryElement(*dynamic_cast<CPreferencesChapterRP*>(changed.FindChapterPath(path)));
    ASSERT_TRUE(changed.Save(file));
    CPreferencesRP loaded;
    ASSERT_TRUE(loaded.Load(file));
    // An untouched third tree supplies the defaults for comparison.
    const CPreferencesRP fresh;
    size_t count = 0;
    for (const wchar_t* path : paths)
        for (const auto& [tag, element] : dynamic_cast<CPreferencesChapterRP*>(changed.FindChapterPath(path))->GetElements()) {
            ++count;
            // Equality with the changed tree shows that the value was saved and loaded. The
            // difference from the fresh tree shows that it was not simply a default on both sides.
            EXPECT_EQ(ValueOf(*loaded.FindChapterPath(path), tag), ValueOf(*changed.FindChapterPath(path), tag))
                << hvn::win::WideToUtf8(tag);
            EXPECT_NE(ValueOf(*loaded.FindChapterPath(path), tag), ValueOf(*fresh.FindChapterPath(path), tag))
                << hvn::win::WideToUtf8(tag);
        }
    // The count catches a chapter that has lost or gained elements, and it keeps the loops from
    // passing with nothing to compare.
    EXPECT_EQ(count, 15u + 15u);
    // Both halves of a dual element come back.
    auto* pin = dynamic_cast<CPreferencesElementDualRP<double>*>(
        loaded.FindChapterPath(paths[1])->FindElement(L"pin_cyl_d"));
    ASSERT_NE(pin, nullptr);
    // The comparison above goes through GetPreferenceValue, which gives the half for the current
    // unit only, so the two halves are read by index here.
    EXPECT_EQ(pin->GetValue(0), 7);
    EXPECT_EQ(pin->GetValue(1), 9);
}

TEST(DialogSettings, DualValuesFollowTheUserUnit)
{
    // Each row holds the same element's value under both units, in the element's own type. For the
    // slice-based row, 0.08 inch is 2.032 mm and is stored as 20320, just as 2 mm is stored as
    // 20000.
    struct Case {
        const wchar_t* path;
        const wchar_t* tag;
        CorvanCore::PreferenceValue mm;
        CorvanCore::PreferenceValue inch;
    };
    // Lightweight lengths are in the user's unit; slice-based ones in internal units, the
    // inch default among them meaning 0.08 inch.
    const Case cases[] = {
        {L"Dialog_Settings/Lightweight_Structures", L"edge_thickness", 2.0, 0.08},
        {L"Dialog_Settings/SliceBasedStructures", L"wall_thickness", int32_t(20000), int32_t(20320)},
        {L"Dialog_Settings/Create_Part/CreatePart_EjectorPin", L"l1", 158.5f, 15.8f},
    };
    CPreferencesRP root;
    for (const Case& c : cases) {
        EXPECT_EQ(*root.FindValue(c.path, c.tag), c.mm) << hvn::win::WideToUtf8(c.tag);
        // The unit is switched on a living tree: the half is chosen at each lookup, so the root
        // need not be rebuilt. It goes back to millimetres before the next case.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
        EXPECT_EQ(*root.FindValue(c.path, c.tag), c.inch) << hvn::win::WideToUtf8(c.tag);
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
}

TEST(DialogSettings, TheSlicerStartsInTheWorkingDirectoryOfAnyLength)
{
    testsupport::TempFolder folder{"prefs-cwd-"};
    fs::path deep = folder.Path();
    // Nests short names until the path has at least 400 characters, because file systems limit the
    // length of a single name.
    while (deep.string().size() < 400)
        deep /= "a-rather-long-folder-name-for-the-slicer";
    fs::create_directories(deep);
    WorkingDirectory here(deep);
    // Asks the system for the directory again, since the path it reports can differ from the one
    // entered when a link lies on the way.
    const std::wstring expected = hvn::win::Utf8ToWide(fs::current_path().string());
    ASSERT_GT(expected.size(), 260u);
    // The root has to be made after the change of directory, because the slicer's path is taken
    // from the process when the tree is built.
    CPreferencesRP root;
    CPreferencesElementSimpleRP<std::wstring>& path = *Settings(root).slicerProperties->filePath;
    EXPECT_EQ(path.GetValue(), expected);
    path.SetValue(L"elsewhere");
    root.ResetToDefaults();
    EXPECT_EQ(path.GetValue(), expected);
}

TEST(DialogSettings, TrunkProfilesLoadInFileOrderAndNewProfilesAreNamedAsFilesExpect)
{
    testsupport::TempFolder folder{"prefs-tools-"};
    // Only the order of the names matters. The heights are the length of the text so far, starting
    // with 0 for "thin".
    std::string items;
    for (const char* name : {"thin", "medium", "thick"})
        items += std::string("<TrunkProfileItem><name>") + name + "</name><height>" + std::to_string(items.size()) +
                 "</height></TrunkProfileItem>";
    {
        CPreferencesRP root;
        ASSERT_TRUE(root.Load(SetFile(folder, "set.xml", "<Dialog_Settings><TreeSupport><trunk_profiles>" + items +
                                                             "</trunk_profiles></TreeSupport></Dialog_Settings>")));
        CPreferencesRPDialogSettingsTreeSupport& tree = *Settings(root).treeSupport;
        ASSERT_EQ(tree.trunkProfiles->GetItems().size(), 3u);
        const char* const names[] = {"thin", "medium", "thick"};
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(tree.trunkProfiles->GetItem(i)->name->GetValue(), hvn::win::Utf8ToWide(names[i]));
        // Profiles are found by their exact name, upper and lower case included.
        EXPECT_EQ(tree.FindTrunkProfile(L"medium"), tree.trunkProfiles->GetItem(1));
        EXPECT_EQ(tree.FindTrunkProfile(L"Medium"), nullptr);
        // Sizes the file lacks are the profile table's.
        EXPECT_EQ(tree.trunkProfiles->GetItem(2)->diameterBottom->GetValue(), 8000);
        EXPECT_TRUE(tree.branchProfiles->GetItems().empty());
    }
    CPreferencesRP root;
    ASSERT_TRUE(root.Load(SetFile(folder, "none.xml", "<Dialog_Settings><TreeSupport></TreeSupport></Dialog_Settings>")));
    CPreferencesRPDialogSettingsTreeSupport& tree = *Settings(root).treeSupport;
    // An empty chapter in the file leaves the list empty; no profile is put in to fill it.
    EXPECT_TRUE(tree.trunkProfiles->GetItems().empty());
    // CreateItem returns the general item type, and the cast relies on this list making trunk
    // profiles only. The new item joins the list, as the search for the branch profile at the end
    // shows.
    auto* trunk = static_cast<CPreferencesRPTreeSupportTrunkProfile*>(tree.trunkProfiles->CreateItem());
    EXPECT_EQ(trunk->name->GetValue(), L"Dedault");
    EXPECT_EQ(trunk->diameterTop->GetValue(), 5000);
    EXPECT_EQ(trunk->height->GetValue(), 100000);
    auto* branch = static_cast<CPreferencesRPTreeSupportBranchProfile*>(tree.branchProfiles->CreateItem());
    EXPECT_EQ(branch->name->GetValue(), L"Dedault");
    EXPECT_EQ(branch->diameterTop->GetValue(), 3000);
    EXPECT_EQ(branch->middlePointTopDistance->GetValue(), 50000);
    EXPECT_EQ(tree.FindBranchProfile(L"Dedault"), branch);
}

TEST(VodChapter, TheViewerPathComesFromItsInstallationRecord)
{
    struct Case {
        bool record;
        bool toolsExist;
        const char* file;
    };
    // The three cases are the steps of the search: rp-tools.exe in the recorded folder if it
    // exists, else sliview.exe in that folder, and the bare name sliview.exe when there is no
    // record.
    for (const Case c : {Case{true, true, "rp-tools.exe"}, Case{true, false, "sliview.exe"}, Case{false, false, ""}}) {
        // A new key store for each case keeps the record written by one from being found by the
        // next.
        KeyStore store;
        const std::string dir = store.folder.File("vod");
        fs::create_directories(dir);
        if (c.toolsExist)
            std::ofstream(dir + "/rp-tools.exe") << "x";
        if (c.record) {
            COXRegistry reg;
            ASSERT_TRUE(reg.Connect(HKEY_LOCAL_MACHINE));
            ASSERT_TRUE(reg.CheckAndOpenKeyForWrite(L"SOFTWARE\\VOD\\RPTools"));
            ASSERT_TRUE(reg.SetStringValue(L"dir", hvn::win::Utf8ToWide(dir).c_str()));
        }
        const std::wstring expected = c.record ? hvn::win::Utf8ToWide(dir + "/" + c.file) : L"sliview.exe";
        // The record and the program file must be in place before the root is built, since the
        // path is looked up then.
        CPreferencesRP root;
        auto* vod = dynamic_cast<CPreferencesRPEOS*>(root.FindChapter(L"VOD"));
        ASSERT_NE(vod, nullptr);
        EXPECT_EQ(vod->executable->GetValue(), expected);
        EXPECT_TRUE(vod->executable->IsProgramPath());
        // A reset brings back the path that was found and not the one set by hand.
        vod->executable->SetValue(L"other.exe");
        root.ResetToDefaults();
        EXPECT_EQ(vod->executable->GetValue(), expected);
    }
}

namespace {

// One edit, OK and Cancel.
std::vector<uint8_t> EditTemplate()
{
    // Collects the bytes of a Windows dialog template: a header followed by its items, the layout
    // that InitModalIndirect expects.
    std::vector<uint8_t> b;
    // Writes 16 bits with the low byte first, so 0x1234 becomes 34 12.
    const auto word = [&](uint32_t v) {
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t(v >> 8));
    };
    const auto dword = [&](uint32_t v) {
        word(v & 0xFFFF);
        word(v >> 16);
    };
    const auto item = [&](DWORD style, int y, int id, WORD atom) {
        // Every item must start on a multiple of four bytes. The header takes 24 bytes and an item
        // 26, so the second item would start at 50 and is moved to 52.
        while (b.size() % 4)
            b.push_back(0);
        dword(WS_CHILD | WS_VISIBLE | style);
        dword(0);
        word(10), word(uint32_t(y)), word(80), word(12), word(uint32_t(id));
        // 0xFFFF announces a class given by number, here 0x80 for a button and 0x81 for an edit.
        // The two zeros are an empty caption and no creation data.
        word(0xFFFF), word(atom), word(0), word(0);
    };
    dword(WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    dword(0);
    // The number of items, which must agree with the calls of item below.
    word(3);
    word(0), word(0), word(200), word(100);
    // No menu, the standard dialog class and no caption. The style has no DS_SETFONT, so no font
    // entry follows.
    word(0), word(0), word(0);
    item(ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 10, 100, 0x81);
    item(BS_DEFPUSHBUTTON | WS_TABSTOP, 40, IDOK, 0x80);
    item(BS_PUSHBUTTON | WS_TABSTOP, 60, IDCANCEL, 0x80);
    return b;
}

// A tool dialog over the part selection's width, as every tool dialog uses its chapter.
class WidthDialog : public CDialogCorvan {
public:
    explicit WidthDialog(CPreferencesElementSimpleRP<int32_t>& width) : m_element(width) {}
    BOOL OnInitDialog() override
    {
        // The member has to be loaded before the base class runs, because that moves the members
        // into the controls through DoDataExchange.
        LoadSettings();
        return CDialogCorvan::OnInitDialog();
    }
    void OnOK() override
    {
        // Text that is not a number makes UpdateData fail; the dialog then stays open and nothing
        // is stored.
        if (!UpdateData(TRUE))
            return;
        // Only OK leads here. Cancel ends the dialog without SaveSettings, so the element keeps
        // its value.
        SaveSettings();
        EndDialog(IDOK);
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 100, m_width); }
    int m_width = 0;

protected:
    void LoadSettings() override { m_width = m_element.GetValue(); }
    void SaveSettings() override { m_element.SetValue(m_width); }

private:
    // Refers to the chapter's own element, which must outlive the dialog.
    CPreferencesElementSimpleRP<int32_t>& m_element;
};

} // namespace

TEST(DialogSettingsHooks, ADialogTakesItsChapterAtStartAndGivesItBackOnOkForTheNextSave)
{
    testsupport::TempFolder folder{"prefs-hooks-"};
    const std::wstring file = hvn::win::Utf8ToWide(folder.File("set.xml"));
    CPreferencesRP root;
    // The cast to a reference throws if the element has another type, so the test cannot go on
    // with a wrong one.
    auto& width = dynamic_cast<CPreferencesElementSimpleRP<int32_t>&>(
        *Settings(root).Child(L"Part_Select")->FindElement(L"width"));
    ASSERT_TRUE(root.Save(file));
    const std::string before = ReadBytes(folder.File("set.xml"));

    const std::vector<uint8_t> bytes = EditTemplate();
    struct Case {
        int answer;
        const wchar_t* typed;
        int32_t shown;
        int32_t stored;
    };
    // The cases build on each other through the same element: Cancel leaves 186, OK stores 321,
    // and the third dialog opens with that 321 before storing 42.
    for (const Case& c : {Case{IDCANCEL, L"777", 186, 186}, Case{IDOK, L"321", 186, 321}, Case{IDOK, L"42", 321, 42}}) {
        std::wstring shown;
        // The script is set before DoModal, which blocks until the dialog ends. Its first step
        // notes the text shown and types the new one; the second gives the answer. The lambda
        // holds references to shown and c, which both live until the end of the pass.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&shown, &c](HWND d) {
                                              wchar_t buffer[32] = {};
                                              GetWindowTextW(GetDlgItem(d, 100), buffer, 32);
                                              shown = buffer;
                                              SetWindowTextW(GetDlgItem(d, 100), c.typed);
                                          },
                                          {}},
                                         {c.answer, nullptr, {}}});
        WidthDialog dialog(width);
        // The template bytes are only pointed to, so the vector has to stay alive until DoModal
        // returns; it is declared outside the loop.
        ASSERT_TRUE(dialog.InitModalIndirect(reinterpret_cast<const DLGTEMPLATE*>(bytes.data())));
        EXPECT_EQ(dialog.DoModal(), c.answer);
        EXPECT_EQ(shown, std::to_wstring(c.shown)) << hvn::win::WideToUtf8(c.typed);
        EXPECT_EQ(width.GetValue(), c.stored) << hvn::win::WideToUtf8(c.typed);
    }
    // Removes what is left of the script, so that it cannot answer a dialog of a later test.
    hvn::win::Prompter::ClearScript();
    // The file changes only when the set is saved again.
    EXPECT_EQ(ReadBytes(folder.File("set.xml")), before);
    ASSERT_TRUE(root.Save(file));
    CPreferencesRP again;
    ASSERT_TRUE(again.Load(file));
    EXPECT_EQ(again.Get<int32_t>(L"Dialog_Settings/Part_Select", L"width", 0), 42);
}

TEST(DialogSettings, TheFixWizardKeepsItsPageAndOpenGroupsThroughAFileAndResetsToClosed)
{
    testsupport::TempFolder folder{"prefs-tools-"};
    const std::wstring file = hvn::win::Utf8ToWide(folder.File("set.xml"));
    {
        CPreferencesRP root;
        CPreferencesRPDialogSettingsFixWizard& wizard = *Settings(root).fixWizard;
        // The named member and the chapter found by its tag are one object, so values set through
        // the member are what gets saved.
        EXPECT_EQ(Settings(root).Child(L"FixWizard"), &wizard);
        wizard.curPage->SetValue(9);
        wizard.manual[CPreferencesRPDialogSettingsFixWizard::Holes]->SetValue(true);
        ASSERT_TRUE(root.Save(file));
    }
    CPreferencesRP root;
    ASSERT_TRUE(root.Load(file));
    // Read by tag, as every preference is.
    EXPECT_EQ(root.Get<int32_t>(L"Dialog_Settings/FixWizard", L"cur_page", -1), 9);
    EXPECT_TRUE(root.Get<bool>(L"Dialog_Settings/FixWizard", L"manual_holes", false));
    EXPECT_FALSE(root.Get<bool>(L"Dialog_Settings/FixWizard", L"manual_shells", true));
    root.ResetToDefaults();
    CPreferencesRPDialogSettingsFixWizard& wizard = *Settings(root).fixWizard;
    EXPECT_EQ(wizard.curPage->GetValue(), 0);
    // Goes through the whole array, so a group added later is checked as well.
    for (const auto* open : wizard.manual)
        EXPECT_FALSE(open->GetValue());
}
