/*
 * Reads both spheres before reporting either, writing the texts as code page 866 bytes and the
 * numbers through the stream's own formatting. The state that links the steps is in `in`: once a
 * read fails, the later ones fail at once without waiting. The prompts and both reports are still
 * written.
 */
#include "core/dialogue.h"

#include <istream>
#include <ostream>
#include <string_view>

#include "core/cp866.h"
#include "core/sphere.h"

namespace {

// Converted during compilation, so a character the code page lacks stops the build.
constexpr auto firstHeading = cp866::text(u8"\n\t Сфера1:");
constexpr auto centrePrompt = cp866::text(u8"\nВведите координаты центра \t");
constexpr auto radiusPrompt = cp866::text(u8"Введите радиус \t");
constexpr auto secondHeading = cp866::text(u8"\n\t Сфера2:");
constexpr auto firstReportHeading = cp866::text(u8"\n\tВывод данных о сфере1");
constexpr auto secondReportHeading = cp866::text(u8"\n\tВывод данных о сфере2");
constexpr auto centreLine = cp866::text(u8"\nСфера с координатами центра \t");
constexpr auto separator = cp866::text(u8" ");
constexpr auto radiusLine = cp866::text(u8"\nи радиусом \t");
constexpr auto volumeLine = cp866::text(u8"\nОбъем сферы =");
constexpr auto areaLine = cp866::text(u8"\nПлощадь поверхности =");
constexpr auto reportEnd = cp866::text(u8"\n");

// Line ends count as white space: "1 2 3 4" typed at the centre prompt also fills the radius,
// whose prompt still appears.
void askForSphere(std::istream& in, std::ostream& out, std::string_view heading, Sphere& sphere)
{
    out << heading;
    out << centrePrompt.view();
    in >> sphere.x;
    in >> sphere.y;
    in >> sphere.z;
    out << radiusPrompt.view();
    in >> sphere.radius;
}

// With default formatting, six significant digits: radius 2 shows volume 33.5103 and area 50.2655.
void report(std::ostream& out, std::string_view heading, const Sphere& sphere)
{
    out << heading;
    out << centreLine.view();
    out << sphere.x;
    out << separator.view();
    out << sphere.y;
    out << separator.view();
    out << sphere.z;
    out << radiusLine.view();
    out << sphere.radius;
    out << volumeLine.view();
    out << sphere.volume();
    out << areaLine.view();
    out << sphere.surfaceArea();
    out << reportEnd.view();
}

}  // namespace

void runDialogue(std::istream& in, std::ostream& out)
{
    // Every prompt must be on screen before its read waits.
    out << std::unitbuf;
    // The tie outlasts this call, so `out` must outlive later reads from `in`.
    in.tie(&out);

    // Zero, not indeterminate: a field whose read fails is still reported.
    Sphere first{};
    Sphere second{};
    askForSphere(in, out, firstHeading.view(), first);
    askForSphere(in, out, secondHeading.view(), second);
    report(out, firstReportHeading.view(), first);
    report(out, secondReportHeading.view(), second);
}
