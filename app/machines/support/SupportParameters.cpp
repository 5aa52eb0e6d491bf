/*
 * Holds one table of elements, members and defaults per support record and drives construction,
 * reading and writing from it. Constructors run a table through ResetBlock, an adapter's HandleTag
 * looks a child element up in it, and Write walks it in order. Embedded records are Nested
 * entries, which make a further adapter for the inner record and the matching part of the
 * reference, so comparison goes down level by level. A Block specialization has to stand before
 * the first code that uses it, so inner records come before the records that embed them.
 */
#include "machines/support/SupportParameters.h"

#include "machines/support/MSaxSupportParameters.h"
#include "machines/fields/ParameterFields.h"

using namespace MachineLayer::Fields;

namespace {

constexpr Default kTrue = Fixed(1);

// Per record: its element, whether it accepts that element as a child too, whether it writes
// its element when it equals its reference (the set: an empty element), and its fields in
// the order of writing.
template <class R>
struct Block;

// A block inside the set: its element is the parent's business, and it writes nothing at
// all when it equals its reference.
struct PlainBlock {
    // alwaysWritten matters only when a reference is bound: without one nothing counts as equal
    // and the element is written in full. With ownTag false, a ToothParameters element inside
    // another is unknown and skipped.
    static constexpr bool ownTag = false, alwaysWritten = false;
};

// Puts the table's defaults into the record, embedded records included. The variant picks between
// the two values of a Value2 entry: 0 gives a tooth LowerHeight of 1.5 mm, 1 gives 0.5 mm.
template <class S>
void ResetBlock(S& record, int variant)
{
    ResetRecord<S>(Block<S>::fields, record, variant);
}

// An embedded block, read and written through its own adapter bound to the same member of
// the live and the reference record; `variant` picks the embedded record's default set.
template <auto M>
constexpr Field<RecordOf<M>> Nested(const wchar_t* tag, int variant = 0)
{
    using R = RecordOf<M>;
    using S = TypeOf<M>;
    // The functions stored in a field cannot capture anything, so the variant travels in the
    // field's own default slots and comes back as f.a.value. The int passed to the reset is
    // ignored: the embedded record takes the variant fixed here, whatever set its owner is reset
    // to.
    return {tag,
            Use::ReadWrite,
            Fixed(variant),
            Fixed(variant),
            {},
            [](const Field<R>& f, R& x, int) { ResetBlock(x.*M, int(f.a.value)); },
            [](const Field<R>& f, ReadContext<R>& c) {
                // Both pointers go to the same member, so the inner adapter compares and copies
                // like with like. The reference is tested first because a member of a null record
                // cannot be addressed. The tag is passed on, as one record type can stand under
                // several names, such as ToothParameters and ToothBorderParameters.
                c.reader.PushTagHandlerHelper(
                    new MSaxSupportParameters<S>(&(c.live.*M), c.reference ? &(c.reference->*M) : nullptr, f.tag));
                return true;
            },
            nullptr,
            [](const Field<R>& f, MSAXWriter& w, const R& x, const R* reference) {
                // The inner adapter decides for itself whether anything is written, so no
                // comparison function is set above. The cast serves the constructor alone; Write
                // does not change the record.
                return MSaxSupportParameters<S>(const_cast<S*>(&(x.*M)), reference ? &(reference->*M) : nullptr, f.tag)
                    .Write(w);
            }};
}

// A word's place is its stored value: Free is 0, Cross 1 and Middle 2. Inserting a word anywhere
// but at the end would change the words of stored values, and a 3 has no word, so Write answers
// false.
constexpr const wchar_t* kPositionWords[] = {L"Free", L"Cross", L"Middle"};
constexpr const wchar_t* kShapeWords[] = {L"Diamond", L"Rectangular"};
constexpr const wchar_t* kSyncWords[] = {L"Off", L"On", L"Between"};

// Only the two gusset records ask for the second value of each pair; the other records that embed
// teeth start from the first.
template <>
struct Block<SupportToothParameters> : PlainBlock {
    using R = SupportToothParameters;
    // Used when an adapter is made without a tag. Nested entries pass their own, so renaming an
    // element inside the set means changing the owner's table as well.
    static constexpr const wchar_t* tag = L"ToothParameters";
    // SameAsUpper starts on, yet the first set has 0.4 mm for LowerTopLength and 0.1 mm for
    // UpperTopLength: nothing here copies one side to the other, and both are stored.
    static constexpr Field<R> fields[] = {
        Value<&R::LowerOn>(L"LowerOn", kTrue),
        Value2<&R::LowerHeight>(L"LowerHeight", Mm(1.5), Mm(0.5)),
        Value2<&R::LowerBaseLength>(L"LowerBaseLength", Mm(1.5), Mm(0.5)),
        Value2<&R::LowerBaseInterval>(L"LowerBaseInterval", Mm(0.2), Mm(0.5)),
        Value2<&R::LowerTopLength>(L"LowerTopLength", Mm(0.4), Mm(0.5)),
        Value<&R::UpperOn>(L"UpperOn", kTrue),
        Value<&R::SameAsUpper>(L"SameAsUpper", kTrue),
        Value2<&R::UpperHeight>(L"UpperHeight", Mm(1.5), Mm(0.5)),
        Value2<&R::UpperBaseLength>(L"UpperBaseLength", Mm(1.5), Mm(0.5)),
        Value2<&R::UpperBaseInterval>(L"UpperBaseInterval", Mm(0.2), Mm(0.5)),
        Value2<&R::UpperTopLength>(L"UpperTopLength", Mm(0.1), Mm(0.5)),
        Value<&R::UpperWaistOffset>(L"UpperWaistOffset"),
        Value<&R::LowerWaistOffset>(L"LowerWaistOffset"),
        Value<&R::UpperZShift>(L"UpperZShift"),
        Value<&R::LowerZShift>(L"LowerZShift"),
        Word<&R::Position>(L"Position", kPositionWords),
        Value<&R::FullTooth>(L"FullTooth"),
    };
};

template <>
struct Block<SupportPerforationDiamondParameters> : PlainBlock {
    using R = SupportPerforationDiamondParameters;
    static constexpr const wchar_t* tag = L"PerforationDiamondParameters";
    static constexpr Field<R> fields[] = {
        Value<&R::BeamThickness>(L"BeamThickness", Mm(1.2)),
        Value<&R::BeamHeight>(L"BeamHeight", Mm(1)),
        Value<&R::Angle>(L"Angle", Fixed(60)),
        Value<&R::MaximumWidth>(L"MaximumWidth", Mm(20)),
    };
};

template <>
struct Block<SupportPerforationRectangularParameters> : PlainBlock {
    using R = SupportPerforationRectangularParameters;
    static constexpr const wchar_t* tag = L"PerforationRectangularParameters";
    // Number is a count and takes Fixed(1); Mm(1) would store one millimetre in internal units
    // instead.
    static constexpr Field<R> fields[] = {
        Value<&R::Width>(L"Width", Mm(2)),
        Value<&R::Height>(L"Height", Mm(2)),
        Value<&R::Interval>(L"Interval", Mm(2)),
        Value<&R::FullOrNumber>(L"FullOrNumber"),
        Value<&R::Number>(L"Number", Fixed(1)),
        Value<&R::ExtendHatching>(L"ExtendHatching"),
    };
};

template <>
struct Block<SupportPerforationParameters> : PlainBlock {
    using R = SupportPerforationParameters;
    static constexpr const wchar_t* tag = L"PerforationParameters";
    // Both shapes are stored whatever Shape says, so switching the shape back finds the earlier
    // values.
    static constexpr Field<R> fields[] = {
        Value<&R::On>(L"On"),
        Word<&R::Shape>(L"Shape", kShapeWords),
        Value<&R::SolidHeight>(L"SolidHeight", Mm(3)),
        Nested<&R::diamond>(L"PerforationDiamondParameters"),
        Nested<&R::rectangular>(L"PerforationRectangularParameters"),
    };
};

template <>
struct Block<SupportGussetBorderParameters> : PlainBlock {
    using R = SupportGussetBorderParameters;
    static constexpr const wchar_t* tag = L"GussetBorderParameters";
    // A surface that differs from its part only in GussetBorderNotch stores that one value, inside
    // GussetBorderParameters, BlockParameters and BuildParameters.
    static constexpr Field<R> fields[] = {
        Value<&R::GussetBorder>(L"GussetBorder"),
        Value<&R::GussetBorderLength>(L"GussetBorderLength", Mm(10)),
        Value<&R::GussetBorderInterval>(L"GussetBorderInterval", Mm(5)),
        Value<&R::GussetBorderNotch>(L"GussetBorderNotch", Mm(1)),
        Value<&R::GussetBorderAngle>(L"GussetBorderAngle", Fixed(45)),
    };
};

template <>
struct Block<SupportHatchingLevelsParameters> : PlainBlock {
    using R = SupportHatchingLevelsParameters;
    static constexpr const wchar_t* tag = L"HatchingLevelsParameters";
    static constexpr Field<R> fields[] = {
        Value<&R::NumberOfLevels>(L"NumberOfLevels", Fixed(1)),
        Value<&R::HatchingFactor>(L"HatchingFactor", Fixed(1.5)),
        Value<&R::LevelHeight>(L"LevelHeight", Mm(20)),
        Value<&R::IntermediateOverlap>(L"IntermediateOverlap", Mm(20)),
        Value<&R::IntermediateSolidHeight>(L"IntermediateSolidHeight", Mm(20)),
    };
};

template <>
struct Block<SupportHatchingConditionParameters> : PlainBlock {
    using R = SupportHatchingConditionParameters;
    // Singular, unlike the wrapper's HatchingConditionParameters: the names differ by one letter
    // and are separate entries of the block's table.
    static constexpr const wchar_t* tag = L"HatchingConditionParameter";
    static constexpr Field<R> fields[] = {
        Value<&R::Enabled>(L"Enabled"),
        Value<&R::Condition>(L"Condition"),
        Value<&R::Dimension>(L"Dimension"),
        Value<&R::HatchingX>(L"HatchingX", Mm(6)),
        Value<&R::HatchingY>(L"HatchingY", Mm(6)),
    };
};

// The block's four hatching conditions: a plain wrapper element, written in full only without
// reference (a surface never stores them, it keeps its part's); each condition element read
// goes to the next condition, and those beyond the fourth are skipped.
using BlockRecord = SupportBlockParameters;
using Condition = SupportHatchingConditionParameters;

constexpr Field<BlockRecord> ConditionsWrapper()
{
    // Reading accepts the wrapper without pushing an adapter, so the block's own adapter goes on
    // receiving the elements inside it; that is why the condition element is an entry of the
    // block's table. A condition placed directly under BlockParameters is read the same way.
    return {L"HatchingConditionParameters",
            Use::ReadWrite,
            {},
            {},
            {},
            [](const Field<BlockRecord>&, BlockRecord& x, int) {
                // All conditions are reset here, because the entry for the single element has no
                // reset function.
                for (Condition& c : x.hatchingConditions)
                    ResetBlock(c, 0);
            },
            [](const Field<BlockRecord>&, ReadContext<BlockRecord>&) { return true; },
            nullptr,
            [](const Field<BlockRecord>& f, MSAXWriter& w, const BlockRecord& x, const BlockRecord* reference) {
                // True, because leaving the conditions out is no failure; false would make the
                // block's Write report one.
                if (reference)
                    return true;
                w.WriteStartTag(f.tag);
                bool ok = true;
                // Disabled conditions are written too, since a condition is known only by its
                // place: leaving out the second would make the third be read as the second. The
                // null reference makes each one go out in full. The first failure ends the loop,
                // but the wrapper is still closed.
                for (const Condition& c : x.hatchingConditions)
                    if (!(ok = MSaxSupportHatchingConditionParameters(const_cast<Condition*>(&c), nullptr).Write(w)))
                        break;
                w.WriteEndTag(f.tag);
                return ok;
            }};
}

constexpr Field<BlockRecord> ConditionElement()
{
    // Takes its name from the condition's own table, so the two stay in step. It is read-only
    // because the wrapper's entry does the writing.
    return {Block<Condition>::tag,
            Use::ReadOnly,
            {},
            {},
            {},
            nullptr,
            [](const Field<BlockRecord>&, ReadContext<BlockRecord>& c) {
                // Bounds the array index. Refusing the element makes the reader skip its content
                // as well; accepting it without an adapter would hand that content to the block's
                // adapter.
                if (c.counter >= BlockRecord::kConditions)
                    return false;
                // The count belongs to the block's adapter, not to the wrapper: a second wrapper
                // inside the same BlockParameters goes on where the first ended, while a repeated
                // BlockParameters has a new adapter and starts again at 0.
                const int i = c.counter++;
                // The same index is used in both records, so the third condition read starts as a
                // copy of the reference's third.
                c.reader.PushTagHandlerHelper(new MSaxSupportHatchingConditionParameters(
                    &c.live.hatchingConditions[i], c.reference ? &c.reference->hatchingConditions[i] : nullptr));
                return true;
            },
            nullptr,
            nullptr};
}

template <>
struct Block<SupportBlockParameters> : PlainBlock {
    using R = SupportBlockParameters;
    static constexpr const wchar_t* tag = L"BlockParameters";
    // The Unnamed entries carry a default but no element name, so files neither set nor show them.
    // The spelling BorderTresholdAngle is what files hold; under another one the value would be
    // skipped as unknown.
    static constexpr Field<R> fields[] = {
        Value<&R::XHatching>(L"XHatching", Mm(6)),
        Value<&R::YHatching>(L"YHatching", Mm(6)),
        Value<&R::XShift>(L"XShift"),
        Value<&R::YShift>(L"YShift"),
        Value<&R::Border>(L"Border", kTrue),
        Value<&R::Offset>(L"Offset", Mm(0.3)),
        Value<&R::Fragment>(L"Fragment"),
        Value<&R::FragmentX>(L"FragmentX", Mm(60)),
        Value<&R::FragmentY>(L"FragmentY", Mm(60)),
        Value<&R::FragmentSize>(L"FragmentSize", Mm(0.2)),
        Value<&R::UnperforatedBorder>(L"UnperforatedBorder"),
        Value<&R::UnperforatedOffset>(L"UnperforatedOffset"),
        Value<&R::HatchOrientation>(L"HatchOrientation"),
        Value<&R::BorderClearance>(L"BorderClearance"),
        Value<&R::BorderClearanceOffset>(L"BorderClearanceOffset"),
        Value<&R::BorderUseHatchDistance>(L"BorderUseHatchDistance"),
        Value<&R::BorderTresholdAngle>(L"BorderTresholdAngle", Fixed(45)),
        Nested<&R::gussetBorder>(L"GussetBorderParameters"),
        Nested<&R::hatchingLevels>(L"HatchingLevelsParameters"),
        Nested<&R::perforation>(L"PerforationParameters"),
        Nested<&R::tooth>(L"ToothParameters"),
        Nested<&R::toothBorder>(L"ToothBorderParameters"),
        ConditionsWrapper(),
        ConditionElement(),
        Value<&R::FragmentBorders>(L"FragmentBorders"),
        Unnamed<&R::reservedFloat0>(Mm(0.5)),
        Unnamed<&R::reservedFloat1>(Mm(0.8)),
        Unnamed<&R::reservedFloat2>(Fixed(30)),
        Unnamed<&R::reservedFloat3>(Mm(10)),
        Unnamed<&R::reservedInt0>(Fixed(1)),
        Unnamed<&R::reservedInt1>(Fixed(1)),
        Unnamed<&R::reservedInt2>(Fixed(0)),
    };
};

template <>
struct Block<SupportContourParameters> : PlainBlock {
    using R = SupportContourParameters;
    static constexpr const wchar_t* tag = L"ContourParameters";
    static constexpr Field<R> fields[] = {
        Value<&R::Offset>(L"Offset", Mm(0.5)),
        Value<&R::HatchOffset>(L"HatchOffset", Mm(5)),
        Nested<&R::tooth>(L"ToothParameters"),
    };
};

template <>
struct Block<SupportLineParameters> : PlainBlock {
    using R = SupportLineParameters;
    static constexpr const wchar_t* tag = L"LineParameters";
    // Serves both the line and the special line of the set, so an entry added here appears in both
    // elements, with the same default. The cross-line teeth are stored whether CrossLineTeeth is
    // on or off.
    static constexpr Field<R> fields[] = {
        Value<&R::Sensitivity>(L"Sensitivity", Fixed(3)),
        Value<&R::SensitivityForced>(L"SensitivityForced"),
        Value<&R::PointArrayEnabled>(L"PointArrayEnabled"),
        Value<&R::PointArrayInterval>(L"PointArrayInterval"),
        Value<&R::Interval>(L"Interval", Mm(6)),
        Value<&R::Automatic>(L"Automatic", kTrue),
        Value<&R::Length>(L"Length", Mm(6)),
        Value<&R::RibLength>(L"RibLength", Mm(2)),
        Value<&R::Reinforced>(L"Reinforced"),
        Value<&R::CrossLineTeeth>(L"CrossLineTeeth", kTrue),
        Value<&R::Offset>(L"Offset", Mm(0.3)),
        Value<&R::CrossLineSunkenEnabled>(L"CrossLineSunkenEnabled"),
        Value<&R::CrossLineSunkenDistance>(L"CrossLineSunkenDistance"),
        Word<&R::Sync>(L"Sync", kSyncWords),
        Nested<&R::perforation>(L"PerforationParameters"),
        Nested<&R::tooth>(L"ToothParameters"),
        Nested<&R::crossLineTooth>(L"ToothCrossLineParameters"),
    };
};

template <>
struct Block<SupportWebParameters> : PlainBlock {
    using R = SupportWebParameters;
    static constexpr const wchar_t* tag = L"WebParameters";
    // Offset starts at 0.5 mm here but at 0.3 mm for lines and blocks, so a default cannot be
    // carried from one table to another by its name.
    static constexpr Field<R> fields[] = {
        Value<&R::NumberOfRibs>(L"NumberOfRibs", Fixed(3)),
        Value<&R::Automatic>(L"Automatic", kTrue),
        Value<&R::Radius>(L"Radius", Mm(10)),
        Value<&R::Hatching>(L"Hatching", Mm(6)),
        Value<&R::Offset>(L"Offset", Mm(0.5)),
        Nested<&R::tooth>(L"ToothParameters"),
    };
};

template <>
struct Block<SupportPointParameters> : PlainBlock {
    using R = SupportPointParameters;
    static constexpr const wchar_t* tag = L"PointParameters";
    // Automatic is not switched on here, whereas the line, web and gusset tables give it kTrue.
    // Surface is written after the nested teeth, not beside the other plain fields.
    static constexpr Field<R> fields[] = {
        Value<&R::NumberOfRibs>(L"NumberOfRibs", Fixed(2)),
        Value<&R::Automatic>(L"Automatic"),
        Value<&R::Length>(L"Length", Mm(6)),
        Value<&R::Reinforced>(L"Reinforced"),
        Value<&R::Offset>(L"Offset", Mm(0.5)),
        Value<&R::FullContact>(L"FullContact", kTrue),
        Value<&R::ContactLength>(L"ContactLength", Mm(2)),
        Value<&R::ContactAngle>(L"ContactAngle", Fixed(30)),
        Value<&R::ContactAngleEnabled>(L"ContactAngleEnabled", kTrue),
        Value<&R::ContactEdge>(L"ContactEdge"),
        Value<&R::NumberOfSunkenRibs>(L"NumberOfSunkenRibs"),
        Value<&R::SunkenDistance>(L"SunkenDistance", Mm(2)),
        Nested<&R::tooth>(L"ToothParameters"),
        Value<&R::Surface>(L"Surface"),
    };
};

// "Length" carries the maximum length under its older name; it is written, never read.
template <>
struct Block<SupportGussetParameters> : PlainBlock {
    using R = SupportGussetParameters;
    static constexpr const wchar_t* tag = L"GussetParameters";
    // The MaxLength entry brings the default for the shared member, so a new gusset writes 20 mm
    // under both names; a file that changes only Length leaves the maximum as it was. The trailing
    // 1 picks the second tooth set: the tooth's own constructor first gives LowerHeight 1.5 mm,
    // then this table's reset makes it 0.5 mm.
    static constexpr Field<R> fields[] = {
        Value<&R::Interval>(L"Interval", Mm(6)),
        Value<&R::ReinforceCorners>(L"ReinforceCorners", kTrue),
        Value<&R::Automatic>(L"Automatic", kTrue),
        WrittenAlso<&R::MaxLength>(L"Length"),
        Value<&R::NotchDistance>(L"NotchDistance", Mm(2)),
        Value<&R::Offset>(L"Offset", Mm(0.5)),
        Value<&R::Angle>(L"Angle", Fixed(45)),
        Value<&R::RemoteWalls>(L"RemoteWalls"),
        Nested<&R::tooth>(L"ToothParameters", 1),
        Value<&R::MaxLength>(L"MaxLength", Mm(20)),
        Value<&R::MinLength>(L"MinLength"),
    };
};

template <>
struct Block<SupportAdvancedGussetParameters> : PlainBlock {
    using R = SupportAdvancedGussetParameters;
    static constexpr const wchar_t* tag = L"AdvancedGussetParameters";
    // ReinforcementInterval and ReinforcementSpan are bare numbers, 1 and 2, not millimetres.
    // Length is an ordinary entry, read as well as written, unlike the one in the gusset table.
    static constexpr Field<R> fields[] = {
        Value<&R::Interval>(L"Interval", Mm(2)),
        Value<&R::Angle>(L"Angle"),
        Value<&R::Notch>(L"Notch"),
        Value<&R::Length>(L"Length", Mm(10)),
        Value<&R::Reinforced>(L"Reinforced"),
        Value<&R::ReinforcementInterval>(L"ReinforcementInterval", Fixed(1)),
        Value<&R::ReinforcementSpan>(L"ReinforcementSpan", Fixed(2)),
        Value<&R::ReinforcementZMinimum>(L"ReinforcementZMinimum"),
        Value<&R::AngulationTop>(L"AngulationTop"),
        Value<&R::AngulationAngle>(L"AngulationAngle", Fixed(45)),
        Value<&R::TrimEnabled>(L"TrimEnabled", kTrue),
        Nested<&R::tooth>(L"ToothParameters", 1),
    };
};

template <>
struct Block<SupportCombinedParameters> : PlainBlock {
    using R = SupportCombinedParameters;
    static constexpr const wchar_t* tag = L"CombinedParameters";
    static constexpr Field<R> fields[] = {
        Value<&R::GussetOn>(L"GussetOn", kTrue),
        Value<&R::LineOn>(L"LineOn", kTrue),
        Value<&R::BlockOn>(L"BlockOn", kTrue),
        Value<&R::PreferBlock>(L"PreferBlock"),
    };
};

template <>
struct Block<SupportConeParameters> : PlainBlock {
    using R = SupportConeParameters;
    static constexpr const wchar_t* tag = L"ConeParameters";
    // The lowest-line interval and filter length are numbers of internal units, 25000 and 5000;
    // wrapping them in Mm would scale them a second time.
    static constexpr Field<R> fields[] = {
        Value<&R::RadiusTop>(L"RadiusTop", Mm(0.5)),
        Value<&R::RadiusBottom>(L"RadiusBottom", Mm(0.8)),
        Value<&R::Angle>(L"Angle", Fixed(30)),
        Value<&R::XSpacing>(L"XSpacing", Mm(1.5)),
        Value<&R::YSpacing>(L"YSpacing", Mm(1.5)),
        Value<&R::RadiusBottomCheck>(L"RadiusBottomCheck"),
        Value<&R::LocalMinimaCheck>(L"LocalMinimaCheck"),
        Value<&R::LowestLineEnabled>(L"LowestLineEnabled"),
        Value<&R::LowestLineInterval>(L"LowestLineInterval", Fixed(25000)),
        Value<&R::LowestLineFilterLength>(L"LowestLineFilterLength", Fixed(5000)),
        Value<&R::Direction>(L"Direction"),
        Value<&R::PreviewNeeded>(L"PreviewNeeded", kTrue),
    };
};

template <>
struct Block<SupportCommonParameters> : PlainBlock {
    using R = SupportCommonParameters;
    static constexpr const wchar_t* tag = L"CommonParameters";
    // Members and elements have different names here: HangLength is stored as SpecifiedLength.
    // Files know only the element names, so a member can be renamed without touching them, but a
    // changed string loses the stored value.
    static constexpr Field<R> fields[] = {
        Value<&R::FilterShortSegments>(L"FilterShortSegments", Mm(1)),
        Value<&R::UseHangLength>(L"UseSpecifiedLength"),
        Value<&R::HangLength>(L"SpecifiedLength", Mm(5)),
    };
};

// Fixed numbers of internal units, as machine files have always had them.
template <>
struct Block<SupportThicknessParameters> : PlainBlock {
    using R = SupportThicknessParameters;
    static constexpr const wchar_t* tag = L"ThicknessParameters";
    static constexpr Field<R> fields[] = {
        Value<&R::ThicknessEnabled>(L"ThicknessEnabled"),
        Value<&R::UpperTeethAreaThickness>(L"UpperTeethAreaThickness", Fixed(10000)),
        Value<&R::MiddleAreaThickness>(L"MiddleAreaThickness", Fixed(20000)),
        Value<&R::LowerTeethAreaThickness>(L"LowerTeethAreaThickness", Fixed(10000)),
    };
};

template <>
struct Block<SupportSurfaceOffsetParameters> : PlainBlock {
    using R = SupportSurfaceOffsetParameters;
    static constexpr const wchar_t* tag = L"OffsetParameters";
    static constexpr Field<R> fields[] = {
        Value<&R::LowerOffset>(L"LowerOffset", Mm(0.25)),
        Value<&R::UpperOffset>(L"UpperOffset", Mm(0.25)),
        Value<&R::WallOffset>(L"WallOffset", Mm(2)),
        Value<&R::NoSupportOffsetTreshold>(L"NoSupportOffsetTreshold", Mm(0.5)),
        Value<&R::VerticalWallOffset>(L"VerticalWallOffset"),
    };
};

template <>
struct Block<SupportLowestLineParameters> : PlainBlock {
    using R = SupportLowestLineParameters;
    static constexpr const wchar_t* tag = L"LowestLineParameters";
    // The length and segment filters have separate switches; only the length filter is given
    // kTrue, with 4 mm as its starting value.
    static constexpr Field<R> fields[] = {
        Value<&R::Enable>(L"Enable"),
        Value<&R::Type>(L"Type"),
        Value<&R::Interval>(L"Interval", Mm(10)),
        Value<&R::FilterLengthEnabled>(L"FilterLengthEnabled", kTrue),
        Value<&R::FilterLength>(L"FilterLength", Mm(4)),
        Value<&R::FilterSegmentsEnabled>(L"FilterSegmentsEnabled"),
        Value<&R::FilterSegments>(L"FilterSegments", Fixed(1)),
    };
};

template <>
struct Block<SupportAngulatedParameters> : PlainBlock {
    using R = SupportAngulatedParameters;
    static constexpr const wchar_t* tag = L"AngulatedParameters";
    static constexpr Field<R> fields[] = {
        Value<&R::Enabled>(L"Enabled"),
        Value<&R::Top>(L"Top"),
        Value<&R::Bottom>(L"Bottom"),
        Value<&R::CenterX>(L"CenterX"),
        Value<&R::CenterY>(L"CenterY"),
        Value<&R::DraftX>(L"DraftX"),
        Value<&R::DraftY>(L"DraftY"),
        Value<&R::ShiftX>(L"ShiftX"),
        Value<&R::ShiftY>(L"ShiftY"),
        Value<&R::XAngleDegrees>(L"XAngleDegrees"),
        Value<&R::YAngleDegrees>(L"YAngleDegrees"),
        Value<&R::Type>(L"Type"),
    };
};

template <>
struct Block<SupportGapParameters> : PlainBlock {
    using R = SupportGapParameters;
    static constexpr const wchar_t* tag = L"GapParameters";
    // Uniform does not tie the gaps together: upper, lower and inner gap are stored separately
    // whatever it says.
    static constexpr Field<R> fields[] = {
        Value<&R::Enabled>(L"Enabled"),
        Value<&R::UpperGap>(L"UpperGap", Mm(2)),
        Value<&R::LowerGap>(L"LowerGap", Mm(2)),
        Value<&R::InnerGap>(L"InnerGap", Mm(2)),
        Value<&R::Uniform>(L"Uniform"),
        Value<&R::Variance>(L"Variance"),
    };
};

// "MinimumHeight", the older single minimum, still fills the border and internal minimum
// heights; it is never written.
template <>
struct Block<SupportRadiusParameters> : PlainBlock {
    using R = SupportRadiusParameters;
    static constexpr const wchar_t* tag = L"RadiusParameters";
    // Elements take effect in file order. MinimumHeight 2 followed by BorderMinimumHeight 3 leaves
    // 3 for the border and 2 for the internal height, while the opposite order leaves 2 in both.
    // BroadenMinimumHeight is not touched by the older name.
    static constexpr Field<R> fields[] = {
        Value<&R::SelectionType>(L"SelectionType"),
        Value<&R::BorderEnabled>(L"BorderEnabled"),
        Value<&R::BorderReach>(L"BorderReach", Mm(4)),
        Value<&R::BorderHeight>(L"BorderHeight", Mm(5)),
        Value<&R::BorderSpacing>(L"BorderSpacing", Mm(0.1)),
        Value<&R::BorderIn>(L"BorderIn", kTrue),
        Value<&R::BorderOut>(L"BorderOut", kTrue),
        Value<&R::InternalEnabled>(L"InternalEnabled"),
        Value<&R::InternalReach>(L"InternalReach", Mm(4)),
        Value<&R::InternalHeight>(L"InternalHeight", Mm(5)),
        Value<&R::InternalSpacing>(L"InternalSpacing", Mm(0.1)),
        Value<&R::BroadenSmallerThan>(L"BroadenSmallerThan"),
        Value<&R::BroadenReach>(L"BroadenReach", Mm(4)),
        Value<&R::BroadenHeight>(L"BroadenHeight", Mm(5)),
        Value<&R::BroadenSpacing>(L"BroadenSpacing", Mm(0.1)),
        Value<&R::InternalMinimumHeight>(L"InternalMinimumHeight", Mm(1)),
        Value<&R::BorderMinimumHeight>(L"BorderMinimumHeight", Mm(1)),
        Value<&R::BroadenMinimumHeight>(L"BroadenMinimumHeight", Mm(1)),
        ReadAlso<&R::BorderMinimumHeight, &R::InternalMinimumHeight>(L"MinimumHeight"),
    };
};

template <>
struct Block<SupportVolumeOffsetParameters> : PlainBlock {
    using R = SupportVolumeOffsetParameters;
    static constexpr const wchar_t* tag = L"VolumeOffsetParameters";
    // Direction is also a tag of the cone table; a tag needs to be unique only within its own
    // record.
    static constexpr Field<R> fields[] = {
        Value<&R::XYOffset>(L"XYOffset", Mm(0.5)),
        Value<&R::Direction>(L"Direction"),
    };
};

template <>
struct Block<SupportVolumeFragmentationParameters> : PlainBlock {
    using R = SupportVolumeFragmentationParameters;
    static constexpr const wchar_t* tag = L"VolumeFragmentationParameters";
    // Starts from the same numbers as the block's fragment fields, 60 mm, 60 mm and 0.2 mm, but
    // these are separate members, and changing one table leaves the other as it is.
    static constexpr Field<R> fields[] = {
        Value<&R::Fragmentate>(L"Fragmentate"),
        Value<&R::DistanceX>(L"DistanceX", Mm(60)),
        Value<&R::DistanceY>(L"DistanceY", Mm(60)),
        Value<&R::GapWidth>(L"GapWidth", Mm(0.2)),
        Value<&R::RotationAngle>(L"RotationAngle"),
    };
};

template <>
struct Block<SupportReinforcementLineParameters> : PlainBlock {
    using R = SupportReinforcementLineParameters;
    static constexpr const wchar_t* tag = L"ReinforcementLineParameters";
    static constexpr Field<R> fields[] = {Value<&R::Height>(L"Height", Mm(50))};
};

template <>
struct Block<SupportLocalMinimaParameters> : PlainBlock {
    using R = SupportLocalMinimaParameters;
    static constexpr const wchar_t* tag = L"LocalMinimaParameters";
    static constexpr Field<R> fields[] = {Value<&R::LocalMinima>(L"LocalMinima", Fixed(1))};
};

template <>
struct Block<SupportSolidBorderParameters> : PlainBlock {
    using R = SupportSolidBorderParameters;
    static constexpr const wchar_t* tag = L"SolidBorderParameters";
    static constexpr Field<R> fields[] = {Value<&R::DrawSolidBorders>(L"DrawSolidBorders", kTrue)};
};

template <>
struct Block<SupportTeethSynchronizationParameters> : PlainBlock {
    using R = SupportTeethSynchronizationParameters;
    static constexpr const wchar_t* tag = L"TeethSynchronizationParameters";
    static constexpr Field<R> fields[] = {Value<&R::TeethSynchronization>(L"TeethSynchronization")};
};

template <>
struct Block<SupportPostProcessingParameters> : PlainBlock {
    using R = SupportPostProcessingParameters;
    static constexpr const wchar_t* tag = L"SupportPostProcessingParameters";
    // Shell and lattice values are stored side by side, whatever the two switches say.
    // reservedByte starts at 1 and has no element.
    static constexpr Field<R> fields[] = {
        Value<&R::ShellCheck>(L"ShellCheck"),
        Value<&R::WallThickness>(L"WallThickness", Mm(2)),
        Value<&R::DetailSize>(L"DetailSize", Mm(1)),
        Value<&R::LatticeCheck>(L"LatticeCheck"),
        Value<&R::LatticeStructure>(L"LatticeStructure"),
        Value<&R::LatticeX>(L"LatticeX", Mm(4)),
        Value<&R::LatticeY>(L"LatticeY", Mm(4)),
        Value<&R::LatticeZ>(L"LatticeZ", Mm(4)),
        Unnamed<&R::reservedByte>(Fixed(1)),
    };
};

// The set's blocks in the order of writing: as the record, but the reinforcement line
// before the advanced gusset.
template <>
struct Block<SupportBuildParameters> {
    using R = SupportBuildParameters;
    static constexpr const wchar_t* tag = L"BuildParameters";
    // ownTag lets a BuildParameters element met inside the adapter pass as a mere wrapper, whose
    // children still reach this table. alwaysWritten leaves an empty element for a set equal to
    // its reference, so that reading meets it and copies the reference into the record.
    static constexpr bool ownTag = true, alwaysWritten = true;
    // Reading goes by name, so the order matters for written files only. line and specialLine
    // share one record type and are told apart by their tags. A block without an entry here would
    // be neither read nor written.
    static constexpr Field<R> fields[] = {
        Nested<&R::common>(L"CommonParameters"),
        Nested<&R::thickness>(L"ThicknessParameters"),
        Nested<&R::block>(L"BlockParameters"),
        Nested<&R::contour>(L"ContourParameters"),
        Nested<&R::line>(L"LineParameters"),
        Nested<&R::web>(L"WebParameters"),
        Nested<&R::point>(L"PointParameters"),
        Nested<&R::gusset>(L"GussetParameters"),
        Nested<&R::combined>(L"CombinedParameters"),
        Nested<&R::lowestLine>(L"LowestLineParameters"),
        Nested<&R::angulation>(L"AngulatedParameters"),
        Nested<&R::gap>(L"GapParameters"),
        Nested<&R::radius>(L"RadiusParameters"),
        Nested<&R::surfaceOffset>(L"OffsetParameters"),
        Nested<&R::volumeOffset>(L"VolumeOffsetParameters"),
        Nested<&R::volumeFragmentation>(L"VolumeFragmentationParameters"),
        Nested<&R::reinforcementLine>(L"ReinforcementLineParameters"),
        Nested<&R::advancedGusset>(L"AdvancedGussetParameters"),
        Nested<&R::localMinima>(L"LocalMinimaParameters"),
        Nested<&R::solidBorder>(L"SolidBorderParameters"),
        Nested<&R::teethSynchronization>(L"TeethSynchronizationParameters"),
        Nested<&R::cone>(L"ConeParameters"),
        Nested<&R::postProcessing>(L"SupportPostProcessingParameters"),
        Nested<&R::specialLine>(L"SpecialLineParameters"),
    };
};

// Always in full. The line-support width goes out twice, first under the name
// "MaximalWidthForLineSupport", which is never read; "MaximalOverhangForGussetSupport", an
// older name, is read into it.
template <>
struct Block<SupportSelectionParameters> {
    using R = SupportSelectionParameters;
    static constexpr const wchar_t* tag = L"SelectionParameters";
    static constexpr bool ownTag = true, alwaysWritten = true;
    // Three entries share MaximalWidthLineSupport, and the 12 mm default stands on the one that is
    // both read and written. A new record thus writes 12 mm twice, and of the two names that are
    // read, the later in the file wins. Areas go through SquareMm, because the unit factor applies
    // twice to an area; Mm would apply it once.
    static constexpr Field<R> fields[] = {
        Value<&R::SelectionAngle>(L"SelectionAngle", Fixed(30)),
        Value<&R::MaximumAreaForRejection>(L"MaximumAreaForRejection", SquareMm(1)),
        Value<&R::MinimumSelfSupportForRejection>(L"MinimumSelfSupportForRejection", Fixed(20)),
        Value<&R::MaximumAreaForPointSupport>(L"MaximumAreaForPointSupport", SquareMm(30)),
        Value<&R::MinimalSlendernessForLineSupport>(L"MinimalSlendernessForLineSupport", Fixed(50)),
        Value<&R::ToleranceSlendernessForWebSupport>(L"ToleranceSlendernessForWebSupport", Fixed(2)),
        WrittenAlso<&R::MaximalWidthLineSupport>(L"MaximalWidthForLineSupport"),
        Value<&R::MinimalReinforcementHeightPoint>(L"MinimalReinforcementHeightPoint", Mm(150)),
        Value<&R::MinimalReinforcementHeightLine>(L"MinimalReinforcementHeightLine", Mm(150)),
        Value<&R::VerticalWallOffset>(L"VerticalWallOffset"),
        Value<&R::PlatformSupportOnly>(L"PlatformSupportOnly"),
        Value<&R::PlatformSupportType>(L"PlatformSupportType"),
        Value<&R::AutomergeSurfaces>(L"AutomergeSurfaces"),
        Value<&R::MaximalWidthLineSupport>(L"MaximalWidthLineSupport", Mm(12)),
        Value<&R::SharpEdgeFilter>(L"SharpEdgeFilter", Mm(0.1)),
        Value<&R::MaximalGussetWallDistance>(L"MaximalGussetWallDistance", Mm(10)),
        Value<&R::MinimalGussetSurfaceHeight>(L"MinimalGussetSurfaceHeight", Mm(100)),
        Value<&R::SolidHeight>(L"SolidHeight", Mm(3)),
        Value<&R::NoneTresholdEnabled>(L"NoneTresholdEnabled"),
        Value<&R::NoneTreshold>(L"NoneTreshold", Mm(0.5)),
        Value<&R::PointTresholdEnabled>(L"PointTresholdEnabled"),
        Value<&R::PointTreshold>(L"PointTreshold", Mm(2)),
        Value<&R::MaximalSupportHeightEnabled>(L"MaximalSupportHeightEnabled"),
        Value<&R::MaximalSupportHeight>(L"MaximalSupportHeight", Mm(10)),
        Value<&R::Block>(L"Block"),
        Value<&R::Line>(L"Line"),
        Value<&R::Gusset>(L"Gusset"),
        Value<&R::Web>(L"Web"),
        Value<&R::Contour>(L"Contour"),
        Value<&R::Point>(L"Point"),
        Value<&R::PointSpecial>(L"PointSpecial"),
        Value<&R::LineSpecial>(L"LineSpecial"),
        Value<&R::Combi>(L"Combi"),
        Value<&R::TeethAtPlatform>(L"TeethAtPlatform"),
        ReadAlso<&R::MaximalWidthLineSupport>(L"MaximalOverhangForGussetSupport"),
    };
};

} // namespace

// ---------------------------------------------------------------- records

SupportToothParameters::SupportToothParameters() { SetDefaultsA(); }
void SupportToothParameters::SetDefaultsA() { ResetBlock(*this, 0); }
void SupportToothParameters::SetDefaultsB() { ResetBlock(*this, 1); }

// The body runs after the members' own constructors, so the owner's table has the last word on
// embedded records. The tooth record is defined by hand above because it has two named default
// sets.
#define CORVAN_SUPPORT_RECORD(R) \
    R::R() { ResetBlock(*this, 0); }
// A new block record needs its Block table above, a line here for its constructor and an
// instantiation at the end of the file.
CORVAN_SUPPORT_RECORD(SupportPerforationDiamondParameters)
CORVAN_SUPPORT_RECORD(SupportPerforationRectangularParameters)
CORVAN_SUPPORT_RECORD(SupportPerforationParameters)
CORVAN_SUPPORT_RECORD(SupportGussetBorderParameters)
CORVAN_SUPPORT_RECORD(SupportHatchingLevelsParameters)
CORVAN_SUPPORT_RECORD(SupportHatchingConditionParameters)
CORVAN_SUPPORT_RECORD(SupportCommonParameters)
CORVAN_SUPPORT_RECORD(SupportThicknessParameters)
CORVAN_SUPPORT_RECORD(SupportBlockParameters)
CORVAN_SUPPORT_RECORD(SupportContourParameters)
CORVAN_SUPPORT_RECORD(SupportLineParameters)
CORVAN_SUPPORT_RECORD(SupportWebParameters)
CORVAN_SUPPORT_RECORD(SupportPointParameters)
CORVAN_SUPPORT_RECORD(SupportGussetParameters)
CORVAN_SUPPORT_RECORD(SupportCombinedParameters)
CORVAN_SUPPORT_RECORD(SupportLowestLineParameters)
CORVAN_SUPPORT_RECORD(SupportAngulatedParameters)
CORVAN_SUPPORT_RECORD(SupportGapParameters)
CORVAN_SUPPORT_RECORD(SupportRadiusParameters)
CORVAN_SUPPORT_RECORD(SupportSurfaceOffsetParameters)
CORVAN_SUPPORT_RECORD(SupportVolumeOffsetParameters)
CORVAN_SUPPORT_RECORD(SupportVolumeFragmentationParameters)
CORVAN_SUPPORT_RECORD(SupportAdvancedGussetParameters)
CORVAN_SUPPORT_RECORD(SupportLocalMinimaParameters)
CORVAN_SUPPORT_RECORD(SupportReinforcementLineParameters)
CORVAN_SUPPORT_RECORD(SupportSolidBorderParameters)
CORVAN_SUPPORT_RECORD(SupportTeethSynchronizationParameters)
CORVAN_SUPPORT_RECORD(SupportConeParameters)
CORVAN_SUPPORT_RECORD(SupportPostProcessingParameters)
CORVAN_SUPPORT_RECORD(SupportSelectionParameters)
#undef CORVAN_SUPPORT_RECORD

void SetDefaultSupportSelectionParameters(SupportSelectionParameters& selection)
{
    // Brings a record already in use back to the constructor's values, for instance
    // MaximalWidthLineSupport to 12 mm. It works in place, so adapters bound to the record stay
    // bound.
    ResetBlock(selection, 0);
}

// ---------------------------------------------------------------- adapters

template <class R>
MSaxSupportParameters<R>::MSaxSupportParameters(R* live, const R* reference, std::wstring tag)
    : m_live(live), m_reference(reference), m_tag(tag.empty() ? std::wstring(Block<R>::tag) : std::move(tag))
{
}

template <class R>
void MSaxSupportParameters<R>::SetDefaults()
{
    // The identity test avoids assigning a record to itself. A nested block is copied again
    // although the set's own copy already covered it; otherwise a second BlockParameters element
    // would keep values from the first.
    if (m_reference && m_reference != m_live)
        *m_live = *m_reference;
}

// Answers whether the element is known. False makes the reader skip it with its content; true lets
// the content through, to this adapter or to the one a Nested entry has just pushed.
template <class R>
bool MSaxSupportParameters<R>::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Compared with m_tag, so an adapter given another name accepts that one. The test comes
    // before the lookup because the set's own name is no entry of its table and would be refused
    // there, children and all.
    if (Block<R>::ownTag && tag == m_tag)
        return true;
    // The context lives for this one call; the count is kept in the adapter so that the next
    // condition element can go on from it.
    ReadContext<R> context{reader, *m_live, m_reference, m_counter};
    return ReadRecord<R>(Block<R>::fields, tag, context);
}

template <class R>
bool MSaxSupportParameters<R>::Write(MSAXWriter& writer) const
{
    // False without a reference, so the null pointer is not followed and the whole table is
    // written.
    const bool same = m_reference && *m_live == *m_reference;
    // An unchanged block leaves no trace in its parent and still counts as success. In a surface
    // whose only change is XHatching, 4 mm against the part's 6 mm, the common and contour blocks
    // stop here and BlockParameters goes out with XHatching alone.
    if (same && !Block<R>::alwaysWritten)
        return true;
    writer.WriteStartTag(m_tag.c_str());
    // An equal set skips its table, which leaves the element empty and ok true. A false from an
    // adapter further down passes through here up to the caller of the outermost Write.
    const bool ok = same || WriteRecord<R>(Block<R>::fields, writer, *m_live, m_reference);
    // Closed on failure too, or the end tags of the owners would no longer match.
    writer.WriteEndTag(m_tag.c_str());
    return ok;
}

// The member functions are defined in this file, so a record whose adapter is used from another
// source file needs its instantiation here or the link fails. The list stands after the Block
// specializations and the definitions it draws on.
template class MSaxSupportParameters<SupportBuildParameters>;
template class MSaxSupportParameters<SupportSelectionParameters>;
template class MSaxSupportParameters<SupportCommonParameters>;
template class MSaxSupportParameters<SupportThicknessParameters>;
template class MSaxSupportParameters<SupportBlockParameters>;
template class MSaxSupportParameters<SupportGussetBorderParameters>;
template class MSaxSupportParameters<SupportHatchingLevelsParameters>;
template class MSaxSupportParameters<SupportHatchingConditionParameters>;
template class MSaxSupportParameters<SupportContourParameters>;
// Shared by the line and the special line, which differ only in the tag passed in.
template class MSaxSupportParameters<SupportLineParameters>;
template class MSaxSupportParameters<SupportWebParameters>;
template class MSaxSupportParameters<SupportPointParameters>;
template class MSaxSupportParameters<SupportGussetParameters>;
template class MSaxSupportParameters<SupportAdvancedGussetParameters>;
template class MSaxSupportParameters<SupportCombinedParameters>;
template class MSaxSupportParameters<SupportConeParameters>;
template class MSaxSupportParameters<SupportLowestLineParameters>;
template class MSaxSupportParameters<SupportAngulatedParameters>;
template class MSaxSupportParameters<SupportGapParameters>;
template class MSaxSupportParameters<SupportRadiusParameters>;
template class MSaxSupportParameters<SupportSurfaceOffsetParameters>;
template class MSaxSupportParameters<SupportVolumeOffsetParameters>;
template class MSaxSupportParameters<SupportVolumeFragmentationParameters>;
template class MSaxSupportParameters<SupportReinforcementLineParameters>;
template class MSaxSupportParameters<SupportLocalMinimaParameters>;
template class MSaxSupportParameters<SupportSolidBorderParameters>;
template class MSaxSupportParameters<SupportTeethSynchronizationParameters>;
template class MSaxSupportParameters<SupportPostProcessingParameters>;
template class MSaxSupportParameters<SupportPerforationParameters>;
template class MSaxSupportParameters<SupportPerforationDiamondParameters>;
template class MSaxSupportParameters<SupportPerforationRectangularParameters>;
// Serves the border and cross-line tooth adapters too, since those classes derive from it and add
// only their tag.
template class MSaxSupportParameters<SupportToothParameters>;
