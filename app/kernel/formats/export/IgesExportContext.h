#pragma once
// A small general IGES writer: a context holds the global parameters and a list of entity
// stubs and writes the whole file (start, global, directory, parameter and terminate
// sections) in one call. The directory is laid out before the parameter pointers and line
// counts are known and patched afterwards, so every line is exactly 80 characters and CR LF
// and a line's place follows from its number. Sequence numbers are right-aligned with blanks.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/files/MFileName.h"
#include "kernel/geometry/transforms/MMTransform.h"

class IGESExportStubSimple;
class IGESExportStubTransformationMatrix;
using IGESEntityList = std::vector<std::unique_ptr<IGESExportStubSimple>>;

// The 26 global fields in IGES order. String fields are kept plain and take their
// Hollerith form only when the global section is written; an empty field means the default.
struct IGESGlobalParameters {
    enum Field : unsigned {
        ParameterDelimiter,
        RecordDelimiter,
        SenderProduct,
        FileName,
        NativeSystem,
        PreprocessorVersion,
        IntegerBits,
        SingleMagnitude,
        SingleSignificance,
        DoubleMagnitude,
        DoubleSignificance,
        ReceiverProduct,
        ModelScale,
        UnitsFlag,
        UnitsName,
        LineWeightGradations,
        MaximumLineWidth,
        FileDate,
        MinimumResolution,
        MaximumCoordinate,
        Author,
        Organisation,
        VersionFlag,
        DraftingStandard,
        ModelDate,
        ApplicationProtocol,
        Count
    };
    // Defaults, with the file date from the local time now ("yymmdd.hhmmss").
    IGESGlobalParameters();
    static bool IsString(unsigned field);
    std::array<std::string, Count> fields;
};

// One entity: the texts of its directory fields and its parameter data. A text longer than
// eight characters makes the file's Write fail, since it would shift the patched columns.
class IGESExportStubSimple {
public:
    explicit IGESExportStubSimple(uint32_t type, std::string label = "NULL");
    virtual ~IGESExportStubSimple() = default;
    IGESExportStubSimple(const IGESExportStubSimple&) = delete;
    IGESExportStubSimple& operator=(const IGESExportStubSimple&) = delete;

    virtual void EntityTypeText(std::string& text) const;
    virtual void ParameterPointerText(std::string& text) const;
    virtual void StructureText(std::string& text) const;
    virtual void LineFontText(std::string& text) const;
    virtual void LevelText(std::string& text) const;
    virtual void ViewText(std::string& text) const;
    virtual void TransformationMatrixText(std::string& text) const;
    virtual void LabelDisplayText(std::string& text) const;
    virtual void StatusText(std::string& text) const;
    virtual void LineWeightText(std::string& text) const;
    virtual void ColorText(std::string& text) const;
    virtual void ParameterLineCountText(std::string& text) const;
    virtual void FormText(std::string& text) const;
    virtual void Reserved1Text(std::string& text) const;
    virtual void Reserved2Text(std::string& text) const;
    virtual void LabelText(std::string& text) const;
    virtual void SubscriptText(std::string& text) const;
    // Each parameter followed by `parameter` except the last, which `record` ends.
    virtual void ParameterData(std::string& text, const std::string& parameter, const std::string& record) const = 0;
    // The transform this entity wants attached as a type-124 entity; false: none.
    virtual bool TransformQuery(MMTransformMatrix& transform) const;
    // May append further entities to the list; true when it did.
    virtual bool AddSubEntities(IGESEntityList& list);

    uint32_t GetType() const { return m_type; }
    uint32_t GetDENumber() const { return m_deNumber; }
    uint32_t GetParameterPointer() const { return m_parameterPointer; }
    uint32_t GetParameterLineCount() const { return m_parameterLines; }
    const IGESExportStubTransformationMatrix* GetTransformationMatrix() const { return m_matrix; }
    void SetForm(uint32_t form) { m_form = form; }
    void SetLabel(std::string label) { m_label = std::move(label); }

private:
    friend class IGESExportContext;
    uint32_t m_type;
    std::string m_label;
    uint32_t m_form = 0;
    uint32_t m_parameterLines = 0;
    uint32_t m_deNumber = 0;
    uint32_t m_parameterPointer = 0;
    const IGESExportStubTransformationMatrix* m_matrix = nullptr;
};

// Type 116: x, y, z and the subfigure pointer.
class IGESExportStubPoint : public IGESExportStubSimple {
public:
    IGESExportStubPoint(double x, double y, double z, uint32_t subfigure = 0);
    void ParameterData(std::string& text, const std::string& parameter, const std::string& record) const override;

private:
    double m_x, m_y, m_z;
    uint32_t m_subfigure;
};

// Type 124: the first three rows of the matrix, twelve values in row order.
class IGESExportStubTransformationMatrix : public IGESExportStubSimple {
public:
    explicit IGESExportStubTransformationMatrix(const MMTransformMatrix& matrix);
    void ParameterData(std::string& text, const std::string& parameter, const std::string& record) const override;

private:
    MMTransformMatrix m_matrix;
};

class IGESExportContext {
public:
    IGESExportContext() = default;
    IGESExportContext(const IGESExportContext&) = delete;
    IGESExportContext& operator=(const IGESExportContext&) = delete;

    // The output, also named (as an absolute path in the system code page) in the global section.
    void SetFileName(const MFileName& name);
    // The context owns the stub from now on.
    void AddEntity(std::unique_ptr<IGESExportStubSimple> stub);
    IGESGlobalParameters& GetGlobalParameters() { return m_globals; }
    const IGESEntityList& GetEntities() const { return m_entities; }

    // Writes the whole file; false when no name is set, a directory field does not fit
    // its eight columns, or the file cannot be written whole (a partial file is removed).
    // One call per context: the section counters are not reset.
    bool Write();

private:
    void Lines(std::string& out, const std::string& text, size_t width, bool blankBreaks, const std::string& middle,
               char section, uint32_t& counter);

    MFileName m_name;
    bool m_hasName = false;
    IGESGlobalParameters m_globals;
    IGESEntityList m_entities;
    uint32_t m_s = 1, m_g = 1, m_d = 1, m_p = 1, m_t = 1;
};
