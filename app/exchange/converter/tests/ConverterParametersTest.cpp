// The converter's typed batch options: accessors and their refusals, conditions, copying
// between lists, and the parameters files read and written.
#include "platform/tests/TempFolder.h"
#include "exchange/converter/HvnConvertInterface.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <filesystem>
#include <fstream>

#include "platform/win/CodePage.h"

namespace {

namespace fs = std::filesystem;
using Client = MHvnConvertInterface3;
using Params = Client::MParameters;

// A parameter of the fields a test cares about.
MParameter P(const wchar_t* id, const wchar_t* type, const wchar_t* value, const wchar_t* condition = L"",
             const wchar_t* interval = L"", const wchar_t* name = L"")
{
    MParameter p;
    p.id = id;
    p.type = type;
    p.value = value;
    p.condition = condition;
    p.interval = interval;
    p.name = name;
    return p;
}

Params Make(std::vector<MParameter> items)
{
    Params list;
    list.Items() = std::move(items);
    list.RebuildIndex();
    return list;
}

Params Sample()
{
    return Make({P(L"sew", L"boolean", L"True", L"", L"", L"Sew faces"), P(L"heal", L"boolean", L"false"),
                 P(L"count", L"integer", L"+5", L"not heal", L"[0,100]"),
                 P(L"tolerance", L"float,mm", L"0.01", L"sew", L"]0.5,1["), P(L"angle", L"angle,degrees", L"15"),
                 P(L"ratio", L"float", L"2.5e-3"), P(L"label", L"string", L" text ")});
}

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ConverterParameters, TypedValuesAndTheirRefusals)
{
    Params list = Sample();
    EXPECT_FALSE(list.GetBoolean(L"sew")) << "only \"true\" exactly is true";
    EXPECT_EQ(list.GetInteger(L"count"), 5);
    EXPECT_DOUBLE_EQ(list.GetLength(L"tolerance"), 0.01);
    EXPECT_DOUBLE_EQ(list.GetFloat(L"ratio"), 0.0025);
    EXPECT_EQ(list.GetString(L"label"), L" text ");
    EXPECT_TRUE(list.IsAngle(L"angle"));
    EXPECT_EQ(list.GetId(6), L"label");
    EXPECT_EQ(list.GetId(7), L"");

    list.SetLength(L"tolerance", 0.1);
    EXPECT_EQ(list.Items()[3].value, L"0.10000000000000001");
    list.SetAngle(L"angle", 1e300);
    EXPECT_DOUBLE_EQ(list.GetAngle(L"angle"), 1e300);
    list.SetBoolean(L"sew", true);
    EXPECT_EQ(list.Items()[0].value, L"true");
    list.SetInteger(L"count", -7);
    EXPECT_EQ(list.GetInteger(L"count"), -7);

    EXPECT_THROW(list.GetName(L"missing"), Params::MExceptionParameterNotFound);
    EXPECT_THROW(list.GetInteger(L"sew"), Params::MExceptionWrongType);
    EXPECT_THROW(list.SetFloat(L"tolerance", 1), Params::MExceptionWrongType) << "a length is no plain float";
    for (const wchar_t* bad : {L" 5", L"5 ", L"+", L"", L"1.5", L"99999999999"}) {
        list.Items()[2].value = bad;
        EXPECT_THROW(list.GetInteger(L"count"), boost::bad_lexical_cast) << hvn::win::WideToUtf8(bad);
    }
    for (const wchar_t* bad : {L"1e", L"2E", L"3e+", L"4-", L"x", L""}) {
        list.Items()[5].value = bad;
        EXPECT_THROW(list.GetFloat(L"ratio"), boost::bad_lexical_cast) << hvn::win::WideToUtf8(bad);
    }
}

TEST(ConverterParameters, IntervalsConditionsAndCopies)
{
    Params list = Sample();
    const MIntegerInterval counts = list.GetIntegerInterval(L"count");
    EXPECT_EQ(counts.low, 0);
    EXPECT_EQ(counts.high, 100);
    EXPECT_TRUE(counts.lowClosed && counts.highClosed);
    const MRealInterval tolerance = list.GetLengthInterval(L"tolerance");
    EXPECT_DOUBLE_EQ(tolerance.low, 0.5);
    EXPECT_DOUBLE_EQ(tolerance.high, 1);
    EXPECT_FALSE(tolerance.lowClosed || tolerance.highClosed);
    EXPECT_THROW(list.GetFloatInterval(L"tolerance"), Params::MExceptionWrongType);
    for (const wchar_t* bad : {L"", L"[]", L"[0;1]", L"[,1]"}) {
        list.Items()[2].interval = bad;
        EXPECT_ANY_THROW(list.GetIntegerInterval(L"count")) << hvn::win::WideToUtf8(bad);
    }

    EXPECT_TRUE(list.IsEnabled(L"count")) << "heal is false";
    EXPECT_FALSE(list.IsEnabled(L"tolerance")) << "sew is not exactly true";
    EXPECT_TRUE(list.IsEnabled(L"angle"));

    Params other = Make({P(L"count", L"integer", L"9"), P(L"unknown", L"integer", L"1"), P(L"heal", L"string", L"yes"),
                         P(L"label", L"string", L"late")});
    EXPECT_THROW(list.CopyValues(other), Params::MExceptionWrongType);
    EXPECT_EQ(list.GetInteger(L"count"), 9) << "copied before the mismatch";
    EXPECT_EQ(list.GetString(L"label"), L" text ") << "not reached";

    // A repeated id finds the later parameter.
    Params twice = Make({P(L"a", L"string", L"", L"", L"", L"first"), P(L"a", L"string", L"", L"", L"", L"second")});
    EXPECT_EQ(twice.GetName(L"a"), L"second");
}

TEST(ConverterParameters, FilesReadBackAndFormatsOfOneNameJoin)
{
    const testsupport::TempFolder temp("converter-parameters-");
    const fs::path dir = temp.Path();
    Client::MParameterLists lists;
    lists[L"step"] = Sample();
    MParameter odd = P(L"x", L"string", L"", L"", L"", L"Ä name");
    odd.description = L"line\nbreak";
    odd.category = L"General";
    odd.category_id = L"g";
    lists[L"iges <&>"] = Make({odd});
    const std::wstring file = hvn::win::Utf8ToWide((dir / "lists.xml").string());
    Client::EResultCode code = Client::eBusy;
    Client::WriteBatchParameterLists(lists, file, &code);
    ASSERT_EQ(code, Client::eSuccess);
    const std::string bytes = Bytes(dir / "lists.xml");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\n\0", 2));
    const Client::MParameterLists back = Client::ReadBatchParameterLists(file, &code);
    ASSERT_EQ(code, Client::eSuccess);
    ASSERT_EQ(back.size(), 2u);
    for (const auto& [name, list] : lists) {
        ASSERT_EQ(back.at(name).Size(), list.Size());
        for (size_t i = 0; i < list.Size(); ++i) {
            const MParameter &a = list.Items()[i], &b = back.at(name).Items()[i];
            EXPECT_EQ(std::vector({a.id, a.name, a.description, a.type, a.condition, a.interval, a.category,
                                   a.category_id}),
                      std::vector({b.id, b.name, b.description, b.type, b.condition, b.interval, b.category,
                                   b.category_id}));
        }
    }
    // Values are trimmed on reading.
    EXPECT_EQ(back.at(L"step").GetString(L"label"), L"text");
    EXPECT_EQ(back.at(L"step").GetInteger(L"count"), 5);

    std::ofstream(dir / "joined.xml") << "<parameter_lists><parameter id=\"orphan\"><name>lost</name></parameter>"
                                         "<format name=\"a\"><parameter id=\"p\"><type>string</type></parameter>"
                                         "</format><format><parameter id=\"q\"/></format>"
                                         "<format name=\"a\"><parameter id=\"r\"><name> R\n</name></parameter>"
                                         "</format></parameter_lists>";
    const Client::MParameterLists joined =
        Client::ReadBatchParameterLists(hvn::win::Utf8ToWide((dir / "joined.xml").string()), &code);
    ASSERT_EQ(joined.size(), 1u);
    const Params& a = joined.at(L"a");
    ASSERT_EQ(a.Size(), 3u) << "a format without a name adds to the current one";
    EXPECT_EQ(a.GetId(0) + a.GetId(1) + a.GetId(2), L"pqr");
    EXPECT_EQ(a.GetName(L"r"), L"R");

    // The single-list form a conversion takes reads as no lists.
    Client::WriteBatchParametersFile(Sample(), file, &code);
    EXPECT_EQ(code, Client::eSuccess);
    EXPECT_TRUE(Client::ReadBatchParameterLists(file, &code).empty());
    EXPECT_EQ(code, Client::eSuccess);

    for (const char* unreadable : {"missing.xml", "broken.xml"}) {
        std::ofstream(dir / "broken.xml") << "<parameter_lists><format";
        EXPECT_TRUE(Client::ReadBatchParameterLists(hvn::win::Utf8ToWide((dir / unreadable).string()), &code).empty());
        EXPECT_EQ(code, Client::eUnableToReadBatchParametersFile) << unreadable;
    }
    Client::WriteBatchParametersFile(Sample(), hvn::win::Utf8ToWide((dir / "no/such/folder.xml").string()), &code);
    EXPECT_EQ(code, Client::eUnableToWriteBatchParametersFile);
}

} // namespace
