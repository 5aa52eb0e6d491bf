/*
 * Turns the run-time arguments of a new progress into one concrete class. Create picks the
 * signaling policy from whether an observer and a parent signal target are set; CreateForPolicy
 * then picks the value kind and the counter from the maximum and the parent value target.
 */
#include "common/progress/ProgressConnection.h"

namespace Private {

IProgressReporter::~IProgressReporter() = default;

namespace {

template <class Sig>
std::unique_ptr<ProgressConnection> CreateForPolicy(const ProgressConnectionSignalingArgs& s,
                                                    const ProgressConnectionValueArgs& v)
{
    const bool parent = v.parentValueTarget != nullptr;
    // Zero must be settled first: the incremental classes divide by the maximum.
    if (v.maxValue == 0) {
        if (parent)
            return std::make_unique<ProgressConnectionParentOnlyIncremental<Sig>>(s, v);
        return std::make_unique<ProgressConnectionPureIndeterminate<Sig>>(s, v);
    }
    // The bound is inclusive: 4294967295 still takes AtomicValue32, 4294967296 a 64-bit counter.
    // The incremental constructors cast the maximum to the counter's value_type, so a larger one
    // sent here could be cut.
    if (v.maxValue <= 0xFFFFFFFFull) {
        if (parent)
            return std::make_unique<ProgressConnectionSelfAndParentIncremental<Sig, AtomicValue32>>(s, v);
        return std::make_unique<ProgressConnectionSelfOnlyIncremental<Sig, AtomicValue32>>(s, v);
    }
    if (atomicValue64FastSupported) {
        if (parent)
            return std::make_unique<ProgressConnectionSelfAndParentIncremental<Sig, AtomicValue64Fast>>(s, v);
        return std::make_unique<ProgressConnectionSelfOnlyIncremental<Sig, AtomicValue64Fast>>(s, v);
    }
    if (parent)
        return std::make_unique<ProgressConnectionSelfAndParentIncremental<Sig, AtomicValue64Slow>>(s, v);
    return std::make_unique<ProgressConnectionSelfOnlyIncremental<Sig, AtomicValue64Slow>>(s, v);
}

} // namespace

std::unique_ptr<ProgressConnection> ProgressConnection::Create(const ProgressConnectionSignalingArgs& signaling,
                                                               const ProgressConnectionValueArgs& value)
{
    if (signaling.observer) {
        if (signaling.parentSignalTarget)
            return CreateForPolicy<ProgressConnectionSelfAndParentSignaling>(signaling, value);
        return CreateForPolicy<ProgressConnectionSelfOnlySignaling>(signaling, value);
    }
    if (signaling.parentSignalTarget)
        return CreateForPolicy<ProgressConnectionParentOnlySignaling>(signaling, value);
    return CreateForPolicy<ProgressConnectionPureQuiet>(signaling, value);
}

} // namespace Private
