#pragma once
// The shrink-wrap dialog's parameter record, the working record derived from it, the
// record the shrink-wrap operator reads, and the figures the dialog shows. Lengths in
// the parameter record are millimetres; derived lengths are internal units.
#include <array>
#include <cstdint>

class MStlBase;

// Values handed through to the operator unchanged.
struct ShrinkWrapOperatorBlock {
    double m_value0 = 1.0;
    double m_value1 = 0.001;
    int32_t m_count0 = 5;
    int32_t m_count1 = 1000000;
    bool m_flags[4] = {true, true, true, false};
    int32_t m_count2 = 0;
};

struct ShrinkWrapParameters {
    MStlBase* m_mesh = nullptr;
    int32_t m_reserved = 0;
    // 1: cell size from the mesh's box and a cell budget; otherwise the sample interval.
    int32_t m_sizing_mode = 1;
    // 1 normal, 2 organic.
    int32_t m_shape_kind = 1;
    ShrinkWrapOperatorBlock m_operator_block;
    double m_gap_fill = 1.0;
    // Millimetres; in sizing mode 1 with a mesh, the cell budget in units of 2^20 cells.
    double m_sample_interval = 10.0;
    bool m_thickness_at_least_cell = true;
    double m_thickness = 0.0;
    bool m_unused_flag = false;
    int32_t m_operator_count = 2048;
    bool m_operator_flags[3] = {true, false, false};
    double m_unused_value = 100.0;
    // The second selects the operator method when the method code is 4.
    bool m_method_flags[2] = {false, true};
};

struct ShrinkWrapSecondBlock {
    int32_t m_int0 = 0;
    int32_t m_int1 = 0;
    double m_value0 = 0.0;
    double m_value1 = 10000.0;
    double m_value2 = 10000.0;
    bool m_flag = false;
    ShrinkWrapOperatorBlock m_operator_block;
    bool m_flags[3] = {true, true, true};
    double m_value3 = 10.0;
};

struct ShrinkWrapWork {
    ShrinkWrapParameters m_parameters;
    bool m_flags[4] = {true, true, true, true};
    ShrinkWrapSecondBlock m_second;
    bool m_flags2[2] = {true, true};
    double m_cell_size = 1000.0;
    int32_t m_method = 4;

    // Margin around the parts for cell size c: the largest of half the gap fill, 0.71
    // cell and the extra thickness.
    double Margin(double c) const;
    // Extra thickness minus the margin (never positive).
    double Offset(double c) const;
    // The extra thickness E for cell size c.
    double ExtraThickness(double c) const;
};

struct ShrinkWrapOperatorRecord {
    MStlBase* m_mesh = nullptr;
    int32_t m_reserved = 0;
    int32_t m_operator_count = 2048;
    double m_distance = 10000.0;
    double m_cell_size = 1000.0;
    ShrinkWrapOperatorBlock m_operator_block;
    bool m_margin_wanted = false;
    int32_t m_shape_kind = 1;
    bool m_flags[7] = {false, false, true, true, true, true, false};
    double m_value = 0.2;
    int32_t m_method = 0;
};

// The working record for parameters p: copy, cell size, flags.
void DeriveShrinkWrapWork(const ShrinkWrapParameters& p, ShrinkWrapWork& work);
// The operator record from a working record; the distance is the margin when
// `marginWanted`, else the offset.
void FillShrinkWrapOperatorRecord(const ShrinkWrapWork& work, bool marginWanted, ShrinkWrapOperatorRecord& record);
// The dialog's figures: grid memory (MB; 0 without a mesh), the gap left inside a cell
// (mm; 0 when the thickness is at least a cell), the smallest extra thickness (mm) and
// the total distance from the parts (mm).
std::array<double, 4> ComputeShrinkWrapFigures(const ShrinkWrapParameters& p);
