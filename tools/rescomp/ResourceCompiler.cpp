// The resource compiler: turns a UTF-8 resource source into a C++ source that registers the
// resources with the platform when its module loads (string tables with RegisterStringTable,
// everything else with RegisterResource and a language). Dialogs, menus, accelerators and
// toolbars are written in their binary Windows layouts; bitmaps are the .bmp file without
// its file header. A duplicate id, a missing file or a syntax error fails with a message
// naming the file and line, and no output is written.
//
// Source syntax (one statement per line, '#' starts a comment, commas are spaces):
//   language 0x0409
//   string 139 "English"
//   strings ... end                       lines of: <id> "<text>"
//   dialog <id> <x> <y> <cx> <cy> ... end  lines: style/exstyle <expr>, caption "...",
//        font <points> "<face>", menu <id>, class "<name>", and controls:
//        control "<text>" <id> "<class>" <style> <x> <y> <cx> <cy> [<exstyle>]
//        defpushbutton|pushbutton|checkbox|autocheckbox|radiobutton|autoradiobutton|
//        groupbox|ltext|rtext|ctext "<text>" <id> <x> <y> <cx> <cy> [<style>]
//        edittext|combobox|listbox <id> <x> <y> <cx> <cy> [<style>]
//   menu <id> ... end                      popup "<text>" ... end, item "<text>" <id> [grayed]
//        [checked] [inactive], separator
//   accelerators <id> ... end              "<key>"|<VK_...|number> <id> [virtkey] [shift]
//        [control] [alt]
//   toolbar <id> <width> <height> ... end  button <id>, separator
//   bitmap <id> "<file>"                   resource <type> <id> "<file>"
// Toolbars, bitmaps and other resources may be named instead: a quoted name in place of
// the id ("TOOLBAR::MAIN").
// Texts take \n, \t, \\, \" and \uXXXX escapes. Style expressions join names and numbers
// with '|' and take NOT.
// Files are looked for first in the folder given with --assets (the pictures composed at
// build time), then beside the source.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& why)
{
    throw Failure{file + ":" + std::to_string(line) + ": " + why};
}

// UTF-8 to code points; bad sequences fail.
std::u32string Decode(const std::string& s, const std::string& file, int line)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0)
            Fail(file, line, "bad UTF-8");
        char32_t cp = n == 0 ? c : (c & (0x3F >> n));
        for (int k = 1; k <= n; ++k) {
            if (i + static_cast<size_t>(k) >= s.size())
                Fail(file, line, "bad UTF-8");
            const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d >> 6) != 2)
                Fail(file, line, "bad UTF-8");
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<size_t>(n) + 1;
    }
    return out;
}

struct Token {
    std::string text;
    bool quoted = false;
};

std::vector<Token> Tokenize(const std::string& line, const std::string& file, int number)
{
    std::vector<Token> tokens;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '#')
            break;
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    t.text.push_back(d);
                    continue;
                }
                if (i >= line.size())
                    break;
                const char e = line[i++];
                switch (e) {
                case 'n':
                    t.text.push_back('\n');
                    break;
                case 't':
                    t.text.push_back('\t');
                    break;
                case 'r':
                    t.text.push_back('\r');
                    break;
                case '\\':
                case '"':
                    t.text.push_back(e);
                    break;
                case 'u': {
                    if (i + 4 > line.size())
                        Fail(file, number, "short \\u escape");
                    const unsigned long cp = std::stoul(line.substr(i, 4), nullptr, 16);
                    i += 4;
                    // Re-encode as UTF-8.
                    if (cp < 0x80) {
                        t.text.push_back(static_cast<char>(cp));
                    } else if (cp < 0x800) {
                        t.text.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                        t.text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                    } else {
                        t.text.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                        t.text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                        t.text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                    }
                    break;
                }
                default:
                    Fail(file, number, std::string("unknown escape \\") + e);
                }
            }
            if (!closed)
                Fail(file, number, "unterminated text");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' && line[i] != '"' &&
                   line[i] != '\r')
                t.text.push_back(line[i++]);
        }
        tokens.push_back(t);
    }
    return tokens;
}

const std::map<std::string, uint32_t>& Names()
{
    static const std::map<std::string, uint32_t> names = {
        {"WS_OVERLAPPED", 0x00000000}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000},
        {"WS_MINIMIZE", 0x20000000}, {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000},
        {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000},
        {"WS_CAPTION", 0x00C00000}, {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000},
        {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000},
        {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000},
        {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000},
        {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_CLIENTEDGE", 0x200}, {"WS_EX_STATICEDGE", 0x20000},
        {"WS_EX_TOOLWINDOW", 0x80}, {"WS_EX_CONTROLPARENT", 0x10000}, {"WS_EX_TRANSPARENT", 0x20},
        {"DS_ABSALIGN", 0x01}, {"DS_SYSMODAL", 0x02}, {"DS_3DLOOK", 0x04}, {"DS_FIXEDSYS", 0x08},
        {"DS_NOFAILCREATE", 0x10}, {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80}, {"DS_CONTROL", 0x400},
        {"DS_CENTER", 0x800}, {"DS_CENTERMOUSE", 0x1000}, {"DS_CONTEXTHELP", 0x2000}, {"DS_SHELLFONT", 0x48},
        {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
        {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7},
        {"BS_AUTORADIOBUTTON", 0x9}, {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20}, {"BS_ICON", 0x40},
        {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300}, {"BS_PUSHLIKE", 0x1000},
        {"BS_MULTILINE", 0x2000}, {"BS_NOTIFY", 0x4000}, {"BS_FLAT", 0x8000},
        {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4}, {"ES_UPPERCASE", 0x8},
        {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
        {"ES_NOHIDESEL", 0x100}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000}, {"ES_NUMBER", 0x2000},
        {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3}, {"SS_BLACKRECT", 0x4},
        {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6}, {"SS_BLACKFRAME", 0x7}, {"SS_SIMPLE", 0xB},
        {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_OWNERDRAW", 0xD}, {"SS_BITMAP", 0xE}, {"SS_ETCHEDHORZ", 0x10},
        {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12}, {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100},
        {"SS_CENTERIMAGE", 0x200}, {"SS_SUNKEN", 0x1000},
        {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_MULTIPLESEL", 0x8}, {"LBS_OWNERDRAWFIXED", 0x10},
        {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40}, {"LBS_NOINTEGRALHEIGHT", 0x100},
        {"LBS_EXTENDEDSEL", 0x800}, {"LBS_NOSEL", 0x4000},
        {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10},
        {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200},
        {"CBS_NOINTEGRALHEIGHT", 0x400},
        {"LVS_REPORT", 0x1}, {"LVS_SINGLESEL", 0x4}, {"LVS_SHOWSELALWAYS", 0x8}, {"LVS_EDITLABELS", 0x200},
        {"LVS_OWNERDRAWFIXED", 0x400}, {"LVS_OWNERDATA", 0x1000}, {"LVS_NOCOLUMNHEADER", 0x4000},
        {"LVS_NOSORTHEADER", 0x8000},
        {"TVS_HASBUTTONS", 0x1}, {"TVS_HASLINES", 0x2}, {"TVS_LINESATROOT", 0x4}, {"TVS_EDITLABELS", 0x8},
        {"TVS_SHOWSELALWAYS", 0x20}, {"TVS_CHECKBOXES", 0x100},
        {"UDS_WRAP", 0x1}, {"UDS_SETBUDDYINT", 0x2}, {"UDS_ALIGNRIGHT", 0x4}, {"UDS_AUTOBUDDY", 0x10},
        {"UDS_ARROWKEYS", 0x20}, {"UDS_NOTHOUSANDS", 0x80},
        {"TBS_AUTOTICKS", 0x1}, {"TBS_VERT", 0x2}, {"PBS_SMOOTH", 0x1},
        {"VK_BACK", 0x08}, {"VK_TAB", 0x09}, {"VK_RETURN", 0x0D}, {"VK_ESCAPE", 0x1B}, {"VK_SPACE", 0x20},
        {"VK_PRIOR", 0x21}, {"VK_NEXT", 0x22}, {"VK_END", 0x23}, {"VK_HOME", 0x24}, {"VK_LEFT", 0x25},
        {"VK_UP", 0x26}, {"VK_RIGHT", 0x27}, {"VK_DOWN", 0x28}, {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E},
        {"VK_F1", 0x70}, {"VK_F2", 0x71}, {"VK_F3", 0x72}, {"VK_F4", 0x73}, {"VK_F5", 0x74}, {"VK_F6", 0x75},
        {"VK_F7", 0x76}, {"VK_F8", 0x77}, {"VK_F9", 0x78}, {"VK_F10", 0x79}, {"VK_F11", 0x7A}, {"VK_F12", 0x7B},
        {"VK_ADD", 0x6B}, {"VK_SUBTRACT", 0x6D},
    };
    return names;
}

struct Parser {
    std::string file;
    int line = 0;

    bool IsNumber(const Token& t) const
    {
        if (t.quoted || t.text.empty())
            return false;
        size_t i = t.text[0] == '-' ? 1 : 0;
        return i < t.text.size() && std::isdigit(static_cast<unsigned char>(t.text[i]));
    }

    long long Number(const Token& t) const
    {
        if (t.quoted)
            Fail(file, line, "number expected, text found");
        auto named = Names().find(t.text);
        if (named != Names().end())
            return named->second;
        try {
            size_t used = 0;
            const long long v = std::stoll(t.text, &used, 0);
            if (used != t.text.size())
                Fail(file, line, "bad number '" + t.text + "'");
            return v;
        } catch (const std::logic_error&) {
            Fail(file, line, "bad number '" + t.text + "'");
        }
    }

    uint32_t Id(const Token& t) const
    {
        const long long v = Number(t);
        if (v == -1)
            return 0xFFFF; // the id of controls that need none
        if (v < 0 || v > 0xFFFF)
            Fail(file, line, "id out of range: " + t.text);
        return static_cast<uint32_t>(v);
    }

    short Coordinate(const Token& t) const
    {
        const long long v = Number(t);
        if (v < -32768 || v > 32767)
            Fail(file, line, "coordinate out of range: " + t.text);
        return static_cast<short>(v);
    }

    // A style expression from tokens [at, end): names and numbers joined by '|', NOT clears.
    uint32_t Style(const std::vector<Token>& tokens, size_t at, size_t end, uint32_t base = 0) const
    {
        uint32_t value = base;
        bool negate = false;
        for (size_t i = at; i < end; ++i) {
            const std::string& s = tokens[i].text;
            if (s == "|")
                continue;
            if (s == "NOT") {
                negate = true;
                continue;
            }
            // "A|B" may come as one token.
            std::stringstream parts(s);
            std::string part;
            while (std::getline(parts, part, '|')) {
                if (part.empty())
                    continue;
                if (part == "NOT") {
                    negate = true;
                    continue;
                }
                const uint32_t v = static_cast<uint32_t>(Number(Token{part, false}));
                value = negate ? (value & ~v) : (value | v);
                negate = false;
            }
        }
        return value;
    }
};

// Little-endian writer with the template alignments.
struct Bytes {
    std::vector<uint8_t> b;
    void Word(uint32_t v)
    {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    void Dword(uint32_t v)
    {
        Word(v & 0xFFFF);
        Word(v >> 16);
    }
    void Align(size_t unit)
    {
        while (b.size() % unit)
            b.push_back(0);
    }
    void Text(const std::u32string& s)
    {
        for (char32_t c : s) {
            if (c >= 0x10000) {
                const char32_t v = c - 0x10000;
                Word(0xD800 + (v >> 10));
                Word(0xDC00 + (v & 0x3FF));
            } else {
                Word(c);
            }
        }
        Word(0);
    }
};

struct Resource {
    std::string type; // "2", "5"... or a name
    uint32_t id;
    uint16_t language;
    std::vector<uint8_t> bytes;
    std::string name; // UTF-8; when set, the resource is known by it instead of the id
};

// A resource's id or, quoted, its name.
struct ResourceKey {
    uint32_t id = 0;
    std::string name;
};

struct Compiled {
    std::map<uint32_t, std::u32string> strings;
    std::vector<Resource> resources;
};

std::vector<uint8_t> ReadFile(const std::string& path, const std::string& file, int line)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(file, line, "cannot read '" + path + "'");
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Folder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A file a source names: in the composed assets' folder if it is there, else beside the source.
std::string Locate(const std::string& assets, const std::string& source, const std::string& name)
{
    if (!assets.empty()) {
        const std::string composed = assets + "/" + name;
        if (std::ifstream(composed, std::ios::binary))
            return composed;
    }
    return Folder(source) + "/" + name;
}

uint16_t ClassOrdinal(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "button")
        return 0x80;
    if (lower == "edit")
        return 0x81;
    if (lower == "static")
        return 0x82;
    if (lower == "listbox")
        return 0x83;
    if (lower == "scrollbar")
        return 0x84;
    if (lower == "combobox")
        return 0x85;
    return 0;
}

struct Control {
    uint32_t style, exStyle;
    short x, y, cx, cy;
    uint32_t id;
    std::string className;
    std::u32string text;
};

class Compiler {
public:
    Compiler(std::string path, std::string assets) : m_path(std::move(path)), m_assets(std::move(assets))
    {
        m_p.file = m_path;
    }

    Compiled Run()
    {
        std::ifstream in(m_path);
        if (!in)
            throw Failure{"cannot read '" + m_path + "'"};
        std::string raw;
        while (std::getline(in, raw)) {
            ++m_p.line;
            if (m_p.line == 1 && raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
                raw.erase(0, 3);
            m_lines.push_back({m_p.line, Tokenize(raw, m_path, m_p.line)});
        }
        for (m_at = 0; m_at < m_lines.size(); ++m_at)
            Statement();
        return std::move(m_out);
    }

private:
    struct Line {
        int number;
        std::vector<Token> tokens;
    };

    const std::vector<Token>& Current()
    {
        m_p.line = m_lines[m_at].number;
        return m_lines[m_at].tokens;
    }

    // The lines of a block up to its "end" (nested blocks counted by `opens`).
    template <class F>
    void Block(F each)
    {
        for (++m_at; m_at < m_lines.size(); ++m_at) {
            const auto& t = Current();
            if (t.empty())
                continue;
            if (t[0].text == "end" && !t[0].quoted)
                return;
            each(t);
        }
        Fail(m_path, m_p.line, "block without 'end'");
    }

    void Need(const std::vector<Token>& t, size_t count, const char* what)
    {
        if (t.size() < count)
            Fail(m_path, m_p.line, std::string("too few fields for ") + what);
    }

    void AddResource(const std::string& type, uint32_t id, std::vector<uint8_t> bytes)
    {
        AddResource(type, ResourceKey{id, {}}, std::move(bytes));
    }

    void AddResource(const std::string& type, const ResourceKey& key, std::vector<uint8_t> bytes)
    {
        for (const Resource& r : m_out.resources)
            if (r.type == type && r.id == key.id && SameName(r.name, key.name) && r.language == m_language)
                Fail(m_path, m_p.line,
                     "duplicate resource " + (key.name.empty() ? "id " + std::to_string(key.id) : "'" + key.name + "'"));
        m_out.resources.push_back(Resource{type, key.id, m_language, std::move(bytes), key.name});
    }

    ResourceKey Key(const Token& t) const
    {
        if (!t.quoted)
            return ResourceKey{m_p.Id(t), {}};
        if (t.text.empty())
            Fail(m_path, m_p.line, "empty resource name");
        // Looked up, "#123" names the number 123: such a name would stand for another resource.
        if (t.text[0] == '#')
            Fail(m_path, m_p.line, "resource name '" + t.text + "' would be read as a number");
        Decode(t.text, m_path, m_p.line);
        return ResourceKey{0, t.text};
    }

    // Names are looked up without regard to case.
    static bool SameName(const std::string& a, const std::string& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
               });
    }

    void AddString(uint32_t id, const std::string& utf8)
    {
        if (!m_out.strings.emplace(id, Decode(utf8, m_path, m_p.line)).second)
            Fail(m_path, m_p.line, "duplicate string id " + std::to_string(id));
    }

    void Statement()
    {
        const auto& t = Current();
        if (t.empty())
            return;
        const std::string& what = t[0].text;
        if (what == "language") {
            Need(t, 2, "language");
            m_language = static_cast<uint16_t>(m_p.Number(t[1]));
        } else if (what == "string") {
            Need(t, 3, "string");
            AddString(m_p.Id(t[1]), t[2].text);
        } else if (what == "strings") {
            Block([&](const std::vector<Token>& line) {
                Need(line, 2, "string");
                AddString(m_p.Id(line[0]), line[1].text);
            });
        } else if (what == "dialog") {
            Dialog(t);
        } else if (what == "menu") {
            Need(t, 2, "menu");
            const uint32_t id = m_p.Id(t[1]);
            Bytes b;
            b.Word(0);
            b.Word(0);
            MenuLevel(b, 0);
            AddResource("4", id, std::move(b.b));
        } else if (what == "accelerators") {
            Accelerators(t);
        } else if (what == "toolbar") {
            Need(t, 4, "toolbar");
            const ResourceKey id = Key(t[1]);
            const uint32_t width = m_p.Id(t[2]), height = m_p.Id(t[3]);
            std::vector<uint32_t> items;
            Block([&](const std::vector<Token>& line) {
                if (line[0].text == "separator")
                    items.push_back(0);
                else if (line[0].text == "button" && line.size() >= 2)
                    items.push_back(m_p.Id(line[1]));
                else
                    Fail(m_path, m_p.line, "toolbar takes 'button <id>' or 'separator'");
            });
            Bytes b;
            b.Word(1);
            b.Word(width);
            b.Word(height);
            b.Word(static_cast<uint32_t>(items.size()));
            for (uint32_t i : items)
                b.Word(i);
            AddResource("241", id, std::move(b.b));
        } else if (what == "bitmap") {
            Need(t, 3, "bitmap");
            std::vector<uint8_t> file = ReadFile(Locate(m_assets, m_path, t[2].text), m_path, m_p.line);
            if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M')
                Fail(m_path, m_p.line, "'" + t[2].text + "' is not a bitmap file");
            file.erase(file.begin(), file.begin() + 14);
            AddResource("2", Key(t[1]), std::move(file));
        } else if (what == "resource") {
            Need(t, 4, "resource");
            const std::string type = m_p.IsNumber(t[1]) ? std::to_string(m_p.Id(t[1])) : t[1].text;
            AddResource(type, Key(t[2]), ReadFile(Locate(m_assets, m_path, t[3].text), m_path, m_p.line));
        } else {
            Fail(m_path, m_p.line, "unknown statement '" + what + "'");
        }
    }

    void MenuLevel(Bytes& b, int depth)
    {
        if (depth > 8)
            Fail(m_path, m_p.line, "menus nest too deep");
        struct Item {
            bool popup;
            uint32_t flags, id;
            std::u32string text;
        };
        // Items are written as they come; the last one of a level carries MF_END, so a
        // level is gathered first.
        std::vector<std::pair<Item, Bytes>> items;
        Block([&](const std::vector<Token>& line) {
            const std::string& kind = line[0].text;
            Item item{false, 0, 0, {}};
            Bytes nested;
            if (kind == "separator") {
            } else if (kind == "popup") {
                Need(line, 2, "popup");
                item.popup = true;
                item.flags = 0x10;
                item.text = Decode(line[1].text, m_path, m_p.line);
                MenuLevel(nested, depth + 1);
            } else if (kind == "item") {
                Need(line, 3, "item");
                item.text = Decode(line[1].text, m_path, m_p.line);
                item.id = m_p.Id(line[2]);
                for (size_t k = 3; k < line.size(); ++k) {
                    if (line[k].text == "grayed")
                        item.flags |= 0x1;
                    else if (line[k].text == "inactive")
                        item.flags |= 0x2;
                    else if (line[k].text == "checked")
                        item.flags |= 0x8;
                    else
                        Fail(m_path, m_p.line, "unknown item option '" + line[k].text + "'");
                }
            } else {
                Fail(m_path, m_p.line, "menus take 'popup', 'item' or 'separator'");
            }
            items.emplace_back(item, std::move(nested));
        });
        if (items.empty())
            Fail(m_path, m_p.line, "empty menu level");
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i].first;
            const uint32_t flags = item.flags | (i + 1 == items.size() ? 0x80u : 0u);
            b.Word(flags);
            if (!item.popup)
                b.Word(item.id);
            b.Text(item.text);
            b.b.insert(b.b.end(), items[i].second.b.begin(), items[i].second.b.end());
        }
    }

    void Accelerators(const std::vector<Token>& t)
    {
        Need(t, 2, "accelerators");
        const uint32_t id = m_p.Id(t[1]);
        struct Entry {
            uint32_t flags, key, cmd;
        };
        std::vector<Entry> entries;
        Block([&](const std::vector<Token>& line) {
            Need(line, 2, "accelerator");
            Entry e{0, 0, m_p.Id(line[1])};
            bool virtkey = false;
            for (size_t k = 2; k < line.size(); ++k) {
                const std::string& o = line[k].text;
                if (o == "virtkey")
                    virtkey = true;
                else if (o == "ascii")
                    virtkey = false;
                else if (o == "shift")
                    e.flags |= 0x04;
                else if (o == "control")
                    e.flags |= 0x08;
                else if (o == "alt")
                    e.flags |= 0x10;
                else if (o == "noinvert")
                    e.flags |= 0x02;
                else
                    Fail(m_path, m_p.line, "unknown accelerator option '" + o + "'");
            }
            if (line[0].quoted) {
                const std::u32string key = Decode(line[0].text, m_path, m_p.line);
                if (key.size() == 2 && key[0] == U'^') {
                    e.key = static_cast<uint32_t>(std::toupper(static_cast<int>(key[1]))) - 0x40; // control character
                } else if (key.size() == 1) {
                    e.key = virtkey ? static_cast<uint32_t>(std::toupper(static_cast<int>(key[0]))) : key[0];
                } else {
                    Fail(m_path, m_p.line, "an accelerator key is one character");
                }
            } else {
                e.key = static_cast<uint32_t>(m_p.Number(line[0]));
                virtkey = virtkey || Names().count(line[0].text) > 0;
            }
            if (virtkey)
                e.flags |= 0x01;
            entries.push_back(e);
        });
        if (entries.empty())
            Fail(m_path, m_p.line, "empty accelerator table");
        Bytes b;
        for (size_t i = 0; i < entries.size(); ++i) {
            b.Word(entries[i].flags | (i + 1 == entries.size() ? 0x80u : 0u));
            b.Word(entries[i].key);
            b.Word(entries[i].cmd);
            b.Word(0);
        }
        AddResource("9", id, std::move(b.b));
    }

    void Dialog(const std::vector<Token>& t)
    {
        Need(t, 6, "dialog");
        const uint32_t id = m_p.Id(t[1]);
        const short x = m_p.Coordinate(t[2]), y = m_p.Coordinate(t[3]), cx = m_p.Coordinate(t[4]), cy = m_p.Coordinate(t[5]);
        uint32_t style = 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u; // popup, caption, system menu, modal frame
        uint32_t exStyle = 0;
        std::u32string caption, face, className;
        uint32_t points = 0, menu = 0;
        bool font = false;
        std::vector<Control> controls;
        Block([&](const std::vector<Token>& line) {
            const std::string& kind = line[0].text;
            auto dims = [&](size_t at, Control& c) {
                Need(line, at + 4, kind.c_str());
                c.x = m_p.Coordinate(line[at]);
                c.y = m_p.Coordinate(line[at + 1]);
                c.cx = m_p.Coordinate(line[at + 2]);
                c.cy = m_p.Coordinate(line[at + 3]);
            };
            const uint32_t child = 0x40000000u | 0x10000000u; // WS_CHILD | WS_VISIBLE
            const uint32_t tab = 0x00010000u, group = 0x00020000u, border = 0x00800000u;
            Control c{child, 0, 0, 0, 0, 0, 0, "", {}};
            if (kind == "style") {
                style = m_p.Style(line, 1, line.size());
                return;
            }
            if (kind == "exstyle") {
                exStyle = m_p.Style(line, 1, line.size());
                return;
            }
            if (kind == "caption") {
                Need(line, 2, "caption");
                caption = Decode(line[1].text, m_path, m_p.line);
                return;
            }
            if (kind == "font") {
                Need(line, 3, "font");
                points = m_p.Id(line[1]);
                face = Decode(line[2].text, m_path, m_p.line);
                font = true;
                return;
            }
            if (kind == "menu") {
                Need(line, 2, "menu");
                menu = m_p.Id(line[1]);
                return;
            }
            if (kind == "class") {
                Need(line, 2, "class");
                className = Decode(line[1].text, m_path, m_p.line);
                return;
            }
            if (kind == "control") {
                Need(line, 9, "control");
                c.text = Decode(line[0 + 1].text, m_path, m_p.line);
                c.id = m_p.Id(line[2]);
                c.className = line[3].text;
                c.style = m_p.Style(line, 4, 5, child);
                dims(5, c);
                if (line.size() > 9)
                    c.exStyle = m_p.Style(line, 9, line.size());
            } else {
                static const std::map<std::string, std::pair<std::string, uint32_t>> textual = {
                    {"defpushbutton", {"Button", 0x1 | tab}},     {"pushbutton", {"Button", 0x0 | tab}},
                    {"checkbox", {"Button", 0x2 | tab}},          {"autocheckbox", {"Button", 0x3 | tab}},
                    {"radiobutton", {"Button", 0x4}},             {"autoradiobutton", {"Button", 0x9}},
                    {"groupbox", {"Button", 0x7}},                {"ltext", {"Static", 0x0 | group}},
                    {"rtext", {"Static", 0x2 | group}},           {"ctext", {"Static", 0x1 | group}},
                };
                static const std::map<std::string, std::pair<std::string, uint32_t>> plain = {
                    {"edittext", {"Edit", 0x80 | border | tab}},
                    {"combobox", {"ComboBox", 0x3 | tab | 0x00200000u}},
                    {"listbox", {"ListBox", 0x1 | border | tab | 0x00200000u}},
                };
                if (auto it = textual.find(kind); it != textual.end()) {
                    Need(line, 7, kind.c_str());
                    c.text = Decode(line[1].text, m_path, m_p.line);
                    c.id = m_p.Id(line[2]);
                    c.className = it->second.first;
                    dims(3, c);
                    c.style = m_p.Style(line, 7, line.size(), child | it->second.second);
                } else if (auto p = plain.find(kind); p != plain.end()) {
                    Need(line, 6, kind.c_str());
                    c.id = m_p.Id(line[1]);
                    c.className = p->second.first;
                    dims(2, c);
                    c.style = m_p.Style(line, 6, line.size(), child | p->second.second);
                } else {
                    Fail(m_path, m_p.line, "unknown dialog statement '" + kind + "'");
                }
            }
            controls.push_back(c);
        });
        if (font)
            style |= 0x40; // DS_SETFONT
        std::set<uint32_t> ids;
        for (const Control& c : controls)
            if (c.id != 0xFFFF && c.id != 0 && !ids.insert(c.id).second)
                Fail(m_path, m_p.line, "duplicate control id " + std::to_string(c.id) + " in dialog " + std::to_string(id));
        Bytes b;
        b.Dword(style);
        b.Dword(exStyle);
        b.Word(static_cast<uint32_t>(controls.size()));
        b.Word(static_cast<uint16_t>(x));
        b.Word(static_cast<uint16_t>(y));
        b.Word(static_cast<uint16_t>(cx));
        b.Word(static_cast<uint16_t>(cy));
        if (menu) {
            b.Word(0xFFFF);
            b.Word(menu);
        } else {
            b.Word(0);
        }
        if (className.empty())
            b.Word(0);
        else
            b.Text(className);
        b.Text(caption);
        if (font) {
            b.Word(points);
            b.Text(face);
        }
        for (const Control& c : controls) {
            b.Align(4);
            b.Dword(c.style);
            b.Dword(c.exStyle);
            b.Word(static_cast<uint16_t>(c.x));
            b.Word(static_cast<uint16_t>(c.y));
            b.Word(static_cast<uint16_t>(c.cx));
            b.Word(static_cast<uint16_t>(c.cy));
            b.Word(c.id);
            if (const uint16_t ordinal = ClassOrdinal(c.className)) {
                b.Word(0xFFFF);
                b.Word(ordinal);
            } else {
                b.Text(Decode(c.className, m_path, m_p.line));
            }
            b.Text(c.text);
            b.Word(0); // no creation data
        }
        AddResource("5", id, std::move(b.b));
    }

    std::string m_path;
    std::string m_assets; // the composed pictures' folder, searched first (may be empty)
    Parser m_p;
    std::vector<Line> m_lines;
    size_t m_at = 0;
    uint16_t m_language = 0;
    Compiled m_out;
};

// A wide literal that keeps every character exactly (octal escapes for controls).
std::string WideLiteral(const std::u32string& s)
{
    std::string out = "L\"";
    char buf[16];
    for (char32_t c : s) {
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0xA0) {
            std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned>(c));
            out += buf;
        } else if (c < 0x10000) {
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        } else {
            std::snprintf(buf, sizeof buf, "\\U%08X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out + "\"";
}

std::string Generate(const Compiled& c, const std::string& source)
{
    std::ostringstream o;
    o << "// Generated by the resource compiler from " << source << "; do not edit.\n"
      << "#include \"platform/win/modules/Module.h\"\n#include \"platform/win/modules/Resource.h\"\n\nnamespace {\n\n";
    o << "const hvn::win::StringTableEntry kStrings[] = {\n";
    for (const auto& [id, text] : c.strings)
        o << "    {" << id << ", " << WideLiteral(text) << ", " << text.size() << "},\n";
    if (c.strings.empty())
        o << "    {0, L\"\", 0},\n";
    o << "};\n\n";
    for (size_t i = 0; i < c.resources.size(); ++i) {
        o << "alignas(4) const unsigned char kResource" << i << "[] = {";
        const auto& bytes = c.resources[i].bytes;
        for (size_t k = 0; k < bytes.size(); ++k)
            o << (k % 24 == 0 ? "\n    " : "") << static_cast<unsigned>(bytes[k]) << ",";
        if (bytes.empty())
            o << "0";
        o << "\n};\n";
    }
    o << "\nstruct Registration {\n    HMODULE module;\n    Registration() : module(hvn::win::ModuleOfAddress(&kStrings))\n    {\n";
    if (!c.strings.empty())
        o << "        hvn::win::RegisterStringTable(module, kStrings, " << c.strings.size() << ");\n";
    for (size_t i = 0; i < c.resources.size(); ++i) {
        const Resource& r = c.resources[i];
        const bool numeric = !r.type.empty() && std::all_of(r.type.begin(), r.type.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
        const std::string name =
            r.name.empty() ? "MAKEINTRESOURCEW(" + std::to_string(r.id) + ")" : WideLiteral(Decode(r.name, source, 0));
        o << "        hvn::win::RegisterResource(module, "
          << (numeric ? "MAKEINTRESOURCEW(" + r.type + ")" : WideLiteral(Decode(r.type, source, 0))) << ", " << name
          << ", kResource" << i << ", " << r.bytes.size() << ", " << r.language << ");\n";
    }
    o << "    }\n    ~Registration()\n    {\n        hvn::win::UnregisterStringTable(module);\n"
      << "        hvn::win::UnregisterResources(module);\n    }\n} g_registration;\n\n} // namespace\n";
    return o.str();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string assets;
    if (args.size() >= 2 && args[0] == "--assets") {
        assets = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 3 || args[1] != "-o") {
        std::cerr << "usage: corvan-rescomp [--assets <dir>] <source> -o <output.cpp>\n";
        return 2;
    }
    try {
        Compiler compiler(args[0], assets);
        const Compiled compiled = compiler.Run();
        const std::string text = Generate(compiled, args[0]);
        const std::string temp = args[2] + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out)
                throw Failure{std::string("cannot write '") + temp + "'"};
        }
        if (std::rename(temp.c_str(), args[2].c_str()) != 0)
            throw Failure{"cannot write '" + args[2] + "'"};
    } catch (const Failure& f) {
        std::cerr << "corvan-rescomp: " << f.message << "\n";
        return 1;
    }
    return 0;
}
