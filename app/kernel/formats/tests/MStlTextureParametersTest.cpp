/*
 * Checks the defaults of the label and displacement settings of a texture and their way through
 * XML and back. WriteFile puts the settings inside a "Block" element; ReadFile parses it with
 * Root, which on "Block" places a Recorder in front of the object being read. The recorder passes
 * each child on and notes the answer, so a test sees both the values that came back and which
 * elements were accepted.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include "MeshXmlTestSupport.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/textures/MStlTextureParameters.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

using meshxml::Scratch;

void WriteFile(const std::wstring& path, const std::function<void(MSAXWriter&)>& content)
{
    meshxml::WriteElementXml(path, L"Block", content);
}

// Hands "Block" to the parameters through a recorder of each child's answer.
struct Recorder : ISAXPersistHelper {
    // Neither pointer is owned: the target and the answer list must outlive the parse.
    ISAXPersist* target;
    std::vector<std::pair<std::wstring, bool>>* answers;
    Recorder(ISAXPersist* t, std::vector<std::pair<std::wstring, bool>>* a) : target(t), answers(a) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        const bool ok = target->HandleTag(tag, reader);
        // Refusals are noted as well, and the answer is passed on unchanged, so the reader behaves
        // as it would without the recorder.
        answers->push_back({tag, ok});
        return ok;
    }
};

struct Root : ISAXPersist {
    ISAXPersist* target;
    std::vector<std::pair<std::wstring, bool>> answers;
    explicit Root(ISAXPersist* t) : target(t) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"Block")
            r.PushTagHandlerHelper(new Recorder(target, &answers));
        // Accepts whatever encloses the block, so the answers recorded are those of the target
        // alone.
        return true;
    }
};

// The answers are returned as a copy because the root that collects them ends with this function.
std::vector<std::pair<std::wstring, bool>> ReadFile(const std::wstring& path, ISAXPersist& target)
{
    Root root(&target);
    MSAXReader reader;
    reader.Parse(path.c_str(), &root);
    reader.InitHelpersAfterLoading();
    return root.answers;
}

} // namespace

TEST(MStlTextureParameters, Defaults)
{
    const MStlTextureParametersLabel label;
    EXPECT_TRUE(label.enabled);
    EXPECT_TRUE(label.templateText.empty());
    EXPECT_TRUE(label.font.empty());
    EXPECT_FALSE(label.bold || label.italic || label.underline || label.strikeout);
    EXPECT_EQ(label.maxEdge, 1000);
    EXPECT_EQ(label.height, 10000);
    const MStlTextureParametersDisplacement d;
    EXPECT_TRUE(d.enabled);
    EXPECT_EQ(d.dispWhite, 1000);
    EXPECT_EQ(d.dispBlack, 0);
    EXPECT_EQ(d.maxError, 500);
    EXPECT_EQ(d.minEdgeLength, 10000);
}

TEST(MStlTextureParameters, LabelWritesItsElementsInOrder)
{
    Scratch dir;
    MStlTextureParametersLabel label;
    WriteFile(dir.File("p.xml"), [&](MSAXWriter& w) { EXPECT_TRUE(label.Write(w)); });
    const std::string xml = dir.Read("p.xml");
    size_t at = 0;
    // Template and Font are searched without the closing bracket, since both are empty here and an
    // empty element may be written in a shorter form.
    for (const char* tag : {"<Enabled>", "<Template", "<Font", "<Bold>", "<Italic>", "<Underline>", "<Strikeout>",
                            "<MaxEdge>1000</MaxEdge>", "<Height>10000</Height>"}) {
        const size_t found = xml.find(tag, at);
        ASSERT_NE(found, std::string::npos) << tag << "\n" << xml;
        // Each search starts at the previous hit, so an element written too early is not found and
        // the test fails.
        at = found;
    }
}

TEST(MStlTextureParameters, LabelRoundTrip)
{
    Scratch dir;
    MStlTextureParametersLabel label;
    label.enabled = false;
    label.templateText = L"Part {n}";
    label.font = L"Sans \u00e9";
    // Two flags are set and their neighbours left false, so flags that change places in writing or
    // reading are noticed. The other values differ from the defaults, which a field skipped by the
    // reader would keep.
    label.italic = label.strikeout = true;
    label.maxEdge = -7;
    label.height = 123456;
    WriteFile(dir.File("p.xml"), [&](MSAXWriter& w) { label.Write(w); });
    MStlTextureParametersLabel back;
    ReadFile(dir.File("p.xml"), back);
    EXPECT_FALSE(back.enabled);
    EXPECT_EQ(back.templateText, label.templateText);
    EXPECT_EQ(back.font, label.font);
    EXPECT_FALSE(back.bold);
    EXPECT_TRUE(back.italic);
    EXPECT_FALSE(back.underline);
    EXPECT_TRUE(back.strikeout);
    EXPECT_EQ(back.maxEdge, -7);
    EXPECT_EQ(back.height, 123456);
}

TEST(MStlTextureParameters, DisplacementRoundTripAndUnknownChildRefused)
{
    Scratch dir;
    MStlTextureParametersDisplacement d;
    d.enabled = false;
    d.dispWhite = 2000;
    d.dispBlack = -300;
    d.maxError = 1;
    d.minEdgeLength = 99999;
    WriteFile(dir.File("p.xml"), [&](MSAXWriter& w) {
        EXPECT_TRUE(d.Write(w));
        // An element the settings do not know, placed after theirs. It must be answered with false
        // without disturbing the five values read before it.
        w.WriteValue(L"Colour", std::wstring(L"red"));
    });
    MStlTextureParametersDisplacement back;
    const auto answers = ReadFile(dir.File("p.xml"), back);
    EXPECT_FALSE(back.enabled);
    EXPECT_EQ(back.dispWhite, 2000);
    EXPECT_EQ(back.dispBlack, -300);
    EXPECT_EQ(back.maxError, 1);
    EXPECT_EQ(back.minEdgeLength, 99999);
    // The comparison covers the order of the children as well as the answers.
    const std::vector<std::pair<std::wstring, bool>> expected = {{L"Enabled", true},   {L"DispWhite", true},
                                                                 {L"DispBlack", true}, {L"MaxError", true},
                                                                 {L"MinEdgeLength", true}, {L"Colour", false}};
    EXPECT_EQ(answers, expected);
}
