#include "measure/parameters/ParameterSets.h"

#include <cmath>

#include "common/MInternalUnits.h"
#include "ui/preferences/chapters/MeasurementChapter.h"

namespace Measure {

// The element's value in the set's own chapter, else the current one, else the defaults.
#define MEASURE_PREFERENCE(member) (Source().member->GetValue())

RPParametersMeasurementDistance& RPParametersMeasurementDistance::Shared()
{
    static RPParametersMeasurementDistance shared;
    return shared;
}

RPParametersAnnotations& RPParametersAnnotations::Shared()
{
    static RPParametersAnnotations shared;
    return shared;
}

const CPreferencesRPMeasurements* RPParametersMeasurementDistance::Chapter()
{
    return CurrentMeasurementPreferences();
}

const CPreferencesRPMeasurements& RPParametersMeasurementDistance::Source() const
{
    if (m_own)
        return *m_own;
    const CPreferencesRPMeasurements* chapter = Chapter();
    return chapter ? *chapter : Defaults();
}

const CPreferencesRPMeasurements& RPParametersMeasurementDistance::Defaults()
{
    static const CPreferencesRPMeasurements defaults;
    return defaults;
}

double RPParametersMeasurementDistance::InternalSize(int32_t millimetres)
{
    return std::trunc(StdBase::MInternalUnits::Get()) * double(millimetres);
}

MColor RPParametersMeasurementDistance::GetLineColour() const { return MEASURE_PREFERENCE(colorMeasurement); }
MColor RPParametersMeasurementDistance::GetExtensionColour() const { return MEASURE_PREFERENCE(colorExtension); }
MColor RPParametersMeasurementDistance::GetTextColour() const { return MEASURE_PREFERENCE(colorText); }
bool RPParametersMeasurementDistance::IsTextAligned() const { return MEASURE_PREFERENCE(textAligned); }
const MFontMillimeters& RPParametersMeasurementDistance::GetDefaultFont() const { return MEASURE_PREFERENCE(font); }
int32_t RPParametersMeasurementDistance::GetArrowStyle() const { return MEASURE_PREFERENCE(arrows); }
double RPParametersMeasurementDistance::GetArrowWidth() const { return InternalSize(MEASURE_PREFERENCE(arrowWidth)); }
double RPParametersMeasurementDistance::GetArrowHeight() const
{
    return InternalSize(MEASURE_PREFERENCE(arrowHeight));
}
MColor RPParametersMeasurementDistance::GetHandleColour() const { return MEASURE_PREFERENCE(colorGrip); }
int32_t RPParametersMeasurementDistance::GetHandleRadius() const { return MEASURE_PREFERENCE(gripSize); }
MColor RPParametersMeasurementDistance::GetFeatureColour() const { return MEASURE_PREFERENCE(colorFeatures); }

float RPParametersMeasurementDistance::GetUnitFactor() const
{
    StdBase::MInternalUnits& units = StdBase::MInternalUnits::GetInstance();
    return float(1.0 / StdBase::MInternalUnits::Get() / units.GetConversionFactor());
}

void RPParametersMeasurementDistance::SetFillColour(uint32_t colorref)
{
    m_fill.red = float(colorref & 0xFFu) / 255.0f;
    m_fill.green = float(colorref >> 8 & 0xFFu) / 255.0f;
    m_fill.blue = float(colorref >> 16 & 0xFFu) / 255.0f;
}

MColor RPParametersAnnotations::GetLineColour() const { return MEASURE_PREFERENCE(annoArrowColor); }
MColor RPParametersAnnotations::GetTextColour() const { return MEASURE_PREFERENCE(annoColorText); }
const MFontMillimeters& RPParametersAnnotations::GetDefaultFont() const { return MEASURE_PREFERENCE(annoTextFont); }
int32_t RPParametersAnnotations::GetArrowStyle() const { return MEASURE_PREFERENCE(annoArrows); }
double RPParametersAnnotations::GetArrowWidth() const { return InternalSize(MEASURE_PREFERENCE(annoArrowWidth)); }
double RPParametersAnnotations::GetArrowHeight() const { return InternalSize(MEASURE_PREFERENCE(annoArrowHeight)); }

#undef MEASURE_PREFERENCE

} // namespace Measure
