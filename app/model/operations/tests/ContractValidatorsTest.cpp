// Operation contracts against recording validators, and the five validators the operation
// manager registers, with the user's answers scripted.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OperationsTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/assemblies/SceneOperations.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/operations/manager/OperationManager.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/core/IPreferences.h"
#include "slicing/properties/PersistentProperties.h"
#include "../../scene/tests/SceneTestSupport.h"

using namespace CorvanCore;

namespace {

// A validator that notes its name in a shared list when asked and returns a preset answer. The
// tests read from the list which validators ran and in what order.
class Recording : public IContractValidator {
public:
    Recording(std::vector<std::string>& calls, std::string name, std::wstring id, bool byDefault, bool answer = true)
        : m_calls(calls), m_name(std::move(name)), m_id(std::move(id)), m_default(byDefault), m_answer(answer)
    {
    }
    bool Validate(const std::vector<IDataItem*>&) override
    {
        m_calls.push_back(m_name);
        return m_answer;
    }
    std::wstring GetValidatorId() const override { return m_id; }
    bool IsActiveByDefault() const override { return m_default; }

private:
    // A reference to the fixture's list, which therefore has to outlive the validator.
    std::vector<std::string>& m_calls;
    std::string m_name;
    std::wstring m_id;
    bool m_default;

public:
    // Public so that a test can turn a registered validator into a refusing one and back.
    bool m_answer;
};

struct ContractTest : ::testing::Test {
    // Declared before the registry and the validators, so it is destroyed after them.
    std::vector<std::string> calls;
    ContractValidatorRegistry registry;
    std::shared_ptr<Recording> stdMode, noSupport, noAssembly, skipHull, bbox;
    std::vector<IDataItem*> items;

    ContractTest()
    {
        // Registered as the manager's set-up does: kinds 2, 1, 3, then the unkinded ones.
        noSupport = std::make_shared<Recording>(calls, "no-support", L"13d1df32-84ba-4d9b-a3a8-70c76d8a0e9c", false);
        stdMode = std::make_shared<Recording>(calls, "std-mode", L"01cca8df-e39b-4422-8f1f-e7eb2a414f75", false);
        // The one validator here that is active by default, which is why it shows up in contracts
        // that say nothing about it.
        noAssembly = std::make_shared<Recording>(calls, "no-assembly", L"d776e3b2-de1d-422f-a34e-e7f47878bee5", true);
        skipHull = std::make_shared<Recording>(calls, "skip-hull", L"a83ead59-f41d-4b5d-ae49-5db0c2b80ba0", false);
        bbox = std::make_shared<Recording>(calls, "bbox", L"2C8C8180-794B-4D0F-8ABB-2165FA4F7648", false);
        // Support is registered before standard mode, but the checks run the other way round; the
        // order of the calls does not come from registration.
        registry.Register(noSupport, ContractNoSupport);
        registry.Register(stdMode, ContractStdMode);
        registry.Register(noAssembly, ContractNoAssembly);
        registry.Register(skipHull, ContractUnkinded);
        registry.Register(bbox, ContractUnkinded);
    }
    std::vector<std::string> Check(const OperationContract& contract, bool expected)
    {
        // Cleared first, so the returned list holds the calls of this one contract. The verdict is
        // checked here and the order is left to the caller.
        calls.clear();
        EXPECT_EQ(ValidateOperationContract(contract, items, &registry), expected);
        return calls;
    }
};

using Calls = std::vector<std::string>;

TEST_F(ContractTest, TriStatesOverridesAndOrder)
{
    OperationContract fresh;
    CreateOperationContract(fresh);
    EXPECT_EQ(Check(fresh, true), (Calls{"no-assembly"}));

    OperationContract none;
    // An explicit false is different from leaving the setting alone: it switches off the check
    // that is active by default.
    SetContractRequiresNoAssembly(none, false);
    EXPECT_EQ(Check(none, true), Calls{});

    OperationContract all;
    SetContractRequiresStdMode(all, true);
    SetContractRequiresNoSupport(all, true);
    // A validator without a kind has no setter of its own; the override by identifier is what
    // switches it on.
    SetContractValidatorOverride(all, L"2C8C8180-794B-4D0F-8ABB-2165FA4F7648", true);
    // Validators without a kind come first, then standard mode, support and assembly. The other
    // unkinded one is missing because it is inactive by default and has no override.
    EXPECT_EQ(Check(all, true), (Calls{"bbox", "std-mode", "no-support", "no-assembly"}));

    // Overrides compare exactly: small letters name no validator.
    OperationContract lower;
    SetContractValidatorOverride(lower, L"2c8c8180-794b-4d0f-8abb-2165fa4f7648", true);
    EXPECT_EQ(Check(lower, true), (Calls{"no-assembly"}));
    // An override for a kinded validator's identifier changes nothing.
    OperationContract kinded;
    // Standard mode still does not run: a validator with a kind follows its own setting in the
    // contract.
    SetContractValidatorOverride(kinded, L"01cca8df-e39b-4422-8f1f-e7eb2a414f75", true);
    EXPECT_EQ(Check(kinded, true), (Calls{"no-assembly"}));

    // A refusing standard-mode check keeps the no-support validator from running.
    stdMode->m_answer = false;
    // The first refusal ends the validation, so the assembly check is not reached either.
    EXPECT_EQ(Check(all, false), (Calls{"bbox", "std-mode"}));
    stdMode->m_answer = true;
    bbox->m_answer = false;
    // The unkinded validators take part in this as well: a refusal there stops the kinds that
    // would follow.
    EXPECT_EQ(Check(all, false), (Calls{"bbox"}));

    // The last setting wins; there is no way back to the default.
    OperationContract twice;
    SetContractRequiresNoAssembly(twice, false);
    SetContractRequiresNoAssembly(twice, true);
    // The setting holds 1 for required, which equals the default in effect but is now explicit.
    EXPECT_EQ(twice.GetState()->requiresNoAssembly, 1);
    EXPECT_EQ(Check(twice, true), (Calls{"no-assembly"}));
}

TEST_F(ContractTest, AKindWithoutValidatorPasses)
{
    ContractValidatorRegistry empty;
    OperationContract contract;
    // Standard mode is required, but neither an empty registry nor a missing one has a validator
    // for it; the requirement then counts as met.
    SetContractRequiresStdMode(contract, true);
    EXPECT_TRUE(ValidateOperationContract(contract, items, &empty));
    EXPECT_TRUE(ValidateOperationContract(contract, items, nullptr));
}

// A part whose mesh belongs to an assembly of the given type ("" for none named).
Part* Member(const std::wstring& name, const std::wstring& type)
{
    Part* p = scenetest::NewPart(name);
    // Passing true creates the assembly, which is what makes the part count as a member.
    HvnAM::Assembly* assembly = HvnAM::GetAssemblyInfo(p->GetStl(), true);
    if (!type.empty())
        assembly->GetProperties()->Insert(L"AssemblyType", std::make_unique<PersistentProperty<std::wstring>>(type));
    return p;
}

// The fixture sets up an application, recognisable texts and a conversion that merely records its
// calls. A test replaces those services it wants to behave differently.
struct ValidatorTest : ::testing::Test {
    Application app;
    Database& db = *app.GetDatabase();
    ResourceTextTable texts;
    // Holds the address of the text table, so the table has to be declared before it.
    ScopedResourceTextProvider provider{&texts};
    std::vector<std::vector<Part*>> converted;

    ValidatorTest()
    {
        // Each text spells out its own number, so an expected question such as "text 2159" shows
        // which resource the validator picked.
        for (uint32_t id : {1668u, 2159u, 2160u, 2161u, 2162u, 34930u, 2268u, 37058u})
            texts.Set(id, L"text " + std::to_wstring(id));
        // These two texts have a place for an inserted string: the list of reasons here and the
        // part name in the next one.
        texts.Set(2163, L"list:\n%s");
        texts.Set(37059, L"bring %s back?");
        // Records the parts of a call as one entry and reports success, so the size of the list is
        // the number of conversions and not of parts.
        GetContractValidatorServices().convertAssemblyPartsToRegular = [this](const std::vector<Part*>& parts) {
            converted.push_back(parts);
            return true;
        };
    }
    ~ValidatorTest() override
    {
        // The service tables are global and the installed lambdas hold pointers into this fixture;
        // resetting them keeps later tests from calling into a destroyed object.
        GetContractValidatorServices() = ContractValidatorServices();
        GetKindScopeServices() = KindScopeServices();
    }
    Part* Add(Part* p)
    {
        db.MoveItemToDataSet(db.GetMainDataSet(), p, false);
        return p;
    }
};

TEST_F(ValidatorTest, NoAssemblyRefusesOrConvertsAfterAsking)
{
    Part* plain = Add(scenetest::NewPart(L"plain"));
    Part* hull = Add(Member(L"hull", L"HullAndCore"));
    Part* slices = Add(Member(L"slices", L"SliceBasedStructures"));
    Part* unnamed = Add(Member(L"unnamed", L""));
    // An item that is not a part; the validators have to pass over it.
    scenetest::Machine* machine = new scenetest::Machine();
    db.MoveItemToDataSet(db.GetMainDataSet(), machine, false);

    // With the second flag false the validator refuses without a question; with true it asks and
    // then converts.
    ContractValidatorNoAssembly refusing(true, false), converting(true, true);
    ContractValidatorNoAssembly_SkipHullAndCore skipping(true, true);
    EXPECT_TRUE(refusing.Validate({}));
    EXPECT_TRUE(refusing.Validate({plain, machine}));
    EXPECT_FALSE(refusing.Validate({plain, hull}));
    // The hull is exempt for this validator, so it passes with no answer scripted and no
    // conversion recorded.
    EXPECT_TRUE(skipping.Validate({plain, hull}));
    EXPECT_TRUE(converted.empty());

    struct Case {
        std::vector<IDataItem*> items;
        int answer;
        std::wstring question;
        bool result;
        size_t conversions;
    };
    // The hull alone gives text 2159 and the unnamed one 1668. Mixed kinds go into the list text
    // with a line for each, where the hull appears as 2160.
    const std::vector<Case> cases = {
        {{hull}, IDOK, L"text 2159", true, 1},
        {{unnamed}, IDOK, L"text 1668", true, 1},
        {{hull, slices}, IDCANCEL, L"list:\n- text 2160\n- text 2161\n", false, 0},
    };
    for (const Case& c : cases) {
        // The scripted answers last as long as this object, so it is named and lives until the end
        // of the round.
        optest::ScriptedAnswers answers({c.answer});
        converted.clear();
        EXPECT_EQ(converting.Validate(c.items), c.result);
        EXPECT_EQ(optest::ScriptedAnswers::Questions(), std::vector<std::wstring>{c.question});
        // After Cancel the count is 0: nothing is converted before the user has agreed.
        EXPECT_EQ(converted.size(), c.conversions);
    }
    // The skipping validator converts only the other kinds.
    optest::ScriptedAnswers answers({IDOK});
    converted.clear();
    EXPECT_TRUE(skipping.Validate({hull, slices}));
    ASSERT_EQ(converted.size(), 1u);
    // The hull is left out of the list given to the conversion, not just out of the question.
    EXPECT_EQ(converted[0], std::vector<Part*>{slices});
}

TEST_F(ValidatorTest, AConversionThatFailsAfterConsentStopsTheOperation)
{
    Part* hull = Add(Member(L"hull", L"HullAndCore"));
    ContractValidatorNoAssembly converting(true, true);
    GetContractValidatorServices().convertAssemblyPartsToRegular = [this](const std::vector<Part*>& parts) {
        converted.push_back(parts);
        return false;
    };
    optest::ScriptedAnswers answers({IDOK});
    EXPECT_FALSE(converting.Validate({hull}));
    // The conversion was really tried, so the refusal comes from its failure and not from the
    // answer.
    EXPECT_EQ(converted.size(), 1u);
    // An empty function means that no conversion is installed; this differs from one that fails,
    // as the last check shows.
    GetContractValidatorServices().convertAssemblyPartsToRegular = nullptr;
    optest::ScriptedAnswers again({IDOK});
    EXPECT_TRUE(converting.Validate({hull})) << "without a conversion installed the operation goes on";
}

TEST_F(ValidatorTest, TheQuestionGoesToTheInstalledBoxWhenThereIsOne)
{
    Part* slices = Add(Member(L"slices", L"SliceBasedStructures"));
    std::vector<std::wstring> asked;
    bool agree = false;
    // The variables are captured by reference, so changing "agree" later changes the answer of the
    // box already installed.
    GetContractValidatorServices().confirmAssemblyConversion = [&](const std::wstring& message) {
        asked.push_back(message);
        return agree;
    };
    ContractValidatorNoAssembly converting(true, true);
    // No answers are scripted here; the object is there so that a plain message box would be
    // noticed at the end.
    optest::ScriptedAnswers none;
    EXPECT_FALSE(converting.Validate({slices}));
    agree = true;
    EXPECT_TRUE(converting.Validate({slices}));
    // The first refusal is not remembered: the second call puts the same question again.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"list:\n- text 2161\n", L"list:\n- text 2161\n"}));
    // Of the two rounds, just the one with consent led to a conversion.
    EXPECT_EQ(converted.size(), 1u);
    EXPECT_TRUE(optest::ScriptedAnswers::Questions().empty()) << "no plain box besides";
}

TEST_F(ValidatorTest, ARealConversionIsOneUndoStepWithRefreshAndNotification)
{
    // Has to exist before the validator runs, because the steps made by the conversion are
    // recorded in its history.
    OperationManager manager;
    MNotifier document;
    document.SetEnabled(true);
    SetDocumentNotifier(&document);
    optest::Heard heard{document};
    int refreshes = 0;
    ContractValidatorServices& services = GetContractValidatorServices();
    services.convertAssemblyPartsToRegular = Operations::ConvertAssemblyPartsToRegular;
    services.refreshViews = [&] { ++refreshes; };
    Part* stored = Add(Member(L"stored", L"SliceBasedStructures"));
    Part* plain = Add(scenetest::NewPart(L"plain"));
    // With the mesh on disk the validator first has to bring it back to memory, which adds a step
    // of its own to the history.
    stored->GetStl()->GetHybrid().SetStorageState(MStlStorageState::OnDisk);

    ContractValidatorNoAssembly converting(true, true);
    optest::ScriptedAnswers answers({IDOK});
    // The steps are counted as a difference from here.
    const size_t before = manager.GetUndoList().size();
    EXPECT_TRUE(converting.Validate({stored, plain}));
    EXPECT_EQ(HvnAM::GetAssemblyInfo(stored->GetStl(), false), nullptr);
    EXPECT_EQ(stored->GetStl()->GetStorageState(), MStlStorageState::Standard);
    EXPECT_EQ(refreshes, 1);
    const std::vector<std::string> codes = heard.Take();
    // The code is searched for among the others because the operations may send further
    // notifications.
    EXPECT_NE(std::find(codes.begin(), codes.end(), "doc:37:0"), codes.end());
    // The memory switch, then the conversion, each one step.
    ASSERT_EQ(manager.GetUndoList().size(), before + 2);
    EXPECT_EQ(manager.GetLastOperation()->GetKind(), 10007);
    // One undo takes back the conversion, the later of the two steps; the switch to memory stays
    // recorded below it.
    ASSERT_TRUE(manager.Undo());
    EXPECT_NE(HvnAM::GetAssemblyInfo(stored->GetStl(), false), nullptr) << "the undo brings the member back";
    // The notifier is a local object while the pointer to it is global, so the pointer is cleared
    // before the object goes.
    SetDocumentNotifier(nullptr);
}

TEST_F(ValidatorTest, NoSupportWarnsThenRemoves)
{
    Part* supported = Add(scenetest::NewPart(L"supported"));
    std::vector<std::pair<size_t, bool>> removed;
    // Whether a part has supports is asked through another service table than their removal, so
    // the fixture resets both.
    GetKindScopeServices().hasSupport = [&](Part* p) { return p == supported; };
    GetContractValidatorServices().removeSupportsOfParts = [&](const std::vector<Part*>& parts, bool undo) {
        removed.emplace_back(parts.size(), undo);
        return true;
    };
    ContractValidatorNoSupport validator(true, true);
    EXPECT_TRUE(validator.Validate({}));
    {
        // The inner block ends this script before the next one starts. Cancel refuses and leaves
        // the supports untouched.
        optest::ScriptedAnswers answers({IDCANCEL});
        EXPECT_FALSE(validator.Validate({supported}));
        EXPECT_TRUE(removed.empty());
    }
    optest::ScriptedAnswers answers({IDOK});
    EXPECT_TRUE(validator.Validate({supported}));
    EXPECT_EQ(optest::ScriptedAnswers::Questions(), std::vector<std::wstring>{L"text 34930"});
    // One call for one part, with the undo flag set, so the removal can be taken back.
    EXPECT_EQ(removed, (std::vector<std::pair<size_t, bool>>{{1, true}}));
}

// Preferences kept in a map under "chapter/name", so that a test can read directly what a
// validator stored.
class Prefs : public IPreferences {
public:
    std::optional<PreferenceValue> FindValue(const std::wstring& chapter, const std::wstring& name) const override
    {
        auto it = values.find(chapter + L"/" + name);
        // An entry not yet written gives no value, which is distinct from a stored false.
        return it == values.end() ? std::nullopt : std::optional<PreferenceValue>(it->second);
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const PreferenceValue& value) override
    {
        values[chapter + L"/" + name] = value;
        return true;
    }
    std::map<std::wstring, PreferenceValue> values;
};

TEST_F(ValidatorTest, BoundingBoxMeasurementsAreDeletedAsOneUndoableAction)
{
    OperationManager manager;
    Part* measured = Add(scenetest::NewPart(L"measured"));
    Part* other = Add(scenetest::NewPart(L"other"));
    std::vector<IDataItem*> deleted;
    GetContractValidatorServices().hasBoundingBoxMeasurement = [&](IDataItem* i) { return i == measured; };
    GetContractValidatorServices().deleteBoundingBoxMeasurement = [&](IDataItem* i) { deleted.push_back(i); };
    ContractValidatorNoBoundingBoxMeasurements validator;
    // The object is not passed to the validator; the checks below rely on the validator finding it
    // as the preferences in use.
    Prefs prefs;
    // Spelled the way Prefs joins chapter and name, since the test looks into the map directly.
    const std::wstring choice = L"Measurements/m_is_delete_bbox_measurements";
    {
        optest::ScriptedAnswers answers;
        // Without a measurement among the items there is no question, and the script can stay
        // empty.
        EXPECT_TRUE(validator.Validate({other}));
        EXPECT_TRUE(optest::ScriptedAnswers::Questions().empty());
    }
    // No with the box clear: the command is cancelled and the next one asks again.
    for (int round = 0; round < 2; ++round) {
        optest::ScriptedAnswers answers({IDNO});
        EXPECT_FALSE(validator.Validate({measured, other}));
        EXPECT_EQ(optest::ScriptedAnswers::Questions(), std::vector<std::wstring>{L"text 2268"});
        EXPECT_EQ(hvn::win::Prompter::Log().at(0).kind, L"YesNoNeverAskAgain");
        EXPECT_TRUE(deleted.empty());
        // The clear box is stored as false. The second round shows that this stored value does not
        // suppress the question.
        EXPECT_EQ(prefs.values[choice], PreferenceValue(false));
    }
    // The ticked box is stored whatever the answer; from then on nobody is asked.
    hvn::win::Prompter::ClearLog();
    // Answers No with the box ticked: the "1" is the state of the box.
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDNO, {}, L"1"}});
    // The ticked box does not turn the No into a Yes; this command is still cancelled.
    EXPECT_FALSE(validator.Validate({measured, other}));
    hvn::win::Prompter::ClearScript();
    // From here on the stored choice takes the place of the answer, so the next call deletes
    // without asking.
    EXPECT_EQ(prefs.values[choice], PreferenceValue(true));
    EXPECT_TRUE(deleted.empty());
    optest::ScriptedAnswers answers;
    EXPECT_TRUE(validator.Validate({measured, other}));
    EXPECT_TRUE(optest::ScriptedAnswers::Questions().empty());
    // The delete service gets the items of the command one by one, including the one without a
    // measurement, so it has to cope with such items.
    EXPECT_EQ(deleted, (std::vector<IDataItem*>{measured, other}));
    // Two items make one step, and the refused rounds before have left nothing in the history.
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(manager.GetLastOperation()->GetKind(), 151);
}

TEST_F(ValidatorTest, StdModeBringsMeshesBackAfterAsking)
{
    OperationManager manager;
    Part* stored = Add(scenetest::NewPart(L"stored"));
    stored->GetStl()->GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    // Makes sure the starting state was reached; otherwise the validator would have nothing to ask
    // and the test would prove little.
    ASSERT_EQ(stored->GetStl()->GetStorageState(), MStlStorageState::OnDisk);
    ContractValidatorStdMode validator(true);
    {
        optest::ScriptedAnswers answers({IDNO});
        EXPECT_FALSE(validator.Validate({stored}));
        // The name of the part has taken the place of the %s in the text.
        EXPECT_EQ(optest::ScriptedAnswers::Questions(), std::vector<std::wstring>{L"bring stored back?"});
        EXPECT_EQ(stored->GetStl()->GetStorageState(), MStlStorageState::OnDisk);
    }
    optest::ScriptedAnswers answers({IDYES});
    EXPECT_TRUE(validator.Validate({stored}));
    EXPECT_EQ(stored->GetStl()->GetStorageState(), MStlStorageState::Standard);
    // The switch is one undo step.
    manager.Undo();
    // Undo puts the mesh back on disk and redo fetches it again, both without a further question.
    EXPECT_EQ(stored->GetStl()->GetStorageState(), MStlStorageState::OnDisk);
    manager.Redo();
    EXPECT_EQ(stored->GetStl()->GetStorageState(), MStlStorageState::Standard);
}

TEST(ManagerSetUp, RegistersTheFiveValidators)
{
    OperationManager manager;
    ContractValidatorRegistry& registry = manager.GetContractValidatorRegistry();
    // Creating the manager also publishes its registry as the one of the application.
    EXPECT_EQ(GetApplicationContractValidators(), &registry);
    // The cast gives null for a missing validator as well as for one of another class, so the
    // check covers both.
    EXPECT_TRUE(dynamic_cast<ContractValidatorStdMode*>(registry.GetByKind(ContractStdMode).get()));
    EXPECT_TRUE(dynamic_cast<ContractValidatorNoSupport*>(registry.GetByKind(ContractNoSupport).get()));
    EXPECT_TRUE(dynamic_cast<ContractValidatorNoAssembly*>(registry.GetByKind(ContractNoAssembly).get()));
    std::vector<std::shared_ptr<IContractValidator>> unkinded;
    registry.GetUnkindedValidators(unkinded);
    ASSERT_EQ(unkinded.size(), 2u);
    // The order of these two is fixed, and it is the order in which they are consulted. Their
    // identifiers differ in letter case, which matters because overrides compare exactly.
    EXPECT_EQ(unkinded[0]->GetValidatorId(), L"a83ead59-f41d-4b5d-ae49-5db0c2b80ba0");
    EXPECT_EQ(unkinded[1]->GetValidatorId(), L"2C8C8180-794B-4D0F-8ABB-2165FA4F7648");
    // Neither runs unless a contract switches it on with an override for its identifier.
    EXPECT_FALSE(unkinded[0]->IsActiveByDefault());
    EXPECT_FALSE(unkinded[1]->IsActiveByDefault());
}

} // namespace
