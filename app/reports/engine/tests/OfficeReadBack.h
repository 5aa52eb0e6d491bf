#pragma once
// The Word and Excel files a suite writes, read back by LibreOffice where it is installed. Each
// file is queued with the texts a reader must find in it; when the suite ends, one soffice run
// converts every queued document to HTML (which keeps headers, footers and text boxes) and
// one every queued workbook to CSV (every sheet), as starting soffice costs about a second and
// a file far less. The runs of a test program keep a profile of their own, so programs running
// side by side never share one.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace office_readback {

inline bool SofficePresent()
{
    return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

inline std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs of white space become one blank: the HTML writer breaks long lines where it likes.
inline std::string Collapsed(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The text of the body of an HTML page: character formatting joins its neighbours, every other
// element separates; the entities the writer uses are decoded.
inline std::string TextOfHtml(const std::string& html)
{
    size_t at = html.find("<body");
    std::string text;
    while (at != std::string::npos && at < html.size()) {
        if (html[at] == '<') {
            const size_t end = html.find('>', at);
            if (end == std::string::npos)
                break;
            std::string name = html.substr(at + 1, end - at - 1);
            if (!name.empty() && name[0] == '/')
                name.erase(0, 1);
            name = name.substr(0, name.find_first_of(" /\t\n"));
            static const char* const kInline[] = {"b", "i", "u", "s", "span", "font", "sup", "sub", "a", "strike", "em", "strong"};
            if (std::find_if(std::begin(kInline), std::end(kInline), [&](const char* n) { return name == n; }) == std::end(kInline))
                text += ' ';
            at = end + 1;
        } else if (html[at] == '&') {
            const size_t end = html.find(';', at);
            const std::string entity = end == std::string::npos ? "" : html.substr(at + 1, end - at - 1);
            std::string decoded;
            if (entity == "amp") decoded = "&";
            else if (entity == "lt") decoded = "<";
            else if (entity == "gt") decoded = ">";
            else if (entity == "quot") decoded = "\"";
            else if (entity == "nbsp") decoded = " ";
            else if (entity.size() > 1 && entity[0] == '#') {
                const unsigned long code = entity[1] == 'x' ? std::strtoul(entity.c_str() + 2, nullptr, 16)
                                                            : std::strtoul(entity.c_str() + 1, nullptr, 10);
                if (code < 0x80) {
                    decoded = char(code);
                } else if (code < 0x800) {
                    decoded = {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
                } else if (code < 0x10000) {
                    decoded = {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
                } else {
                    decoded = {char(0xF0 | (code >> 18)), char(0x80 | ((code >> 12) & 0x3F)),
                               char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
                }
            }
            if (decoded.empty()) {
                text += '&';
                ++at;
            } else {
                text += decoded;
                at = end + 1;
            }
        } else {
            const size_t next = html.find_first_of("<&", at);
            text.append(html, at, next == std::string::npos ? std::string::npos : next - at);
            at = next;
        }
    }
    return Collapsed(text);
}

class Queue : public ::testing::EmptyTestEventListener {
public:
    static Queue& Get()
    {
        // Handed to GoogleTest, which deletes it at the end of the program.
        static Queue* const queue = [] {
            auto* made = new Queue;
            ::testing::UnitTest::GetInstance()->listeners().Append(made);
            return made;
        }();
        return *queue;
    }

    void Add(const std::string& file, std::vector<std::string> shown, std::vector<std::string> kept)
    {
        if (m_folder.empty()) {
            const char* base = std::getenv("TMPDIR");
            std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvan-soffice-XXXXXX";
            if (!::mkdtemp(pattern.data())) {
                ADD_FAILURE() << "no folder for the LibreOffice read-back";
                return;
            }
            m_folder = pattern;
        }
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        Item item;
        item.source = file;
        item.test = test ? std::string(test->test_suite_name()) + "." + test->name() : "";
        item.workbook = file.size() > 5 && file.compare(file.size() - 5, 5, ".xlsx") == 0;
        item.stem = std::to_string(++m_count);
        item.shown = std::move(shown);
        item.kept = std::move(kept);
        // The test's own folder goes with the test: the suite converts a copy.
        std::error_code ec;
        std::filesystem::create_directories(m_folder + "/in", ec);
        if (!std::filesystem::copy_file(file, Copy(item), std::filesystem::copy_options::overwrite_existing, ec)) {
            ADD_FAILURE() << "cannot keep " << file << " for the LibreOffice read-back: " << ec.message();
            return;
        }
        m_items.push_back(std::move(item));
    }

    void OnTestSuiteEnd(const ::testing::TestSuite&) override
    {
        std::vector<Item> items;
        items.swap(m_items);
        std::vector<Item> documents, workbooks;
        for (Item& item : items)
            (item.workbook ? workbooks : documents).push_back(std::move(item));
        Check(documents, "html", false);
        // Every sheet, each to "<name>-<sheet>.csv", in UTF-8 (76), comma separated, quoted.
        Check(workbooks, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", true);
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        std::error_code ec;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ec);
    }

private:
    struct Item {
        std::string source;
        std::string test;
        bool workbook = false;
        std::string stem;
        std::vector<std::string> shown;
        std::vector<std::string> kept;
    };

    std::string Copy(const Item& item) const
    {
        return m_folder + "/in/" + item.stem + (item.workbook ? ".xlsx" : ".docx");
    }

    void Check(const std::vector<Item>& items, const std::string& target, bool sheets)
    {
        if (items.empty())
            return;
        namespace fs = std::filesystem;
        const std::string out = m_folder + "/out";
        std::error_code ec;
        fs::remove_all(out, ec);
        fs::create_directories(out, ec);
        std::string command = "cd '" + m_folder + "' && LANG=C.UTF-8 timeout 300 soffice -env:UserInstallation=file://" +
                              m_folder + "/profile --headless --norestore --convert-to '" + target + "' --outdir '" + out + "'";
        for (const Item& item : items)
            command += " '" + Copy(item) + "'";
        command += " >'" + m_folder + "/soffice.log' 2>&1";
        const int code = std::system(command.c_str());
        for (const Item& item : items) {
            std::string text;
            bool read = false;
            if (!sheets) {
                read = fs::exists(out + "/" + item.stem + ".html");
                if (read)
                    text = TextOfHtml(ReadWhole(out + "/" + item.stem + ".html"));
            } else {
                std::vector<fs::path> found;
                for (const fs::directory_entry& entry : fs::directory_iterator(out, ec)) {
                    const std::string name = entry.path().filename().string();
                    if (name.rfind(item.stem + "-", 0) == 0 && entry.path().extension() == ".csv")
                        found.push_back(entry.path());
                }
                std::sort(found.begin(), found.end());
                read = !found.empty();
                for (const fs::path& sheet : found)
                    text += Collapsed(ReadWhole(sheet)) + " | ";
            }
            if (!read) {
                ADD_FAILURE() << "LibreOffice did not read " << item.source << ", written by " << item.test << " (soffice "
                              << code << "):\n" << ReadWhole(m_folder + "/soffice.log");
                continue;
            }
            // A sheet runs to its last used row, which may be the last row of all.
            const std::string shownText = text.substr(0, 2000);
            for (const std::string& shown : item.shown)
                EXPECT_NE(text.find(Collapsed(shown)), std::string::npos)
                    << item.source << ", written by " << item.test << ", read by LibreOffice lacks \"" << shown << "\":\n" << shownText;
            std::string rest = text;
            for (const std::string& kept : item.kept)
                for (size_t at = rest.find(kept); at != std::string::npos; at = rest.find(kept, at))
                    rest.erase(at, kept.size());
            EXPECT_EQ(rest.find("%%"), std::string::npos)
                << item.source << ", written by " << item.test << ", read by LibreOffice still holds a tag:\n" << shownText;
        }
        for (const Item& item : items)
            fs::remove(Copy(item), ec);
    }

    std::string m_folder;
    int m_count = 0;
    std::vector<Item> m_items;
};

} // namespace office_readback

// The pages of a written document as LibreOffice lays them out: soffice prints it to PDF,
// pdftoppm draws each page at 72 dots per inch and ImageMagick's identify reads each drawing's
// size, so a page's size comes back in points. Empty, with the missing tool named in `missing`,
// when one of them is not installed; a run that gives no page fails the test.
inline std::vector<std::pair<int, int>> PageSizesInOffice(const std::string& file, std::string& missing)
{
    for (const char* tool : {"soffice", "pdftoppm", "identify"})
        if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0) {
            missing = tool;
            return {};
        }
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/corvan-pages-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        ADD_FAILURE() << "no folder for the page drawings";
        return {};
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string copy = folder + "/report" + fs::path(file).extension().string();
    fs::copy_file(file, copy, ec);
    const std::string log = folder + "/tools.log";
    const std::string command = "cd '" + folder + "' && LANG=C.UTF-8 timeout 300 soffice -env:UserInstallation=file://" +
                                folder + "/profile --headless --norestore --convert-to pdf --outdir '" + folder + "' '" +
                                copy + "' >'" + log + "' 2>&1 && pdftoppm -r 72 -png report.pdf page >>'" + log +
                                "' 2>&1 && identify -format '%w %h\\n' page-*.png >sizes 2>>'" + log + "'";
    const int code = std::system(command.c_str());
    std::vector<std::pair<int, int>> pages;
    std::ifstream sizes(folder + "/sizes");
    for (int w = 0, h = 0; sizes >> w >> h;)
        pages.emplace_back(w, h);
    if (pages.empty())
        ADD_FAILURE() << "no page of " << file << " drawn (" << code << "):\n" << office_readback::ReadWhole(log);
    fs::remove_all(folder, ec);
    return pages;
}

// Queues a written .docx or .xlsx for LibreOffice to read when the suite ends: `shown` are
// texts it must find, `kept` tags the test leaves unfilled on purpose (any other "%%" fails).
// Without soffice the test is marked skipped with the reason, after its other checks ran.
inline void ReadBackInOffice(const std::string& file, std::vector<std::string> shown, std::vector<std::string> kept = {})
{
    if (!office_readback::SofficePresent())
        GTEST_SKIP() << "soffice missing: the file is not read back by LibreOffice";
    office_readback::Queue::Get().Add(file, std::move(shown), std::move(kept));
}
