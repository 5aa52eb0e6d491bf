#pragma once
// The support parameter set: every value the support generation reads when it builds a
// support surface, for all support types at once, as one value record of 24 blocks; and
// the selection parameters that choose the surfaces and their support types. Both are
// plain values: copies copy every member (the lattice text by content) and equality
// compares every member.
//
// Lengths are int32 internal units, not millimetres; a few lengths are floats in internal
// units (cone radii and spacings, post-processing sizes, hatching-level overlaps); angles are
// degrees. A default of d mm is taken from the internal-unit scale when the record is
// constructed (the integer part of the scale times d, truncated for integer members); a new
// scale does not rescale records that exist.
#include <cstdint>
#include <string>

class MFile;

// ---------------------------------------------------------------- embedded blocks

// Teeth at the upper and lower edge of a support wall. Defaults A are the teeth of walls
// built from hatches and lines; defaults B the teeth of gussets.
struct SupportToothParameters {
    enum ToothPosition : int16_t { Free = 0, Cross = 1, Middle = 2 };
    SupportToothParameters();  // defaults A
    void SetDefaultsA();
    void SetDefaultsB();
    bool operator==(const SupportToothParameters&) const = default;

    bool LowerOn;
    int32_t LowerHeight;
    int32_t LowerBaseLength;
    int32_t LowerBaseInterval;
    int32_t LowerTopLength;
    bool UpperOn;
    bool SameAsUpper;
    int32_t UpperHeight;
    int32_t UpperBaseLength;
    int32_t UpperBaseInterval;
    int32_t UpperTopLength;
    int32_t UpperWaistOffset;
    int32_t LowerWaistOffset;
    int32_t UpperZShift;
    int32_t LowerZShift;
    int16_t Position;  // a ToothPosition
    bool FullTooth;
};

struct SupportPerforationDiamondParameters {
    SupportPerforationDiamondParameters();
    bool operator==(const SupportPerforationDiamondParameters&) const = default;

    int32_t MaximumWidth;
    int32_t BeamThickness;
    int32_t BeamHeight;
    float Angle;
};

struct SupportPerforationRectangularParameters {
    SupportPerforationRectangularParameters();
    bool operator==(const SupportPerforationRectangularParameters&) const = default;

    int32_t Width;
    int32_t Height;
    int32_t Interval;
    int32_t FullOrNumber;
    uint16_t Number;
    bool ExtendHatching;
};

// Openings cut into support walls; both shapes are kept, "Shape" says which applies.
struct SupportPerforationParameters {
    enum PerforationShape : int16_t { Diamond = 0, Rectangular = 1 };
    SupportPerforationParameters();
    bool operator==(const SupportPerforationParameters&) const = default;

    bool On;
    int16_t Shape;  // a PerforationShape
    int32_t SolidHeight;
    SupportPerforationDiamondParameters diamond;
    SupportPerforationRectangularParameters rectangular;
};

struct SupportGussetBorderParameters {
    SupportGussetBorderParameters();
    bool operator==(const SupportGussetBorderParameters&) const = default;

    bool GussetBorder;
    int32_t GussetBorderLength;
    int32_t GussetBorderInterval;
    int32_t GussetBorderNotch;
    float GussetBorderAngle;
};

struct SupportHatchingLevelsParameters {
    SupportHatchingLevelsParameters();
    bool operator==(const SupportHatchingLevelsParameters&) const = default;

    int32_t NumberOfLevels;
    float HatchingFactor;
    int32_t LevelHeight;
    float IntermediateOverlap;
    float IntermediateSolidHeight;
};

struct SupportHatchingConditionParameters {
    SupportHatchingConditionParameters();
    bool operator==(const SupportHatchingConditionParameters&) const = default;

    bool Enabled;
    int32_t Condition;
    int32_t Dimension;
    int32_t HatchingX;
    int32_t HatchingY;
};

// ---------------------------------------------------------------- blocks of the set

struct SupportCommonParameters {
    SupportCommonParameters();
    bool operator==(const SupportCommonParameters&) const = default;

    int32_t FilterShortSegments;
    // Walls that end HangLength below their surface instead of on the platform; the stored
    // tags keep their older names.
    bool UseHangLength;
    int32_t HangLength;
};

// Wall thickness by area; the defaults are fixed numbers, not scaled.
struct SupportThicknessParameters {
    SupportThicknessParameters();
    bool operator==(const SupportThicknessParameters&) const = default;

    bool ThicknessEnabled;
    int32_t UpperTeethAreaThickness;
    int32_t MiddleAreaThickness;
    int32_t LowerTeethAreaThickness;
};

struct SupportBlockParameters {
    static constexpr int kConditions = 4;
    SupportBlockParameters();
    bool operator==(const SupportBlockParameters&) const = default;

    bool Border;
    int32_t XHatching;
    int32_t YHatching;
    int32_t Offset;
    int32_t XShift;
    int32_t YShift;
    bool Fragment;
    int32_t FragmentX;
    int32_t FragmentY;
    int32_t FragmentSize;
    bool FragmentBorders;
    bool UnperforatedBorder;
    int32_t UnperforatedOffset;
    float HatchOrientation;
    bool BorderClearance;
    int32_t BorderClearanceOffset;
    bool BorderUseHatchDistance;
    float BorderTresholdAngle;
    SupportPerforationParameters perforation;
    SupportToothParameters tooth;
    SupportToothParameters toothBorder;
    SupportGussetBorderParameters gussetBorder;
    // Values without element: never read or written as XML, but copied and compared.
    float reservedFloat0, reservedFloat1, reservedFloat2, reservedFloat3;
    int32_t reservedInt0, reservedInt1, reservedInt2;
    SupportHatchingLevelsParameters hatchingLevels;
    SupportHatchingConditionParameters hatchingConditions[kConditions];
};

struct SupportContourParameters {
    SupportContourParameters();
    bool operator==(const SupportContourParameters&) const = default;

    int32_t Offset;
    int32_t HatchOffset;
    SupportToothParameters tooth;
};

// The line support and the special line support: two members of the set of this type.
struct SupportLineParameters {
    enum LineSync : int16_t { Off = 0, On = 1, Between = 2 };
    SupportLineParameters();
    bool operator==(const SupportLineParameters&) const = default;

    uint16_t Sensitivity;
    bool SensitivityForced;
    bool PointArrayEnabled;
    int32_t PointArrayInterval;
    bool Automatic;
    int32_t Interval;
    int32_t Length;
    int32_t RibLength;
    int32_t Offset;
    bool Reinforced;
    bool CrossLineTeeth;
    bool CrossLineSunkenEnabled;
    int32_t CrossLineSunkenDistance;
    int16_t Sync;  // a LineSync
    SupportPerforationParameters perforation;
    SupportToothParameters tooth;
    SupportToothParameters crossLineTooth;
};

struct SupportWebParameters {
    SupportWebParameters();
    bool operator==(const SupportWebParameters&) const = default;

    uint16_t NumberOfRibs;
    bool Automatic;
    int32_t Radius;
    int32_t Offset;
    int32_t Hatching;
    SupportToothParameters tooth;
};

struct SupportPointParameters {
    SupportPointParameters();
    bool operator==(const SupportPointParameters&) const = default;

    uint16_t NumberOfRibs;
    int32_t Offset;
    int32_t ContactLength;
    int32_t Length;
    float Surface;
    float ContactAngle;
    bool ContactAngleEnabled;
    int32_t ContactEdge;
    int32_t NumberOfSunkenRibs;
    int32_t SunkenDistance;
    bool Automatic;
    bool Reinforced;
    bool FullContact;
    SupportToothParameters tooth;
};

struct SupportGussetParameters {
    SupportGussetParameters();
    bool operator==(const SupportGussetParameters&) const = default;

    int32_t Interval;
    bool ReinforceCorners;
    bool Automatic;
    int32_t MaxLength;
    int32_t MinLength;
    int32_t NotchDistance;
    int32_t Offset;
    float Angle;
    bool RemoteWalls;
    SupportToothParameters tooth;  // defaults B
};

struct SupportCombinedParameters {
    SupportCombinedParameters();
    bool operator==(const SupportCombinedParameters&) const = default;

    bool PreferBlock;
    bool GussetOn;
    bool LineOn;
    bool BlockOn;
};

struct SupportLowestLineParameters {
    SupportLowestLineParameters();
    bool operator==(const SupportLowestLineParameters&) const = default;

    bool Enable;
    int32_t Type;
    int32_t Interval;
    bool FilterLengthEnabled;
    int32_t FilterLength;
    bool FilterSegmentsEnabled;
    int32_t FilterSegments;
};

struct SupportAngulatedParameters {
    SupportAngulatedParameters();
    bool operator==(const SupportAngulatedParameters&) const = default;

    int32_t Top;
    int32_t Bottom;
    int32_t ShiftX;
    int32_t ShiftY;
    bool Enabled;
    int32_t DraftX;
    int32_t DraftY;
    int32_t CenterX;
    int32_t CenterY;
    double XAngleDegrees;
    double YAngleDegrees;
    int32_t Type;
};

struct SupportGapParameters {
    SupportGapParameters();
    bool operator==(const SupportGapParameters&) const = default;

    bool Enabled;
    int32_t UpperGap;
    int32_t LowerGap;
    int32_t InnerGap;
    bool Uniform;
    int32_t Variance;
};

struct SupportRadiusParameters {
    SupportRadiusParameters();
    bool operator==(const SupportRadiusParameters&) const = default;

    int32_t SelectionType;
    bool BorderEnabled;
    int32_t BorderReach;
    int32_t BorderHeight;
    int32_t BorderSpacing;
    int32_t BorderMinimumHeight;
    bool BorderIn;
    bool BorderOut;
    bool InternalEnabled;
    int32_t InternalReach;
    int32_t InternalHeight;
    int32_t InternalSpacing;
    int32_t InternalMinimumHeight;
    int32_t BroadenSmallerThan;
    int32_t BroadenReach;
    int32_t BroadenHeight;
    int32_t BroadenSpacing;
    int32_t BroadenMinimumHeight;
};

struct SupportSurfaceOffsetParameters {
    SupportSurfaceOffsetParameters();
    bool operator==(const SupportSurfaceOffsetParameters&) const = default;

    int32_t UpperOffset;
    int32_t LowerOffset;
    int32_t WallOffset;
    int32_t NoSupportOffsetTreshold;
    int32_t VerticalWallOffset;
};

struct SupportVolumeOffsetParameters {
    SupportVolumeOffsetParameters();
    bool operator==(const SupportVolumeOffsetParameters&) const = default;

    int32_t XYOffset;
    int32_t Direction;
};

struct SupportVolumeFragmentationParameters {
    SupportVolumeFragmentationParameters();
    bool operator==(const SupportVolumeFragmentationParameters&) const = default;

    bool Fragmentate;
    int32_t DistanceX;
    int32_t DistanceY;
    int32_t GapWidth;
    float RotationAngle;
};

struct SupportAdvancedGussetParameters {
    SupportAdvancedGussetParameters();
    bool operator==(const SupportAdvancedGussetParameters&) const = default;

    int32_t Interval;
    float Angle;
    int32_t Notch;
    int32_t Length;
    bool Reinforced;
    int32_t ReinforcementInterval;
    int32_t ReinforcementSpan;
    int32_t ReinforcementZMinimum;
    int32_t AngulationTop;
    float AngulationAngle;
    bool TrimEnabled;
    SupportToothParameters tooth;  // defaults B
};

struct SupportLocalMinimaParameters {
    SupportLocalMinimaParameters();
    bool operator==(const SupportLocalMinimaParameters&) const = default;

    uint16_t LocalMinima;
};

struct SupportReinforcementLineParameters {
    SupportReinforcementLineParameters();
    bool operator==(const SupportReinforcementLineParameters&) const = default;

    int32_t Height;
};

struct SupportSolidBorderParameters {
    SupportSolidBorderParameters();
    bool operator==(const SupportSolidBorderParameters&) const = default;

    bool DrawSolidBorders;
};

struct SupportTeethSynchronizationParameters {
    SupportTeethSynchronizationParameters();
    bool operator==(const SupportTeethSynchronizationParameters&) const = default;

    bool TeethSynchronization;
};

// Radii and spacings are floats in internal units; the two lowest-line values are fixed
// numbers whatever the scale.
struct SupportConeParameters {
    SupportConeParameters();
    bool operator==(const SupportConeParameters&) const = default;

    float RadiusTop;
    float RadiusBottom;
    float Angle;
    float XSpacing;
    float YSpacing;
    int32_t Direction;
    int32_t RadiusBottomCheck;
    int32_t LowestLineInterval;
    int32_t LowestLineFilterLength;
    bool LowestLineEnabled;
    bool LocalMinimaCheck;
    bool PreviewNeeded;
};

struct SupportPostProcessingParameters {
    SupportPostProcessingParameters();
    bool operator==(const SupportPostProcessingParameters&) const = default;

    bool ShellCheck;
    float WallThickness;
    float DetailSize;
    bool LatticeCheck;
    uint8_t reservedByte;  // without element, like the block's reserved values
    float LatticeX;
    float LatticeY;
    float LatticeZ;
    std::wstring LatticeStructure;
};

// ---------------------------------------------------------------- the set

struct SupportBuildParameters {
    bool operator==(const SupportBuildParameters&) const = default;

    SupportCommonParameters common;
    SupportThicknessParameters thickness;
    SupportBlockParameters block;
    SupportContourParameters contour;
    SupportLineParameters line;
    SupportWebParameters web;
    SupportPointParameters point;
    SupportGussetParameters gusset;
    SupportCombinedParameters combined;
    SupportLowestLineParameters lowestLine;
    SupportAngulatedParameters angulation;
    SupportGapParameters gap;
    SupportRadiusParameters radius;
    SupportSurfaceOffsetParameters surfaceOffset;
    SupportVolumeOffsetParameters volumeOffset;
    SupportVolumeFragmentationParameters volumeFragmentation;
    SupportAdvancedGussetParameters advancedGusset;
    SupportLocalMinimaParameters localMinima;
    SupportReinforcementLineParameters reinforcementLine;
    SupportSolidBorderParameters solidBorder;
    SupportTeethSynchronizationParameters teethSynchronization;
    SupportConeParameters cone;
    SupportPostProcessingParameters postProcessing;
    SupportLineParameters specialLine;
};

// ---------------------------------------------------------------- selection

// Areas are floats in square internal units.
struct SupportSelectionParameters {
    SupportSelectionParameters();
    bool operator==(const SupportSelectionParameters&) const = default;

    float SelectionAngle;
    float MaximumAreaForRejection;
    float MinimumSelfSupportForRejection;
    float MaximumAreaForPointSupport;
    float ToleranceSlendernessForWebSupport;
    int32_t MinimalReinforcementHeightPoint;
    float MinimalSlendernessForLineSupport;
    int32_t MaximalWidthLineSupport;
    int32_t MinimalReinforcementHeightLine;
    bool MaximalSupportHeightEnabled;
    int32_t MaximalSupportHeight;
    bool PlatformSupportOnly;
    int32_t PlatformSupportType;
    bool AutomergeSurfaces;
    int32_t VerticalWallOffset;
    int32_t SharpEdgeFilter;
    int32_t MaximalGussetWallDistance;
    int32_t MinimalGussetSurfaceHeight;
    bool NoneTresholdEnabled;
    int32_t NoneTreshold;
    bool PointTresholdEnabled;
    int32_t PointTreshold;
    bool Block;
    bool Line;
    bool Gusset;
    bool Web;
    bool Contour;
    bool Point;
    bool PointSpecial;
    bool LineSpecial;
    bool Combi;
    bool TeethAtPlatform;
    int32_t SolidHeight;
};

// Puts the defaults into a selection record, as a new one has them.
void SetDefaultSupportSelectionParameters(SupportSelectionParameters& selection);

// The post-processing block in a binary support archive, at the file's position: the two
// flags as single bytes, the five sizes and the UTF-16 length of the lattice text as 4-byte
// values in the file's byte order, then the text's UTF-16 units as they are (little-endian).
// The value without element is not stored. Both answer the number of bytes transferred, 0
// when the file refused or ended early; a failed read leaves the block as it was. A flag byte
// other than 0 or 1 and a size that is not a finite number are refused by the reader, and
// the writer refuses such sizes, so that every block read writes back to the same bytes
// (the text to the same bytes unless it held an unpaired surrogate, which reads as U+FFFD).
unsigned ReadSupportPostProcessingSection(MFile& file, SupportPostProcessingParameters& section);
unsigned WriteSupportPostProcessingSection(MFile& file, const SupportPostProcessingParameters& section);

// The conversion of one 4-byte value of that block between byte-order codes that differ
// by `difference`: the bit of value 2 exchanges the two 16-bit halves, the bit of value 1
// the two bytes of each half. Its own inverse.
uint32_t ConvertSupportSectionValue(uint32_t value, unsigned difference);
