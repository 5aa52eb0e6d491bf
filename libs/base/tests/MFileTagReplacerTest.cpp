/*
 * Tests line-by-line marker replacement: Run writes the input, pushes it through the replacer into
 * a second file and returns that file's text. The tags appended beforehand stay in the fixture's
 * replacer across runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScratchFolder.h"
#include "base/files/MFileTagReplacer.h"

namespace {

class TagReplacerTest : public ::testing::Test {
protected:
    std::string Run(const std::string& input)
    {
        ScratchFolder::WriteAll(m_dir.File("in.txt"), std::vector<unsigned char>(input.begin(), input.end()));
        MFile in;
        EXPECT_TRUE(in.OPEN_READ(MFileName(m_dir.WFile("in.txt").c_str())));
        EXPECT_TRUE(m_replacer.OPEN_WRITE(MFileName(m_dir.WFile("out.txt").c_str())));
        EXPECT_TRUE(m_replacer.ReplaceAllTagsInFile(in));
        m_replacer.CLOSE();
        const auto bytes = ScratchFolder::ReadAll(m_dir.File("out.txt"));
        return std::string(bytes.begin(), bytes.end());
    }
    ScratchFolder m_dir;
    MFileTagReplacer m_replacer;
};

TEST_F(TagReplacerTest, ChainOfOneShotTagsRepeatsTheLine)
{
    m_replacer.Append(new MReplaceTag("%N%", "a", false, false));
    m_replacer.Append(new MReplaceTag("%N%", "b", false, false));
    m_replacer.Append(new MReplaceTag("%N%", "c", true, false));
    // A false third argument repeats the line for the next tag with the same marker; true ends the
    // chain.
    EXPECT_EQ(Run("x %N%\r"), "x a\rx b\rx c\r");
    // A second run starts with all tags again.
    EXPECT_EQ(Run("x %N%\r\ny\r"), "x a\rx b\rx c\r\ny\r");
}

TEST_F(TagReplacerTest, KeepAndOneShotTags)
{
    m_replacer.Append(new MReplaceTag("$K", "k", true, true));
    m_replacer.Append(new MReplaceTag("$O", "o", true, false));
    // The fourth argument keeps a tag for later lines, so $O stays literal in line two. A tail
    // without a carriage return is copied unreplaced.
    EXPECT_EQ(Run("$K $O\r\n$K $O\r\nplain\r\ntail $K"), "k o\r\nk $O\r\nplain\r\ntail $K");
}

TEST_F(TagReplacerTest, KeepTagsActOnceAndNeverLoop)
{
    // An incomplete keep tag, and one whose value holds its own marker.
    m_replacer.Append(new MReplaceTag("@", "[@]", false, true));
    // Inserted text isn't scanned again, or "[@]" would grow forever.
    EXPECT_EQ(Run("@ @\r@\r"), "[@] [@]\r[@]\r");
}

TEST_F(TagReplacerTest, LongLinesStayWhole)
{
    m_replacer.Append(new MReplaceTag("#", "!", true, true));
    const std::string longLine = std::string(5000, 'a') + "#";
    EXPECT_EQ(Run(longLine + "\r"), std::string(5000, 'a') + "!\r");
}

} // namespace
