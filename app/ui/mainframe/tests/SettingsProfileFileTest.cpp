// The settings profile: export into one sandbox, import into another, the folder list, the
// size allowance and names in a profile that must not leave the destinations.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/mainframe/tests/ProfileTestSupport.h"

#include "base/files/Directory.h"
#include "base/settings/MRegKey.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "ui/controlkit/dialogs/XMessageBox.h"
#include "ui/mainframe/profiles/SettingsProfileFile.h"
#include "ui/mainframe/tests/PrivateRegistry.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"
#include "platform/tests/TempFolder.h"

namespace {

using profiletest::Get;
using profiletest::Put;
using profiletest::Wide;

namespace fs = std::filesystem;
using hvn::win::Prompt;
using hvn::win::Prompter;
using S = ProfileTransferSettings;

// Gives a file a large size without writing its content. Put comes first because resize_file needs
// an existing file.
void Sparse(const fs::path& p, uintmax_t size)
{
    Put(p, "");
    fs::resize_file(p, size);
}

// A shell root of its own (the special folders) with a temporary folder beside it.
class Sandbox {
public:
    // Creates only shell and temp. Documents and share stay absent, which lets a test prove that
    // an import wrote nothing by checking that Documents does not exist.
    Sandbox()
    {
        std::string folderText = testsupport::TempPattern("profilesandbox");
        char* folder = folderText.data();
        root = mkdtemp(folder);
        fs::create_directories(root / "shell");
        fs::create_directories(root / "temp");
        // The newest sandbox takes over the environment, so an older one that is needed again has
        // to be activated explicitly.
        Activate();
    }
    // Clears the variables even if another sandbox is still alive; that one must call Activate
    // before it is used again.
    ~Sandbox()
    {
        unsetenv("CORVAN_SHELL_ROOT");
        unsetenv("CORVAN_SHARE_DIR");
        unsetenv("TMP");
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void Activate() const
    {
        setenv("CORVAN_SHELL_ROOT", (root / "shell").c_str(), 1);
        setenv("CORVAN_SHARE_DIR", (root / "share").c_str(), 1);
        setenv("TMP", (root / "temp").c_str(), 1);
    }
    fs::path Documents() const { return root / "shell" / "Documents"; }
    fs::path root;
};

class Answering {
public:
    explicit Answering(int answer)
    {
        // The responder holds this object's address, so the object must stay where it is until its
        // destructor removes the responder. The same answer goes to each prompt, whatever it asks.
        Prompter::SetResponder([this, answer](const Prompt& p) {
            asked.push_back(p.text);
            return answer;
        });
    }
    ~Answering() { Prompter::SetResponder(nullptr); }
    std::vector<std::wstring> asked;
};

// Every element with its depth below the document envelope and its text.
struct Element {
    std::wstring tag;
    unsigned depth;
    std::wstring text;
};
class Collector : public ISAXPersist {
public:
    // Elements are collected in document order, each with the number of its parent tags, which
    // lets the tests rebuild the nesting from a flat list.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        std::wstring text;
        reader.ReadValue(text);
        elements.push_back({tag, reader.GetNumParentTags(), text});
        return true;
    }
    std::vector<Element> elements;
};

std::vector<Element> ReadElements(const fs::path& file)
{
    Collector collector;
    ParseFileIntoHandler(Wide(file).c_str(), &collector);
    return collector.elements;
}

// The tests count depth from the CorvanProfile element, so they do not depend on how many envelope
// levels surround it: its children are at base + 1.
unsigned RootDepth(const std::vector<Element>& elements)
{
    for (const Element& e : elements)
        if (e.tag == L"CorvanProfile")
            return e.depth;
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and the test runs on with depth 0.
    ADD_FAILURE() << "no CorvanProfile";
    return 0;
}

// An installation: its folders filled with what the export takes and what it leaves.
struct Installation {
    explicit Installation(const Sandbox& box)
    {
        const fs::path docs = box.Documents();
        gui = box.root / "temp" / "GUISettings.uip";
        prefs = docs / "prefs" / "mpf_Shop.xml";
        Put(gui, "gui-profile");
        Put(prefs, "<prefs/>");
        machines = docs / "Machines";
        Put(machines / "a.mmcf", "machine a");
        Put(machines / "notes.txt", "filtered out");
        Put(machines / "README", "no extension");
        // Folders are filtered by name too. "sub" passes because it has no extension and
        // "kit.mmcf" because it matches the file pattern; "old.d" is neither, so c.mmcf is left
        // out although its own name matches.
        Put(machines / "sub" / "b.mmcf", "machine b");
        Put(machines / "old.d" / "c.mmcf", "dotted folder");
        Put(machines / "kit.mmcf" / "d.mmcf", "dotted folder that matches");
        Put(docs / "Fix" / "x.fix", "fix");
        Put(docs / "Templates" / "r.dotx", "report");
        Put(docs / "Templates" / "r.doc", "not a template");
    }
    // Describes this installation as an export source. The last argument of SetSlot tells a folder
    // (true) from a single file (false).
    S Record(const fs::path& profile) const
    {
        S s(Wide(profile));
        s.SetSlot(S::GuiProfile, Wide(gui), false);
        s.SetSlot(S::PreferenceSet, Wide(prefs), false);
        s.SetSlot(S::MachineFiles, Wide(machines), true);
        s.SetSlot(S::FixProfiles, Wide(machines.parent_path() / "Fix"), true);
        s.SetSlot(S::ReportTemplates, Wide(machines.parent_path() / "Templates"), true);
        // These folders are created empty because a missing folder makes the save return false,
        // and the export test expects true.
        for (int slot : {S::PylonixParameters, S::LatticeStructures, S::Holdrex, S::TessoryProfiles}) {
            const fs::path empty = machines.parent_path() / ("empty" + std::to_string(slot));
            fs::create_directories(empty);
            s.SetSlot(slot, Wide(empty), true);
        }
        SetExportFilters(s);
        return s;
    }
    fs::path gui, prefs, machines;
};

S Destinations(const Sandbox& box, const fs::path& profile)
{
    S s(Wide(profile));
    const std::wstring temp = Wide(box.root / "temp");
    // A folder here, where the export names a file: the import places the file inside it and
    // changes the slot to the full path, for example temp\GUISettings.uip.
    s.SetSlot(S::GuiProfile, temp, true);
    s.SetSlot(S::PreferenceSet, temp, true);
    const fs::path docs = box.Documents();
    s.SetSlot(S::MachineFiles, Wide(docs / "Machines"), true);
    s.SetSlot(S::FixProfiles, Wide(docs / "Fix"), true);
    s.SetSlot(S::ReportTemplates, Wide(docs / "Templates"), true);
    s.SetSlot(S::Holdrex, Wide(docs / "Holdrex"), true);
    s.SetSlot(S::TessoryProfiles, Wide(docs / "Tessory"), true);
    // Everything is chosen by default; tests clear the flags they want to be off.
    s.import.fill(true);
    return s;
}

TEST(SettingsProfileFile, ExportThenImportIntoASecondSandbox)
{
    PrivateRegistry registry;
    fs::path profile;
    std::optional<Sandbox> source(std::in_place);
    Installation installation(*source);
    // Both values must be in the registry before the save, which carries them in the profile. One
    // is under the machine root and the other under the user root, so both are covered.
    MRegKey(L"SOFTWARE\\Harrowgrove\\CorvanV\\UserInfo", MRegKey(HKEY_LOCAL_MACHINE, 0)).SetRegStr(L"UserName", L"Ada");
    MRegKey(L"SOFTWARE\\Harrowgrove\\CorvanV", MRegKey(HKEY_CURRENT_USER, 0)).SetRegStr(L"DefaultPlatform", L"P1");
    // Links inside an exported folder, to a folder or to a file, stay out of the profile.
    Put(source->root / "private" / "key.mmcf", "private");
    // Both link names would pass the filters, "private" as a folder without an extension and
    // "key.mmcf" by its pattern, so only the check for links can keep them out.
    fs::create_directory_symlink(source->root / "private", installation.machines / "private");
    fs::create_symlink(source->root / "private" / "key.mmcf", installation.machines / "key.mmcf");
    Sandbox target;
    profile = target.root / "out.mpf";
    // Building the target has just pointed the environment at itself, so the source must be made
    // current again before its folders are recorded and saved.
    source->Activate();
    S exported = installation.Record(profile);
    EXPECT_TRUE(SaveSettingsProfileFile(exported));

    // The root's children in their order.
    const std::vector<Element> elements = ReadElements(profile);
    const unsigned base = RootDepth(elements);
    std::vector<std::wstring> content;
    // Only direct children of the root count; the files and folders nested in each section lie
    // deeper.
    for (const Element& e : elements)
        if (e.depth == base + 1)
            content.push_back(e.tag);
    EXPECT_EQ(content, (std::vector<std::wstring>{L"Version", L"Directories", L"GUISettings", L"ProfileSettings",
                                                  L"FixProfile", L"MachineFiles", L"PylonixParameters",
                                                  L"LatticeStructure", L"ReportTemplates", L"Holdrex", L"Tessory",
                                                  L"GeneralInfo"}));

    // The preference flag governs more than the set itself: without it the user name and the
    // default platform are not imported either.
    const struct {
        bool preferenceFlag;
        const wchar_t* userName;
    } cases[] = {{true, L"Ada"}, {false, L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preferenceFlag);
        // A fresh registry for each pass, so a value found after the import can only have come
        // from the profile.
        PrivateRegistry second;
        Sandbox box;
        box.Activate();
        fs::copy_file(profile, box.root / "in.mpf");
        S destinations = Destinations(box, box.root / "in.mpf");
        // Destinations ticked everything; this one flag is what differs between the passes.
        destinations.import[S::ImportPreferenceSet] = c.preferenceFlag;
        EXPECT_NO_THROW(LoadSettingsProfileFile(destinations));

        const fs::path docs = box.Documents();
        EXPECT_EQ(Get(docs / "Machines" / "a.mmcf"), "machine a");
        EXPECT_EQ(Get(docs / "Machines" / "sub" / "b.mmcf"), "machine b");
        EXPECT_EQ(Get(docs / "Machines" / "kit.mmcf" / "d.mmcf"), "dotted folder that matches");
        EXPECT_FALSE(fs::exists(docs / "Machines" / "old.d"));
        EXPECT_FALSE(fs::exists(docs / "Machines" / "notes.txt"));
        EXPECT_FALSE(fs::exists(docs / "Machines" / "README"));
        EXPECT_FALSE(fs::exists(docs / "Machines" / "private"));
        EXPECT_FALSE(fs::exists(docs / "Machines" / "key.mmcf"));
        EXPECT_EQ(Get(docs / "Fix" / "x.fix"), "fix");
        EXPECT_EQ(Get(docs / "Templates" / "r.dotx"), "report");
        EXPECT_FALSE(fs::exists(docs / "Templates" / "r.doc"));
        EXPECT_EQ(destinations.SlotPath(S::GuiProfile), Wide(box.root / "temp" / "GUISettings.uip"));
        EXPECT_EQ(Get(box.root / "temp" / "GUISettings.uip"), "gui-profile");
        // The set is left in the temporary folder under its own name, and only when it was chosen.
        EXPECT_EQ(fs::exists(box.root / "temp" / "mpf_Shop.xml"), c.preferenceFlag);

        std::wstring user, platform;
        MRegKey(L"SOFTWARE\\Harrowgrove\\CorvanV\\UserInfo", MRegKey(HKEY_LOCAL_MACHINE, 0)).GetRegStr(L"UserName", user);
        MRegKey(L"SOFTWARE\\Harrowgrove\\CorvanV", MRegKey(HKEY_CURRENT_USER, 0))
            .GetRegStr(L"DefaultPlatform", platform);
        EXPECT_EQ(user, c.userName);
        EXPECT_EQ(platform, c.preferenceFlag ? L"P1" : L"");
    }

    // Nothing chosen: nothing written.
    Sandbox box;
    fs::copy_file(profile, box.root / "in.mpf");
    S none = Destinations(box, box.root / "in.mpf");
    // With all flags off, the destinations are still set, so it is the flags alone that hold back
    // the writing.
    none.import.fill(false);
    EXPECT_NO_THROW(LoadSettingsProfileFile(none));
    EXPECT_FALSE(fs::exists(box.Documents()));
    EXPECT_TRUE(fs::is_empty(box.root / "temp"));
}

TEST(SettingsProfileFile, FolderListStoresRootCodesAndRebasesThemOnImport)
{
    PrivateRegistry registry;
    Sandbox source;
    const std::wstring shell = Wide(source.root / "shell");
    const std::wstring share = Wide(source.root / "share");
    // The program root ends in a backslash, unlike the other roots in this table. Its rest is
    // therefore "Machines" without a leading separator, while the share gives "\Fix".
    const std::wstring program = CorvanSAXProfileFileReadDir::Root(1);
    // Checked first, because calling back() on an empty string is undefined.
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(program.back(), L'\\');
    // Each row gives a path and how it must be stored, as a root code and the remainder. The log
    // folder under .local\share becomes "4" and "\Log"; a path under no known root gets "0" and is
    // kept whole.
    const struct {
        int slot;
        std::wstring path;
        const wchar_t* code;
        std::wstring rest;
    } cases[] = {
        {S::MachineFiles, program + L"Machines", L"1", L"Machines"},
        // The shared and the common program files are one folder here, the shipped data, and
        // so are the shared and the local application data: the first code of a root is written.
        {S::FixProfiles, share + L"\\Fix", L"2", L"\\Fix"},
        {S::ReportTemplates, share + L"\\Templates", L"2", L"\\Templates"},
        {S::PylonixParameters, shell + L"\\.local\\share\\Pylonix", L"4", L"\\Pylonix"},
        {S::LatticeStructures, shell + L"\\Documents\\Lattice", L"5", L"\\Lattice"},
        {S::Holdrex, shell + L"\\Desktop\\Holdrex", L"6", L"\\Holdrex"},
        {S::WorkingFolder, shell + L"\\.config\\Work", L"7", L"\\Work"},
        {S::LogFolder, shell + L"\\.local\\share\\Log", L"4", L"\\Log"},
        // Roots compare with letter case; the slash form is taken as backslashes.
        {S::TessoryProfiles, Wide(source.root) + L"/SHELL/Documents/Tessory", L"0",
         Wide(source.root) + L"\\SHELL\\Documents\\Tessory"},
    };
    S s(Wide(source.root / "p.mpf"));
    for (const auto& c : cases)
        s.SetSlot(c.slot, c.path, true);
    EXPECT_FALSE(SaveSettingsProfileFile(s)); // the folders do not exist

    // The list stores two elements for a folder, first the PreDir code and then the rest. The loop
    // remembers the code until the rest arrives, so "1" followed by "Machines" becomes one pair.
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    bool inDirectories = false;
    std::wstring pre;
    const std::vector<Element> elements = ReadElements(source.root / "p.mpf");
    const unsigned base = RootDepth(elements);
    for (const Element& e : elements) {
        // An element at root-child level opens or closes the section, so entries at base + 2 that
        // belong to other sections are ignored.
        if (e.depth == base + 1)
            inDirectories = e.tag == L"Directories";
        if (e.depth == base + 2 && inDirectories) {
            if (e.tag.rfind(L"PreDir", 0) == 0)
                pre = e.text;
            else
                pairs.emplace_back(pre, e.text);
        }
    }
    // Slot order 2, 1, 3, 4, 6, 5, 8, 9, 10, 7, 11.
    const int order[] = {2, 1, 3, 4, 6, 5, 8, 9, 10, 7, 11};
    // An assertion, because the loop below indexes the pairs by position in the order table.
    ASSERT_EQ(pairs.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        const auto* c = std::find_if(std::begin(cases), std::end(cases), [&](const auto& x) { return x.slot == order[i]; });
        // Nine of the eleven slots have a row above; the others were never set and are still
        // written, as code 0 with an empty path, so that positions in the list stay fixed.
        if (c == std::end(cases)) {
            EXPECT_EQ(pairs[i], (std::pair<std::wstring, std::wstring>{L"0", L""}));
            continue;
        }
        EXPECT_EQ(pairs[i].first, c->code);
        EXPECT_EQ(pairs[i].second, c->rest);
    }

    // Another installation reads the same folders under its own roots.
    Sandbox target;
    // The target now owns the environment, so the stored codes resolve under its roots. The source
    // sandbox must still be alive because the profile lies in it.
    S read(Wide(source.root / "p.mpf"));
    ReadSettingsProfileFolders(read);
    const std::wstring targetShell = Wide(target.root / "shell");
    // The program root belongs to the running test program and not to a sandbox, so this path is
    // the same before and after.
    EXPECT_EQ(read.SlotPath(S::MachineFiles), program + L"Machines");
    EXPECT_EQ(read.SlotPath(S::LogFolder), targetShell + L"\\.local\\share\\Log");
    EXPECT_EQ(read.SlotPath(S::FixProfiles), Wide(target.root / "share") + L"\\Fix");
    // Code 0 means there is nothing to rebase: the path still points into the source, with its
    // slashes turned into backslashes.
    EXPECT_EQ(read.SlotPath(S::TessoryProfiles), Wide(source.root) + L"\\SHELL\\Documents\\Tessory");
    EXPECT_TRUE(read.slots[S::LogFolder].folder);
    EXPECT_FALSE(read.slots[S::PreferenceSet].folder);
}

TEST(SettingsProfileFile, SizeAllowanceAsksOnceAndTheAnswerHolds)
{
    // The first answer lifts the limit for the rest of the export and the second keeps it; result
    // tells the passes apart.
    const struct {
        int answer;
        bool result;
    } cases[] = {{IDCUSTOM1, true}, {IDCUSTOM2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        PrivateRegistry registry;
        Sandbox box;
        const fs::path docs = box.Documents();
        Put(docs / "M" / "a.mmcf", "small a");
        // The large file sits between two small ones, to show what a refusal does to the files
        // before and after it in the same folder.
        Sparse(docs / "M" / "b.mmcf", 300ull << 20);
        Put(docs / "M" / "c.mmcf", "after the big one");
        Put(docs / "H" / "a.bpd", "small holdrex");
        // A second oversized file in another section, which must follow the first answer without a
        // new question.
        Sparse(docs / "H" / "b.bpd", 201ull << 20);
        Put(docs / "T" / "t.xml", "small tessory");
        S s(Wide(box.root / "p.mpf"));
        s.SetSlot(S::MachineFiles, Wide(docs / "M"), true);
        s.SetSlot(S::Holdrex, Wide(docs / "H"), true);
        s.SetSlot(S::TessoryProfiles, Wide(docs / "T"), true);
        SetExportFilters(s);
        // Must exist before the save, which asks through it, and it takes its responder away again
        // at the end of each pass.
        Answering answering(c.answer);
        EXPECT_EQ(SaveSettingsProfileFile(s), false); // the other folders are missing either way
        EXPECT_EQ(answering.asked.size(), 1u);
        if (c.result)
            continue; // the lifted limit took 500 MiB; importing them proves nothing more

        S in = Destinations(box, box.root / "p.mpf");
        const fs::path out = box.root / "import";
        // The three sections are sent to folders that do not exist yet, so whatever is found there
        // came out of the profile.
        in.SetSlot(S::MachineFiles, Wide(out / "M"), true);
        in.SetSlot(S::Holdrex, Wide(out / "H"), true);
        in.SetSlot(S::TessoryProfiles, Wide(out / "T"), true);
        EXPECT_NO_THROW(LoadSettingsProfileFile(in));
        EXPECT_EQ(Get(out / "M" / "a.mmcf"), "small a");
        EXPECT_FALSE(fs::exists(out / "M" / "b.mmcf"));
        // After the refused file the rest of that folder is dropped as well, small files included.
        EXPECT_FALSE(fs::exists(out / "M" / "c.mmcf"));
        // The next section starts normally: its small file is stored, and only its own large file
        // is held back.
        EXPECT_EQ(Get(out / "H" / "a.bpd"), "small holdrex");
        EXPECT_FALSE(fs::exists(out / "H" / "b.bpd"));
        EXPECT_EQ(Get(out / "T" / "t.xml"), "small tessory");
    }
}

// A profile written by hand, with names no export makes.
void WriteCraftedProfile(const fs::path& file, const std::vector<std::wstring>& names, int depth)
{
    MSAXWriter w;
    // Written without encryption and with the default compression, through the same writer classes
    // the import's format is based on.
    ASSERT_TRUE(w.Open(Wide(file).c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
    w.WriteStartTag(L"CorvanProfile");
    w.WriteStartTag(L"MachineFiles");
    // Writes one file entry with a name and a single byte of data; the content does not matter,
    // only where it would end up.
    auto file_ = [&](const std::wstring& name) {
        w.WriteStartTag(L"File");
        w.WriteValue(L"Name", name);
        ISAXBlobWrite* blob = w.GetBlob();
        blob->GetStream()->WriteBuffer("x", 1);
        w.WriteValue(L"Data", blob);
        w.WriteEndTag(L"File");
    };
    // A good name comes first, so the test can tell skipped names from a section that was not read
    // at all.
    file_(L"ok.mmcf");
    // Each name is tried twice, as a file and as a folder. The file inside the folder has a
    // harmless name, so it may be missing only because its folder was skipped.
    for (const std::wstring& name : names) {
        file_(name);
        w.WriteStartTag(L"Dir");
        w.WriteValue(L"Name", name);
        file_(L"inside.mmcf");
        w.WriteEndTag(L"Dir");
    }
    // Opens the given number of folders inside one another, puts a file in the innermost and
    // closes them again: depth 3 gives d/d/d/deep.mmcf.
    for (int i = 0; i < depth; ++i) {
        w.WriteStartTag(L"Dir");
        w.WriteValue(L"Name", std::wstring(L"d"));
    }
    file_(L"deep.mmcf");
    for (int i = 0; i < depth; ++i)
        w.WriteEndTag(L"Dir");
    w.WriteEndTag(L"MachineFiles");
    w.WriteEndTag(L"CorvanProfile");
    ASSERT_TRUE(w.Close());
}

TEST(SettingsProfileFile, NamesThatWouldLeaveTheDestinationAreSkipped)
{
    PrivateRegistry registry;
    Sandbox box;
    const fs::path dest = box.root / "dest" / "M";
    fs::create_directories(box.root / "dest");
    // A link planted in the destination does not carry a write out of it.
    fs::create_directory_symlink(box.root, box.root / "dest" / "link");
    fs::create_directories(dest);
    // This link has the same name as the "link" entry in the list. Followed as a folder, it would
    // put inside.mmcf into the sandbox root.
    fs::create_directory_symlink(box.root, dest / "link");
    // Parent and current folder names, separators of both kinds, a drive prefix, a control
    // character, a wildcard, an empty name and an existing link. The last entry needs its explicit
    // length of 9, since without it the string would end at the embedded null.
    const std::vector<std::wstring> bad = {L"..",      L".",         L"..\\up.mmcf", L"../up.mmcf", L"a\\b.mmcf",
                                           L"C:x.mmcf", L"e\x01.mmcf", L"q?.mmcf",    L"",           L"link",
                                           std::wstring(L"n\0ul.mmcf", 9)};
    // Three levels are an ordinary tree and must be written; seventy are too many, and the deep
    // file is then left out without an exception.
    for (const auto& [depth, deepWritten] : {std::pair{3, true}, std::pair{70, false}}) {
        SCOPED_TRACE(depth);
        WriteCraftedProfile(box.root / "crafted.mpf", bad, depth);
        S in(Wide(box.root / "crafted.mpf"));
        in.SetSlot(S::MachineFiles, Wide(dest), true);
        in.import.fill(true);
        EXPECT_NO_THROW(LoadSettingsProfileFile(in));

        std::vector<std::string> found;
        // The walk covers the whole sandbox and not just the destination, so a file that landed
        // elsewhere would show up. The iterator does not enter linked folders by default, so the
        // links back to the root cause no endless loop.
        for (fs::recursive_directory_iterator it(box.root), end; it != end; ++it)
            if (it->is_regular_file() && !it->is_symlink() && it->path().parent_path() != box.root / "temp" &&
                fs::relative(it->path(), box.root).string().rfind("temp/", 0) != 0)
                found.push_back(fs::relative(it->path(), box.root).string());
        std::sort(found.begin(), found.end());
        // The profile itself lies in the sandbox root and is therefore part of the expected list.
        std::vector<std::string> expected = {"crafted.mpf", "dest/M/ok.mmcf"};
        if (deepWritten)
            expected.push_back("dest/M/d/d/d/deep.mmcf");
        // Directory order is unspecified, so both lists are sorted before they are compared.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        // Removes the nested folders of this pass, or the deep file from depth 3 would still be
        // found at depth 70.
        fs::remove_all(dest / "d");
    }
}

TEST(SettingsProfileFile, PatternsIgnoreCaseAndADotMeansNoExtension)
{
    // The extension has to match as a whole, so "*.dot" does not take r.dotx. The pattern "*."
    // accepts "folder" and rejects "old.d", the same distinction the export test sees between its
    // subfolders.
    const struct {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"*.stl", L"PART.STL", true}, {L"*.stl", L"part.stlx", false}, {L"*.", L"folder", true},
        {L"*.", L"old.d", false},      {L"*.dot", L"r.dotx", false},    {L"*.dotx", L"r.dotx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.pattern) + L" " + c.name);
        EXPECT_EQ(SettingsProfile::MatchesPattern(c.pattern, c.name), c.matches);
    }
}

} // namespace
