#include "common/strings/ResStringHooks.h"

#include <thread>

#include <gtest/gtest.h>

#include "common/IParallel.h"
#include "common/Locking.h"

namespace {

// Answers every id with "#<id>", and records what it was asked.
class FakeWrapper : public IResStringWrapper {
public:
    bool LoadStringEx(std::wstring& text, unsigned int id) override
    {
        text = L"#" + std::to_wstring(id);
        return id != 0;
    }
    int LoadCharEx(wchar_t* buffer, int bufferChars, unsigned int id) override
    {
        lastBuffer = buffer;
        lastChars = bufferChars;
        return static_cast<int>(id);
    }
    CString LoadCString(unsigned int) override { return {}; }
    bool LoadCStringEx(CString&, unsigned int) override { return false; }

    wchar_t* lastBuffer = nullptr;
    int lastChars = -1;
};

class Hooks : public ::testing::Test {
protected:
    void TearDown() override { SetMResStringWrapper(nullptr); }
};

} // namespace

TEST_F(Hooks, WithoutAWrapperTextsAreEmpty)
{
    std::wstring text = L"previous";
    EXPECT_FALSE(HvnResLoadStringEx(text, 672));
    EXPECT_EQ(text, L"");

    wchar_t buffer[4] = {L'a', L'b', L'c', 0};
    EXPECT_EQ(HvnResLoadCharEx(buffer, 4, 672), 0);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST_F(Hooks, WithoutAWrapperNothingIsWrittenWhereThereIsNoRoom)
{
    wchar_t buffer[2] = {L'a', 0};
    EXPECT_EQ(HvnResLoadCharEx(buffer, 0, 672), 0);
    EXPECT_EQ(buffer[0], L'a');
    EXPECT_EQ(HvnResLoadCharEx(nullptr, 10, 672), 0);
}

TEST_F(Hooks, TheInstalledWrapperAnswers)
{
    FakeWrapper wrapper;
    SetMResStringWrapper(&wrapper);
    EXPECT_EQ(GetMResStringWrapper(), &wrapper);
    std::wstring text;
    EXPECT_TRUE(HvnResLoadStringEx(text, 25));
    EXPECT_EQ(text, L"#25");
    EXPECT_FALSE(HvnResLoadStringEx(text, 0));
    CString framework;
    EXPECT_TRUE(HvnResLoadStringEx(framework, 26)) << "the CString form answers alike";
    EXPECT_EQ(framework, L"#26");

    wchar_t buffer[8];
    EXPECT_EQ(HvnResLoadCharEx(buffer, 8, 127), 127);
    EXPECT_EQ(wrapper.lastBuffer, buffer);
    EXPECT_EQ(wrapper.lastChars, 8);
    EXPECT_EQ(HvnResLoadCharEx(buffer, 0x80000000u, 1), 1);
    EXPECT_EQ(wrapper.lastChars, 0x7FFFFFFF); // no negative size reaches the wrapper

    SetMResStringWrapper(nullptr);
    EXPECT_FALSE(HvnResLoadStringEx(text, 25));
    EXPECT_EQ(text, L"");
}

TEST(ParallelMode, IsOffUntilSet)
{
    EXPECT_FALSE(IParallel::GetGlobalParallelMode());
    IParallel::SetGlobalParallelMode(true);
    EXPECT_TRUE(IParallel::GetGlobalParallelMode());
    IParallel::SetGlobalParallelMode(false);
    EXPECT_FALSE(IParallel::GetGlobalParallelMode());
}

namespace {

template <class Locking>
class Counter : public Locking {
public:
    void Add()
    {
        typename Locking::Guard outer(*this);
        typename Locking::Guard inner(*this); // recursive
        ++value;
    }
    static std::recursive_mutex& Global() { return StdBase::_BaseLocking::GetMutex(); }
    int value = 0;
};

struct Tag {};

template <class Locking>
int CountOnThreads()
{
    Counter<Locking> counter;
    std::thread a([&] {
        for (int i = 0; i < 10000; ++i)
            counter.Add();
    });
    std::thread b([&] {
        for (int i = 0; i < 10000; ++i)
            counter.Add();
    });
    a.join();
    b.join();
    return counter.value;
}

} // namespace

TEST(Locking, PoliciesSerialiseAndAreRecursive)
{
    EXPECT_EQ(CountOnThreads<StdBase::LocalLocking>(), 20000);
    EXPECT_EQ(CountOnThreads<StdBase::GlobalLocking<Tag>>(), 20000);
    Counter<StdBase::NoLocking> single;
    single.Add();
    EXPECT_EQ(single.value, 1);
}

TEST(Locking, TheGlobalMutexIsOne)
{
    EXPECT_EQ(&Counter<StdBase::GlobalLocking<Tag>>::Global(), &Counter<StdBase::GlobalLocking<int>>::Global());
}

TEST(Locking, CopiesHaveLocksOfTheirOwn)
{
    struct Local : StdBase::LocalLocking {
        std::recursive_mutex* Mutex() { return &GetLocalMutex(); }
    };
    Local a;
    Local b(a);
    Local c;
    c = a;
    EXPECT_NE(a.Mutex(), b.Mutex());
    EXPECT_NE(a.Mutex(), c.Mutex());
}
