#pragma once
// Kerbel build files: an XML header of sixteen CRLF lines, then binary layer records
// (type, length, payload) holding the height, border groups of polylines and hatch groups
// of vectors with their laser attributes. Polylines become "Border" vectors and hatches
// "Hatching" vectors; distinct attribute sets are numbered and published in the target's
// "ScanParametersGeneric" list.
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "slicing/layers/I2DSliceIO.h"
#include "xmlpersist/xml/MXMLExpat.h"

class PersistentProperties;
template <class Set>
class IndexedProperties;

class M2DSliceIO_kbl : public I2DSliceIO {
public:
    // Longest header searched for its end tag.
    static constexpr int64_t MAX_HEADER_BYTES = 1 << 20;

    class XMLHEaderReader : public MXMLExpat {
    public:
        std::map<std::wstring, std::wstring> values;
        std::vector<std::pair<std::wstring, std::wstring>> parts; // id text, name

    protected:
        bool _HandleTag(const std::wstring& tag) override;
        bool _HandleAttribute(const std::wstring& name, const std::wstring& value) override;

    private:
        std::wstring m_tag;
        std::wstring m_id;
        int m_partAttributes = 0;
    };

    struct ScanSet {
        float speed = 0, focus = 0, power = 0;
        int32_t pointDistance = 0, exposureTime = 0;
    };

    bool WriteHeader(const void* input) override;
    bool WriteLayer(const std::vector<bool>& contoursFirst, int32_t z, const std::vector<M2DSlice*>& slices) override;
    bool ReadHeader(ITarget2DSlices* target) override;
    bool ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool withHatches) override;
    bool ScanLayer(M2DSliceLayerSummary& summary, ITarget2DSlices* target, bool withHatches) override;

    const XMLHEaderReader& GetHeaderReader() const { return m_headerReader; }
    const std::vector<ScanSet>& GetScanSets() const { return m_sets; }

    bool optionFlag = false;

private:
    class Reading;
    bool Read(M2DSlice* slice, M2DSliceLayerSummary& summary, ITarget2DSlices* target);

    XMLHEaderReader m_headerReader;
    int64_t m_zUnit = 0;
    // Current attribute values.
    int32_t m_partId = 0;
    ScanSet m_current;
    std::vector<ScanSet> m_sets;
    std::map<std::array<uint32_t, 5>, int32_t> m_setIndexOf;
    int32_t m_setIndex = 0;
};
