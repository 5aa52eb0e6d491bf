// The IGES writer: fixed 82-byte lines, the directory fields patched at their computed
// places, matrices attached on request, long parameter texts broken at delimiters, and
// refusals that leave no file behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/files/MFileName.h"
#include "kernel/formats/export/IgesExportContext.h"
#include "StlFileTestSupport.h"

namespace {

using stlfile::TempFile;

std::vector<std::string> Lines(const std::string& bytes)
{
    // A tail without CR LF is kept with a marker appended, so an unterminated 80-column last line
    // comes back 90 long and fails the width check.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Picks lines by the section letter in column 73, index 72. Lines that are not exactly 80 wide are
// left out silently, so a width error shows up here as a missing line in the counts.
std::vector<std::string> Section(const std::vector<std::string>& lines, char letter)
{
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.size() == 80 && line[72] == letter)
            out.push_back(line);
    return out;
}

// An entity with many parameters and, when asked, a transform to attach.
class ListStub : public IGESExportStubSimple {
public:
    ListStub(int values, bool moved) : IGESExportStubSimple(106), m_values(values), m_moved(moved) {}
    // Joins the values with the delimiters the caller passes: three values with "," and ";" would
    // give "1000,1001,1002;". The entity type number is not part of this text; the tests expect
    // the writer to put it in front.
    void ParameterData(std::string& text, const std::string& parameter, const std::string& record) const override
    {
        text.clear();
        for (int i = 0; i < m_values; ++i)
            text += std::to_string(1000 + i) + (i + 1 == m_values ? record : parameter);
    }
    // The return value decides whether a matrix gets attached. When it is false, the transform is
    // left untouched.
    bool TransformQuery(MMTransformMatrix& transform) const override
    {
        if (m_moved)
            transform.SetTranslation({1.0, 2.0, 3.0});
        return m_moved;
    }

private:
    int m_values;
    bool m_moved;
};

// Has a nine-character label, one more than an eight-column directory field can hold. With a
// single value and no transform, the label is the only unusual thing about it.
class WideLabelStub : public ListStub {
public:
    WideLabelStub() : ListStub(1, false) { SetLabel("NINECHARS"); }
};

// A failed write is recorded but does not stop the caller, which then gets whatever the file
// holds.
std::string WriteToText(IGESExportContext& context, TempFile& file)
{
    context.SetFileName(MFileName(file.wpath.c_str()));
    EXPECT_TRUE(context.Write());
    return file.Read();
}

TEST(IgesExportContext, EmptyFileHasFixedLinesAndZeroCounts)
{
    TempFile file;
    IGESExportContext context;
    const std::string bytes = WriteToText(context, file);
    // Each line is 80 columns plus CR LF, so a whole number of lines is a multiple of 82 bytes.
    ASSERT_EQ(bytes.size() % 82, 0u);
    const std::vector<std::string> lines = Lines(bytes);
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), 80u) << line;
    // One line each for S, G and T is the least a file can have; the check also guards the
    // indexing of the first and last line below.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(72), "S      1");
    EXPECT_TRUE(Section(lines, 'D').empty());
    EXPECT_TRUE(Section(lines, 'P').empty());
    const std::string& terminate = lines.back();
    EXPECT_EQ(terminate.substr(72), "T      1");
    // With three global lines the text would be "S      1G      3D      0P      0". The expected
    // string is 32 columns wide only while the global count has a single digit.
    EXPECT_EQ(terminate.substr(0, 32), "S      1G      " + std::to_string(Section(lines, 'G').size()) + "D      0P      0")
        << "four 8-column fields";
    EXPECT_EQ(terminate.substr(32, 40), std::string(40, ' '));

    // The 72 data columns of the global lines are joined before searching, so a string that runs
    // over a line end is still found.
    std::string global;
    for (const std::string& line : Section(lines, 'G'))
        global += line.substr(0, 72);
    EXPECT_EQ(global.rfind("1H,,1H;,26HHarrowgrove N.V. Libraries,", 0), 0u) << global;
    // A Hollerith string is its length, an H and then the characters, so the prefix has to match
    // the byte length of the path.
    const std::string path = std::to_string(file.path.size()) + "H" + file.path + ",";
    EXPECT_NE(global.find(path), std::string::npos) << global;
    // The date field: one 13-character Hollerith string "yymmdd.hhmmss" after the two empty fields.
    const size_t date = global.find(",,,13H");
    ASSERT_NE(date, std::string::npos) << global;
    // The searched text is six characters long, so the date starts at date + 6. Its dot follows
    // the six digits of yymmdd, and the field's closing comma comes 13 characters after the start.
    // Only this shape is checked, since the time itself changes with each run.
    EXPECT_EQ(global[date + 6 + 6], '.');
    EXPECT_EQ(global[date + 6 + 13], ',');
}

TEST(IgesExportContext, EntitiesArePatchedAndMatricesAttached)
{
    TempFile file;
    IGESExportContext context;
    context.AddEntity(std::make_unique<IGESExportStubPoint>(1.5, 0.0, -2.0));
    // The text is "106," plus 30 values of five characters, 154 in all, so it needs at least three
    // parameter lines of 64 columns.
    context.AddEntity(std::make_unique<ListStub>(30, true));
    const std::string bytes = WriteToText(context, file);
    EXPECT_EQ(bytes.find("zzzzzzzz"), std::string::npos);

    const auto& entities = context.GetEntities();
    // Two entities were added; the third is the matrix, which the write appends at the end of the
    // context's own list.
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_EQ(entities[2]->GetType(), 124u);
    EXPECT_EQ(entities[1]->GetTransformationMatrix(), entities[2].get());

    const std::vector<std::string> lines = Lines(bytes);
    const size_t head = Section(lines, 'S').size() + Section(lines, 'G').size();
    const std::vector<std::string> directory = Section(lines, 'D');
    const std::vector<std::string> parameters = Section(lines, 'P');
    // Each entity takes two directory lines, so the three entities have the DE numbers 1, 3 and 5,
    // and their first lines stand at indices 0, 2 and 4.
    ASSERT_EQ(directory.size(), 6u);
    EXPECT_EQ(directory[0].substr(0, 8), "     116");
    EXPECT_EQ(directory[2].substr(48, 8), "       5") << "the list entity names the matrix's DE number";
    EXPECT_EQ(directory[0].substr(72), "D      1");
    EXPECT_EQ(directory[5].substr(56, 16), "TrMatrix       0");

    uint32_t expectedPointer = 1;
    for (const auto& entity : entities) {
        const uint32_t d = entity->GetDENumber();
        // A DE number is the 1-based directory line of the entity, counted after the S and G
        // lines. With head 4 and DE number 3, the first line starts at byte 6 * 82 = 492 and the
        // second at 574.
        const size_t firstLine = (head + d - 1) * 82;
        const size_t secondLine = (head + d) * 82;
        EXPECT_EQ(std::stoul(bytes.substr(firstLine + 8, 8)), expectedPointer);
        EXPECT_EQ(std::stoul(bytes.substr(secondLine + 24, 8)), entity->GetParameterLineCount());
        // Every parameter line of the entity, continuations too, carries its DE number.
        for (uint32_t k = 0; k < entity->GetParameterLineCount(); ++k)
            EXPECT_EQ(std::stoul(parameters[expectedPointer - 1 + k].substr(64, 8)), d);
        // Parameter pointers must run on without gaps in entity order, so each one is the previous
        // pointer plus the previous line count.
        expectedPointer += entity->GetParameterLineCount();
    }
    EXPECT_EQ(parameters[0].substr(0, 64).find("116,1.500000e+000,0.000000e+000,-2.000000e+000,0;"), 0u)
        << parameters[0];
    EXPECT_EQ(parameters.size(), expectedPointer - 1);

    // The 30 values of the list entity: each line but the last ends on a delimiter, and
    // joined they give the parameter text back.
    std::string joined;
    const uint32_t listLines = entities[1]->GetParameterLineCount();
    ASSERT_GT(listLines, 1u);
    for (uint32_t k = 0; k < listLines; ++k) {
        // The parameter pointer counts from 1, hence the - 1. Columns 65 to 72 hold the DE number
        // and are cut off before the padding is stripped.
        std::string piece = parameters[entities[1]->GetParameterPointer() - 1 + k].substr(0, 64);
        piece.erase(piece.find_last_not_of(' ') + 1);
        EXPECT_TRUE(piece.back() == ',' || piece.back() == ';') << piece;
        joined += piece;
    }
    std::string expected = "106,";
    for (int i = 0; i < 30; ++i)
        expected += std::to_string(1000 + i) + (i == 29 ? ";" : ",");
    EXPECT_EQ(joined, expected);
    // The fourth value is the X translation of 1.0: a matrix row is written as its three rotation
    // terms followed by its offset.
    EXPECT_NE(parameters[entities[2]->GetParameterPointer() - 1].find("124,1.000000e+000,0.000000e+000,0.000000e+000,"
                                                                      "1.000000e+000"),
              std::string::npos);
}

TEST(IgesExportContext, RefusalsWriteNothing)
{
    IGESExportContext unnamed;
    // Without a file name there is no target, and the write must report that by returning false.
    EXPECT_FALSE(unnamed.Write());

    TempFile file;
    // The target already has content, so a refusal that came only after truncating the file would
    // be noticed.
    file.Write("old");
    IGESExportContext wide;
    wide.AddEntity(std::make_unique<WideLabelStub>());
    wide.SetFileName(MFileName(file.wpath.c_str()));
    EXPECT_FALSE(wide.Write());
    EXPECT_EQ(file.Read(), "old");
}

} // namespace
