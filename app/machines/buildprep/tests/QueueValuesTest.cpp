// Values across the server boundary and the queue directory the poll thread renews.
#include <gtest/gtest.h>

#include "machines/buildprep/printqueue/QueueValues.h"
#include "machines/buildprep/tests/FakeQueueServer.h"

namespace {

using namespace printqueue;
using namespace printqueue_test;

const GUID kQueueA = {0x8ABCDEF0, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78}};

TEST(QueueValues, IdentifiersAsText)
{
    EXPECT_EQ(GuidToText(kQueueA), L"{8ABCDEF0-1234-5678-9ABC-DEF012345678}");
    struct Case {
        const wchar_t* text;
        bool readable;
    } cases[] = {
        {L"{8ABCDEF0-1234-5678-9ABC-DEF012345678}", true},
        {L"8abcdef0-1234-5678-9abc-def012345678", true},
        {L"{8abcdef0-1234-5678-9ABC-def012345678}", true},
        {L"8ABCDEF0-1234-5678-9ABC-DEF01234567", false},
        {L"{8ABCDEF0-1234-5678-9ABC-DEF012345678", false},
        {L"8ABCDEF0_1234-5678-9ABC-DEF012345678", false},
        {L"8ABCDEFG-1234-5678-9ABC-DEF012345678", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        const GUID read = TextToGuid(c.text);
        EXPECT_EQ(SameGuid(read, kQueueA), c.readable) << std::string(c.text, c.text + wcslen(c.text));
        if (!c.readable)
            EXPECT_TRUE(IsNullGuid(read));
    }
    // Data1 is one unsigned 32-bit number in the order.
    const GUID high = {0x80000000, 0, 0, {}}, low = {0x7FFFFFFF, 0xFFFF, 0xFFFF, {}};
    EXPECT_LT(CompareGuids(low, high), 0);
    EXPECT_GT(CompareGuids(high, low), 0);
}

TEST(QueueValues, NamedSettings)
{
    CallLog log;
    FakeObject* driver = Make(log, L"driver", IID_IDriver);
    auto named = [&](const std::wstring& name, Variant value) {
        FakeObject* n = Make(log, L"named", IID_INamedValue);
        n->Text(dispid::NamedName, name);
        n->Value(dispid::NamedValue, value);
        return n;
    };
    FakeObject* settings[] = {named(L"OemLogoPath", Variant::Text(L"/logo.png")), named(L"Empty", Variant()),
                              named(L"One", Variant::Int(1)), named(L"Zero", Variant::Int(0)),
                              named(L"One", Variant::Int(0))};
    driver->Value(dispid::DriverSettings, Objects({settings[0], settings[1], settings[2], settings[3], settings[4]}));
    for (FakeObject* s : settings)
        s->Release();

    std::wstring text = L"kept";
    EXPECT_TRUE(GetNamedText(driver, dispid::DriverSettings, L"oemlogopath", text));
    EXPECT_EQ(text, L"/logo.png");
    text = L"kept";
    EXPECT_FALSE(GetNamedText(driver, dispid::DriverSettings, L"Empty", text));
    EXPECT_FALSE(GetNamedText(driver, dispid::DriverSettings, L"Missing", text));
    EXPECT_EQ(text, L"kept");
    bool flag = false;
    EXPECT_TRUE(GetNamedFlag(driver, dispid::DriverSettings, L"One", flag)); // the first of two
    EXPECT_TRUE(flag);
    EXPECT_TRUE(GetNamedFlag(driver, dispid::DriverSettings, L"ZERO", flag));
    EXPECT_FALSE(flag);
    // A settings entry that is no named value fails the lookup.
    FakeObject* stranger = Make(log, L"stranger", IID_IDevice);
    driver->Value(dispid::DriverSettings, Objects({stranger}));
    stranger->Release();
    try {
        GetNamedText(driver, dispid::DriverSettings, L"x", text);
        ADD_FAILURE();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    driver->Release();
}

TEST(QueueValues, FailingCallsCarryTheServersWords)
{
    CallLog log;
    FakeObject* queue = Make(log, L"queue", IID_IQueue);
    queue->Fails(dispid::QueueName, STG_E_ACCESSDENIED, L"queue locked");
    try {
        GetProperty(queue, dispid::QueueName);
        ADD_FAILURE();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), STG_E_ACCESSDENIED);
        EXPECT_EQ(e.Description(), L"queue locked");
    }
    try {
        GetProperty(nullptr, dispid::QueueName);
        ADD_FAILURE();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    // An array whose elements are not variants is refused.
    Variant texts;
    texts.v.vt = VT_ARRAY | VT_BSTR;
    texts.v.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
    EXPECT_THROW(ArrayElements(texts.v), _com_error);
    queue->Release();
}

class QueueDirectoryTest : public ::testing::Test {
protected:
    FakeObject* Queue(const std::wstring& id)
    {
        FakeObject* q = Make(log, L"queue " + id, IID_IQueue);
        q->Text(dispid::QueueId, id);
        q->Nothing(dispid::QueueInitialize);
        return q;
    }
    CallLog log;
    QueueDirectory directory;
};

TEST_F(QueueDirectoryTest, RefreshKeepsKnownQueuesAndTheFirstOfARepeat)
{
    EXPECT_EQ(directory.GetState(), QueueDirectory::NotLoaded);
    directory.Refresh(Objects({}).v);
    EXPECT_EQ(directory.GetState(), QueueDirectory::Loaded);
    ASSERT_TRUE(directory.Snapshot());
    EXPECT_TRUE(directory.Snapshot()->empty());

    const std::wstring a = L"{8ABCDEF0-1234-5678-9ABC-DEF012345678}";
    FakeObject* first = Queue(a);
    FakeObject* repeat = Queue(L"8abcdef0-1234-5678-9abc-def012345678");
    FakeObject* other = Queue(L"{00000001-0000-0000-0000-000000000000}");
    directory.Refresh(Objects({first, repeat, other}).v);
    const auto before = directory.Snapshot();
    ASSERT_EQ(before->size(), 2u);
    EXPECT_EQ(before->at(kQueueA).Get(), first);

    // Listed again (as a new object for the same queue): the known object stays and is not
    // initialised again; the old snapshot still shows the other queue.
    FakeObject* again = Queue(a);
    directory.Refresh(Objects({again}).v);
    const auto after = directory.Snapshot();
    ASSERT_EQ(after->size(), 1u);
    EXPECT_EQ(after->at(kQueueA).Get(), first);
    EXPECT_EQ(log.Count(L"queue " + a, dispid::QueueInitialize), 1);
    EXPECT_EQ(before->size(), 2u);

    // A queue whose identifier cannot be read leaves the directory as it was.
    FakeObject* broken = Queue(L"{00000002-0000-0000-0000-000000000000}");
    broken->Fails(dispid::QueueId, E_FAIL);
    EXPECT_THROW(directory.Refresh(Objects({broken, again}).v), _com_error);
    EXPECT_EQ(directory.Snapshot(), after);
    directory.Invalidate();
    EXPECT_EQ(directory.GetState(), QueueDirectory::Failed);
    EXPECT_FALSE(directory.Snapshot());
    for (FakeObject* q : {first, repeat, other, again, broken})
        q->Release();
}

} // namespace
