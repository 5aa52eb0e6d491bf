#pragma once
// What a contour or a block of a slice is: one of nine vector types, eleven 16-bit indices
// (-1 unset) and six flags. The 2D kernel's contour and hatch lists carry a one-byte code
// instead; two fixed tables translate between the two.
#include <cstdint>
#include <string>

#include "xmlpersist/SAXPersist.h"

class M2DSliceVectorTypeInfo : public ISAXPersist {
public:
    enum EType : int32_t {
        General = 0,
        Border = 1,
        BorderDown = 2,
        BorderUp = 3,
        BorderAdditional = 4,
        BorderAdditionalOutside = 5,
        Hatching = 6,
        HatchingDown = 7,
        HatchingUp = 8,
        TYPE_COUNT = 9
    };
    // The indices, in this order.
    enum EIndex {
        IndexModel,
        IndexBorder,
        IndexAssemblyItem,
        IndexCore2D,
        IndexCore3D,
        IndexScanArea,
        IndexPattern,
        IndexArea,
        IndexProcessParameters,
        IndexPostProcessParameters,
        IndexScanPriority,
        INDEX_COUNT
    };
    // The flags: bits 0 to 5 in this order.
    enum EFlag : uint8_t {
        IsZeroVolume = 1,
        IsSupport = 2,
        IsDownFacing = 4,
        IsUpFacing = 8,
        IsXBlock = 16,
        IsYBlock = 32
    };

    M2DSliceVectorTypeInfo();
    M2DSliceVectorTypeInfo(const M2DSliceVectorTypeInfo& other);
    M2DSliceVectorTypeInfo& operator=(const M2DSliceVectorTypeInfo& other);

    // The content of a "VectorTypeInfo" element: the type's name, the set indices and the
    // set flags (M2DSliceSax.cpp).
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

    bool operator==(const M2DSliceVectorTypeInfo& other) const;
    bool operator!=(const M2DSliceVectorTypeInfo& other) const { return !(*this == other); }

    // The name of a type 0 to 8 ("General" for anything else), and the type of a name
    // (0 for a name that is not in the table).
    static const wchar_t* GetTypeName(int32_t type);
    static int32_t GetTypeFromName(const std::wstring& name);
    // Kernel code (0 to 255) to vector type: codes 1 to 11 give types, all others General.
    static int32_t GetTypeFromKernelCode(uint8_t code);
    // Vector type (0 to 8) to kernel code; 1 for a type outside the table.
    static uint16_t GetKernelCode(int32_t type);

    int32_t type;
    int16_t indices[INDEX_COUNT];
    uint8_t flags;
};

class M2DSliceVectorTypeInfoHolder {
public:
    const M2DSliceVectorTypeInfo& GetVectorType() const { return m_vectorType; }
    M2DSliceVectorTypeInfo& GetVectorType() { return m_vectorType; }
    void SetVectorType(const M2DSliceVectorTypeInfo& type) { m_vectorType = type; }

private:
    M2DSliceVectorTypeInfo m_vectorType;
};

// The vector type new contours or blocks of a layer start with.
class M2DSliceDefaultVectorTypeInfoHolder {
public:
    const M2DSliceVectorTypeInfo& GetDefaultVectorType() const { return m_defaultVectorType; }
    void SetDefaultVectorType(const M2DSliceVectorTypeInfo& type) { m_defaultVectorType = type; }

private:
    M2DSliceVectorTypeInfo m_defaultVectorType;
};
