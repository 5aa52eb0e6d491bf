/*
 * Supplies the defaults of the segmentation and triangulation settings, converts lengths between
 * millimetres and internal units, and passes log texts on. The chord length drives two
 * segmentation values, so SetChordLength stores it and derives both; the millimetre setter and
 * SetChordDivisor go through it. CopyFrom copies the stored and the derived values together.
 */
#include "cad/core/MCADParameters.h"

#include <cmath>

#include "base/logging/MLogPlugIn.h"
#include "common/MInternalUnits.h"

namespace {
// The unit scale as a whole number, as the millimetre conversions use it.
double CadUnitScale()
{
    // The rounded scale must not be 0, because the millimetre getters divide by it.
    return std::round(StdBase::MInternalUnits::Get());
}
} // namespace

void MCADOption::LogWarning(const wchar_t* text) const
{
    // Without a plug-in, or with logging switched off, the text is dropped silently.
    if (m_logEnabled && m_logPlugIn)
        m_logPlugIn->Warning(text);
}

void MCADOption::LogError(const wchar_t* text) const
{
    if (m_logEnabled && m_logPlugIn)
        m_logPlugIn->Error(text);
}

void MCADSegmentationParameters::Reset()
{
    m_angle = 0.3490658503988659;
    m_maxLength = 500000.0;
    m_flag = true;
    m_segmentLength = 1000.0;
    m_pointTolerance = 3.140185e-14;
    m_distance3D = 1.732;
    m_projection.Reset();
}

void MCADTriangulationParameters::Reset()
{
    MCADOption::Reset();
    // Kept as a separate step so that the triangulation defaults can be restored without resetting
    // the MCADOption part.
    ResetTriangulation();
}

void MCADTriangulationParameters::ResetTriangulation()
{
    m_colourFallbacks = true;
    // A default colour has all components at -1, which means no colour.
    for (MCADColour& c : m_colours)
        c = MCADColour();
    m_advancedCorrection = true;
    m_triangleColours = true;
    m_surfaceColours = true;
    m_vertexColours = true;
    m_surfaceColourMask = L"CadImportColorsSurfaces";
    m_triangleColourMask = L"MainTriangleColors";
    m_vertexColourMask = L"MainVertexColors";
    m_optionCount = 0;
    m_outputSurface = nullptr;
    m_maxTriangles = 5000000;
    m_limitMedium = 1000000;
    m_maxGenerations = 10;
    m_refine = true;
    m_chordLength = 1234.0;
    m_chordDivisor = 1.0;
    m_projectionDivisor = 8.0;
    // Brings its own segment length of 1000; the value is not derived from m_chordLength until
    // SetChordLength runs.
    m_segmentation.Reset();
    m_optionB = true;
    m_vertexTolerance = 3.140185e-7;
    m_edgeTolerance = 3.140185e-7;
    m_analysisTolerance = 1e-7;
    m_maxAngle = 45.0;
    m_angleTolerance = 0.0008726646259971648;
    m_reverse = true;
    m_optionC = true;
    m_optionD = false;
    m_optionText.clear();
    m_applyColour = true;
    m_storeTrimmingCurves = true;
    m_method = 1;
    m_optionF = false;
    m_borderSegmentMode = 2;
    m_useLoopDirection = true;
}

void MCADTriangulationParameters::SetChordLength(const double& length)
{
    m_chordLength = length;
    // With length 800, chord divisor 4 and projection divisor 8, the segment length becomes 200
    // and the maximum distance 100. The distance uses the undivided length, so the chord divisor
    // does not affect it.
    m_segmentation.SetSegmentLength(m_chordDivisor == 1.0 ? length : length / m_chordDivisor);
    m_segmentation.SetMaxDistance(m_chordLength / m_projectionDivisor);
}

// The stored length is a whole number of internal units, so reading it back can differ: at a scale
// of 1000, 1.2344 becomes 1234 and returns as 1.234.
void MCADTriangulationParameters::SetChordLengthMm(double millimetres)
{
    // std::round rounds halves away from zero.
    SetChordLength(std::round(millimetres * CadUnitScale()));
}

double MCADTriangulationParameters::GetChordLengthMm() const
{
    return GetChordLength() / CadUnitScale();
}

void MCADTriangulationParameters::SetChordDivisor(double divisor)
{
    if (divisor == m_chordDivisor)
        return;
    m_chordDivisor = divisor;
    // Sets the same length again so that the segment length follows the new divisor. The argument
    // is a reference to m_chordLength itself, which works because SetChordLength merely assigns it
    // to itself.
    SetChordLength(m_chordLength);
}

double MCADTriangulationParameters::GetMaxSegmentLengthMm() const
{
    return m_segmentation.GetMaxLength() / CadUnitScale();
}

void MCADTriangulationParameters::SetMaxSegmentLengthMm(double millimetres)
{
    // Not rounded to whole units, unlike the chord length.
    m_segmentation.SetMaxLength(millimetres * CadUnitScale());
}

// Copies field by field, so a new setting has to be added here too or it keeps its old value in
// the target.
void MCADTriangulationParameters::CopyFrom(const MCADTriangulationParameters& other)
{
    if (&other == this)
        return;
    CopyOptionFrom(other);
    m_colourFallbacks = other.m_colourFallbacks;
    for (int i = 0; i < 4; ++i)
        m_colours[i] = other.m_colours[i];
    m_advancedCorrection = other.m_advancedCorrection;
    m_triangleColours = other.m_triangleColours;
    m_surfaceColours = other.m_surfaceColours;
    m_vertexColours = other.m_vertexColours;
    m_surfaceColourMask = other.m_surfaceColourMask;
    m_triangleColourMask = other.m_triangleColourMask;
    m_vertexColourMask = other.m_vertexColourMask;
    m_optionCount = other.m_optionCount;
    // Copies the pointer, so both objects then refer to the same surface.
    m_outputSurface = other.m_outputSurface;
    m_maxTriangles = other.m_maxTriangles;
    m_limitMedium = other.m_limitMedium;
    m_maxGenerations = other.m_maxGenerations;
    m_refine = other.m_refine;
    m_chordLength = other.m_chordLength;
    m_chordDivisor = other.m_chordDivisor;
    m_projectionDivisor = other.m_projectionDivisor;
    // Carries the derived segment length and maximum distance along, so SetChordLength need not
    // run after the copy.
    m_segmentation = other.m_segmentation;
    m_optionB = other.m_optionB;
    m_vertexTolerance = other.m_vertexTolerance;
    m_edgeTolerance = other.m_edgeTolerance;
    m_analysisTolerance = other.m_analysisTolerance;
    m_maxAngle = other.m_maxAngle;
    m_angleTolerance = other.m_angleTolerance;
    m_reverse = other.m_reverse;
    m_optionC = other.m_optionC;
    m_optionD = other.m_optionD;
    m_optionText = other.m_optionText;
    m_applyColour = other.m_applyColour;
    m_optionE = other.m_optionE;
    m_storeTrimmingCurves = other.m_storeTrimmingCurves;
    m_method = other.m_method;
    m_optionF = other.m_optionF;
    m_borderSegmentMode = other.m_borderSegmentMode;
    m_useLoopDirection = other.m_useLoopDirection;
}
