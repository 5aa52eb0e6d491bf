// Named parameters and the automation's small helpers: text forms, reading a number as a
// double, owned lists, registered handles and the reports through an installed receiver.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/AutoTestHelpers.h"
#include "kernel/repair/MDynamicParameter.h"

namespace {

// Each parameter is held through the interface pointer, so the text comes from the virtual
// ToString of its own type and must match to the character.
TEST(MDynamicParameter, TextForms)
{
    struct Case {
        std::unique_ptr<IDynamicParameter> parameter;
        std::wstring text;
    };
    // The cases are pushed one at a time because a Case holds a unique_ptr and cannot be copied
    // out of an initializer list.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<MDynamicParameter<bool>>(L"b", true), L"1"});
    cases.push_back({std::make_unique<MDynamicParameter<bool>>(L"b", false), L"0"});
    cases.push_back({std::make_unique<MDynamicParameter<char>>(L"c", 'A'), L"A"});
    // Only plain char is written as a character. The signed and unsigned char types are small
    // numbers, so 65 gives "65" and not "A".
    cases.push_back({std::make_unique<MDynamicParameter<signed char>>(L"c", 65), L"65"});
    cases.push_back({std::make_unique<MDynamicParameter<unsigned char>>(L"c", 200), L"200"});
    cases.push_back({std::make_unique<MDynamicParameter<int>>(L"i", -7), L"-7"});
    // Whole doubles carry no decimal point and no exponent.
    cases.push_back({std::make_unique<MDynamicParameter<double>>(L"d", 15.0), L"15"});
    cases.push_back({std::make_unique<MDynamicParameter<double>>(L"d", 3000.0), L"3000"});
    // A seventeenth significant digit would turn 0.1 into 0.10000000000000001, so doubles stop at
    // sixteen. Floats stop at seven.
    cases.push_back({std::make_unique<MDynamicParameter<double>>(L"d", 0.1), L"0.1"});
    cases.push_back({std::make_unique<MDynamicParameter<double>>(L"d", 1.0 / 3.0), L"0.3333333333333333"});
    cases.push_back({std::make_unique<MDynamicParameter<float>>(L"f", 1.0f / 3.0f), L"0.3333333"});
    cases.push_back({std::make_unique<MDynamicParameter<std::wstring>>(L"s", L"two words"), L"two words"});
    for (const Case& c : cases)
        EXPECT_EQ(c.parameter->ToString(), c.text);
}

TEST(MDynamicParameter, ReadingText)
{
    {
        MDynamicParameter<int> p(L"i", 5);
        // Reading skips leading blanks and stops at the first character that cannot continue the
        // integer, so trailing text is no failure. In the same way "7.9" is cut at the point to 7,
        // not rounded to 8.
        EXPECT_TRUE(p.FromString(L"  42abc"));
        EXPECT_EQ(p.GetValue(), 42);
        EXPECT_TRUE(p.FromString(L"7.9"));
        EXPECT_EQ(p.GetValue(), 7);
        // The three ways to fail are no digits, no text at all, and a number beyond the type:
        // 99999999999 is above 2147483647.
        for (const wchar_t* bad : {L"abc", L"", L"99999999999"}) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
            EXPECT_FALSE(p.FromString(bad));
        }
    }
    {
        // A negative number is out of an unsigned type's range, not a large number.
        MDynamicParameter<unsigned long> p(L"u", 5);
        // The sign alone decides: "-0" is refused too, though its value would fit. A refused read
        // leaves the 5 in place.
        for (const wchar_t* bad : {L"-1", L"  -7", L"-0"}) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
            EXPECT_FALSE(p.FromString(bad));
            EXPECT_EQ(p.GetValue(), 5ul);
        }
        EXPECT_TRUE(p.FromString(L" +12"));
        EXPECT_EQ(p.GetValue(), 12ul);
    }
    {
        struct Case {
            const wchar_t* text;
            bool read;
            bool value;
        };
        // A bool reads the digits 0 and 1. Other numbers do not count as true, and the word "true"
        // is not understood.
        const Case cases[] = {{L"1", true, true}, {L"0", true, false}, {L"2", false, false},
                              {L"true", false, false}, {L"", false, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
            MDynamicParameter<bool> p(L"b", false);
            EXPECT_EQ(p.FromString(c.text), c.read);
            // After a refused text only the return value is checked.
            if (c.read) {
                EXPECT_EQ(p.GetValue(), c.value);
            }
        }
    }
    {
        // A string reads one word, up to the next blank. A value with a blank in it, such as "two
        // words", is therefore written whole but not read back whole. Text of blanks alone holds
        // no word and fails.
        MDynamicParameter<std::wstring> p(L"s", L"old");
        EXPECT_TRUE(p.FromString(L"  first second"));
        EXPECT_EQ(p.GetValue(), L"first");
        EXPECT_FALSE(p.FromString(L"   "));
    }
    {
        MDynamicParameter<double> p(L"d", 0.0);
        EXPECT_TRUE(p.FromString(L"2.5e3"));
        EXPECT_EQ(p.GetValue(), 2500.0);
    }
    {
        // The character types refuse text altogether, even "12" for an unsigned char, which writes
        // itself as a number. Both keep their values.
        MDynamicParameter<char> c(L"c", 'A');
        MDynamicParameter<unsigned char> u(L"u", 200);
        EXPECT_FALSE(c.FromString(L"B"));
        EXPECT_FALSE(u.FromString(L"12"));
        EXPECT_EQ(c.GetValue(), 'A');
        EXPECT_EQ(u.GetValue(), 200);
    }
}

// Pairs the limits of the integer types with the nearest number outside: 32767 is read into a
// short and 32768 is refused, not wrapped to -32768.
TEST(MDynamicParameter, IntegerRangesOfEachType)
{
    // long and unsigned long are 32-bit parameters here, whatever the platform's long is.
    const struct {
        // Names the case in a failure message.
        const char* what;
        std::unique_ptr<IDynamicParameter> parameter;
        const wchar_t* text;
        bool read;
        const wchar_t* written; // after a successful read
    } cases[] = {
        {"short top", std::make_unique<MDynamicParameter<short>>(L"s", 0), L"32767", true, L"32767"},
        {"short over", std::make_unique<MDynamicParameter<short>>(L"s", 0), L"32768", false, nullptr},
        {"short bottom", std::make_unique<MDynamicParameter<short>>(L"s", 0), L"-32768", true, L"-32768"},
        {"unsigned short top", std::make_unique<MDynamicParameter<unsigned short>>(L"u", 0), L"65535", true, L"65535"},
        {"unsigned short over", std::make_unique<MDynamicParameter<unsigned short>>(L"u", 0), L"65536", false, nullptr},
        {"int bottom", std::make_unique<MDynamicParameter<int>>(L"i", 0), L"-2147483648", true, L"-2147483648"},
        {"int under", std::make_unique<MDynamicParameter<int>>(L"i", 0), L"-2147483649", false, nullptr},
        {"unsigned int top", std::make_unique<MDynamicParameter<unsigned int>>(L"u", 0), L"4294967295", true,
         L"4294967295"},
        {"unsigned int over", std::make_unique<MDynamicParameter<unsigned int>>(L"u", 0), L"4294967296", false,
         nullptr},
        {"long top", std::make_unique<MDynamicParameter<long>>(L"l", 0), L"2147483647", true, L"2147483647"},
        {"long over", std::make_unique<MDynamicParameter<long>>(L"l", 0), L"2147483648", false, nullptr},
        {"long bottom", std::make_unique<MDynamicParameter<long>>(L"l", 0), L"-2147483648", true, L"-2147483648"},
        {"long under", std::make_unique<MDynamicParameter<long>>(L"l", 0), L"-2147483649", false, nullptr},
        {"long far over", std::make_unique<MDynamicParameter<long>>(L"l", 0), L"99999999999999999999", false,
         nullptr},
        {"unsigned long top", std::make_unique<MDynamicParameter<unsigned long>>(L"u", 0), L"4294967295", true,
         L"4294967295"},
        {"unsigned long over", std::make_unique<MDynamicParameter<unsigned long>>(L"u", 0), L"4294967296", false,
         nullptr},
        {"long double", std::make_unique<MDynamicParameter<long double>>(L"x", 0), L"0.1", true, L"0.1"},
    };
    for (const auto& c : cases) {
        // Taken before the read, because a refused text must leave the parameter writing the same
        // text as before.
        const std::wstring before = c.parameter->ToString();
        EXPECT_EQ(c.parameter->FromString(c.text), c.read) << c.what;
        // The conditional builds the wstring from written only after a successful read; for the
        // refused cases written is null, and a wstring must not be made from null.
        EXPECT_EQ(c.parameter->ToString(), c.read ? std::wstring(c.written) : before) << c.what;
    }
    // long stays a type of its own: a long parameter is not an int one.
    std::unique_ptr<IDynamicParameter> l(new MDynamicParameter<long>(L"l", 1));
    // The cast compares the template instantiations, so it tells long from int even where both
    // have the same range or size.
    EXPECT_EQ(dynamic_cast<MDynamicParameter<int>*>(l.get()), nullptr);
    EXPECT_NE(dynamic_cast<MDynamicParameter<long>*>(l.get()), nullptr);
    // long double writes sixteen significant digits, as a double does.
    EXPECT_EQ(MDynamicParameter<long double>(L"x", 1.0L / 3.0L).ToString(), L"0.3333333333333333");
}

TEST(MDynamicParameter, CloneIsIndependentAndTheInterfaceReadsNothing)
{
    // A raw pointer, so that the original can be deleted midway while the clone lives on.
    auto* first = new MDynamicParameter<int>(L"count", 3);
    // Clone hands over a new object that the caller must delete.
    std::unique_ptr<IDynamicParameter> clone(first->Clone());
    EXPECT_EQ(clone->GetName(), L"count");
    EXPECT_TRUE(clone->FromString(L"9"));
    EXPECT_EQ(first->GetValue(), 3);
    delete first;
    // Read after the original is gone: a clone that leaned on the original's storage would fail
    // here.
    EXPECT_EQ(clone->ToString(), L"9");

    // Overrides nothing but Clone, so the calls below reach the interface's own ToString and
    // FromString.
    class Bare : public IDynamicParameter {
    public:
        Bare() : IDynamicParameter(L"bare") {}
        IDynamicParameter* Clone() const override { return new Bare; }
    };
    Bare bare;
    EXPECT_EQ(bare.ToString(), L"");
    EXPECT_FALSE(bare.FromString(L"1"));
}

// Double, long and unsigned long are read as doubles. Int, float and string are refused, even
// where the value would convert without loss, as 4 or 1.5 would.
TEST(AutoTestHelpers, ParameterAsDouble)
{
    struct Case {
        std::unique_ptr<IDynamicParameter> parameter;
        bool read;
        double value;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<MDynamicParameter<double>>(L"d", 2.5), true, 2.5});
    // The value is below the 32-bit range that reading text into a long allows, but a value given
    // to the constructor is not cut to it. This case needs a 64-bit long.
    cases.push_back({std::make_unique<MDynamicParameter<long>>(L"l", -3000000000L), true, -3e9});
    cases.push_back({std::make_unique<MDynamicParameter<unsigned long>>(L"u", 7UL), true, 7.0});
    cases.push_back({std::make_unique<MDynamicParameter<int>>(L"i", 4), false, 0});
    cases.push_back({std::make_unique<MDynamicParameter<float>>(L"f", 1.5f), false, 0});
    cases.push_back({std::make_unique<MDynamicParameter<std::wstring>>(L"s", L"5"), false, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.parameter->ToString()));
        // No case expects -1, so finding it afterwards shows that a refused read left the output
        // alone.
        double out = -1.0;
        EXPECT_EQ(GetDynamicParameterAsDouble(c.parameter.get(), out), c.read);
        EXPECT_EQ(out, c.read ? c.value : -1.0);
    }
    double out = -1.0;
    EXPECT_FALSE(GetDynamicParameterAsDouble(nullptr, out));
}

TEST(AutoTestHelpers, OwnedListsDeleteInOrder)
{
    std::vector<int> deleted;
    struct Handler {
        Handler(std::vector<int>& log, int id) : log(log), id(id) {}
        // Logs the deletion, so the vector shows both that each handler was deleted once and in
        // which order. The vector must outlive the handlers, which keep a reference to it.
        virtual ~Handler() { log.push_back(id); }
        std::vector<int>& log;
        int id;
    };
    std::list<Handler*> list{new Handler(deleted, 1), new Handler(deleted, 2), new Handler(deleted, 3)};
    // Deletes the handlers and empties the list, but the list object itself stays usable.
    ClearOwnedList(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3}));
    auto* owned = new std::list<Handler*>{new Handler(deleted, 4)};
    // Takes over the heap-allocated list as well as its handlers, so owned must not be used after
    // this.
    DestroyOwnedList(owned);
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3, 4}));
}

TEST(AutoTestHelpers, RegisteredHandlesShareTheObjectsIdentity)
{
    MStlBase mesh;
    // Both handles are alive together and must carry the same nonzero ID, since it belongs to the
    // mesh and not to the handle. 0 is the ID of a handle to nothing.
    const MRegisteredHandleBase<MStlBase> a = MakeRegisteredHandle(&mesh);
    const MRegisteredHandleBase<MStlBase> b = MakeRegisteredHandle(&mesh);
    EXPECT_NE(a.GetID(), 0u);
    EXPECT_EQ(a.GetID(), b.GetID());
    EXPECT_EQ(a.Get(), &mesh);
    EXPECT_EQ(MakeRegisteredHandle<MStlBase>(nullptr).GetID(), 0u);
}

// A receiver made by the source on its first call, as the automation's suite is.
struct Received {
    int made = 0;
    std::vector<std::pair<std::string, std::wstring>> reports;
};
// Global because LazyReceiver takes no arguments and the receiver's report methods are const, so
// neither could carry the record itself.
Received g_received;

class RecordingReceiver : public IAutoTestReporting {
public:
    void ReportProblem(const wchar_t* text) const override { g_received.reports.push_back({"problem", text}); }
    void ReportIssue(const wchar_t* text) const override { g_received.reports.push_back({"issue", text}); }
};

const IAutoTestReporting* LazyReceiver()
{
    // Static, so the raw pointer returned below stays valid between reports and later calls find
    // the same receiver.
    static std::unique_ptr<RecordingReceiver> receiver;
    if (!receiver) {
        ++g_received.made;
        receiver = std::make_unique<RecordingReceiver>();
    }
    return receiver.get();
}

TEST(AutoTestHelpers, ReportsReachTheInstalledReceiver)
{
    // The installed source is shared by the whole process, so it is put back before the final
    // checks.
    const AutoTestReportingSource saved = GetAutoTestReportingSource();
    // With no source installed a report is dropped without an error.
    InstallAutoTestReportingSource(nullptr);
    g_received = Received{};
    ReportTestProblem(u"nobody listens");
    EXPECT_TRUE(g_received.reports.empty());

    InstallAutoTestReportingSource(&LazyReceiver);
    // The last character takes two UTF-16 units. Where wchar_t is 32 bits wide the pair must
    // become one unit, so copying unit by unit would not match the expected literal.
    ReportTestProblem(u"Gr\u00fc\u00dfe \U0001F600");
    ReportTestIssue(u"done");
    // A null text must reach the receiver as an empty string, because the receiver builds a
    // wstring from what it is given.
    ReportTestIssue(nullptr);
    InstallAutoTestReportingSource(saved);
    // Three reports went through the source, yet the receiver was made once.
    EXPECT_EQ(g_received.made, 1);
    const std::vector<std::pair<std::string, std::wstring>> expected = {
        {"problem", L"Gr\u00fc\u00dfe \U0001F600"}, {"issue", L"done"}, {"issue", L""}};
    EXPECT_EQ(g_received.reports, expected);
}

} // namespace
