#include "machines/blocks/MSAXMachineZCompensation.h"

using namespace MachineLayer::Fields;

namespace {

using R = MSAXMachineZCompensation;

constexpr double kDefaultFactors[] = {1.0, 0.74, 0.5, 0.293, 0.134, 0.034, 0.0};

constexpr Field<R> FactorList()
{
    return {L"AngleFactorArray",
            Use::ReadWrite,
            {},
            {},
            {},
            [](const Field<R>&, R& x, int) {
                x.AngleFactors.clear();
                for (double factor : kDefaultFactors)
                    x.AngleFactors.push_back(int32_t(Evaluate(RoundedMm(factor), true)));
            },
            [](const Field<R>&, ReadContext<R>& c) {
                c.live.AngleFactors.clear();
                return true;
            },
            [](const R& x, const R& y) { return x.AngleFactors == y.AngleFactors; },
            [](const Field<R>& f, MSAXWriter& w, const R& x, const R*) {
                bool ok = w.WriteStartTag(f.tag);
                for (int32_t factor : x.AngleFactors)
                    ok = WriteMember(w, L"AngleFactor", factor) && ok;
                return w.WriteEndTag(f.tag) && ok;
            }};
}

constexpr Field<R> Factor()
{
    return {L"AngleFactor",
            Use::ReadOnly,
            {},
            {},
            {},
            nullptr,
            [](const Field<R>&, ReadContext<R>& c) {
                int32_t factor = 0;
                if (ReadMember(c.reader, factor))
                    c.live.AngleFactors.push_back(factor);
                return true;
            },
            nullptr,
            nullptr};
}

} // namespace

std::span<const Field<MSAXMachineZCompensation>> MSAXMachineZCompensation::Table()
{
    constexpr Default kTrue = Fixed(1);
    static constexpr Field<R> fields[] = {
        Value<&R::ZCompensationValue>(L"ZCompensationValue", Fixed(1000)),
        Value<&R::PreserveThin>(L"PreserveThin", Fixed(10)),
        Value<&R::ZCompExecuteType>(L"ZCompExecuteType"),
        Value<&R::PreserveSmallFeatures>(L"PreserveSmallFeatures"),
        Value<&R::RemoveSelfIteractions>(L"RemoveSelfIteractions"),
        Value<&R::ZCompType>(L"ZCompType"),
        Value<&R::SaveZCompToPartName>(L"SaveZCompToPartName", kTrue),
        Value<&R::UseAngleBasedFactor>(L"UseAngleBasedFactor"),
        Value<&R::FilterSharpTriangles>(L"FilterSharpTriangles", kTrue),
        FactorList(),
        Factor(),
    };
    return fields;
}
