#pragma once
// One straight vertical support wall: a line in the platform plane and, in the vertical
// plane above it, its profile of support spans between a lower and an upper line. A
// polyline of walls is a chain of consecutive planes: a head type followed by planes of
// its continuation type.
#include <cstdint>
#include <memory>
#include <vector>
#include "support/AngledTransformation.h"
#include "support/PlaneProfile.h"

class MSupportSurface;

enum SupportPlaneFlag : uint16_t {
    PLANE_ALLOW_PERFORATION = 0x0001,
    PLANE_BLOCK_LOWER_TEETH = 0x0002,
    PLANE_BLOCK_UPPER_TEETH = 0x0004,
    PLANE_TOP_DEFINED = 0x0008,
    PLANE_TOP_LOCKED = 0x0010,
    PLANE_BOTTOM_DEFINED = 0x0020,
    PLANE_BOTTOM_LOCKED = 0x0040,
    PLANE_SUNKEN = 0x0080,
    PLANE_SELECTED = 0x0100,
    PLANE_TRIM_LOWER = 0x0200,
    PLANE_CONTACT_DEFINED = 0x0800
};

enum PlanePropertyKind : int32_t { PROPERTY_BOTTOM = 0, PROPERTY_TOP = 1, PROPERTY_CONTACT = 2, PROPERTY_SUNKEN = 3 };

struct PlaneProperty {
    int32_t kind = PROPERTY_BOTTOM;
    float value0 = 0.0f;
    float value1 = 0.0f;
    bool operator==(const PlaneProperty&) const = default;
};

// A cut of the part in the plane's vertical plane, from (x1, z1) to (x2, z2).
struct PlaneSegment {
    uint8_t kind = 0;
    uint8_t source = 0;
    float x1 = 0.0f, x2 = 1.0f;
    float z1 = 0.0f, z2 = 0.0f;
};

// A line in the platform plane: start, direction (start to end) and its length.
struct PlaneLine {
    int32_t startX = 0, startY = 0;
    int32_t dirX = 0, dirY = 0;
    float length = 0.0f;
};

class SupportPlane {
public:
    SupportPlane() = default;
    // The line, type, flags, properties and own transformation; no segments, no spans,
    // no owner and no link.
    SupportPlane(const SupportPlane& source);
    // Everything the copy takes, and the spans and segments too; owner and link stay.
    SupportPlane& operator=(const SupportPlane& source);
    ~SupportPlane();

    int32_t startX = 0, startY = 0;
    int32_t dirX = 0, dirY = 0;
    float length = 0.0f;
    // The next plane of the owner's list (list order is chain order); kept by the list.
    SupportPlane* next = nullptr;
    std::vector<PlaneSegment> segments;
    MSupportSurface* owner = nullptr;
    PlaneProfile profile;
    std::unique_ptr<AngledTransformation> angled;
    PlaneProfile parked;
    uint8_t type = 0;
    uint16_t flags = 0;
    // The first entry of a kind counts; new entries go to the front.
    std::vector<PlaneProperty> properties;
};

// All fields zero or empty, the owner set (planes read from files start so).
void InitPlane(SupportPlane& plane, MSupportSurface* owner);
void MakePlaneLine(SupportPlane& plane, int32_t x, int32_t y, int32_t dx, int32_t dy);
void AssignPlane(SupportPlane& target, const SupportPlane& source);
// Segments, parked spans, own transformation and properties freed, flags 0, owner
// cleared; the profile stays.
void ClearPlane(SupportPlane& plane);
// Segments, own transformation and properties freed; every profile span back to the pool.
void DestroyPlane(SupportPlane& plane);

void AddSegment(std::vector<PlaneSegment>& list, const PlaneSegment& segment);
void FreeSegments(std::vector<PlaneSegment>& list);
void CopyProperties(std::vector<PlaneProperty>& target, const std::vector<PlaneProperty>& source);
void FreeProperties(std::vector<PlaneProperty>& list);
// The first entry of the kind, or null.
const PlaneProperty* FindProperty(const SupportPlane& plane, int32_t kind);

void SetPlaneBottom(bool locked, SupportPlane& plane, float first, float second);
void SetPlaneTop(bool locked, SupportPlane& plane, float first, float second);
void SetPlaneContact(SupportPlane& plane, float t0, float t1);
// A sunken plane takes its top from the sunken computation: TopDefined is cleared (the
// Top entry stays).
void SetPlaneSunkenDistance(SupportPlane& plane, float distance);
// end 0 the start, 1 the end: the Bottom value when BottomDefined, else the owning
// support's platform height.
float PlaneBottom(const SupportPlane& plane, int end);
// The Top value when TopDefined, else 0.1 mm above the owner surface's highest point.
float PlaneTop(const SupportPlane& plane, int end);
// 0.1 mm above the owner surface's highest point, whatever the plane's own Top.
float DefaultPlaneTop(const SupportPlane& plane);

// The plane's own transformation, else its surface's; null when neither exists.
const AngledTransformation* GetAngledTransformation(const SupportPlane& plane);
void SetAngledTransformation(SupportPlane& plane, const AngledTransformation& source);

bool ChainHeadType(uint8_t type, uint8_t& head);
bool ContinuationType(uint8_t type, uint8_t& continuation);
float ChainLength(const SupportPlane& plane);
const SupportPlane* ChainLast(const SupportPlane& plane);
// The chain's last plane ends exactly where the plane starts.
bool ChainClosed(const SupportPlane& head);

PlaneLine ContactLine(const SupportPlane& plane);
PlaneLine AngledLine(const SupportPlane& plane, double height);
void ExtendPlane(SupportPlane& plane, bool extendAtEnd, float targetLength, bool extendAtStart);

// The x (y) of the plane point at the fraction with the plane's transformation applied
// at the height.
double AngledPlaneX(const SupportPlane& plane, float fraction, float height);
double AngledPlaneY(const SupportPlane& plane, float fraction, float height);

// Toward zero, saturated at the int32 range; NaN gives 0.
int32_t SupportTruncate(double v);

// The kind bits a plane of the type adds to its surface; 0 for types outside the table.
int32_t PlaneKindMask(uint32_t type);
