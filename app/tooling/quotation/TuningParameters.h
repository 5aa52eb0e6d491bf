#pragma once
// The tuning factors of the mould cost model: fourteen percentages that scale the parts of
// a quotation, and the calculation constants a technology carries with them. The factors
// persist as child elements of an XML element, as a binary record of the quotation file
// and as values of a registry key; the constants are the technology record's business.
#include "platform/win/files/Registry.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXPersist.h"

class MFile;

class MPQTuningParameters : public ISAXPersist {
public:
    MPQTuningParameters();
    MPQTuningParameters(const MPQTuningParameters& other) = default;
    MPQTuningParameters& operator=(const MPQTuningParameters& other) = default;
    ~MPQTuningParameters() override = default;

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // The fourteen factors only.
    virtual MPQTuningParameters& Assign(const MPQTuningParameters& other);
    // Each factor within a relative 0.0001 of the other's.
    virtual bool IsEqual(const MPQTuningParameters& other) const;
    // Versions 0 and below lack the last four factors, which then keep their values.
    virtual bool ReadBinary(MFile& file, int version);
    virtual bool WriteBinary(MFile& file) const;
    virtual bool ReadRegistry(HKEY root, const wchar_t* keyPath);
    virtual bool WriteRegistry(HKEY root, const wchar_t* keyPath) const;

    // The factors, in percent.
    float GeneralScale;
    float Cost2DData;
    float Percentage2ndImpression;
    float PercentageAdditionalImpression;
    float SurfaceInfluence;
    float PartingLineInfluence;
    float Electrodes;
    float CopperVsGraphite;
    float SlidesInserts;
    float Finishing;
    float Injection;
    float Ejection;
    float Cooling;
    // A technology keeps it equal to the factor of its current material.
    float MaterialInfluence;

    // The calculation constants.
    float drawingCostFactor;
    float blockMarginExtra; // millimetres, a second margin of the mould block
    float blockMargin;      // millimetres, on every side of the mould block
    bool areaFactorOff;     // the block area is not scaled by SurfaceInfluence
    float cavityHoursOffset;
    float partHoursOffset;
};

namespace quotation {

// The factors' one equality: within a relative 0.0001 of their mean (plus 0.0001).
bool WithinTolerance(double a, double b);

} // namespace quotation
