// The property snapshot that follows a part into the parts made from it, and the
// Z-compensation status those parts take.
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "model/scene/parts/PartPropertySnapshot.h"

using namespace CorvanCore;

namespace {

using Text = SimplePropertyValue<std::wstring>;

const std::wstring* TextOf(const Part& part, const wchar_t* name)
{
    auto* value = dynamic_cast<Text*>(part.GetProperty(name));
    return value ? &value->GetValue() : nullptr;
}

} // namespace

TEST(PartPropertySnapshot, TakenValuesOutliveTheSourceAndReplaceTheTargets)
{
    std::unique_ptr<Part> source(scenetest::NewPart(L"source"));
    source->SetProperty(L"Note", new Text(L"from source"));
    CFreeControlInfo snapshot(source.get());
    source->SetProperty(L"Note", new Text(L"changed later"));
    source.reset();

    std::unique_ptr<Part> target(scenetest::NewPart(L"target"));
    target->SetProperty(L"Note", new Text(L"own"));
    target->SetProperty(L"Kept", new Text(L"kept"));
    snapshot.ApplyTo(target.get());
    ASSERT_TRUE(TextOf(*target, L"Note"));
    EXPECT_EQ(*TextOf(*target, L"Note"), L"from source");
    EXPECT_EQ(*TextOf(*target, L"Kept"), L"kept");

    snapshot.Release();
    EXPECT_TRUE(snapshot.IsEmpty());
    snapshot.ApplyTo(nullptr);
    snapshot.Take(nullptr);
    EXPECT_TRUE(snapshot.IsEmpty());
}

TEST(PartPropertySnapshot, MadePartsAreDerivedOnlyFromACompensatedSource)
{
    std::unique_ptr<Part> source(scenetest::NewPart(L"source"));
    std::unique_ptr<Part> made(scenetest::NewPart(L"made"));
    EXPECT_FALSE(HasZCompensationStatus(source.get()));
    EXPECT_EQ(GetZCompensationStatus(source.get()), ZCompensation::NotCompensated);
    SetZCompensationStatusFrom(made.get(), source.get());
    EXPECT_TRUE(HasZCompensationStatus(made.get()));
    EXPECT_EQ(GetZCompensationStatus(made.get()), ZCompensation::NotCompensated);

    // Any status on the source, even 0, makes the new part 2; set again, it is overwritten in place.
    SetZCompensationStatus(source.get(), ZCompensation::NotCompensated);
    SetZCompensationStatusFrom(made.get(), source.get());
    EXPECT_EQ(GetZCompensationStatus(made.get()), ZCompensation::DerivedFromCompensated);
    // The value travels with the snapshot.
    std::unique_ptr<Part> copy(scenetest::NewPart(L"copy"));
    CFreeControlInfo(made.get()).ApplyTo(copy.get());
    EXPECT_EQ(GetZCompensationStatus(copy.get()), ZCompensation::DerivedFromCompensated);
    SetZCompensationStatus(nullptr, ZCompensation::Compensated);
    EXPECT_FALSE(HasZCompensationStatus(nullptr));
}
