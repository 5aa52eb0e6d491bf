// The cavity and construction blocks, the cavity complexity and the cavity record.
#include "tooling/quotation/CavityParameters.h"

#include <algorithm>
#include <cmath>

#include "common/MUserUnit.h"
#include "common/files/MFile.h"
#include "tooling/quotation/PartMeasures.h"
#include "tooling/quotation/PricoraCurves.h"
#include "tooling/quotation/TuningParameters.h"

namespace {

// Reads and writes the cavity record of a quotation file and turns the cavity's features into one
// complexity number. The readers and the writer go through the small helpers below, one value at a
// time in a fixed order, so ReadRecord and WriteRecord must be changed together. ReadRecordOld
// maps a shorter record onto the same fields. GetCavityComplexity changes none of its arguments:
// it adds up separate terms for geometry, parting plane, shut-offs, ribs, slides, electrodes,
// finish and part data.
bool CavityReadInt(MFile& file, uint32_t& value)
{
    int32_t read = 0;
    if (file.READ(&read, 1) != 1)
        return false;
    value = uint32_t(read);
    return true;
}

// Reads into a local first, so a failed read leaves the caller's field as it was.
bool CavityReadInt(MFile& file, int32_t& value)
{
    int32_t read = 0;
    if (file.READ(&read, 1) != 1)
        return false;
    value = read;
    return true;
}

bool CavityWriteInt(MFile& file, uint32_t value)
{
    int32_t v = int32_t(value);
    return file.WRITE(&v, 1) == 1;
}

// Only the byte 1 means true; 0 and all other values give false.
bool CavityReadFlag(MFile& file, bool& flag)
{
    unsigned char byte = 0;
    if (file.READ(&byte, 1) != 1)
        return false;
    flag = byte == 1;
    return true;
}

// Weights of the slide and electrode counts, [difficulty][size] in the block's order.
constexpr float kCavitySlideWeights[3][3] = {{1.0f, 1.3f, 1.8f}, {1.2f, 1.7f, 2.1f}, {2.0f, 2.5f, 3.0f}};
// Electrodes: [difficulty][small, medium, large]; the block keeps large first.
constexpr float kCavityElectrodeWeights[3][3] = {{0.5f, 0.8f, 1.7f}, {1.0f, 1.8f, 2.7f}, {2.0f, 2.9f, 4.5f}};

} // namespace

// The default width depends on the user unit in force when the object is made, so two default
// objects can compare unequal if the unit changed in between.
CPricoraCavityParameters::CPricoraCavityParameters() : ribsWidth(quotation::TwoUserUnits()) {}

CPricoraBaseParameters::CPricoraBaseParameters() : minimalWallThickness(quotation::TwoUserUnits()) {}

// Resets everything first, because this record has no copper counts, no medium slides and only the
// normal graphite row; without the reset a reused object would keep its earlier values there.
// After a failure the object holds defaults plus the fields read so far.
bool CPricoraCavityParameters::ReadRecordOld(MFile& file)
{
    *this = CPricoraCavityParameters();
    // Takes two stored values that have no field here; they must still be read to keep the
    // following fields aligned.
    uint32_t skipped = 0;
    for (uint32_t* field : {&graphite[1][0], &graphite[1][1], &graphite[1][2], &angledShutOffs, &freeformShutOffs,
                            &horizontalShutOffs, &skipped, &skipped, &geometricComplexity, &slides[1][2],
                            &slides[1][0], &slides[0][2], &slides[0][0], &ribsCategory, &partingPlane,
                            &surfaceUpper, &tolerances})
        if (!CavityReadInt(file, *field))
            return false;
    // The old record holds a single surface value, used for both sides: a stored 3 counts as 3 + 3
    // in the complexity.
    surfaceLower = surfaceUpper;
    return CavityReadFlag(file, cavityFlag) && CavityReadInt(file, ribsWidth) && CavityReadInt(file, ribsHeight);
}

// Expects 38 integers, the flag byte and two more integers. Unlike ReadRecordOld it does not reset
// first, as it sets each field; after a failure the fields not reached keep their earlier values.
bool CPricoraCavityParameters::ReadRecord(MFile& file)
{
    for (auto* group : {&graphite, &copper})
        for (auto& row : *group)
            for (uint32_t& count : row)
                if (!CavityReadInt(file, count))
                    return false;
    uint32_t skipped = 0;
    for (uint32_t* field : {&angledShutOffs, &freeformShutOffs, &horizontalShutOffs, &skipped, &skipped,
                            &geometricComplexity})
        if (!CavityReadInt(file, *field))
            return false;
    // Size is the outer loop here, so the file holds the small slides of all three difficulties,
    // then the medium, then the large ones, although the array is indexed by difficulty first.
    for (int size = 0; size < 3; ++size)
        for (int difficulty = 0; difficulty < 3; ++difficulty)
            if (!CavityReadInt(file, slides[difficulty][size]))
                return false;
    for (uint32_t* field : {&ribsCategory, &partingPlane, &surfaceUpper, &surfaceLower, &tolerances})
        if (!CavityReadInt(file, *field))
            return false;
    return CavityReadFlag(file, cavityFlag) && CavityReadInt(file, ribsWidth) && CavityReadInt(file, ribsHeight);
}

bool CPricoraCavityParameters::WriteRecord(MFile& file) const
{
    for (const auto* group : {&graphite, &copper})
        for (const auto& row : *group)
            for (uint32_t count : row)
                if (!CavityWriteInt(file, count))
                    return false;
    // The two zeros fill the places that ReadRecord skips; dropping them would shift the rest of
    // the record.
    for (uint32_t field : {angledShutOffs, freeformShutOffs, horizontalShutOffs, 0u, 0u, geometricComplexity})
        if (!CavityWriteInt(file, field))
            return false;
    for (int size = 0; size < 3; ++size)
        for (int difficulty = 0; difficulty < 3; ++difficulty)
            if (!CavityWriteInt(file, slides[difficulty][size]))
                return false;
    for (uint32_t field : {ribsCategory, partingPlane, surfaceUpper, surfaceLower, tolerances})
        if (!CavityWriteInt(file, field))
            return false;
    const unsigned char flag = cavityFlag ? 1 : 0;
    return file.WRITE(&flag, 1) == 1 && CavityWriteInt(file, uint32_t(ribsWidth)) &&
           CavityWriteInt(file, uint32_t(ribsHeight));
}

namespace quotation {

int32_t TwoUserUnits()
{
    // The user unit decides the result: 2 mm for millimetres, 50.8 mm for inches, then turned into
    // the internal fixed-point form.
    return ValueToFixed(MUserUnit::GetInstance().ConvertFromUIToMm(2.0));
}

float GetCavityComplexity(const MPQTuningParameters& technology, const CPricoraStlParameters& part,
                          const CPricoraCavityParameters& cavity)
{
    float p = 0.0f;
    // The sum is rounded to float after each term, so reordering the terms can change the last
    // digits of the result.
    auto add = [&p](double term) { p = float(double(p) + term); };

    double v = cavity.geometricComplexity;
    if (v > 20.0)
        v = 20.0 + PricoraSaturate(v, 0.0, 1.0, 20.0, 22.0);
    // The cap limits this term to 21 / 2.1, about 10, however high the entered complexity is; an
    // entry of 20 gives about 9.52.
    v = std::min(v, 21.0);
    add(v / double(2.1f));

    const double area = part.GetProjectedArea(technology);
    const double diagonal = part.GetDiagonal();
    // Without a footprint the ratio is undefined; the plane then counts as a flat one.
    const double q = diagonal > 0.0 ? part.GetHeight() / diagonal : 0.0;
    const double curve = q < 0.0 ? 0.0 : PricoraSaturate(q, 0.0, 1.0, 0.0, 0.5);
    switch (cavity.partingPlane) {
    case 0: add(1.0); break;
    case 1: add(2.0 + curve); break;
    case 2: add(4.0 + curve); break;
    default: add(6.0); break;
    }

    // Weighs the shut-offs by kind: two freeform and one horizontal give 2 x 1.2 + 1 = 3.4.
    double r = double(1.2f) * cavity.freeformShutOffs + double(cavity.horizontalShutOffs) +
               double(1.3f) * cavity.angledShutOffs;
    if (r > 0.0 && area >= 0.0) {
        const double s = double(PricoraSaturate(area, 0, 1, 0, 100)) + PricoraSaturate(area, 0, 1, 0, 500) +
                         PricoraSaturate(area, 0, 1, 0, 1000);
        // A sum up to 1.3 means a single shut-off of whichever kind, which takes half of the area
        // supplement; two of them already reach 2 and take it whole. 1.3f lies just below 1.3, so
        // one angled shut-off still falls in the first case.
        r += r <= 1.3 ? s / 2.0 : s;
    }
    add(r < 0.0 ? 2.0 : double(PricoraSaturate(r, 2, 11, 0, 5)));

    // Adds the base plus a curve over height to width, or the flat value when a width of 0 or less
    // allows no ratio. A height of 30 on a width of 10 gives the ratio 3; a negative height adds
    // only the base.
    auto ribs = [&](double flat, double base) {
        if (cavity.ribsWidth <= 0) {
            add(flat);
            return;
        }
        const double h = double(cavity.ribsHeight) / double(cavity.ribsWidth);
        add(base + (h < 0.0 ? 0.0 : double(PricoraSaturate(h, 0, 1.2, 0, 3))));
    };
    switch (cavity.ribsCategory) {
    case 0: add(1.0); break;
    case 1: ribs(3.0, 2.0); break;
    case 2: ribs(5.0, 4.0); break;
    case 3: add(6.0); break;
    default: break;
    }

    // The factor is a percentage: at 150, one complex large slide adds 1.5 x 3.0 = 4.5.
    const double slidesFactor = double(technology.SlidesInserts) / 100.0;
    for (int d = 0; d < 3; ++d)
        for (int s = 0; s < 3; ++s)
            add(slidesFactor * double(kCavitySlideWeights[d][s]) * cavity.slides[d][s]);
    const double graphiteFactor = double(technology.Electrodes) / 100.0;
    // Copper is priced as a percentage on top of graphite: with Electrodes at 100 and
    // CopperVsGraphite at 20 the factors are 1.0 and 1.2.
    const double copperFactor = graphiteFactor * (1.0 + double(technology.CopperVsGraphite) / 100.0);
    for (auto [factor, counts] : {std::pair{graphiteFactor, &cavity.graphite}, std::pair{copperFactor, &cavity.copper}})
        for (int d = 0; d < 3; ++d)
            for (int s = 0; s < 3; ++s)
                add(factor * double(kCavityElectrodeWeights[d][s]) * (*counts)[d][2 - s]);

    const int32_t surfaces = int32_t(cavity.surfaceUpper + cavity.surfaceLower);
    // Finishing scales only the surface part: tolerances 1, surfaces 2 and 3 and Finishing 100
    // give 1 + 2 + 2.5 = 5.5.
    add(double(cavity.tolerances) + 2.0 + 0.5 * surfaces * double(technology.Finishing) / 100.0);

    // A nonzero dataChoice overrides the recorded quality and takes the highest supplement, 0.5.
    const int quality = part.dataChoice != 0 ? 2 : part.dataQuality;
    if (quality == 1)
        add(0.25);
    else if (quality == 2)
        add(0.5);
    if (!part.partAlreadyDrafted)
        add(0.5);
    return p;
}

} // namespace quotation
