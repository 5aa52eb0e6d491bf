#pragma once
// Build profiles of machines that take ZUV layer files: laser process values, contour,
// stripe and hatch settings for the volume, down-facing and up-facing regions of a layer,
// one profile for parts and one for supports, all under the machine definition's
// "ZUVSlicer" element. Records are plain structures; small handlers bound to them read and
// write their XML.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "xmlpersist/SAXPersist.h"

struct ZUVProcessParameters {
    double LaserFocusOffset = 0.0;
    double LaserPower = 150.0;
    double ScanSpeed = 100.0;
    double PointDistance = 50.0;
    double Exposure = 250.0;
    bool operator==(const ZUVProcessParameters&) const = default;
};

struct ZUVContourParameters {
    int32_t NumPasses = 3;
    double Offset = 0.15;
    double MinimumLength = 0.1;
    bool operator==(const ZUVContourParameters&) const = default;
};

struct ZUVHatchParameters {
    int32_t NumPasses = 1;
    double MinimumLength = 0.1;
    double Width = 0.15;
    double Angle = 0.0;
    bool Perpendicular = true;
    double AngleOffset = 30.0;
    bool operator==(const ZUVHatchParameters&) const = default;
};

struct ZUVStripeParameters {
    double Offset = 0.1;
    double Width = 10.0;
    double Overlap = 0.2;
    double Angle = 90.0;
    bool Perpendicular = false;
    double AngleOffset = 30.0;
    ZUVHatchParameters HatchParameters;
    bool operator==(const ZUVStripeParameters&) const = default;
};

struct ZUVRegionParameters {
    bool Enabled = true;
    ZUVProcessParameters ProcessParameters;
    ZUVContourParameters ContourParameters;
    ZUVStripeParameters StripeParameters;
    double OverlapWithVolume = 0.05;
    double MinimalWidth = 0.05;
    bool operator==(const ZUVRegionParameters&) const = default;
};

struct ZUVParameters {
    ZUVRegionParameters VolumeParameters;
    ZUVRegionParameters DownfacingParameters;
    ZUVRegionParameters UpfacingParameters;
    double SliceThickness = 0.1;
    std::wstring Name;
    std::wstring ID;
    std::wstring SupportFileMask = L"s_*.zuv";
    bool IsEnabled = true;
    bool operator==(const ZUVParameters&) const = default;
};

// A handler bound to a record it does not own; SetDefaults resets the record.
template <class T>
class ZUVSaxPersistHelper : public ISAXPersistHelper {
public:
    explicit ZUVSaxPersistHelper(T* record) : m_record(record) {}
    void SetDefaults() override { *m_record = T(); }

protected:
    T* m_record;
};

class ZUVSaxProcessParameters : public ZUVSaxPersistHelper<ZUVProcessParameters> {
public:
    using ZUVSaxPersistHelper::ZUVSaxPersistHelper;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

class ZUVSaxContourParameters : public ZUVSaxPersistHelper<ZUVContourParameters> {
public:
    using ZUVSaxPersistHelper::ZUVSaxPersistHelper;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

class ZUVSaxHatchParameters : public ZUVSaxPersistHelper<ZUVHatchParameters> {
public:
    using ZUVSaxPersistHelper::ZUVSaxPersistHelper;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

class ZUVSaxStripeParameters : public ZUVSaxPersistHelper<ZUVStripeParameters> {
public:
    using ZUVSaxPersistHelper::ZUVSaxPersistHelper;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

class ZUVSaxRegionParameters : public ZUVSaxPersistHelper<ZUVRegionParameters> {
public:
    using ZUVSaxPersistHelper::ZUVSaxPersistHelper;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

class ZUVSaxParameters : public ZUVSaxPersistHelper<ZUVParameters> {
public:
    using ZUVSaxPersistHelper::ZUVSaxPersistHelper;
    // Name and ID stay.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

// The "ZUVSlicer" element: the complex profiles by their part profile's ID, the default
// profile's ID, the slice thickness and whether all parts go into one file.
class MSAXZuvSlicer : public ISAXPersist {
public:
    class ZUVComplexProfile : public ISAXPersist {
    public:
        ZUVComplexProfile() { SetDefaults(); }
        // Disables the support profile's down- and up-facing regions; nothing else.
        void SetDefaults() override;
        bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
        bool Write(MSAXWriter& writer) const override;

        ZUVParameters PartProfile;
        ZUVParameters SupportProfile;
    };

    MSAXZuvSlicer() = default;
    // A deep copy of the settings and profiles; which profiles a read in progress has
    // placed is the reading object's own business and starts afresh in the copy.
    MSAXZuvSlicer(const MSAXZuvSlicer& other);
    MSAXZuvSlicer& operator=(const MSAXZuvSlicer& other);
    MSAXZuvSlicer(MSAXZuvSlicer&&) = default;
    MSAXZuvSlicer& operator=(MSAXZuvSlicer&&) = default;
    ~MSAXZuvSlicer() override = default;

    // Thickness and single-file flag back to their defaults; profiles and default stay.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    // Keeps the first profile of an ID.
    bool AddProfile(std::unique_ptr<ZUVComplexProfile> profile);
    // A profile read from a file, by its position among the profiles read: the earliest of an
    // ID wins whatever order the readers finish in; a profile present before reading stays.
    bool AddReadProfile(std::unique_ptr<ZUVComplexProfile> profile, unsigned position);
    unsigned NextReadPosition() { return m_nextReadPosition++; }

    std::map<std::wstring, std::unique_ptr<ZUVComplexProfile>> Profiles;
    std::wstring DefaultProfile;
    double SliceThickness = 0.1;
    bool SliceToSingleFile = true;

private:
    std::map<std::wstring, unsigned> m_readPositions;
    unsigned m_nextReadPosition = 0;
};

template <>
class ZUVSaxPersistHelper<MSAXZuvSlicer::ZUVComplexProfile> : public ISAXPersistHelper {
public:
    explicit ZUVSaxPersistHelper(MSAXZuvSlicer::ZUVComplexProfile* record) : m_record(record) {}
    void SetDefaults() override { m_record->SetDefaults(); }

protected:
    MSAXZuvSlicer::ZUVComplexProfile* m_record;
};
