/*
 * Turns a list of parts about a centre, in place or as copies, and can then shift the results in Z
 * to bring their lowest point back. The constructor fixes the kind and the undo scope,
 * _PreOperation cleans the list and settles with the user whether supports go, and _DoOperation
 * relies on both outcomes. Attached systems and measurements are informed through optional
 * services, which are skipped when not installed.
 */
#include "model/operations/parts/OperationRotate.h"

#include <algorithm>
#include <optional>

#include "common/strings/LoadResourceText.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"

using namespace CorvanCore;

namespace {

const wchar_t* const kNoBoundingBoxMeasurementsValidator = L"2C8C8180-794B-4D0F-8ABB-2165FA4F7648";
constexpr uint32_t kCopyCaption = 35077, kRotateCaption = 35086;
// Document notifications: parts copied, parts moved, copies made outside the main data set.
constexpr int32_t kCopiedCode = 7, kMovedCode = 9, kCopiesOnPlatformCode = 33;
// What the measurements and attached systems hear: a translation, a rotation.
constexpr int32_t kTranslationCode = 40, kRotationCode = 41;

// Without a hasSupport service the answer is false, so no warning is shown and no support is
// removed.
bool AnyHasSupport(const std::vector<Part*>& parts)
{
    const PartOperationServices& services = GetPartOperationServices();
    if (!services.hasSupport)
        return false;
    return std::any_of(parts.begin(), parts.end(),
                       [&](Part* part) { return part->GetStl() && services.hasSupport(part->GetStl()); });
}

void InformFollowers(Part* part, int32_t code, const MeasurementUpdateRecord& record)
{
    const PartOperationServices& services = GetPartOperationServices();
    if (services.updateMeasurements)
        services.updateMeasurements(code, part, part->GetDataSet(), record);
}

} // namespace

std::wstring FormatRotationParameters(const double angles[3], const int32_t centre[3])
{
    return hvn::win::FormatW(L"Angles: %f, %f, %f, Rotation Center [%d %d %d]", angles[0], angles[1], angles[2],
                             int(centre[0]), int(centre[1]), int(centre[2]));
}

OperationRotate::OperationRotate(const RotationParameters& parameters)
    : OperationUndoFile(parameters.copy ? kCopyKind : kInPlaceKind)
{
    m_parameters = parameters;
    SetName(LoadResourceText(parameters.copy ? kCopyCaption : kRotateCaption));
    for (Part* part : parameters.parts)
        AddToUndoScope(part);
}

bool OperationRotate::_PreOperation()
{
    RotationParameters& p = m_parameters;
    // Nulls go first, because the support test and the main step dereference each entry.
    p.parts.erase(std::remove(p.parts.begin(), p.parts.end(), nullptr), p.parts.end());
    if (p.parts.empty())
        return false;
    SetContractValidatorOverride(m_contract, kNoBoundingBoxMeasurementsValidator, true);
    SetContractRequiresNoAssembly(m_contract, false);
    if (!ValidateOperationContract(m_contract, std::vector<IDataItem*>(p.parts.begin(), p.parts.end())))
        return false;
    // A turn about Z keeps the parts standing on their supports; a tilt does not.
    if ((p.angles[0] != 0.0 || p.angles[1] != 0.0) && AnyHasSupport(p.parts)) {
        // Reached for an X or Y angle that is not exactly 0, so a full 360 about X asks as well.
        if (AskUser(kSupportsWarning, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return false;
        m_removeSupports = true;
    }
    return true;
}

bool OperationRotate::_DoOperation()
{
    const RotationParameters& p = m_parameters;
    const PartOperationServices& services = GetPartOperationServices();
    m_results.clear();

    if (m_removeSupports && services.removeSupport && AnyHasSupport(p.parts))
        for (Part* part : p.parts)
            if (part->GetStl() && services.hasSupport(part->GetStl()))
                services.removeSupport(part->GetStl());

    LogUtilities::LogParameters(std::wstring(p.copy ? L"Duplicate and Rotate part: " : L"Rotate part: ") +
                                FormatRotationParameters(p.angles, p.centre));

    // Taken before the turn and over all parts together. The later shift is therefore one value
    // for the whole group, and parts at different heights are not each set down separately.
    const int32_t lowestBefore = p.keepZ ? GetBoundingBoxOfParts(p.parts)[4] : 0;

    Application* application = Application::Instance();
    Database* database = application ? application->GetDatabase() : nullptr;
    DataSet* active = database ? database->GetActiveDataSet() : nullptr;
    const bool inMainDataSet = database && active == database->GetMainDataSet();

    // This matrix only goes into the measurement records; the parts themselves are turned by
    // RotateAroundPoint with the same angles and centre.
    MMTransformMatrix rotation;
    rotation.RotateZYX(p.angles[0], p.angles[1], p.angles[2]);
    rotation.SetFixedPoint(MMPoint3d<double>(p.centre[0], p.centre[1], p.centre[2]));
    {
        // The suspension lasts to the end of this block, so the groups are made under it, while
        // the set-down in Z and the closing notification come after it.
        std::optional<ScopedNotificationSuspend> mute;
        if (database && database->GetNotificationProxy())
            mute.emplace(*database->GetNotificationProxy());
        GroupCopyScope groupCopies;
        for (Part* part : p.parts) {
            if (p.copy && database) {
                // In the main data set a copy is a full one and gets a unique name; in other data
                // sets it is a virtual copy and keeps the name it was created with.
                Part* copy = inMainDataSet ? part->CreateCopy() : part->CreateVirtualCopy();
                if (inMainDataSet) {
                    CopyRevisionIdentity(copy->GetStl(), part->GetStl());
                    std::wstring name = part->GetName();
                    MakePartNameUniqueInDatabase(name, database);
                    copy->SetName(name);
                }
                copy->RotateAroundPoint(p.angles[0], p.angles[1], p.angles[2], p.centre[0], p.centre[1], p.centre[2]);
                database->MoveItemToDataSet(active, copy, false);
                if (!inMainDataSet)
                    PostDocumentNotification(kCopiesOnPlatformCode, nullptr);
                groupCopies.Record(part, copy);
                m_results.push_back(copy);
                // A copy skips the rotation messages below, which concern attached systems and
                // measurements of parts turned in place.
                continue;
            }
            part->RotateAroundPoint(p.angles[0], p.angles[1], p.angles[2], p.centre[0], p.centre[1], p.centre[2]);
            if (services.rotateAttachedSystems)
                services.rotateAttachedSystems(part, p.angles[0], p.angles[1], p.angles[2], p.centre);
            MeasurementUpdateRecord record;
            record.transform = rotation;
            InformFollowers(part, kRotationCode, record);
            m_results.push_back(part);
        }
        groupCopies.CreateGroups();
    }

    if (p.keepZ && !m_results.empty()) {
        auto gap = [&] {
            // Subtracted in 64 bits, since two int32 heights can differ by more than int32 holds:
            // -2000000000 minus 2000000000 is clamped to INT32_MIN and does not wrap.
            const int64_t shift = int64_t(lowestBefore) - GetBoundingBoxOfParts(m_results)[4];
            return int32_t(std::clamp<int64_t>(shift, INT32_MIN, INT32_MAX));
        };
        int32_t dz = gap();
        for (Part* part : m_results)
            part->Translate(0, 0, dz);
        // A turned vertex lies a hair off the integer grid, and the box rounds it toward
        // zero: one more step takes up what that rounding lost on the way back up.
        if (const int32_t rest = gap(); rest != 0) {
            // Say the lowest point was at 100 and is at -500.4 after the turn. The box reads -500,
            // so dz is 600 and the point lands at 99.6, read as 99. The rest of 1 lifts it to
            // 100.6, read as 100.
            for (Part* part : m_results)
                part->Translate(0, 0, rest);
            // Followers hear of one translation, so dz must hold the sum of both moves, 601 in
            // that example.
            dz += rest;
        }
        const double vector[3] = {0.0, 0.0, double(dz)};
        for (Part* part : m_results) {
            if (services.translateAttachedSystems)
                services.translateAttachedSystems(part, vector);
            MeasurementUpdateRecord record;
            record.values[2] = double(dz);
            InformFollowers(part, kTranslationCode, record);
        }
    }
    PostDocumentNotification(p.copy ? kCopiedCode : kMovedCode, nullptr);
    return true;
}
