/*
 * Turns shrink-wrap parameters into a cell size, and from that into the thickness, margin and
 * offset the operator works with. DeriveShrinkWrapWork has to run first, because the operator
 * record and the figures both read the cell size it sets. The three length methods take the cell
 * size as an argument, so the derivation can ask for a margin before a size exists.
 */
#include "kernel/mesh/queries/ShrinkWrapParameters.h"

#include <algorithm>
#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/mesh/queries/DistanceGridSizing.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {
constexpr double kCellsPerBudgetUnit = 1048576.0;
constexpr double kLeastBudget = 20.0;
} // namespace

double ShrinkWrapWork::ExtraThickness(double c) const
{
    double e = m_parameters.m_thickness * StdBase::MInternalUnits::Get();
    if (m_parameters.m_thickness_at_least_cell)
        e = std::max(e, std::ceil(c * 1.42 * 0.5));
    return e;
}

double ShrinkWrapWork::Margin(double c) const
{
    // Half the gap fill plus five percent: a gap fill of 1 mm gives 0.525 mm, in internal units.
    const double gap = m_parameters.m_gap_fill * StdBase::MInternalUnits::Get() * 0.5 * 1.05;
    const double cell = std::ceil(c * 0.5 * 1.42);
    return std::max({gap, cell, ExtraThickness(c)});
}

double ShrinkWrapWork::Offset(double c) const
{
    const double e = ExtraThickness(c), margin = Margin(c);
    // Margin returns the thickness unaltered when it is the largest, so the exact comparison
    // holds. With no thickness, no gap fill and the at-least-cell flag off, a cell of 1000 gives 0
    // - 710 = -710.
    return e == margin ? 0.0 : e - margin;
}

void DeriveShrinkWrapWork(const ShrinkWrapParameters& p, ShrinkWrapWork& work)
{
    work.m_parameters = p;
    const double units = StdBase::MInternalUnits::Get();
    MMPoint3d<int32_t> high, low;
    if (p.m_mesh)
        GetMeshPointBox(*p.m_mesh, high, low);
    // Without a mesh, or with a box whose low x exceeds its high x, mode 1 falls through to the
    // sample interval, read as a length and rounded to whole units.
    if (p.m_sizing_mode == 1 && p.m_mesh && low.x <= high.x) {
        // Budgets below 20 count as 20, which is 20971520 cells. The factor 8 below doubles the
        // edge that would use up the budget: a padded box of 100000 units a side gets cells of
        // 725.
        const double budget = (p.m_sample_interval >= kLeastBudget ? p.m_sample_interval : kLeastBudget) *
                              kCellsPerBudgetUnit;
        // At cell size 0 the cell terms vanish, leaving the larger of gap and thickness.
        const double m0 = work.Margin(0.0);
        double volume = 1.0;
        for (int a = 0; a < 3; ++a)
            volume *= double(int64_t(high[a]) - low[a]) + 2.0 * m0;
        // A flat part without margin would give no cell at all.
        work.m_cell_size = std::max(1.0, std::round(std::cbrt(8.0 * volume / budget)));
    } else if (p.m_sizing_mode == 1) {
        work.m_cell_size = std::round(units * p.m_sample_interval);
    } else {
        work.m_cell_size = units * p.m_sample_interval;
    }
    // Overwrites whatever the caller put in the block's last flag.
    work.m_parameters.m_operator_block.m_flags[3] = p.m_operator_flags[1];
    if (p.m_shape_kind == 2)
        work.m_flags[3] = false;
}

void FillShrinkWrapOperatorRecord(const ShrinkWrapWork& work, bool marginWanted, ShrinkWrapOperatorRecord& record)
{
    const ShrinkWrapParameters& p = work.m_parameters;
    record.m_mesh = p.m_mesh;
    record.m_reserved = p.m_reserved;
    record.m_operator_count = p.m_operator_count;
    record.m_distance = marginWanted ? work.Margin(work.m_cell_size) : work.Offset(work.m_cell_size);
    record.m_cell_size = work.m_cell_size;
    record.m_operator_block = p.m_operator_block;
    record.m_margin_wanted = marginWanted;
    record.m_shape_kind = p.m_shape_kind;
    // Flags 2, 5 and 6 and m_value are not written here and keep what the record already held.
    record.m_flags[0] = p.m_operator_flags[0];
    record.m_flags[1] = p.m_operator_flags[2];
    record.m_flags[3] = work.m_flags2[1];
    record.m_flags[4] = p.m_operator_flags[1];
    // Code 4 is resolved here and not passed on: it becomes 1 or 3, while other codes go through
    // as they are.
    record.m_method = work.m_method == 4 ? (p.m_method_flags[1] ? 1 : 3) : work.m_method;
}

std::array<double, 4> ComputeShrinkWrapFigures(const ShrinkWrapParameters& p)
{
    ShrinkWrapWork work;
    DeriveShrinkWrapWork(p, work);
    const double units = StdBase::MInternalUnits::Get();
    const double c = work.m_cell_size;
    std::array<double, 4> figures{};
    if (p.m_mesh) {
        ShrinkWrapOperatorRecord record;
        FillShrinkWrapOperatorRecord(work, true, record);
        figures[0] = EstimateShrinkWrapMemory(record);
    }
    // Offset is thickness minus margin, so the sum is the extra thickness again. With the flag
    // off, a cell of 1000 and a thickness of 100 leave a gap of 1000 - 200 = 800 units.
    const double distance = work.Offset(c) + work.Margin(c);
    figures[1] = p.m_thickness_at_least_cell ? 0.0 : std::max(0.0, c - 2.0 * distance) / units;
    figures[2] = std::ceil(c * 1.42 * 0.5) / units;
    figures[3] = distance / units;
    return figures;
}
