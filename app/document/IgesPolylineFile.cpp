/*
 * Writes polylines as an IGES file of 80-column lines. Directory and parameter lines go to two
 * temporary files while the polylines arrive, because the finished file needs the whole directory
 * before the first parameter line. The caller opens both files, calls WritePolyline for each
 * polyline, then WriteFile, which builds the start and global sections in memory, copies the two
 * files behind them and ends with the line counts. Line counters shared by these methods tie the
 * sections together.
 */
#include "document/tooling/IgesPolylineFile.h"

#include <algorithm>
#include <cstdarg>
#include <ctime>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/system/Environment.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"

namespace {

std::string Narrow(const std::wstring& text)
{
    return hvn::win::WideToUtf8(text);
}

std::string F(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Holds at most 127 characters; longer output is cut. An 81-character directory line fits, but the
// pair of them would not, so WritePolyline formats them in two calls.
std::string F(const char* format, ...)
{
    char buffer[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::string(buffer, size_t(n > 0 ? std::min(n, int(sizeof buffer) - 1) : 0));
}

// A number as "%f" prints it in the C locale.
std::string Real(double value)
{
    return Narrow(hvn::win::FormatW(L"%f", value));
}

// A new, exclusively created temporary file.
bool MakeTemporary(std::string& path, std::FILE*& file)
{
    wchar_t folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    // With 0 as its number, GetTempFileNameW creates the file itself, which reserves the name. The
    // path is stored before the open, so RemoveTemporaryFiles deletes the file even if fopen
    // fails.
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"igs", 0, name))
        return false;
    path = hvn::win::ToFsPath(std::wstring_view(name));
    file = std::fopen(path.c_str(), "w+b");
    return file != nullptr;
}

// The global section's writer: fields cut at column 72, each line ended by "G" and its
// number.
class GlobalSection {
public:
    explicit GlobalSection(std::string& out) : m_out(out) {}
    // Does not wrap: the caller makes sure that the text fits on the line.
    void Raw(const std::string& text)
    {
        m_out += text;
        m_column += text.size();
    }
    void String(const std::string& text)
    {
        std::string rest = text;
        // Text may be split across lines, but its comma must still fit in column 72. At column 60
        // a text of 20 characters puts 12 on this line and 8 plus the comma on the next.
        while (m_column + rest.size() > 71) {
            const size_t take = 72 - m_column;
            m_out += rest.substr(0, take);
            EndLine();
            rest.erase(0, take);
        }
        Raw(rest + ",");
    }
    void Integer(int value)
    {
        // Numbers are not split: one that does not fit moves whole to the next line.
        const std::string text = std::to_string(value);
        if (m_column + text.size() + 1 > 71)
            PadAndEnd();
        Raw(text + ",");
    }
    void Scale()
    {
        if (m_column + 9 > 71)
            PadAndEnd();
        Raw("1.000000,");
    }
    // The last comma becomes ";", the line is padded and ended; the counter stays.
    uint32_t Finish()
    {
        // Relies on the last call having added a field, so that the final character is its comma.
        m_out.back() = ';';
        m_out.append(72 - m_column, ' ');
        m_out += F("G%07u\n", m_counter);
        return m_counter;
    }

private:
    void EndLine()
    {
        m_out += F("G%07u\n", m_counter++);
        m_column = 0;
    }
    void PadAndEnd()
    {
        m_out.append(72 - m_column, ' ');
        EndLine();
    }
    std::string& m_out;
    size_t m_column = 0;
    uint32_t m_counter = 1;
};

} // namespace

MFileIgesPolyline::~MFileIgesPolyline()
{
    CloseTemporaryFiles();
    RemoveTemporaryFiles();
}

bool MFileIgesPolyline::OpenParameterFile()
{
    return MakeTemporary(m_parameterPath, m_parameters);
}

bool MFileIgesPolyline::OpenDirectoryFile()
{
    return MakeTemporary(m_directoryPath, m_directory);
}

bool MFileIgesPolyline::ParameterLineEnd()
{
    m_line.append(66 - std::min<size_t>(m_line.size(), 66), ' ');
    m_line += F("%6uP%07u\n", m_dePointer, m_pCounter);
    ++m_pCounter;
    ++m_entityLines;
    const bool ok = std::fwrite(m_line.data(), 1, m_line.size(), m_parameters) == m_line.size();
    m_line.clear();
    return ok;
}

// Adds one polyline of count points, starting at point number first (not float number) of the
// packed x, y, z array. False when a temporary file is not open or a write fails; a failure is
// also remembered for CloseTemporaryFiles.
bool MFileIgesPolyline::WritePolyline(uint32_t count, const float* points, uint64_t first)
{
    if (!m_parameters || !m_directory)
        return false;
    m_entityFirstLine = m_pCounter;
    m_entityLines = 0;
    m_line = "106,2," + std::to_string(count) + ",";
    bool ok = true;
    for (uint64_t i = 0; i < uint64_t(count) * 3; ++i) {
        const std::string text = Real(double(points[3 * first + i]));
        // Breaks only between numbers, though possibly inside a point. After "106,2,4," (8
        // characters), five values like "12.500000," reach 58; a sixth would make 68, so it starts
        // a new line.
        if (m_line.size() + text.size() + 1 > 63)
            ok = ParameterLineEnd() && ok;
        m_line += text + ",";
    }
    m_line.back() = ';';
    ok = ParameterLineEnd() && ok;
    // Comes after the parameter lines because the entry states their first line number and how
    // many there are.
    const std::string directory = F("     106%8u        %8d%8d%8d%8d%8d00000000D%07u\n", m_entityFirstLine, 1, 0, 0, 0, 0,
                                    m_dCounter) +
                                  F("     106%8d%8d%8u%8d                        %8dD%07u\n", 0, 3, m_entityLines, 12, 0,
                                    m_dCounter + 1);
    m_dCounter += 2;
    ok = std::fwrite(directory.data(), 1, directory.size(), m_directory) == directory.size() && ok;
    // Moves in step with m_dCounter, as each entity takes two directory lines; the parameter lines
    // carry this number to refer to their entity.
    m_dePointer += 2;
    m_failed = m_failed || !ok;
    return ok;
}

bool MFileIgesPolyline::CloseTemporaryFiles()
{
    // Starts from the remembered result, so an earlier failed polyline is reported here too.
    bool ok = !m_failed;
    for (std::FILE** f : {&m_parameters, &m_directory})
        if (*f) {
            ok = std::fflush(*f) == 0 && ok;
            // Kept open for the assembly; only flushed here.
        }
    return ok;
}

bool MFileIgesPolyline::WriteFile(const std::wstring& path, bool inch)
{
    if (!m_parameters || !m_directory)
        return false;
    std::string head;
    std::string start = "Harrowgrove N.V., Corvan, polyline export";
    start.resize(72, ' ');
    head += start + "S0000001\n";
    GlobalSection global(head);
    global.Raw("1H,,1H;,,");
    const std::string name = Narrow(path);
    // The count before "H" is that of the UTF-8 bytes, not of the characters in the wide path.
    global.String(std::to_string(name.size()) + "H" + name);
    global.String("31HHarrowgrove N.V.  Corvan RP V.5");
    global.String("24HPolyline IGES export V.1");
    for (int value : {32, 38, 6, 308, 15})
        global.Integer(value);
    global.String("");
    global.Scale();
    global.Integer(inch ? 1 : 2);
    global.String(inch ? "2HIN" : "2HMM");
    global.String("");
    global.String("");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    global.String(F("13H%02d%02d%02d.%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec));
    global.String("");
    global.String("");
    global.String("25HHarrowgrove Software Team");
    global.String("16HHarrowgrove N.V.");
    global.Integer(6);
    global.Integer(0);
    const uint32_t globalLines = global.Finish();

    std::FILE* out = std::fopen(hvn::win::ToFsPath(std::wstring_view(path)).c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), out) == head.size();
    std::vector<char> block(1 << 16);
    for (std::FILE* section : {m_directory, m_parameters}) {
        // The stream was last used for writing, so it has to be flushed and repositioned before it
        // can be read.
        ok = std::fflush(section) == 0 && std::fseek(section, 0, SEEK_SET) == 0 && ok;
        size_t got = 0;
        while ((got = std::fread(block.data(), 1, block.size(), section)) > 0)
            ok = std::fwrite(block.data(), 1, got, out) == got && ok;
        ok = !std::ferror(section) && ok;
    }
    // The counters stand at the next unused number, hence the minus one. Four fields of 8
    // characters and 40 blanks fill the 72 columns before the "T".
    const std::string end = F("S0000001G%07uD%07uP%07u", globalLines, m_dCounter - 1, m_pCounter - 1) +
                            std::string(40, ' ') + "T0000001\n";
    ok = std::fwrite(end.data(), 1, end.size(), out) == end.size() && ok;
    // Closing writes out what is still buffered, so a full disk may show only here.
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

bool MFileIgesPolyline::RemoveTemporaryFiles()
{
    bool ok = true;
    for (auto [file, path] : {std::pair{&m_parameters, &m_parameterPath}, std::pair{&m_directory, &m_directoryPath}}) {
        // Closed before removal, since Windows may refuse to delete an open file. Handles and
        // paths are reset, which makes a second call harmless.
        if (*file) {
            std::fclose(*file);
            *file = nullptr;
        }
        if (!path->empty()) {
            ok = std::remove(path->c_str()) == 0 && ok;
            path->clear();
        }
    }
    return ok;
}
