#pragma once
// The typed arrays and value texts of the support XML, shared by its handlers.
#include <cstdint>
#include <memory>
#include <string>

#include "kernel/formats/MStlSaxArrays.h"

class ISAXBlobWrite;
class MSAXStreamBinaryOut;
class MSAXReader;
class MSAXWriter;

namespace supportxml {

bool WriteInt(MSAXWriter& w, const wchar_t* tag, int64_t value);
bool WriteBool(MSAXWriter& w, const wchar_t* tag, bool value);
// Eight significant digits, the point always written, exponents of three digits.
bool WriteFloat(MSAXWriter& w, const wchar_t* tag, float value);

// "Dim", "DataType", "Count" and "Data" with the values `fill` puts into the named blob;
// false when the blob cannot be had.
template <class Fill>
bool WriteArray(MSAXWriter& w, const std::string& blobName, uint32_t dim, const wchar_t* type, uint32_t count,
                Fill&& fill);
// The layout children, then the named blob (null when it cannot be had).
ISAXBlobWrite* StartArray(MSAXWriter& w, const std::string& blobName, uint32_t dim, const wchar_t* type,
                          uint32_t count);
MSAXStreamBinaryOut* StreamOf(ISAXBlobWrite* blob);
// "Data" naming what was put into the blob.
bool FinishArray(MSAXWriter& w, ISAXBlobWrite* blob);

// One bit per entry, 32 to a word, bit 0 first; the last word only when it holds an entry.
class BitsOut {
public:
    explicit BitsOut(MeshXmlBlobOut& out) : m_out(out) {}
    ~BitsOut() { Finish(); }
    void Put(bool bit)
    {
        if (bit)
            m_word |= 1u << m_used;
        if (++m_used == 32)
            Flush();
    }
    void Finish()
    {
        if (m_used)
            Flush();
    }

private:
    void Flush()
    {
        m_out.PutU32(m_word);
        m_word = 0;
        m_used = 0;
    }
    MeshXmlBlobOut& m_out;
    uint32_t m_word = 0;
    unsigned m_used = 0;
};

class BitsIn {
public:
    explicit BitsIn(MeshXmlBlobIn& in) : m_in(in) {}
    bool Get(bool& bit)
    {
        if (m_used == 32) {
            if (!m_in.GetU32(m_word))
                return false;
            m_used = 0;
        }
        bit = (m_word >> m_used++) & 1u;
        return true;
    }

private:
    MeshXmlBlobIn& m_in;
    uint32_t m_word = 0;
    unsigned m_used = 32;
};

// The blob of the current "Data" element, ready for reading; null when there is none.
std::unique_ptr<MeshXmlBlobIn> OpenDataBlob(MSAXReader& reader);

bool GetDouble(MeshXmlBlobIn& in, double& v);
void PutDouble(MeshXmlBlobOut& out, double v);

template <class Fill>
bool WriteArray(MSAXWriter& w, const std::string& blobName, uint32_t dim, const wchar_t* type, uint32_t count,
                Fill&& fill)
{
    ISAXBlobWrite* blob = StartArray(w, blobName, dim, type, count);
    if (!blob)
        return false;
    {
        MeshXmlBlobOut out(StreamOf(blob));
        fill(out);
    }
    return FinishArray(w, blob);
}

} // namespace supportxml
