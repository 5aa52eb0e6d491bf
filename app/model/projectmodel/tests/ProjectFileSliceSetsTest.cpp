// Slice stacks in project files: written with the project, read back with their layers and
// the vector types their layers use, gathered while the file is read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "model/projectmodel/database/AMDatabase.h"
#include "model/projectmodel/database/AMProjectFile.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"

namespace {

// Enough layers that the stack parks most of them while the file is read.
constexpr int kLayers = 150;

std::shared_ptr<M2DSliceStack> MakeStack()
{
    auto stack = std::make_shared<M2DSliceStack>();
    for (int l = 0; l < kLayers; ++l) {
        M2DSlice* layer = stack->GetOrCreateSlice(l * 100);
        M2DSliceContoursAccess contours = layer->EditContours();
        M2DSliceContour* c = contours->AddContour();
        for (auto [x, y] : {std::pair{0, 0}, {1000, 0}, {0, 1000 + l}})
            c->AddPoint(x, y);
        c->closed = true;
        c->GetVectorType().type = 1;
        c->GetVectorType().indices[2] = int16_t(l % 4);
        layer->EditVectors()->AddBlock()->push_back({l, 0, l, 10});
    }
    return stack;
}

std::set<int16_t> Index2Values(const std::vector<M2DSliceVectorTypeInfo>& types)
{
    std::set<int16_t> values;
    for (const M2DSliceVectorTypeInfo& t : types)
        values.insert(t.indices[2]);
    return values;
}

TEST(ProjectFileSliceSets, StacksTravelWithTheProjectAndComeBackWithTheirTypes)
{
    testsupport::TempFolder temp{"am-slices-"};
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain);
        const std::wstring path = temp.WFile(plain ? "plain.HvnAMX" : "packed.HvnAMX");
        {
            HvnAM::Database project;
            project.AddSliceSet(MakeStack());
            HvnAM::ProjectFileWriter writer;
            writer.Source = &project;
            writer.Settings.PlainXml = plain;
            ASSERT_TRUE(writer.Write(path));
        }
        // Cut short, the file is refused and gives no set.
        {
            std::ifstream in(temp.File(plain ? "plain.HvnAMX" : "packed.HvnAMX"), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            for (size_t cut : {bytes.size() / 2, bytes.size() - 30, bytes.size() / 5}) {
                std::ofstream(temp.File("cut.HvnAMX"), std::ios::binary) << bytes.substr(0, cut);
                HvnAM::Database cutRead;
                std::wstring error;
                EXPECT_FALSE(HvnAM::ReadProjectFile(temp.WFile("cut.HvnAMX"), cutRead, error)) << cut;
                EXPECT_TRUE(cutRead.GetSliceSets().empty());
            }
        }
        HvnAM::Database read;
        std::wstring error;
        ASSERT_TRUE(HvnAM::ReadProjectFile(path, read, error)) << std::string(error.begin(), error.end());
        ASSERT_EQ(read.GetSliceSets().size(), 1u);
        const HvnAM::SliceSet& set = read.GetSliceSets()[0];
        M2DSliceStack& stack = *set.Stack;
        ASSERT_EQ(stack.GetSliceCount(), uint32_t(kLayers));
        size_t parked = 0;
        for (uint32_t i = 0; i < stack.GetSliceCount(); ++i)
            parked += !stack.GetSlice(i)->GetVectors().IsLoaded();
        EXPECT_GT(parked, 0u) << "the read parks layers, whose types count all the same";
        M2DSlice* last = stack.FindSlice((kLayers - 1) * 100);
        ASSERT_TRUE(last);
        last->LoadContours();
        ASSERT_TRUE(last->GetContours().GetLayer().head);
        EXPECT_EQ(M2DSliceContour::Next(M2DSliceContour::Next(last->GetContours().GetLayer().head->head))->y,
                  1000 + kLayers - 1);
        ASSERT_TRUE(set.Types);
        EXPECT_EQ(Index2Values(set.Types->byKind[M2DSliceStackVectorTypes::Contours]), (std::set<int16_t>{0, 1, 2, 3}));
        EXPECT_EQ(set.Types->byKind[M2DSliceStackVectorTypes::Vectors].size(), 1u);
        EXPECT_TRUE(set.Types->byKind[M2DSliceStackVectorTypes::Points].empty());
    }
}

TEST(ProjectFileSliceSets, NameAndPlacementComeBackAndADamagedPlacementRefusesTheFile)
{
    testsupport::TempFolder temp{"am-slices-"};
    const std::wstring path = temp.WFile("placed.HvnAMX");
    MMTransformMatrix placed;
    placed.SetTranslation(MMPoint3d<double>(12.5, -3, 40));
    {
        HvnAM::Database project;
        HvnAM::SliceSet* set = project.AddSliceSet(MakeStack());
        ASSERT_TRUE(set);
        set->Name = L"Left scan";
        set->Transform = placed;
        project.AddSliceSet(MakeStack()); // no name
        HvnAM::ProjectFileWriter writer;
        writer.Source = &project;
        writer.Settings.PlainXml = true;
        ASSERT_TRUE(writer.Write(path));
    }
    {
        HvnAM::Database read;
        std::wstring error;
        ASSERT_TRUE(HvnAM::ReadProjectFile(path, read, error));
        ASSERT_EQ(read.GetSliceSets().size(), 2u);
        EXPECT_EQ(read.GetSliceSets()[0].Name, L"Left scan");
        EXPECT_TRUE(AreTransformsEqual(read.GetSliceSets()[0].Transform, placed));
        EXPECT_EQ(read.GetSliceSets()[1].Name, L"");
        EXPECT_TRUE(AreTransformsEqual(read.GetSliceSets()[1].Transform, MMTransformMatrix()));
    }
    // The plain file is UTF-16 with a byte-order mark.
    std::ifstream in(temp.File("placed.HvnAMX"), std::ios::binary);
    std::wstring text = hvn::win::Utf16LEToWide(std::string(std::istreambuf_iterator<char>(in), {}).substr(2));
    const size_t at = text.find(L"<Transform>");
    ASSERT_NE(at, std::wstring::npos);
    text.insert(at + 11, L"1 2 ");
    std::ofstream(temp.File("damaged.HvnAMX"), std::ios::binary) << "\xFF\xFE" << hvn::win::WideToUtf16LE(text);
    HvnAM::Database read;
    std::wstring error;
    EXPECT_FALSE(HvnAM::ReadProjectFile(temp.WFile("damaged.HvnAMX"), read, error));
    EXPECT_TRUE(read.GetSliceSets().empty());
}

} // namespace
