#include "xmlpersist/SAXStreamBinary.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/win/files/Paths.h"
#include "xmlpersist/SAXError.h"

MSAXStreamBinaryOut::MSAXStreamBinaryOut() : m_bitWord(0), m_bitIndex(32), m_wordComplete(false) {}
MSAXStreamBinaryOut::~MSAXStreamBinaryOut() = default;

void MSAXStreamBinaryOut::_WriteWord(uint32_t word)
{
    const char bytes[4] = {static_cast<char>(word & 0xFF), static_cast<char>((word >> 8) & 0xFF),
                           static_cast<char>((word >> 16) & 0xFF), static_cast<char>(word >> 24)};
    WriteBuffer(bytes, 4);
}

void MSAXStreamBinaryOut::StartWritingBits()
{
    m_bitIndex = 0;
    m_wordComplete = false;
}

void MSAXStreamBinaryOut::WriteBit(bool bit)
{
    if (m_bitIndex >= 32 || m_bitIndex < 0)
        throw std::out_of_range("invalid bitset<N> position");
    if (bit)
        m_bitWord |= (1u << m_bitIndex);
    else
        m_bitWord &= ~(1u << m_bitIndex);
    if (m_bitIndex == 31) {
        m_wordComplete = true;
        m_bitIndex = 0;
    } else {
        ++m_bitIndex;
    }
    if (m_wordComplete) {
        m_wordComplete = false;
        _WriteWord(m_bitWord);
        m_bitWord = 0;
    }
}

void MSAXStreamBinaryOut::StopWritingBits()
{
    if (m_bitIndex != 0 && m_bitIndex != 32) {
        _WriteWord(m_bitWord);
        m_bitWord = 0;
    }
    m_bitIndex = 32;
}

int MSAXStreamBinaryOut::WriteBuffer(const unsigned char* data, int count)
{
    return WriteBuffer(reinterpret_cast<const char*>(data), count);
}

namespace {
template <typename T>
int WriteElements(MSAXStreamBinaryOut& s, const T* data, int count)
{
    if (count <= 0 || count > std::numeric_limits<int>::max() / static_cast<int>(sizeof(T)))
        return 0;
    return s.WriteBuffer(reinterpret_cast<const char*>(data), count * static_cast<int>(sizeof(T))) /
           static_cast<int>(sizeof(T));
}
template <typename T>
int ReadElements(MSAXStreamBinaryIn& s, T* data, int count)
{
    if (count <= 0 || count > std::numeric_limits<int>::max() / static_cast<int>(sizeof(T)))
        return 0;
    return s.ReadBuffer(static_cast<void*>(data), count * static_cast<int>(sizeof(T))) /
           static_cast<int>(sizeof(T));
}
template <typename T>
MSAXStreamBinaryOut& Put(MSAXStreamBinaryOut& s, T v)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    s.WriteBuffer(bytes, static_cast<int>(sizeof(T)));
    return s;
}
template <typename T>
MSAXStreamBinaryIn& Get(MSAXStreamBinaryIn& s, T& v)
{
    // Bytes that do not arrive keep their old value.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    s.ReadBuffer(bytes, static_cast<int>(sizeof(T)));
    std::memcpy(&v, bytes, sizeof(T));
    return s;
}
} // namespace

int MSAXStreamBinaryOut::WriteBuffer(const int16_t* data, int count) { return WriteElements(*this, data, count); }
int MSAXStreamBinaryOut::WriteBuffer(const uint16_t* data, int count) { return WriteElements(*this, data, count); }
int MSAXStreamBinaryOut::WriteBuffer(const int32_t* data, int count) { return WriteElements(*this, data, count); }
int MSAXStreamBinaryOut::WriteBuffer(const uint32_t* data, int count) { return WriteElements(*this, data, count); }

MSAXStreamBinaryIn::MSAXStreamBinaryIn() : m_bitWord(0), m_bitIndex(32), m_wordNeeded(true) {}
MSAXStreamBinaryIn::~MSAXStreamBinaryIn() = default;

uint32_t MSAXStreamBinaryIn::_ReadWord()
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    ReadBuffer(static_cast<void*>(bytes), 4);
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void MSAXStreamBinaryIn::StartReadingBits()
{
    m_bitIndex = 0;
}

bool MSAXStreamBinaryIn::ReadBit()
{
    if (m_bitIndex >= 32 || m_bitIndex < 0)
        throw std::out_of_range("invalid bitset<N> position");
    if (m_wordNeeded) {
        m_bitWord = _ReadWord();
        m_wordNeeded = false;
    }
    const bool bit = (m_bitWord >> m_bitIndex) & 1u;
    if (m_bitIndex == 31) {
        m_wordNeeded = true;
        m_bitIndex = 0;
        m_bitWord = 0;
    } else {
        ++m_bitIndex;
    }
    return bit;
}

void MSAXStreamBinaryIn::StopReadingBits()
{
    m_bitIndex = 32;
    m_wordNeeded = true;
    m_bitWord = 0;
}

int MSAXStreamBinaryIn::ReadBuffer(unsigned char* data, int count) { return ReadElements(*this, data, count); }
int MSAXStreamBinaryIn::ReadBuffer(int16_t* data, int count) { return ReadElements(*this, data, count); }
int MSAXStreamBinaryIn::ReadBuffer(uint16_t* data, int count) { return ReadElements(*this, data, count); }
int MSAXStreamBinaryIn::ReadBuffer(int32_t* data, int count) { return ReadElements(*this, data, count); }
int MSAXStreamBinaryIn::ReadBuffer(uint32_t* data, int count) { return ReadElements(*this, data, count); }

MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, char v) { return Put(s, v); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, signed char v) { return Put(s, v); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, unsigned char v) { return Put(s, v); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, bool v) { return Put(s, static_cast<unsigned char>(v ? 1 : 0)); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, short v) { return Put(s, v); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, unsigned short v) { return Put(s, v); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, int v) { return Put(s, v); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, unsigned int v) { return Put(s, v); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, float v) { return Put(s, v); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, double v) { return Put(s, v); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, long v) { return Put(s, static_cast<int64_t>(v)); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, unsigned long v) { return Put(s, static_cast<uint64_t>(v)); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, long long v) { return Put(s, static_cast<int64_t>(v)); }
MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, unsigned long long v) { return Put(s, static_cast<uint64_t>(v)); }

MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, char& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, signed char& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, unsigned char& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, bool& v)
{
    unsigned char b = v ? 1 : 0;
    Get(s, b);
    v = b != 0;
    return s;
}
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, short& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, unsigned short& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, int& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, unsigned int& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, float& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, double& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, long& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, unsigned long& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, long long& v) { return Get(s, v); }
MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, unsigned long long& v) { return Get(s, v); }

namespace HvnSAX {

MFileStreamBinaryOut::MFileStreamBinaryOut(FILE* file) : m_file(file), m_finalLength(-1) {}

MFileStreamBinaryOut::~MFileStreamBinaryOut()
{
    Close();
}

void MFileStreamBinaryOut::Close()
{
    if (!m_file)
        return;
    std::fseek(m_file, 0, SEEK_END);
    m_finalLength = ftello(m_file);
    std::fclose(m_file);
    m_file = nullptr;
}

int64_t MFileStreamBinaryOut::GetPosition() const
{
    return m_file ? static_cast<int64_t>(ftello(m_file)) : m_finalLength;
}

int MFileStreamBinaryOut::WriteBuffer(const char* data, int length)
{
    if (!m_file || length <= 0)
        return 0;
    return static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(length), m_file));
}

MFileStreamBinaryIn::MFileStreamBinaryIn(const std::wstring& path) : m_file(nullptr), m_length(0)
{
    m_file = hvn::win::OpenRegularFile(hvn::win::ToFsPath(std::wstring_view(path)));
    if (!m_file)
        throw MSAXError::MFileOpenRead(path);
    std::fseek(m_file, 0, SEEK_END);
    m_length = ftello(m_file);
    std::fseek(m_file, 0, SEEK_SET);
}

MFileStreamBinaryIn::~MFileStreamBinaryIn()
{
    if (m_file)
        std::fclose(m_file);
}

int MFileStreamBinaryIn::ReadBuffer(void* data, int length)
{
    if (!m_file || length <= 0)
        return 0;
    return static_cast<int>(std::fread(data, 1, static_cast<size_t>(length), m_file));
}

int MFileStreamBinaryIn::GetSize()
{
    return m_length > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(m_length);
}

} // namespace HvnSAX
