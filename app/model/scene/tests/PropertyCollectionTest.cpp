#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/scene/core/PropertyCollection.h"

using namespace CorvanCore;

namespace {

struct Counted {
    Counted() { ++made; }
    Counted(const Counted& o) : value(o.value) { ++made; }
    ~Counted() { ++gone; }
    int value = 0;
    static int made, gone;
};
int Counted::made = 0;
int Counted::gone = 0;

template <class T>
T* As(const PropertyCollection& c, const wchar_t* name)
{
    return dynamic_cast<T*>(c.GetProperty(name));
}

} // namespace

TEST(PropertyCollection, EachValueKindDecidesWhatACopyGets)
{
    Counted::made = Counted::gone = 0;
    {
        PropertyCollection source;
        source.SetProperty(L"int", new SimplePropertyValue<int>(7));
        auto* deep = new Counted();
        deep->value = 3;
        source.SetProperty(L"deep", new PropertyDeepCopy<Counted>(deep));
        auto* defaulted = new Counted();
        defaulted->value = 4;
        source.SetProperty(L"default", new PropertyDefault<Counted>(defaulted));
        source.SetProperty(L"none", new PropertyNoClone<Counted>(new Counted()));
        source.SetProperty(L"shared", new PropertyShared<Counted>(std::make_shared<Counted>()));

        PropertyCollection target;
        target.SetProperty(L"none", new SimplePropertyValue<int>(99)); // kept: no clone replaces it
        source.CopyPropertiesTo(target);
        PropertyCollection copy(source);

        As<SimplePropertyValue<int>>(target, L"int")->SetValue(8);
        EXPECT_EQ(As<SimplePropertyValue<int>>(source, L"int")->GetValue(), 7);
        EXPECT_EQ(As<PropertyDeepCopy<Counted>>(target, L"deep")->GetValue()->value, 3);
        EXPECT_NE(As<PropertyDeepCopy<Counted>>(target, L"deep")->GetValue(), deep);
        EXPECT_EQ(As<PropertyDefault<Counted>>(target, L"default")->GetValue()->value, 0);
        EXPECT_EQ(As<SimplePropertyValue<int>>(target, L"none")->GetValue(), 99);
        EXPECT_EQ(copy.GetProperty(L"none"), nullptr);
        EXPECT_EQ(As<PropertyShared<Counted>>(target, L"shared")->GetValue(),
                  As<PropertyShared<Counted>>(source, L"shared")->GetValue());

        // Assignment clears first; names differing in case are different names.
        copy.SetProperty(L"Int", new SimplePropertyValue<int>(1));
        copy = target;
        EXPECT_EQ(copy.GetProperty(L"Int"), nullptr);
        EXPECT_EQ(As<SimplePropertyValue<int>>(copy, L"int")->GetValue(), 8);
    }
    EXPECT_EQ(Counted::made, Counted::gone);
}

TEST(PropertyCollection, SetRemoveAndOrder)
{
    PropertyCollection c;
    EXPECT_EQ(c.GetProperty(L"x"), nullptr);
    auto* first = new SimplePropertyValue<std::wstring>(L"a");
    c.SetProperty(L"x", first);
    c.SetProperty(L"x", first); // the stored object itself: nothing happens
    c.SetProperty(L"x", new SimplePropertyValue<std::wstring>(L"b"));
    EXPECT_EQ(c.GetProperties().size(), 1u);
    EXPECT_EQ(As<SimplePropertyValue<std::wstring>>(c, L"x")->GetValue(), L"b");
    c.RemoveProperty(L"x");
    c.RemoveProperty(L"x");
    EXPECT_EQ(c.GetProperty(L"x"), nullptr);
    // Readers make the default when the name holds nothing of their kind.
    c.SetProperty(L"n", new SimplePropertyValue<std::wstring>(L"text"));
    auto* n = c.GetOrCreateProperty<SimplePropertyValue<int>>(L"n", 5);
    EXPECT_EQ(n->GetValue(), 5);
    EXPECT_EQ(c.GetOrCreateProperty<SimplePropertyValue<int>>(L"n", 6), n);
    // UTF-16 order: a code point above U+FFFF before U+E000.
    c.SetProperty(L"\uE000", new SimplePropertyValue<int>(1));
    c.SetProperty(L"\U0001F600", new SimplePropertyValue<int>(2));
    std::vector<std::wstring> names;
    for (const auto& e : c.GetProperties())
        names.push_back(e.first);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"n", L"\U0001F600", L"\uE000"}));
    c.ClearProperties();
    EXPECT_TRUE(c.GetProperties().empty());
}

TEST(PropertyCollection, SetIntPropertyChangesAStoredIntegerInPlace)
{
    PropertyCollection c;
    SetIntProperty(c, L"n", 3);
    auto* stored = As<SimplePropertyValue<int32_t>>(c, L"n");
    ASSERT_NE(stored, nullptr);
    SetIntProperty(c, L"n", 7);
    EXPECT_EQ(As<SimplePropertyValue<int32_t>>(c, L"n"), stored); // the same object
    EXPECT_EQ(stored->GetValue(), 7);
    // A value of another kind under the name gives way to an integer.
    c.SetProperty(L"b", new SimplePropertyValue<bool>(true));
    SetIntProperty(c, L"b", 2);
    ASSERT_NE(As<SimplePropertyValue<int32_t>>(c, L"b"), nullptr);
    EXPECT_EQ(As<SimplePropertyValue<int32_t>>(c, L"b")->GetValue(), 2);
}
