// Keys, properties and typed extensions.
#include <gtest/gtest.h>

#include <stdexcept>

#include "mfcext/ExtensibleObject.h"

using MFCA::ExtensibleObject;
using Key = ExtensibleObject::PropKey;

namespace {

TEST(PropKey, OrdersNullThenLengthThenUnsignedBytes)
{
    const Key null1, null2;
    EXPECT_TRUE(null1 == null2);
    EXPECT_EQ(null1.Compare(null2), 0);
    EXPECT_TRUE(null1 < Key(""));
    EXPECT_TRUE(null1 != Key(""));

    struct Row {
        Key a, b;
        int sign;
    };
    const Row rows[] = {
        {Key("zz"), Key("aaa"), -1},             // any 2-byte key before any 3-byte key
        {Key("ab"), Key("ab"), 0},
        {Key("\x7f", 1), Key("\x80", 1), -1},    // bytes are unsigned
        {Key("a\0b", 3), Key("a\0c", 3), -1},    // the length form keeps zero bytes
        {Key("b"), Key("a"), 1},
    };
    for (const Row& r : rows) {
        const int c = r.a.Compare(r.b);
        EXPECT_EQ((c > 0) - (c < 0), r.sign);
        EXPECT_EQ(r.a == r.b, r.sign == 0);
        EXPECT_EQ((r.b.Compare(r.a) > 0) - (r.b.Compare(r.a) < 0), -r.sign);
    }
    EXPECT_EQ(Key(typeid(int)), Key(typeid(int)));
    EXPECT_NE(Key(typeid(int)), Key(typeid(long)));
}

TEST(PropKey, NullTextIsALogicError)
{
    for (auto make : {+[] { Key k(static_cast<const char*>(nullptr)); }, +[] { Key k(nullptr, 3u); }}) {
        try {
            make();
            FAIL() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "LOGIC ERROR: pointer to string is null");
        }
    }
}

TEST(ExtensibleObject, PropertiesSetAddAndRemove)
{
    ExtensibleObject o;
    EXPECT_TRUE(o.GetProperty("x").empty());
    EXPECT_FALSE(o.AddProperty("x", 1)) << "add only replaces";
    EXPECT_TRUE(o.GetProperty("x").empty());
    o.SetProperty("x", 1);
    o.SetProperty("x", 2);
    EXPECT_EQ(boost::any_cast<int>(o.GetProperty("x")), 2);
    EXPECT_TRUE(o.AddProperty("x", std::string("three")));
    EXPECT_EQ(boost::any_cast<std::string>(o.GetProperty("x")), "three");
    EXPECT_TRUE(o.RemoveProperty("x"));
    EXPECT_FALSE(o.RemoveProperty("x"));
    EXPECT_TRUE(o.GetProperty("x").empty());
}

int g_deleted = 0;
struct Behaviour {
    int id;
    ~Behaviour() { g_deleted += id; }
};
struct Other {
    ~Other() { g_deleted += 100; }
};

TEST(ExtensibleObject, ExtensionsAreOwnedAndReplaced)
{
    g_deleted = 0;
    {
        ExtensibleObject o;
        EXPECT_EQ(o.FindExtension<Behaviour>(), nullptr);
        EXPECT_TRUE(o.GetProperty(Key(typeid(Behaviour))).empty()) << "a lookup adds nothing";
        o.InsertExtension(new Behaviour{1});
        o.InsertExtension(new Behaviour{10});
        EXPECT_EQ(g_deleted, 1) << "the replaced extension is deleted";
        ASSERT_NE(o.FindExtension<Behaviour>(), nullptr);
        EXPECT_EQ(o.FindExtension<Behaviour>()->id, 10);
        o.InsertExtension(new Other);
        o.RemoveExtension<Other>();
        EXPECT_EQ(g_deleted, 101);
        EXPECT_EQ(o.FindExtension<Other>(), nullptr);
    }
    EXPECT_EQ(g_deleted, 111) << "each deleter runs once, the last at destruction";
}

TEST(ExtensibleObject, HandlesShareAndNullObjectsAreEmpty)
{
    int calls = 0;
    static int* counter;
    counter = &calls;
    {
        ExtensibleObject::AnyExtensionPtr empty(nullptr, [](void*) { ++*counter; });
        EXPECT_EQ(empty.Get(), nullptr);
    }
    EXPECT_EQ(calls, 0);
    int value = 0;
    {
        ExtensibleObject::AnyExtensionPtr a(&value, [](void*) { ++*counter; });
        boost::any held(a);
        ExtensibleObject::AnyExtensionPtr b(held);
        EXPECT_EQ(b.Get(), &value);
        EXPECT_TRUE(ExtensibleObject::AnyExtensionPtr(boost::any()).Get() == nullptr);
    }
    EXPECT_EQ(calls, 1);
}

TEST(ExtensibleObject, AnotherTypeUnderAnExtensionKeyIsABadCast)
{
    ExtensibleObject o;
    o.SetProperty(Key(typeid(Behaviour)), 5);
    EXPECT_THROW(o.FindExtension<Behaviour>(), boost::bad_any_cast);
    EXPECT_THROW(ExtensibleObject::AnyExtensionPtr(boost::any(5)), boost::bad_any_cast);
}

} // namespace
