#pragma once
// Writes and reads one named mask inside the masks section of a mesh in project XML:
// "MaskID", "Label", the kind's data element with "Dim", "DataType", "Count" and "Data"
// (a blob of Count records of Dim 32-bit little-endian values), then, for the kinds that
// carry one, "UnitDimensions" with "Millimeters". Each mask kind derives its own handler.
#include <cstdint>
#include <string>
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class IAmANamedStlMask;
class MSAXReader;
class MSAXWriter;
class MSAXStreamBinaryIn;
class MSAXStreamBinaryOut;

class MSaxStlNamedMaskBase : public ISAXPersistHelper {
public:
    // `mask` is the mask to write; readers start without one and create it.
    MSaxStlNamedMaskBase(MStlBase* mesh, IAmANamedStlMask* mask, int32_t dim, const wchar_t* kindElement,
                         const wchar_t* dataType, const wchar_t* dataElement, bool main = false);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The unit dimension read goes into the mask once the whole file has been read.
    void InitAfterLoading() override { ApplyUnitDimensions(); }
    // The mask's content (the caller writes the kind element around it).
    bool Write(MSAXWriter& writer) const override;

    // Per kind: the values from the blob (false refuses "Data"); the values into the blob,
    // setting Count.
    virtual bool ReadData(MSAXStreamBinaryIn& stream) = 0;
    virtual bool WriteData(MSAXStreamBinaryOut& stream) const = 0;
    virtual bool HasUnitDimensions() const { return false; }
    virtual void WriteUnitDimensions(MSAXWriter& writer) const;
    virtual bool HandleUnitTag(const std::wstring& tag, MSAXReader& reader);
    virtual void ApplyUnitDimensions() {}

    MStlBase* GetMesh() const { return m_mesh; }
    IAmANamedStlMask* GetMask() const { return m_mask; }
    const std::wstring& GetKindElement() const { return m_kindElement; }
    const std::wstring& GetMaskId() const { return m_maskId; }
    const std::wstring& GetLabel() const { return m_label; }
    uint32_t GetCount() const { return m_count; }
    int32_t GetUnitDimensionRead() const { return m_unitDimensionRead; }
    bool IsMain() const { return m_main; }

protected:
    // Whether a "Data" element may be read with the MaskID and Label read so far.
    virtual bool MayReadData() const { return m_main || !m_maskId.empty() || !m_label.empty(); }
    // Kinds whose "Dim" or "DataType" mismatch rejects the whole mask, not just that child.
    virtual bool RejectsMaskOnLayoutMismatch() const { return false; }
    // The mask's unit dimension for writing (kinds with one).
    virtual int32_t GetMaskUnitDimension() const { return 0; }
    // Is the blob large enough for Count records of Dim values?
    bool BlobHoldsCount(MSAXStreamBinaryIn& stream) const;

    MStlBase* m_mesh;
    IAmANamedStlMask* m_mask;
    int32_t m_dim;
    std::wstring m_kindElement;
    std::wstring m_dataType;
    std::wstring m_dataElement;
    std::wstring m_maskId;
    std::wstring m_label;
    mutable uint32_t m_count = 0;
    bool m_main;
    int32_t m_unitDimensionRead = 0;
    bool m_layoutMismatch = false;
};

// A signed 32-bit decimal integer, surrounding blanks allowed; false for anything else.
bool ParseMaskInt32(const std::wstring& text, int32_t& value);
