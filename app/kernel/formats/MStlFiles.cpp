#include "kernel/formats/MStlFiles.h"
#include <charconv>
#include <cmath>
#include <cstring>
#include "common/MFile.h"
#include "common/MFileName.h"
#include "common/MInternalUnits.h"
#include "common/ProgressReporter.h"
#include "kernel/MStlBase.h"
#include "platform/win/Format.h"

bool StlFileToInternal(double product, int32_t& out)
{
    const float f = float(product);
    if (!std::isfinite(f))
        return false;
    const double r = f >= 0 ? double(f) + 0.5 : double(f) - 0.5;
    if (r >= 2147483648.0 || r <= -2147483649.0)
        return false;
    out = int32_t(r);
    return true;
}

bool IsAsciiStlFile(MFile& file)
{
    unsigned char buffer[300] = {};
    file.SEEK(0, 0);
    file.READ(buffer, 300);
    file.SEEK(0, 0);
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
        while (m_pos < m_size && !IsSpace(m_buffer[m_pos]) && token.size() < 256) {
            token.push_back(m_buffer[m_pos++]);
            ++m_consumed;
        }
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

bool WriteAsciiStlFacet(const MStlTriangle* t, MFile& file)
{
    if (t->HasCoincidentCorners())
        return false;
    const double u = Units();
    std::string s = hvn::win::FormatA("facet normal %f %f %f\nouter loop\r\n", double(t->normal[0]),
                                      double(t->normal[1]), double(t->normal[2]));
    for (const MStlPoint* p : t->points)
        s += hvn::win::FormatA("vertex %.8f %.8f %.8f\n", p->x / u, p->y / u, p->z / u);
    s += "endloop\r\nendfacet\n";
    return file.WRITE(s.data(), unsigned(s.size())) == s.size();
}

namespace {
constexpr size_t FACETS_PER_BLOCK = 4096;

inline void PutU32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void PutF32(unsigned char* p, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(p, v);
}
} // namespace

MStlBinaryWriter::MStlBinaryWriter(MFile* file, bool writeColours)
    : m_state(file ? 1 : 0), m_writeColours(writeColours), m_file(file)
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
    m_file = file.release();
    m_ownsFile = true;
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

bool MStlBinaryWriter::WriteTriangle(MStlBase* mesh, const MStlTriangle* t, double scale)
{
    if (!m_file)
        return false;
    if (t->HasCoincidentCorners())
        return true;
    if (!m_block)
        m_block.reset(new unsigned char[FACETS_PER_BLOCK * 50]);
    if (m_blockUsed == FACETS_PER_BLOCK * 50 && !FlushBlock())
        return false;
    unsigned char* r = m_block.get() + m_blockUsed;
    for (int i = 0; i < 3; ++i)
        PutF32(r + 4 * i, t->normal[i]);
    const double d = Units() * scale;
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* p = t->points[k];
        PutF32(r + 12 + 12 * k, float(p->x / d));
        PutF32(r + 16 + 12 * k, float(p->y / d));
        PutF32(r + 20 + 12 * k, float(p->z / d));
    }
    const uint16_t w = m_writeColours ? FacetColorWord(mesh, t) : 0;
    r[48] = uint8_t(w);
    r[49] = uint8_t(w >> 8);
    m_blockUsed += 50;
    ++m_count;
    return true;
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
    return FlushBlock() && ok;
}

bool MStlBinaryWriter::WriteFacetCount()
{
    if (!m_file || !FlushBlock())
        return false;
    const int64_t end = m_file->TELL();
    unsigned char count[4];
    PutU32(count, m_count);
    const bool ok = m_file->SEEK(80, 0) && m_file->WRITE(count, 4) == 4;
    m_file->SEEK(end, 0);
    return ok;
}

void MStlBinaryWriter::Close()
{
    if (!m_file)
        return;
    if (!WriteFacetCount())
        return;
    m_file->CLOSE();
    m_state = 3;
    if (m_ownsFile) {
        delete m_file;
        m_ownsFile = false;
    }
    m_file = nullptr;
}
