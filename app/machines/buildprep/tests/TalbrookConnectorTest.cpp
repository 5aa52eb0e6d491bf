// The connector's parameter set and its exchange with the machine: part names made unique,
// template profiles and their fallbacks, destinations from the preferences, the communicator
// (a scripted stand-in) with its arguments and exit codes, the share template, the job
// template's source and the matching of connector machines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/MInternalUnits.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/connector/TalbrookCommunicator.h"
#include "machines/buildprep/connector/TalbrookDocuments.h"
#include "machines/buildprep/connector/TalbrookParameters.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/DriveRoots.h"
#include "platform/win/CodePage.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/TalbrookChapter.h"

namespace {

using namespace Talbrook;

// The address serves only as a key in the part map: FakePart(2) is 0x2000, where no object lives,
// so nothing under test may read through it.
const CorvanCore::Part* FakePart(int n) { return reinterpret_cast<const CorvanCore::Part*>(0x1000 * n); }

// A fresh preference root, the connector's places in a private folder, the stand-in as the
// communicator; everything put back afterwards.
class TalbrookConnector : public ::testing::Test {
protected:
    // m_saved copies the places in the initialiser list, before the body overwrites the shared
    // ones, so the destructor has the old values to put back.
    TalbrookConnector() : m_saved(Places())
    {
        Places().communicator = hvn::win::Utf8ToWide(CORVAN_PENNOX_STANDIN);
        // The local folder lies inside the transfer folder, which is the temp folder itself. Files
        // exchanged with the communicator therefore turn up directly in m_folder, where the tests
        // look for PennoxDefaults.xml.
        Places().localFolder = hvn::win::Utf8ToWide(m_folder.Path()) + L"/local/";
        Places().transferFolder = hvn::win::Utf8ToWide(m_folder.Path()) + L"/";
        std::filesystem::create_directories(m_folder.File("local/Settings"));
        setenv("PENNOX_STANDIN_LOG", m_folder.File("args.txt").c_str(), 1);
        // Cleared so that a value inherited from the shell cannot script a reply, an exit code or
        // a delay the test did not ask for.
        unsetenv("PENNOX_STANDIN_OUTPUT");
        unsetenv("PENNOX_STANDIN_EXIT");
        unsetenv("PENNOX_STANDIN_SLEEP_MS");
    }
    ~TalbrookConnector() override
    {
        // The destructor body runs before the members go, so m_saved is still intact here. The
        // places and the environment belong to the whole process; left changed, they would reach
        // the tests that follow.
        Places() = m_saved;
        unsetenv("PENNOX_STANDIN_LOG");
        unsetenv("PENNOX_STANDIN_OUTPUT");
        unsetenv("PENNOX_STANDIN_EXIT");
        unsetenv("PENNOX_STANDIN_SLEEP_MS");
    }
    CPreferencesRPTalbrook& Chapter() { return *TalbrookChapter(); }
    // Adds one more machine with each call, sizes in millimetres. The order of the calls matters
    // to the matching test, which expects its matches in that order.
    CPreferencesRPTalbrook::Machine* AddMachine(const std::wstring& name, double x, double y, double z)
    {
        CPreferencesRPTalbrook::Machine* m = Chapter().AddMachine();
        m->name->SetValue(name);
        m->sizeX->SetValue(x);
        m->sizeY->SetValue(y);
        m->sizeZ->SetValue(z);
        return m;
    }
    void Output(const std::string& xml)
    {
        m_folder.Write("output.xml", xml);
        setenv("PENNOX_STANDIN_OUTPUT", m_folder.File("output.xml").c_str(), 1);
    }
    // Returns the full wide path of the written file, so that a call can stand directly inside
    // Load.
    std::wstring Write(const std::string& name, const std::string& xml)
    {
        m_folder.Write(name, xml);
        return m_folder.WFile(name);
    }

    CPreferencesRP m_root;
    testsupport::TempFolder m_folder{"talbrook-connector"};
    ConnectorPlaces m_saved;
};

// Covers the chain from part to unique entry name to template profile. The generated name is not
// spelled out here: the test asks only that the two differ and that the second leads back to its
// own part.
TEST_F(TalbrookConnector, PartsOfOneNameGetDistinctEntriesAndTheTemplateAssignsByThem)
{
    TalbrookParameters set;
    set.BuildPartMap({{FakePart(1), L"Bracket"}, {FakePart(2), L"Bracket"}, {FakePart(3), L"Arm"}});
    const PartEntry* first = set.FindEntry(FakePart(1));
    const PartEntry* second = set.FindEntry(FakePart(2));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->name, second->name);
    EXPECT_EQ(set.FindPartByEntryName(second->name), FakePart(2));

    TalbrookXMLParameters job;
    // Each kind of reference is tried once: two profiles share the name Strong, Arm asks for a
    // profile that does not exist, the slice range does too, and the first Bracket is not
    // mentioned. The second Bracket is written with the name BuildPartMap gave it, since the
    // template finds parts by entry name.
    ASSERT_TRUE(job.Load(Write("job.pmt", "<Parameters><part_profiles><part_profiles>"
                                          "<PartProfile><name>Strong</name><pylonix_par>strong</pylonix_par></PartProfile>"
                                          "<PartProfile><name>Strong</name><pylonix_par>second</pylonix_par></PartProfile>"
                                          "<PartProfile><name>Evil</name><pylonix_par>../x</pylonix_par></PartProfile>"
                                          "</part_profiles></part_profiles><parts>"
                                          "<Part><name>" + hvn::win::WideToUtf8(second->name) +
                                          "</name><part_profile>Strong</part_profile></Part>"
                                          "<Part><name>Arm</name><part_profile>Nothing</part_profile></Part>"
                                          "</parts><slice_ranges><SliceRange><profile>Nope</profile></SliceRange>"
                                          "</slice_ranges></Parameters>")));
    MSAXMachine machine;
    set.ApplyJobTemplate(job, machine);
    // With two profiles called Strong the first one wins, hence "strong" and not "second".
    EXPECT_EQ(set.FindEntry(FakePart(2))->profile->supportParameterFile, L"strong");
    // Addresses are compared, not contents: a part without a usable assignment points at the set's
    // own default profile. That holds for a part the template leaves out as well as for one naming
    // an unknown profile.
    EXPECT_EQ(set.FindEntry(FakePart(1))->profile, &set.defaultPartProfile);
    EXPECT_EQ(set.FindEntry(FakePart(3))->profile, &set.defaultPartProfile);
    // A range with an unknown profile is kept and falls back to the default slice profile; it is
    // not dropped.
    ASSERT_EQ(set.sliceRanges.size(), 1u);
    EXPECT_EQ(set.sliceRanges[0].profile, &set.defaultSliceProfile);
    // A template's file name that could leave the support program's folder is dropped.
    EXPECT_EQ(set.partProfiles[2]->supportParameterFile, L"");
    // 0.125 mm at the default internal scale.
    ASSERT_DOUBLE_EQ(StdBase::MInternalUnits::Get(), 10000.0);
    // The template gives no layer thickness, so the default applies: 0.125 * 10000 = 1250. The
    // check of the scale above keeps this number meaningful.
    EXPECT_EQ(machine.GetSlicer().slice.Thickness, 1250);
}

TEST_F(TalbrookConnector, DestinationFolderFromThePreferences)
{
    // A folder that already ends in a slash stays as it is; one without a separator gets a
    // backslash.
    const struct {
        std::wstring stored;
        std::wstring expected;
    } cases[] = {{L"/jobs/", L"/jobs/"}, {L"C:\\jobs", L"C:\\jobs\\"}};
    for (const auto& c : cases) {
        Chapter().destinationFolder->SetValue(c.stored);
        TalbrookParameters set;
        set.LoadFromPreferences();
        EXPECT_EQ(set.destinationFolder, c.expected);
    }
    // An empty preference means the current directory. The backslash is added here too, even
    // though the path itself is written with slashes.
    Chapter().destinationFolder->SetValue(L"");
    TalbrookParameters set;
    set.LoadFromPreferences();
    EXPECT_EQ(set.destinationFolder, hvn::win::Utf8ToWide(std::filesystem::current_path().string()) + L"\\");
}

TEST_F(TalbrookConnector, DefaultsComeOnlyFromASuccessfulRunAndReplaceTheSweeps)
{
    Output("<DefaultParameters><recoater_sweeps_values><int>1</int><int>2</int></recoater_sweeps_values>"
           "<resin_type_default>Grey</resin_type_default></DefaultParameters>");
    TalbrookParameters set;
    ASSERT_TRUE(GetMachineDefaults(set));
    // The second run shows that the sweeps are replaced: appending would give 1, 2, 1, 2.
    ASSERT_TRUE(GetMachineDefaults(set));
    EXPECT_EQ(set.recoaterSweepsValues, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(set.selectedResinType, L"Grey");
    EXPECT_EQ(m_folder.Read("args.txt"), "/get_defaults\n" + m_folder.Path() + "/PennoxDefaults.xml\n--\n"
                                         "/get_defaults\n" + m_folder.Path() + "/PennoxDefaults.xml\n--\n");
    EXPECT_FALSE(PathExists(m_folder.WFile("PennoxDefaults.xml")));

    // The answer from Output is still set, so only the exit code can make this run fail, and
    // nothing of the answer may reach the set.
    setenv("PENNOX_STANDIN_EXIT", "3", 1);
    TalbrookParameters failed;
    EXPECT_FALSE(GetMachineDefaults(failed));
    EXPECT_TRUE(failed.recoaterSweepsValues.empty());
    EXPECT_FALSE(PathExists(m_folder.WFile("PennoxDefaults.xml")));

    Places().communicator = m_folder.WFile("missing-program");
    EXPECT_FALSE(RunCommunicator({L"/get_defaults", L"x"}));
}

TEST_F(TalbrookConnector, ResinTypesThroughAReachableShare)
{
    std::filesystem::create_directories(m_folder.File("share/profiles"));
    // Q: stands for the temp folder during this test, so Q:\share is the share directory created
    // above.
    hvn::win::DriveRootScope drive(L'Q', m_folder.Path());
    CPreferencesRPTalbrook::Machine* m = AddMachine(L"Vat", 600, 500, 400);
    m->networkId->SetValue(L"Q:\\share");
    m->folderProfiles->SetValue(L"profiles");
    // The placeholder occurs twice and the lines end differently, to show that every occurrence is
    // replaced and that CRLF and LF both survive.
    m_folder.Write("local/Settings/DefaultParametersTmpl.xml", "a%machinesharename%b\r\n%machinesharename%\n");
    Output("<ResinTypes><resin_types><ResinType><name>Clear</name><layer_overcure_min>0.1</layer_overcure_min>"
           "</ResinType><ResinType><name>Grey</name></ResinType></resin_types></ResinTypes>");
    TalbrookParameters set;
    set.selectedMachine = L"Vat";
    set.selectedResinType = L"Gone";
    bool reachable = false;
    ASSERT_TRUE(RefreshResinTypes(set, &reachable));
    EXPECT_TRUE(reachable);
    ASSERT_EQ(set.resinTypes.size(), 2u);
    EXPECT_DOUBLE_EQ(set.resinTypes[0].overCureMin, 0.1);
    // "Gone" is not among the types received, so the selection moves to the first one.
    EXPECT_EQ(set.selectedResinType, L"Clear");
    // The blank line is an empty second argument, which still has to be passed for the output path
    // to come third.
    EXPECT_EQ(m_folder.Read("args.txt"), "/load_resin_types\n\n" + m_folder.Path() + "/resin_types.xml\n--\n");
    const std::string share = "Q:\\share\\";
    EXPECT_EQ(m_folder.Read("local/Settings/DefaultParameters.xml"), "a" + share + "b\r\n" + share + "\n");

    // Unreachable: the last resin types received stay in use, nothing is started.
    m->networkId->SetValue(L"Q:\\nowhere");
    setenv("PENNOX_STANDIN_EXIT", "1", 1);
    TalbrookParameters later;
    ASSERT_TRUE(RefreshResinTypes(later, &reachable));
    EXPECT_FALSE(reachable);
    // This set is new, so its two types can only come from what the first refresh left behind.
    EXPECT_EQ(later.resinTypes.size(), 2u);
}

TEST_F(TalbrookConnector, AWaitTheUserGivesUpEndsTheRunAndTheRunsAfterIt)
{
    setenv("PENNOX_STANDIN_SLEEP_MS", "30000", 1);
    const auto start = std::chrono::steady_clock::now();
    bool giveUp = false;
    CommunicatorWaitScope scope([&] {
        // Once true, giveUp stays true, so the wait for any later run in this scope is refused at
        // once.
        giveUp |= std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300);
        return giveUp;
    });
    EXPECT_FALSE(RunCommunicator({L"/get_defaults", L"x"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    TalbrookParameters set;
    EXPECT_FALSE(GetMachineDefaults(set));
    EXPECT_EQ(m_folder.Read("args.txt"), "/get_defaults\nx\n--\n") << "the later run was never started";
}

TEST_F(TalbrookConnector, NetworkSharesAreReachedWhereTheyAreMounted)
{
    std::filesystem::create_directories(m_folder.File("mount/profiles"));
    // The host is mounted in capitals and entered in small letters below, so the lookup has to
    // ignore case.
    hvn::win::ShareRootScope mounted("PENNOX1", "jobs", m_folder.File("mount"));
    CPreferencesRPTalbrook::Machine* m = AddMachine(L"Vat", 600, 500, 400);
    m->networkId->SetValue(L"pennox1");
    m->folderProfiles->SetValue(L"jobs\\profiles");
    m_folder.Write("mount/profiles/MachineDefaults.pmt", "<Parameters><resin_type>Share</resin_type></Parameters>");
    TalbrookParameters set;
    set.selectedMachine = L"Vat";
    EXPECT_EQ(MachineProfilesFolder(set), L"\\\\pennox1\\jobs\\profiles\\");
    MSAXMachine machine;
    EXPECT_TRUE(LoadDefaults(set, machine));
    bool reachable = false;
    RefreshResinTypes(set, &reachable);
    EXPECT_TRUE(reachable) << "a share of the host is mounted";

    // A host nothing of which is mounted is not the local root folder.
    m->networkId->SetValue(L"tmp");
    m->folderProfiles->SetValue(L"");
    // No folder comes back for the unmounted host, so a local directory called tmp cannot be taken
    // for it.
    EXPECT_EQ(MachineProfilesFolder(set), L"");
    RefreshResinTypes(set, &reachable);
    EXPECT_FALSE(reachable);
}

TEST_F(TalbrookConnector, TheSharesTemplateWinsOverTheLocalOne)
{
    std::filesystem::create_directories(m_folder.File("share/profiles"));
    hvn::win::DriveRootScope drive(L'Q', m_folder.Path());
    CPreferencesRPTalbrook::Machine* m = AddMachine(L"Vat", 600, 500, 400);
    m->networkId->SetValue(L"Q:\\share");
    m->folderProfiles->SetValue(L"profiles");
    m_folder.Write("local/Defaults.pmt", "<Parameters><resin_type>Local</resin_type></Parameters>");
    m_folder.Write("share/profiles/MachineDefaults.pmt", "<Parameters><resin_type>Share</resin_type></Parameters>");
    // The failing exit code rules out fresh resin types, leaving the local list written next.
    // Local stands second in it, so a fallback to the first entry could not pass for the right
    // answer.
    setenv("PENNOX_STANDIN_EXIT", "1", 1);
    m_folder.Write("local/resin_types.xml", "<ResinTypes><resin_types><ResinType><name>Share</name></ResinType>"
                                           "<ResinType><name>Local</name></ResinType></resin_types></ResinTypes>");
    MSAXMachine machine;
    TalbrookParameters set;
    set.selectedMachine = L"Vat";
    ASSERT_TRUE(LoadDefaults(set, machine));
    EXPECT_EQ(set.selectedResinType, L"Share");
    // The share's template is still there; only this switch makes LoadDefaults take the local one.
    set.destinationMachine = false;
    ASSERT_TRUE(LoadDefaults(set, machine));
    EXPECT_EQ(set.selectedResinType, L"Local");
}

// A bare host gains the leading backslashes, and a missing end separator is added. A closing slash
// already counts as one, and an empty entry stays empty.
TEST_F(TalbrookConnector, SharesAreNormalised)
{
    EXPECT_EQ(NormaliseShare(L"host"), L"\\\\host\\");
    EXPECT_EQ(NormaliseShare(L"Z:\\jobs"), L"Z:\\jobs\\");
    EXPECT_EQ(NormaliseShare(L"\\\\host\\share"), L"\\\\host\\share\\");
    EXPECT_EQ(NormaliseShare(L"\\\\host\\share/"), L"\\\\host\\share/");
    EXPECT_EQ(NormaliseShare(L""), L"");
}

TEST_F(TalbrookConnector, MachinesMatchWithinAHundredthOfAMillimetre)
{
    // Far is 0.006 mm off on two axes, 0.012 together, so a limit of 0.01 on each axis alone would
    // let it in. Near is off by 0.004 twice, 0.008 together.
    AddMachine(L"Far", 600.006, 500.006, 400);
    AddMachine(L"Near", 600.004, 500.004, 400);
    AddMachine(L"Exact", 600, 500, 400);
    MSAXMachine machine;
    // Internal units, 10000 to the millimetre: 6000000 is 600 mm.
    machine.GetPlatform().envelope.Dx = 6000000;
    machine.GetPlatform().envelope.Dy = 5000000;
    machine.GetPlatform().envelope.Dz = 4000000;
    TalbrookParameters set;
    set.selectedMachine = L"Exact";
    int noMatch = 0;
    ASSERT_TRUE(FindMatchingMachines(set, machine, true, [&] { ++noMatch; }));
    EXPECT_EQ(set.matchingMachines, (std::vector<std::wstring>{L"Near", L"Exact"}));
    // The chosen machine is the first match in the order of the preferences, not the closest one.
    // The selected machine is left alone while it is among the matches.
    EXPECT_EQ(set.chosenMachine, L"Near");
    EXPECT_EQ(set.selectedMachine, L"Exact");
    EXPECT_EQ(noMatch, 0);

    machine.GetPlatform().envelope.Dz = 1;
    // Finding no match still returns true: the list and the selection are emptied and the callback
    // is called once.
    EXPECT_TRUE(FindMatchingMachines(set, machine, true, [&] { ++noMatch; }));
    EXPECT_TRUE(set.matchingMachines.empty());
    EXPECT_EQ(set.selectedMachine, L"");
    EXPECT_EQ(noMatch, 1);

    machine.GetPlatform().shape = MSAXMachinePlatform::Circle;
    // A round platform is refused with false before any matching, so the callback is not called
    // and the count stays at 1.
    EXPECT_FALSE(FindMatchingMachines(set, machine, true, [&] { ++noMatch; }));
    EXPECT_EQ(noMatch, 1);
}

} // namespace
