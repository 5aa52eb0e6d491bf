#include "kernel/formats/MStlFiles.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include "common/MFile.h"
#include "common/MFileName.h"
#include "common/MInternalUnits.h"
#include "common/ProgressReporter.h"
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "platform/win/Format.h"


bool IsAsciiStlFile(MFile& file)
{
    unsigned char buffer[300] = {};
    const int64_t size = file.SIZE();
    file.SEEK(0, 0);
    const unsigned got = file.READ(buffer, 300);
    file.SEEK(0, 0);
    // A binary file whose header happens to hold the words: its size gives it away.
    if (got >= 84 && size >= 84 && uint64_t(size) == 84 + 50 * uint64_t(GetLE(buffer + 80)))
        return false;
    auto matches = [&](size_t i, const char* word) {
        for (size_t k = 0; word[k]; ++k) {
            if (i + k >= 300)
                return false;
            unsigned char c = buffer[i + k];
            if (c >= 'A' && c <= 'Z')
                c = uint8_t(c - 'A' + 'a');
            if (c != uint8_t(word[k]))
                return false;
        }
        return true;
    };
    for (size_t i = 0; i <= 288; ++i)
        if (matches(i, "facet normal") || matches(i, "outer loop"))
            return true;
    return false;
}

// ---- text tokens ----

namespace {
constexpr size_t TEXT_BUFFER = 1 << 16;
inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != b[i])
            return false;
    }
    return i == a.size() && !b[i];
}
} // namespace

StlTextTokenizer::StlTextTokenizer(MFile& file) : m_file(file), m_buffer(new char[TEXT_BUFFER])
{
    m_token.reserve(257);
}

bool StlTextTokenizer::Fill()
{
    if (m_eof)
        return false;
    m_size = m_file.READ(m_buffer.get(), unsigned(TEXT_BUFFER));
    m_pos = 0;
    if (m_size == 0)
        m_eof = true;
    return m_size != 0;
}

void StlTextTokenizer::Rewind()
{
    m_file.SEEK(0, 0);
    m_size = m_pos = 0;
    m_consumed = 0;
    m_eof = false;
}

bool StlTextTokenizer::Next(std::string& token)
{
    token.clear();
    for (;;) {
        if (m_pos == m_size && !Fill())
            return false;
        while (m_pos < m_size && IsSpace(m_buffer[m_pos])) {
            ++m_pos;
            ++m_consumed;
        }
        if (m_pos < m_size)
            break;
    }
    for (;;) {
        // The run of token characters in the buffer is appended at once.
        const size_t start = m_pos;
        const size_t limit = std::min(m_size, m_pos + (256 - token.size()));
        while (m_pos < limit && !IsSpace(m_buffer[m_pos]))
            ++m_pos;
        token.append(m_buffer.get() + start, m_pos - start);
        m_consumed += int64_t(m_pos - start);
        if (token.size() >= 256 || m_pos < m_size || !Fill())
            return true;
    }
}

bool StlTextTokenizer::SkipTo(const char* keyword)
{
    while (Next(m_token))
        if (EqualsNoCase(m_token, keyword))
            return true;
    return false;
}

bool StlTextTokenizer::ReadNumbers(float out[3])
{
    for (int i = 0; i < 3; ++i) {
        if (!Next(m_token))
            return false;
        float v;
        const char* b = m_token.data();
        const char* e = b + m_token.size();
        if (b != e && *b == '+')
            ++b;
        const auto r = std::from_chars(b, e, v);
        if (r.ec == std::errc())
            out[i] = v;
        else if (r.ec == std::errc::result_out_of_range)
            out[i] = std::numeric_limits<float>::infinity(); // refused by the reader
    }
    return true;
}

// ---- writing ----

namespace {
double Units()
{
    return std::trunc(StdBase::MInternalUnits::Get());
}
} // namespace

namespace {
// " %.<precision>f" of v in the C locale.
bool AppendFixed(std::string& out, double v, int precision)
{
    char buf[400];
    buf[0] = ' ';
    const auto r = std::to_chars(buf + 1, buf + sizeof buf, v, std::chars_format::fixed, precision);
    if (r.ec != std::errc())
        return false;
    out.append(buf, size_t(r.ptr - buf));
    return true;
}
} // namespace

bool AppendAsciiStlFacet(const MStlTriangle* t, std::string& out)
{
    if (t->HasCoincidentCorners())
        return false;
    const size_t mark = out.size();
    const double u = Units();
    bool ok = true;
    out += "facet normal";
    for (float n : t->normal)
        ok = AppendFixed(out, double(n), 6) && ok;
    out += "\nouter loop\r\n";
    for (const MStlPoint* p : t->points) {
        out += "vertex";
        ok = AppendFixed(out, p->x / u, 8) && AppendFixed(out, p->y / u, 8) && AppendFixed(out, p->z / u, 8) && ok;
        out += '\n';
    }
    out += "endloop\r\nendfacet\n";
    if (!ok)
        out.resize(mark);
    return ok;
}

bool WriteAsciiStlFacet(const MStlTriangle* t, MFile& file)
{
    std::string s;
    if (!AppendAsciiStlFacet(t, s))
        return false;
    return file.WRITE(s.data(), unsigned(s.size())) == s.size();
}

namespace {
constexpr size_t FACETS_PER_BLOCK = 4096;
} // namespace

MStlBinaryWriter::MStlBinaryWriter(MFile* file, bool writeColours)
    : m_state(file ? 1 : 0), m_writeColours(writeColours), m_file(file), m_start(file ? std::max<int64_t>(0, file->TELL()) : 0)
{
}

MStlBinaryWriter::MStlBinaryWriter(bool writeColours) : m_writeColours(writeColours) {}

MStlBinaryWriter::~MStlBinaryWriter()
{
    if (m_state == 2 && m_file)
        Close();
    if (m_ownsFile)
        delete m_file;
}

void MStlBinaryWriter::SetFileName(const wchar_t* path)
{
    if (!m_name)
        m_name = std::make_unique<MFileName>();
    *m_name = MFileName(path);
}

bool MStlBinaryWriter::Open()
{
    auto file = std::make_unique<MFile>(262144);
    if (!m_name || !file->OPEN_WRITE(*m_name)) {
        file->CLOSE();
        m_state = 3;
        return false;
    }
    if (m_ownsFile)
        delete m_file;
    m_file = file.release();
    m_ownsFile = true;
    m_start = 0;
    m_state = 1;
    m_count = 0;
    return true;
}

bool MStlBinaryWriter::WriteHeader(MStlBase* mesh, const MStlMaterial& material)
{
    if (!m_file)
        return false;
    char header[84];
    std::memset(header, ' ', 80);
    size_t position = 0;
    mesh->WriteHeaderAttributes(header, position, m_writeColours, 80);
    const unsigned char zero[4] = {0, 0, 0, 0};
    if (m_file->WRITE(header, 80) != 80 || m_file->WRITE(zero, 4) != 4)
        return false;
    if (m_writeColours)
        m_headerMaterial = material;
    m_state = 2;
    return true;
}

uint16_t MStlBinaryWriter::FacetColorWord(MStlBase* mesh, const MStlTriangle* t) const
{
    uint32_t c = *t->GetColor();
    const uint32_t partColour = mesh->GetDisplayAttributes().colour & 0xFFFFFFu;
    if ((c & 0x80000000u) && partColour != (m_headerMaterial.diffuse & 0xFFFFFFu))
        c = partColour;
    return PackStlFacetColor(c);
}

bool MStlBinaryWriter::FlushBlock()
{
    if (!m_blockUsed)
        return true;
    const bool ok = m_file->WRITE(m_block.get(), unsigned(m_blockUsed)) == m_blockUsed;
    m_blockUsed = 0;
    return ok;
}

// Room for one more 50-byte record, null when the block cannot be written or the count
// would no longer fit its 32 bits.
unsigned char* MStlBinaryWriter::NextRecord()
{
    if (m_count == UINT32_MAX)
        return nullptr;
    if (!m_block)
        m_block.reset(new unsigned char[FACETS_PER_BLOCK * 50]);
    if (m_blockUsed == FACETS_PER_BLOCK * 50 && !FlushBlock())
        return nullptr;
    unsigned char* r = m_block.get() + m_blockUsed;
    m_blockUsed += 50;
    ++m_count;
    return r;
}

bool MStlBinaryWriter::WriteTriangle(MStlBase* mesh, const MStlTriangle* t, double scale)
{
    if (!m_file)
        return false;
    if (t->HasCoincidentCorners())
        return true;
    unsigned char* r = NextRecord();
    if (!r)
        return false;
    for (int i = 0; i < 3; ++i)
        PutLEFloat(r + 4 * i, t->normal[i]);
    const double d = Units() * scale;
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* p = t->points[k];
        PutLEFloat(r + 12 + 12 * k, float(p->x / d));
        PutLEFloat(r + 16 + 12 * k, float(p->y / d));
        PutLEFloat(r + 20 + 12 * k, float(p->z / d));
    }
    const uint16_t w = m_writeColours ? FacetColorWord(mesh, t) : 0;
    PutLE(r + 48, w, 2);
    return true;
}

bool MStlBinaryWriter::WriteStoredTriangles(MStlBase* mesh, double scale)
{
    if (!m_file)
        return false;
    MStlHybrid& h = mesh->GetHybrid();
    if (h.GetState() == MStlStorageState::Standard)
        return true;
    const double d = Units() * scale;
    auto* colours = m_writeColours ? mesh->GetTriangleColors().GetMask() : nullptr;
    uint32_t index = 0;
    bool ok = true;
    h.VisitTriangles([&](const int32_t c[9]) {
        const uint32_t stored = index++;
        if (!ok)
            return;
        unsigned char* r = NextRecord();
        if (!r) {
            ok = false;
            return;
        }
        // (p1 - p0) x (p2 - p1) in double; zero for a degenerate triangle.
        const double ux = double(c[3]) - c[0], uy = double(c[4]) - c[1], uz = double(c[5]) - c[2];
        const double vx = double(c[6]) - c[3], vy = double(c[7]) - c[4], vz = double(c[8]) - c[5];
        double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int i = 0; i < 3; ++i)
            PutLEFloat(r + 4 * i, len > 0 ? float(n[i] / len) : 0.0f);
        for (int i = 0; i < 9; ++i)
            PutLEFloat(r + 12 + 4 * i, float(c[i] / d));
        uint16_t w = 0;
        if (m_writeColours)
            w = PackStlFacetColor(colours && stored < colours->GetCount() ? colours->GetInfoAt(stored) : 0x80FFFFFFu);
        PutLE(r + 48, w, 2);
        if (m_progress)
            m_progress->IncValue();
    });
    return ok;
}

bool MStlBinaryWriter::WriteMesh(MStlBase* mesh, double scale)
{
    if (m_state == 0 && !Open())
        return false;
    if (m_state == 1) {
        const MStlDisplayAttributes& a = mesh->GetDisplayAttributes();
        MStlMaterial m;
        m.ambient = a.material0;
        m.diffuse = a.colour;
        m.specular = a.material2;
        m.emissive = a.material3;
        m.shininess = a.materialValue;
        m.hasColour = a.hasColour;
        WriteHeader(mesh, m);
    }
    if (m_state != 2)
        return false;
    bool ok = true;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (ok && !WriteTriangle(mesh, t, scale))
            ok = false;
        if (m_progress)
            m_progress->IncValue();
    });
    if (ok)
        ok = WriteStoredTriangles(mesh, scale);
    return FlushBlock() && ok;
}

bool MStlBinaryWriter::WriteFacetCount()
{
    if (!m_file || !FlushBlock())
        return false;
    const int64_t end = m_file->TELL();
    unsigned char count[4];
    PutLE(count, m_count);
    const bool ok = m_file->SEEK(m_start + 80, 0) && m_file->WRITE(count, 4) == 4;
    return m_file->SEEK(end, 0) && ok;
}

void MStlBinaryWriter::Close()
{
    if (!m_file)
        return;
    if (!WriteFacetCount())
        return;
    m_state = 3;
    // A caller's stream stays open: it may hold more than this STL.
    if (m_ownsFile) {
        m_file->CLOSE();
        delete m_file;
        m_ownsFile = false;
    }
    m_file = nullptr;
}
