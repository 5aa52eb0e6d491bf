#pragma once
// Binary data of blobs: raw bytes, typed values (little-endian memory layout) and runs of
// bits packed into 32-bit words. Each container supplies its own implementations.
#include <cstdint>
#include <cstdio>
#include <string>

#include "xmlpersist/FileIOExport.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "blob values are stored in little-endian memory layout");

struct HVN_FILEIO_API MStreamBinary {};

class HVN_FILEIO_API MSAXStreamBinaryOut : public MStreamBinary {
public:
    MSAXStreamBinaryOut();
    virtual ~MSAXStreamBinaryOut();
    virtual int WriteBuffer(const char* data, int length) = 0;
    virtual void StartWritingBits();
    virtual void StopWritingBits();
    virtual void WriteBit(bool bit);

    int WriteBuffer(const unsigned char* data, int count);
    int WriteBuffer(const int16_t* data, int count);
    int WriteBuffer(const uint16_t* data, int count);
    // Windows `long` arrays: 32-bit elements.
    int WriteBuffer(const int32_t* data, int count);
    int WriteBuffer(const uint32_t* data, int count);

protected:
    // A completed bit word, four bytes least significant first.
    virtual void _WriteWord(uint32_t word);

    uint32_t m_bitWord;
    int m_bitIndex;
    bool m_wordComplete;
};

class HVN_FILEIO_API MSAXStreamBinaryIn : public MStreamBinary {
public:
    MSAXStreamBinaryIn();
    virtual ~MSAXStreamBinaryIn();
    virtual int ReadBuffer(void* data, int length) = 0;
    virtual void StartReadingBits();
    virtual void StopReadingBits();
    virtual bool ReadBit();
    virtual int GetSize() = 0;

    int ReadBuffer(unsigned char* data, int count);
    int ReadBuffer(int16_t* data, int count);
    int ReadBuffer(uint16_t* data, int count);
    int ReadBuffer(int32_t* data, int count);
    int ReadBuffer(uint32_t* data, int count);

protected:
    // Bytes that cannot be read count as 0.
    virtual uint32_t _ReadWord();

    uint32_t m_bitWord;
    int m_bitIndex;
    bool m_wordNeeded;
};

// Typed values: the value's bytes as they lie in memory (little-endian). Windows `long`
// is int32_t here; `long` of this platform is 64-bit and so goes with __int64.
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, char v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, signed char v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, unsigned char v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, bool v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, short v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, unsigned short v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, int v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, unsigned int v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, float v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, double v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, long v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, unsigned long v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, long long v);
HVN_FILEIO_API MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& s, unsigned long long v);

HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, char& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, signed char& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, unsigned char& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, bool& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, short& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, unsigned short& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, int& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, unsigned int& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, float& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, double& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, long& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, unsigned long& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, long long& v);
HVN_FILEIO_API MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& s, unsigned long long& v);

namespace HvnSAX {

// Over a C run-time file the stream owns (staging files of the plain XML container).
class HVN_FILEIO_API MFileStreamBinaryOut : public MSAXStreamBinaryOut {
public:
    explicit MFileStreamBinaryOut(FILE* file);
    ~MFileStreamBinaryOut() override;
    int WriteBuffer(const char* data, int length) override;
    using MSAXStreamBinaryOut::WriteBuffer;
    // Measures the length and closes the file; -1 until then.
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    int64_t GetPosition() const;
    int64_t GetFinalLength() const { return m_finalLength; }

private:
    FILE* m_file;
    int64_t m_finalLength;
};

class HVN_FILEIO_API MFileStreamBinaryIn : public MSAXStreamBinaryIn {
public:
    // MSAXError::MFileOpenRead when the file cannot be opened.
    explicit MFileStreamBinaryIn(const std::wstring& path);
    ~MFileStreamBinaryIn() override;
    int ReadBuffer(void* data, int length) override;
    using MSAXStreamBinaryIn::ReadBuffer;
    int GetSize() override;

private:
    FILE* m_file;
    int64_t m_length;
};

} // namespace HvnSAX
