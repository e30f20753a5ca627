// The geodetic datum table: ellipsoid row and the shifts to WGS 84 in metres.
// Rows whose published three-parameter solution could not be tied to the row's name
// unambiguously carry no values (ellipsoid -1); conversions with them fail.
#include <cctype>

#include "zelcommon/geodesy.h"

namespace {

// This value lies below every valid index, so the range check in zel_ellipsoid turns it into a
// null pointer and zel_datum_usable needs no separate test for it.
constexpr int kNone = -1;

// Each row holds a name, an index into the ellipsoid table and three shifts: "Tokyo mean" has
// index 4, Bessel 1841, and shifts -128, 481 and 664. The position of a row is the number callers
// pass in, so inserting or sorting rows renumbers the ones behind. Zero shifts alone do not mark a
// row without values: "WGS 84" has zeros with ellipsoid 26 and is usable, "Ghana" has zeros with
// kNone and is not.
const ZelDatum kDatums[] = {
    {"Adindan", 6, -166, -15, 204},
    {"AFG", 18, -43, -163, 45},
    {"Ain-El-Abd", 17, -150, -250, -1},
    {"Alaska-NAD27", 5, -5, 135, 172},
    {"Alaska-Canada", kNone, 0, 0, 0},
    {"Anna-1-Astro", 2, -491, -22, 435},
    {"ARC 1950 Mean", 6, -143, -90, -294},
    {"ARC 1960 Mean", 6, -160, -6, -302},
    {"Asc Island 58", 17, -205, 107, 53},
    {"Astro B4", 17, 114, -116, -333},
    {"Astro Beacon E", 17, 145, 75, -272},
    {"Astro pos 71/4", 17, -320, 550, -494},
    {"Astro stn 52", 17, 124, -234, -25},
    {"Australia Geo 1984", 2, -134, -48, 149},
    {"Bahamas NAD27", 5, -4, 154, 178},
    {"Bellevue IGN", 17, -127, -769, 472},
    {"Bermuda 1957", 5, -73, 213, 296},
    {"Bukit Rimpah", kNone, 0, 0, 0},
    {"Camp_Area_Astro", kNone, 0, 0, 0},
    {"Campo_Inchauspe", 17, -148, 136, 90},
    {"Canada_Mean(NAD27)", 5, -10, 158, 187},
    {"Canal_Zone_(NAD27)", 5, 0, 125, 201},
    {"Canton_Island_1966", 17, 298, -304, -375},
    {"Cape", 6, -136, -108, -292},
    {"Cape_Canaveral_mean", 5, -2, 151, 181},
    {"Carribean NAD27", 5, -3, 142, 183},
    {"Carthage", 6, -263, 6, 431},
    {"Cent America NAD27", 5, 0, 125, 194},
    {"Chatham 1971", 17, 175, -38, 113},
    {"Chua Astro", 17, -134, 229, -29},
    {"Corrego Alegre", 17, -206, 172, -6},
    {"Cuba NAD27", 5, -9, 152, 178},
    {"Cyprus", 17, -104, -101, -140},
    {"Djakarta(Batavia)", 4, -377, 681, -50},
    {"DOS 1968", 17, 230, -199, -752},
    {"Easter lsland 1967", 17, 211, 147, 111},
    {"Egypt", 17, -130, -117, -151},
    {"European 1950", kNone, 0, 0, 0},
    {"European 1950 mean", 17, -87, -98, -121},
    {"European 1979 mean", 17, -86, -98, -119},
    {"Finnish Nautical", kNone, 0, 0, 0},
    {"Gandajika Base", 17, -133, -321, 50},
    {"Geodetic Datum 49", 17, 84, -22, 209},
    {"Ghana", kNone, 0, 0, 0},
    {"Greenland NAD27", 5, 11, 114, 195},
    {"Guam 1963", 5, -100, -248, 259},
    {"Gunung Segara", kNone, 0, 0, 0},
    {"Gunung Serindung 1962", kNone, 0, 0, 0},
    {"GUX1 Astro", 17, 252, -209, -751},
    {"Herat North", 17, -333, -222, 114},
    {"Hjorsey 1955", 17, -73, 46, -86},
    {"Hong Kong 1963", 17, -156, -271, -189},
    {"Hu-Tzu-Shan", 17, -637, -549, -203},
    {"Indian", kNone, 0, 0, 0},
    {"Iran", 17, -117, -132, -164},
    {"Ireland 1965", 1, 506, -122, 611},
    {"ISTS 073 Astro 69", 17, 208, -435, -229},
    {"Johnston Island 61", 17, 189, -79, -202},
    {"Kandawala", 7, -97, 787, 86},
    {"Kerguelen Island", 17, 145, -187, 103},
    {"Kertau 48", 11, -11, 851, 5},
    {"L.C. 5 Astro", kNone, 0, 0, 0},
    {"La Reunion", 17, 94, -948, -1262},
    {"Liberia 1964", 6, -90, 40, 88},
    {"Luzon", 5, -133, -77, -51},
    {"Mahe 1971", 6, 41, -220, -134},
    {"Marco Astro", 17, -289, -124, 60},
    {"Masirah Is. Nahrwan", 6, -247, -148, 369},
    {"Massawa", 4, 639, 405, 60},
    {"Merchich", 6, 31, 146, 47},
    {"Mexico NAD27", 5, -12, 130, 190},
    {"Midway Astro 61", 17, 912, -58, 1227},
    {"Mindanao", 5, -133, -79, -72},
    {"Minna", 6, -92, -93, 122},
    {"Montjong Lowe", kNone, 0, 0, 0},
    {"Nahrwan", kNone, 0, 0, 0},
    {"Naparima BWI", 17, -10, 375, 165},
    {"North America 83", 21, 0, 0, 0},
    {"N. America 1927 mean", 5, -8, 160, 176},
    {"Observatorio 1966", 17, -425, -169, 81},
    {"Old Egyptian", 14, -130, 110, -13},
    {"Old Hawaiian_mean", 5, 61, -285, -181},
    {"Old Hawaiian Kauai", 5, 45, -290, -172},
    {"Old Hawaiian Maui", 5, 65, -290, -190},
    {"Old Hawaiian Oahu", 5, 58, -283, -182},
    {"Oman", 6, -346, -1, 224},
    {"OSGB36", 0, 375, -111, 431},
    {"Pico De Las Nieves", kNone, 0, 0, 0},
    {"Pitcairn Astro 67", 17, 185, 165, 42},
    {"S. Am. 1956 mean(P)", 17, -288, 175, -376},
    {"S. Chilean 1963 (P)", 17, 16, 196, 93},
    {"Puerto Rico", 5, 11, 72, -101},
    {"Pulkovo 1942", 18, 28, -130, -95},
    {"Qornoq", 17, 164, 138, -189},
    {"Quatar National", 17, -128, -283, 22},
    {"Rome 1940", 17, -225, -65, 9},
    {"S-42(Pulkovo1942)", kNone, 0, 0, 0},
    {"S.E.Asia_(Indian)", kNone, 0, 0, 0},
    {"SAD-69/Brazil", 22, -60, -2, -41},
    {"Santa Braz", 17, -203, 141, 53},
    {"Santo (DOS)", 17, 170, 42, 84},
    {"Sapper Hill 43", 17, -355, 21, 72},
    {"Schwarzeck", 3, 616, 97, -251},
    {"Sicily", 17, -97, -88, -135},
    {"Sierra Leone 1960", 6, -88, 4, 101},
    {"S. Am. 1969 mean", 22, -57, 1, -41},
    {"South Asia", kNone, 0, 0, 0},
    {"Southeast Base", 17, -499, -249, 314},
    {"Southwest Base", 17, -104, 167, -38},
    {"Tananarive Obs 25", 17, -189, -242, -91},
    {"Thai/Viet (Indian)", kNone, 0, 0, 0},
    {"Timbalai 1948", 8, -679, 669, -48},
    {"Tokyo mean", 4, -128, 481, 664},
    {"Tristan Astro 1968", 17, -632, 438, -609},
    {"Unites Arab Emirates", 6, -249, -156, 381},
    {"Viti Levu 1916", 6, 51, 391, -36},
    {"Wake Eniwetok 60", 15, 102, 52, -38},
    {"WGS 72", kNone, 0, 0, 0},
    {"WGS 84", 26, 0, 0, 0},
    {"Yacare", 17, -155, 171, 37},
    {"Zanderij", 17, -265, 120, -358},
    {"Sweden", kNone, 0, 0, 0},
};

// Taken from the array itself, so the search loop and the range check follow the table when its
// size changes.
constexpr int kCount = static_cast<int>(sizeof kDatums / sizeof kDatums[0]);
// Stops the build when a row is added or lost by accident; a deliberate change has to update this
// number too.
static_assert(kCount == 122, "the datum table has 122 rows");

// Compares whole names without regard to letter case. Spaces, underscores and brackets still have
// to match, so "camp_area_astro" finds its row and "camp area astro" does not.
bool same_name(const char* a, const char* b)
{
    // The casts are needed because std::tolower accepts only values of unsigned char or EOF, and a
    // plain char may be negative for bytes above 0x7F. The loop ends with the shorter name.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // Both sides are at their terminator only when the lengths agree, so "European 1950" is not
    // taken for "European 1950 mean".
    return *a == *b;
}

}  // namespace

int zel_datum_count() { return kCount; }

// Returns a pointer into the static table, so the caller must not free it. Rows without values are
// returned as well; a non-null result does not mean that the shifts can be used.
const ZelDatum* zel_datum(int row)
{
    if (row < 0 || row >= kCount) return nullptr;
    return &kDatums[row];
}

// True when the row exists and its ellipsoid index resolves. "Alaska-Canada" is found by
// zel_datum, but its index -1 has no ellipsoid, so the answer is false.
bool zel_datum_usable(int row)
{
    const ZelDatum* d = zel_datum(row);
    return d && zel_ellipsoid(d->ellipsoid) != nullptr;
}

// Returns the position of the first row whose name matches, or -1 for a null or unknown name. Row
// 0 is a real datum, so test for a negative result. Rows without values are found too; ask
// zel_datum_usable before converting.
int zel_find_datum(const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < kCount; ++i)
        if (same_name(kDatums[i].name, name)) return i;
    return -1;
}
