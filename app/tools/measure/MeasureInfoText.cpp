/*
 * Turns a measurement record into the text shown for it, with lines separated by "\r\n".
 * FormatMeasureInfo chooses the layout by the record's kind and hands the longer ones to helpers;
 * lengths pass through InfoLength into the user's unit, captions come from text resources by
 * number, and InfoPrintf assembles the result. Nothing is kept between calls, so the same record
 * reads differently once the user's unit changes. A kind without a layout returns the caller's
 * previous text.
 */
#include "measure/MeasureInfoText.h"

#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <cwctype>
#include <numbers>
#include <vector>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "model/scene/items/MeasureInfo.h"

namespace Measure {

namespace {

// printf into a wide string of any length.
std::wstring InfoPrintf(const wchar_t* format, ...)
{
    // When the buffer is too small, vswprintf reports only a negative result and not the size
    // needed, so the buffer grows fourfold and the call is repeated.
    std::vector<wchar_t> buffer(512);
    for (;;) {
        // Started afresh in each round, because a va_list cannot be used again after vswprintf has
        // consumed it.
        va_list args;
        va_start(args, format);
        const int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0 && size_t(n) < buffer.size())
            return std::wstring(buffer.data(), size_t(n));
        // Ends the retries, also for a format that fails at any size. From 512 the sizes reach
        // 524288 and then 2097152; if that last one fails too, the text is empty.
        if (buffer.size() > (1u << 20))
            return std::wstring();
        buffer.resize(buffer.size() * 4);
    }
}

// A length in internal units in the user's unit.
double InfoLength(double internal)
{
    return MUserUnit::GetInstance().ConvertFromMmToUI(MUnit::_ConvertStlUnitsToMm(internal));
}

struct InfoPoint {
    double x, y, z;
};

InfoPoint InfoLengths(const int32_t (&p)[3])
{
    return {InfoLength(p[0]), InfoLength(p[1]), InfoLength(p[2])};
}

std::wstring InfoCaption(uint32_t id)
{
    return LoadResourceText(id);
}

// A text of the language library used as a format of one number: only when it holds exactly
// one floating-point conversion (and any number of "%%"); else the number follows the text,
// so that a translated text can never read what is not passed.
std::wstring InfoFormatOneNumber(const std::wstring& format, double value)
{
    int conversions = 0;
    bool usable = true;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%')
            continue;
        // Both characters of "%%" are skipped, or the second would be taken for the start of a
        // conversion.
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            ++i;
            continue;
        }
        // Walks over flags, width and precision in the order printf defines, so that j ends on the
        // conversion letter.
        size_t j = i + 1;
        while (j < format.size() && std::wcschr(L"-+ #0", format[j]))
            ++j;
        while (j < format.size() && std::iswdigit(format[j]))
            ++j;
        if (j < format.size() && format[j] == L'.') {
            ++j;
            while (j < format.size() && std::iswdigit(format[j]))
                ++j;
        }
        // Anything but a plain floating-point letter is refused. That covers "%d" and "%s", a "*"
        // width, which would read a further argument, a length modifier as in "%lf", and a "%" at
        // the very end.
        if (j >= format.size() || !std::wcschr(L"fFeEgG", format[j])) {
            usable = false;
            break;
        }
        ++conversions;
        i = j;
    }
    // Two valid conversions are refused as well, since one value is passed. A text "Angle" with
    // 12.5 becomes "Angle 12.50".
    if (!usable || conversions != 1)
        return format + InfoPrintf(L" %.2f", value);
    return InfoPrintf(format.c_str(), value);
}

// Ends without a line break; the callers that add a line put "\r\n" in front of it.
std::wstring InfoThreePoints(const CorvanCore::MeasureInfo& info)
{
    const InfoPoint a = InfoLengths(info.first), b = InfoLengths(info.second), c = InfoLengths(info.third);
    // The temporary captions live until the end of the full expression, so their c_str() pointers
    // stay valid throughout the call.
    return InfoPrintf(L"%ls %.4f  %.4f  %.4f\r\n%ls %.4f  %.4f  %.4f\r\n%ls %.4f  %.4f  %.4f", InfoCaption(34134).c_str(),
                      a.x, a.y, a.z, InfoCaption(34135).c_str(), b.x, b.y, b.z, InfoCaption(34136).c_str(), c.x, c.y,
                      c.z);
}

std::wstring InfoDistance(const CorvanCore::MeasureInfo& info, const wchar_t* unit)
{
    const std::wstring caption = info.kind == 15 ? InfoCaption(36430) + L":" : InfoCaption(35971);
    const double value = InfoLength(info.value);
    const double dx = InfoLength(info.deltaX), dy = InfoLength(info.deltaY), dz = InfoLength(info.deltaZ);
    const InfoPoint a = InfoLengths(info.pointA), b = InfoLengths(info.pointB);
    // Only magnitudes are kept, because the formats below print the signs themselves.
    const double lower = InfoLength(std::fabs(info.toleranceLower));
    const double upper = InfoLength(std::fabs(info.toleranceUpper));
    const std::wstring from = InfoCaption(36729), to = InfoCaption(36730), tolerance = InfoCaption(34181);
    // The stored values choose among three layouts: different limits print as -lower +upper, equal
    // limits other than 0 print once after a plus-minus sign, and two zeros print no tolerance and
    // show four decimals instead of three. A lower limit of 0 with an upper limit above it still
    // takes the first layout and shows -0.000.
    if (info.toleranceUpper != info.toleranceLower)
        return InfoPrintf(L"%ls %.3f %ls %ls -%.3f +%.3f\r\ndX:%.3f dY: %.3f dZ: %.3f\r\n%ls: %.3f  %.3f  %.3f\r\n"
                          L"%ls: %.3f  %.3f  %.3f",
                          caption.c_str(), value, unit, tolerance.c_str(), lower, upper, dx, dy, dz, from.c_str(), a.x,
                          a.y, a.z, to.c_str(), b.x, b.y, b.z);
    if (info.toleranceLower != 0.0f)
        return InfoPrintf(L"%ls %.3f %ls %ls \u00B1%.3f\r\ndX:%.3f dY: %.3f dZ: %.3f\r\n%ls: %.3f  %.3f  %.3f\r\n"
                          L"%ls: %.3f   %.3f   %.3f",
                          caption.c_str(), value, unit, tolerance.c_str(), lower, dx, dy, dz, from.c_str(), a.x, a.y,
                          a.z, to.c_str(), b.x, b.y, b.z);
    return InfoPrintf(L"%ls %.4f %ls\r\ndX: %.4f dY: %.4f dZ: %.4f\r\n%ls: %.4f  %.4f  %.4f\r\n%ls: %.4f  %.4f  %.4f",
                      caption.c_str(), value, unit, dx, dy, dz, from.c_str(), a.x, a.y, a.z, to.c_str(), b.x, b.y,
                      b.z);
}

std::wstring InfoRadius(const CorvanCore::MeasureInfo& info, const wchar_t* unit)
{
    const std::wstring radiusCaption = InfoCaption(36732), centreCaption = InfoCaption(36735);
    const double radius = InfoLength(info.radius), fit = InfoLength(info.fitDeviation);
    const InfoPoint c = InfoLengths(info.center);
    const double lower = InfoLength(std::fabs(info.toleranceLower));
    const double upper = InfoLength(std::fabs(info.toleranceUpper));
    // Tested on the stored value, so even a deviation that prints as 0.000 is still shown.
    const bool fitted = info.fitDeviation != 0;
    // The same three tolerance cases as in InfoDistance, each split by whether a fit deviation
    // exists.
    if (info.toleranceUpper != info.toleranceLower) {
        const std::wstring tolerance = InfoCaption(34181);
        if (fitted)
            return InfoPrintf(L"%ls: %.3f %ls Fit \u00B1 %.3f %ls -%.3f +%.3f\r\n\r\n%ls: %.3f  %.3f  %.3f",
                              radiusCaption.c_str(), radius, unit, fit, tolerance.c_str(), lower, upper,
                              centreCaption.c_str(), c.x, c.y, c.z);
        return InfoPrintf(L"%ls: %.3f %ls %ls -%.3f +%.3f\r\n\r\n%ls: %.3f  %.3f  %.3f", radiusCaption.c_str(), radius,
                          unit, tolerance.c_str(), lower, upper, centreCaption.c_str(), c.x, c.y, c.z);
    }
    if (info.toleranceLower != 0.0f) {
        if (fitted)
            return InfoPrintf(L"%ls: %.3f %ls Fit \u00B1 %.3f Tol \u00B1%.3f\r\n\r\n%ls: %.3f  %.3f  %.3f",
                              radiusCaption.c_str(), radius, unit, fit, lower, centreCaption.c_str(), c.x, c.y, c.z);
        return InfoPrintf(L"%ls: %.3f %ls Tol \u00B1%.3f\r\n\r\n%ls: %.3f  %.3f  %.3f", radiusCaption.c_str(), radius,
                          unit, lower, centreCaption.c_str(), c.x, c.y, c.z);
    }
    if (fitted)
        return InfoPrintf(L"%ls: %.3f %ls Fit \u00B1 %.3f\r\n\r\nCenter: %.3f  %.3f  %.3f", radiusCaption.c_str(), radius,
                          unit, fit, c.x, c.y, c.z);
    // Only this layout, with neither tolerance nor fit deviation, adds a line with the diameter,
    // computed as twice the radius.
    return InfoPrintf(L"%ls: %.4f %ls\r\n%ls: %.4f %ls\r\n%ls: %.4f  %.4f  %.4f", radiusCaption.c_str(), radius, unit,
                      InfoCaption(36304).c_str(), 2 * radius, unit, centreCaption.c_str(), c.x, c.y, c.z);
}

std::wstring InfoAngle(const CorvanCore::MeasureInfo& info)
{
    const std::wstring caption = InfoCaption(35972), degrees = InfoCaption(36444), vertex = InfoCaption(36726);
    const double angle = info.angle;
    const InfoPoint v = InfoLengths(info.vertex);
    // These limits are in the angle's own unit and so do not go through InfoLength.
    const double lower = std::fabs(info.toleranceLower), upper = std::fabs(info.toleranceUpper);
    if (info.toleranceUpper != info.toleranceLower)
        return InfoPrintf(L"%ls: %.2f %ls %ls -%.2f +%.2f\r\n\r\n%ls: %.3f  %.3f  %.3f", caption.c_str(), angle,
                          degrees.c_str(), InfoCaption(34181).c_str(), lower, upper, vertex.c_str(), v.x, v.y, v.z);
    if (info.toleranceLower != 0.0f)
        return InfoPrintf(L"%ls: %.2f %ls %ls \u00B1%.2f\r\n\r\n%ls: %.3f  %.3f  %.3f", caption.c_str(), angle,
                          degrees.c_str(), InfoCaption(34181).c_str(), lower, vertex.c_str(), v.x, v.y, v.z);
    // Splits the decimal degrees into degrees, minutes and seconds: 30.2625 leaves 0.2625 * 60 =
    // 15.75 minutes, hence 15 minutes and 45 seconds.
    double whole = std::floor(angle);
    const double m = (angle - whole) * 60.0;
    double minutes = std::floor(m);
    double seconds = std::floor((m - minutes) * 60.0 + 0.5);
    // Seconds that round up to a whole minute carry over, as do 60 minutes.
    if (seconds >= 60.0) {
        // The seconds must carry before the minutes are tested, since this can bring them to 60.
        // For 12.9999 the parts are 12, 59 and a rounded 60, which become 12, 60 and 0 and finally
        // 13, 0 and 0.
        seconds -= 60.0;
        minutes += 1.0;
    }
    if (minutes >= 60.0) {
        minutes -= 60.0;
        whole += 1.0;
    }
    return InfoPrintf(L"%ls: %.2f %ls (%.0f\u00B0%.0f'%.0f'')\r\n\r\n%ls: %.4f  %.4f  %.4f", caption.c_str(), angle,
                      degrees.c_str(), whole, minutes, seconds, vertex.c_str(), v.x, v.y, v.z);
}

} // namespace

// The previous text is returned unchanged for a kind the switch does not list and for a limit
// sense out of range; kind 0 clears the text.
std::wstring FormatMeasureInfo(const CorvanCore::MeasureInfo& info, const std::wstring& previous)
{
    const MUserUnit& units = MUserUnit::GetInstance();
    const wchar_t* unit = units.GetName();
    switch (info.kind) {
    case 0:
        return std::wstring();
    case 1:
    case 15:
        return InfoDistance(info, unit);
    case 2:
        return InfoRadius(info, unit);
    case 3:
        return InfoAngle(info);
    case 4: {
        const double dx = InfoLength(info.deltaX), dy = InfoLength(info.deltaY), dz = InfoLength(info.deltaZ);
        // Inches get a fourth decimal because an inch is 25.4 mm, so three decimals would show
        // much coarser steps than they do in millimetres.
        if (units.GetUnit() == MUserUnit::UNIT_INCH)
            return InfoPrintf(L"dX Bounding Box = %.4f\r\ndY Bounding Box = %.4f\r\ndZ Bounding Box = %.4f", dx, dy, dz);
        return InfoPrintf(L"dX Bounding Box = %.3f\r\ndY Bounding Box = %.3f\r\ndZ Bounding Box = %.3f", dx, dy, dz);
    }
    case 6: {
        const InfoPoint p = InfoLengths(info.point);
        return InfoPrintf(L"%ls: %.4f  %.4f  %.4f", InfoCaption(34129).c_str(), p.x, p.y, p.z);
    }
    case 7:
    case 11: {
        // Both kinds share this layout and differ only in the caption of the last line.
        const InfoPoint a = InfoLengths(info.first), b = InfoLengths(info.second);
        return InfoPrintf(L"%ls %.4f  %.4f  %.4f\r\n%ls %.4f  %.4f  %.4f\r\n%ls : %.4f", InfoCaption(34134).c_str(), a.x,
                          a.y, a.z, InfoCaption(34135).c_str(), b.x, b.y, b.z,
                          InfoCaption(info.kind == 7 ? 34098 : 36732).c_str(), InfoLength(info.value));
    }
    case 8:
    case 12: {
        const InfoPoint p = InfoLengths(info.point);
        return InfoPrintf(L"%ls : %.4f  %.4f  %.4f\r\n%ls : %.4f", InfoCaption(36735).c_str(), p.x, p.y, p.z,
                          InfoCaption(36732).c_str(), InfoLength(info.value));
    }
    case 9:
        // The vector's components are printed as stored, without conversion to the user's unit.
        return InfoThreePoints(info) + InfoPrintf(L"\r\n%ls: %.3f  %.3f  %.3f", InfoCaption(36734).c_str(),
                                                  double(info.vector[0]), double(info.vector[1]),
                                                  double(info.vector[2]));
    case 10: {
        const InfoPoint p = InfoLengths(info.point);
        return InfoPrintf(L"%ls: %.4f  %.4f  %.4f\r\n%ls: %.4f  %.4f  %.4f", InfoCaption(33877).c_str(), p.x, p.y, p.z,
                          InfoCaption(36734).c_str(), InfoLength(info.vector[0]), InfoLength(info.vector[1]),
                          InfoLength(info.vector[2]));
    }
    case 13: {
        // A sense of 0 prints the limit without a comparison sign; values outside -1 to 1 are
        // turned away next.
        const wchar_t* sense = info.limitSense == -1 ? L"<= " : info.limitSense == 1 ? L">= " : L"";
        if (info.limitSense < -1 || info.limitSense > 1)
            return previous;
        return InfoThreePoints(info) + InfoPrintf(L"\r\n%ls: %ls%.3f %ls", InfoCaption(34735).c_str(), sense,
                                                  InfoLength(info.limitValue), unit);
    }
    case 14: {
        // Clamped because asin has no result beyond 1, and rounding can leave a unit vector's
        // component slightly above it. The arcsine gives the vector's angle to the XY plane: a z
        // of 0.5 gives 30 degrees.
        const double z = std::fmax(-1.0, std::fmin(1.0, double(info.vector[2])));
        // This caption may itself contain a number format, so it goes through the checking
        // function instead of straight to InfoPrintf.
        return InfoThreePoints(info) + L"\r\n" +
               InfoFormatOneNumber(InfoCaption(34728), std::asin(z) * 180.0 / std::numbers::pi);
    }
    case 16:
        return info.text;
    default:
        return previous;
    }
}

} // namespace Measure
