// The METAR decoder's classifier: the shape of every group form, and the present weather
// codes both ways.
#include "weather/metar_classify.h"

#include <cstring>

namespace metar_detail {

namespace {

// ---- Present weather codes ----------------------------------------------------------

const char PHENOMENON_CODES[METAR_WX_COUNT][3] = {"DZ", "RA", "SN", "SG", "IC", "PL", "GR", "GS",
                                                  "UP", "BR", "FG", "FU", "VA", "DU", "SA", "HZ",
                                                  "PY", "PO", "SQ", "FC", "SS", "DS"};
const char DESCRIPTOR_CODES[8][3] = {"MI", "PR", "BC", "DR", "BL", "SH", "TS", "FZ"};

// Returns the index of the two-letter code at p, which is also its MetarPhenomenon value because
// the table follows the enum's order. Only p[0] and p[1] are read, so the caller must leave two
// characters. The old PE code is taken as PL, so it is written back as PL.
int FindPhenomenon(const char* p) {
    for (int i = 0; i < METAR_WX_COUNT; ++i)
        if (p[0] == PHENOMENON_CODES[i][0] && p[1] == PHENOMENON_CODES[i][1]) return i;
    if (p[0] == 'P' && p[1] == 'E') return METAR_WX_PL;  // the former code for ice pellets
    return -1;
}
// Returns the bit position of the descriptor at p. DESCRIPTOR_CODES is ordered so that 1 << d
// equals METAR_DESC_*, e.g. SH at 5 gives 32. No descriptor code is also a phenomenon code, so the
// two lookups never compete for the same letters.
int FindDescriptor(const char* p) {
    for (int i = 0; i < 8; ++i)
        if (p[0] == DESCRIPTOR_CODES[i][0] && p[1] == DESCRIPTOR_CODES[i][1]) return i;
    return -1;
}

// ---- Group shapes -------------------------------------------------------------------

bool IsCompassPoint(const Token& t, uint32_t p) {
    // Tests the text from p against the eight compass points, as used after a four-digit
    // visibility such as "1500SW".
    static const char* const POINTS[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    for (const char* point : POINTS)
        if (RestIs(t, p, point)) return true;
    return false;
}

bool IsColourState(const Token& t) {
    // A prefix test, so a colour state followed by more letters is still a colour group.
    static const char* const COLOURS[] = {"BLACK", "BLU", "WHT", "GRN", "YLO", "AMB", "RED"};
    for (const char* colour : COLOURS)
        if (StartsWith(t, colour)) return true;
    return false;
}

bool IsCloudGenus(const Token& t, uint32_t p) {
    // Looked for at offset 6 of a cloud group, as in "BKN030SC".
    static const char* const GENERA[] = {"CU", "SC", "ST", "NS", "AS", "AC", "CI", "CS", "CC"};
    for (const char* genus : GENERA)
        if (RestIs(t, p, genus)) return true;
    return false;
}

bool IsWindUnit(const Token& t, uint32_t p) {
    return RestIs(t, p, "KT") || RestIs(t, p, "KTS") || RestIs(t, p, "MPS") || RestIs(t, p, "KMH");
}

// The shape of a wind group: (ddd|VRB|///)(P)ff[f](G(P)gg[g])unit, parts may be slashes.
bool IsWindShape(const Token& t) {
    // Traced for "27015G25KT": the direction is 270; from offset 3, "015" gives at least two speed
    // digits; after 'G', "25" is the gust. The unit must then begin at the cursor's offset, here
    // 8.
    uint32_t v;
    if (t.Length < 7 || !(ReadDigits(t, 0, 3, &v) || StartsWith(t, "VRB") || AllSlashes(t, 0, 3)))
        return false;
    ByteCursor wind = t.From(3);
    wind.TakeIf('P');
    if (!wind.TakeWordIf("//") && wind.TakeNumber(3, v) < 2) return false;
    if (wind.TakeIf('G')) {
        wind.TakeIf('P');
        if (wind.TakeNumber(3, v) < 2) return false;
    }
    return wind.Ok() && IsWindUnit(t, static_cast<uint32_t>(wind.Offset()));
}

// Only slashes, or slashes and a unit: a value the station did not observe.
bool IsMissing(const Token& t) {
    // Counts the leading slashes. "/////KT" is all slashes and a unit, so it is missing. An empty
    // or all-slash token also counts as missing.
    uint32_t slashes = 0;
    while (slashes < t.Length && t.Text[slashes] == '/') ++slashes;
    return slashes == t.Length || (slashes >= 2 && (IsWindUnit(t, slashes) || RestIs(t, slashes, "SM") ||
                                                    RestIs(t, slashes, "NDV")));
}

// ---- Classes of groups, in the order they are tried ----------------------------------

// The day-time, modifiers, NIL, wind and CAVOK.
GroupKind ClassifyHeadAndWind(const Token& t) {
    const char* x = t.Text;
    const uint32_t n = t.Length;
    uint32_t v = 0;
    // Tried before IsWindShape: "/////KT" also fits the wind shape ("///", then "//", then KT),
    // but it is reported as missing.
    if (IsMissing(t)) return G_MISSING;
    if (n == 7 && x[6] == 'Z' && ReadDigits(t, 0, 6, &v)) return G_TIME;
    // The CC form takes any capital letter as its third letter, e.g. "CCA".
    if (Is(t, "AUTO") || Is(t, "COR") || Is(t, "RTD") ||
        (n == 3 && x[0] == 'C' && x[1] == 'C' && IsUpper(x[2])))
        return G_MODIFIER;
    if (Is(t, "NIL")) return G_NIL;
    if (IsWindShape(t)) return G_WIND;
    // A direction range such as "180V240": three digits, V, three digits.
    if (n == 7 && x[3] == 'V' && ReadDigits(t, 0, 3, &v) && ReadDigits(t, 4, 3, &v)) return G_WIND_RANGE;
    if (Is(t, "CAVOK")) return G_CAVOK;
    return G_UNKNOWN;
}

// Visibility in metres and in miles, runway visual range and runway state.
GroupKind ClassifyVisibility(const Token& t) {
    const char* x = t.Text;
    const uint32_t n = t.Length;
    uint32_t v = 0;
    // "4000", "2000NDV" or "1500SW".
    if (n >= 4 && ReadDigits(t, 0, 4, &v) && (n == 4 || RestIs(t, 4, "NDV") || IsCompassPoint(t, 4)))
        return G_VIS_METRES;
    if (n == 5 && (x[0] == 'M' || x[0] == 'P') && ReadDigits(t, 1, 4, &v)) return G_VIS_METRES;
    if (n == 5 && x[4] == 'M' && ReadDigits(t, 0, 4, &v)) return G_VIS_METRES;  // "4000M": metres
    // "5KM" or "10KM": one or two digits before KM.
    if (n >= 3 && n <= 4 && RestIs(t, n - 2, "KM") && ReadDigits(t, 0, n - 2, &v)) return G_VIS_METRES;
    // An M or P prefix is skipped for the miles form, so "P6SM" and "M1/4SM" are read by
    // ParseMiles.
    const uint32_t milesFrom = (n > 0 && (x[0] == 'M' || x[0] == 'P')) ? 1 : 0;
    if (ParseMiles(t, milesFrom, &v)) return G_VIS_MILES;
    if (n >= 1 && n <= 2 && ReadDigits(t, 0, n, &v)) return G_VIS_WHOLE;

    // "R24/..." or "R24L/...": R, two digits, an optional L, R or C, then a slash.
    if (n >= 4 && x[0] == 'R' && ReadDigits(t, 1, 2, &v) &&
        (x[3] == '/' || (n >= 5 && (x[3] == 'L' || x[3] == 'R' || x[3] == 'C') && x[4] == '/')))
        return G_RUNWAY;
    // Eight digits, or a runway number, CLRD, then two digits or slashes, as in "24CLRD93".
    if (n == 8 && ReadDigits(t, 0, 8, &v)) return G_RUNWAY_STATE;
    if (n == 8 && ReadDigits(t, 0, 2, &v) && std::memcmp(x + 2, "CLRD", 4) == 0 &&
        (ReadDigits(t, 6, 2, &v) || AllSlashes(t, 6, 8)))
        return G_RUNWAY_STATE;
    return G_UNKNOWN;
}

// Clouds, and the temperature with the dew point: [M]dd/ followed by [M]dd, //, or nothing.
GroupKind ClassifySkyAndTemperature(const Token& t) {
    const char* x = t.Text;
    const uint32_t n = t.Length;
    uint32_t v = 0;
    if (Is(t, "NSC") || Is(t, "SKC") || Is(t, "CLR") || Is(t, "NCD")) return G_SKY_CLEAR;
    if (n == 5 && x[0] == 'V' && x[1] == 'V' && (ReadDigits(t, 2, 3, &v) || AllSlashes(t, 2, 5)))
        return G_VERTICAL;
    if (StartsWith(t, "FEW") || StartsWith(t, "SCT") || StartsWith(t, "BKN") || StartsWith(t, "OVC") ||
        StartsWith(t, "///")) {
        // A cover with no height, e.g. "BKN", is still a cloud group. An all-slash "///" alone
        // never gets here, because IsMissing took it first.
        if (n == 3 && x[0] != '/') return G_CLOUD;  // cover without a height
        // "BKN030", "FEW020CB", "SCT025TCU", "OVC010///", "BKN030SC", or slashes in place of the
        // cover or the height.
        if (n >= 6 && (ReadDigits(t, 3, 3, &v) || AllSlashes(t, 3, 6)) &&
            (n == 6 || RestIs(t, 6, "CB") || RestIs(t, 6, "TCU") || RestIs(t, 6, "///") ||
             IsCloudGenus(t, 6)))
            return G_CLOUD;
        if (x[0] == '/' && (RestIs(t, 3, "CB") || RestIs(t, 3, "TCU"))) return G_CLOUD;
    }
    const uint32_t p = (n > 0 && x[0] == 'M') ? 1 : 0;
    // Only the two digits and the slash are checked, so "12/08", "M05/M10" and "12/" all qualify.
    // e.g. for "M05/", p is 1, the digits are at 1–2 and the slash is at 3.
    if (n >= p + 3 && ReadDigits(t, p, 2, &v) && x[p + 2] == '/') return G_TEMPERATURE;
    return G_UNKNOWN;
}

// Pressure, the supplementary groups, and last present weather.
GroupKind ClassifyPressureAndAfter(const Token& t) {
    const char* x = t.Text;
    const uint32_t n = t.Length;
    uint32_t v = 0;
    MetarWeather w;
    // "Q1013", or "Q1010.3" with one tenths digit.
    if (n >= 5 && x[0] == 'Q' && ReadDigits(t, 1, 4, &v) &&
        (n == 5 || (n == 7 && x[5] == '.' && IsDigit(x[6]))))
        return G_QNH;
    if (n == 5 && x[0] == 'A' && ReadDigits(t, 1, 4, &v)) return G_ALTIMETER;
    if ((n >= 2 && (x[0] == 'Q' || x[0] == 'A') && AllSlashes(t, 1, n))) return G_MISSING;
    if (StartsWith(t, "QFE") || StartsWith(t, "QFF")) return G_OTHER_PRESSURE;

    // Recent weather: RE followed by a weather group or by slashes, e.g. "RERA".
    if (n >= 3 && x[0] == 'R' && x[1] == 'E' && (AllSlashes(t, 2, n) || ParseWeather(t, 2, &w)))
        return G_RECENT;
    if (Is(t, "WS")) return G_WIND_SHEAR;
    // "W15/S4" or "W///H..."; only the W, two digits or slashes, the slash and S or H are checked.
    if (n >= 5 && x[0] == 'W' && (ReadDigits(t, 1, 2, &v) || AllSlashes(t, 1, 3)) && x[3] == '/' &&
        (x[4] == 'S' || x[4] == 'H'))
        return G_SEA_STATE;
    if (IsColourState(t)) return G_COLOUR;
    if (ParseWeather(t, 0, &w)) return G_WEATHER;
    return G_UNKNOWN;
}

}  // namespace

GroupKind Classify(const Token& t) {
    // A token cut short by the scanner is never given a form.
    if (t.TooLong) return G_UNKNOWN;
    // The first class that names a form wins, so the order matters. "//////" is G_MISSING, not a
    // cloud, while "///015" is a cloud.
    GroupKind kind = ClassifyHeadAndWind(t);
    if (kind == G_UNKNOWN) kind = ClassifyVisibility(t);
    if (kind == G_UNKNOWN) kind = ClassifySkyAndTemperature(t);
    if (kind == G_UNKNOWN) kind = ClassifyPressureAndAfter(t);
    return kind;
}

// Traced for "+TSRAGR": Intensity is 1, TS sets bit 6, then "RA" is no descriptor, so the
// descriptor loop stops and RA and GR become phenomena. Any odd character left over, as in "RAX",
// or a fifth phenomenon makes it false.
bool ParseWeather(const Token& t, uint32_t p, MetarWeather* w) {
    *w = MetarWeather{};
    ByteCursor group = t.From(p);
    if (group.TakeIf('-')) {
        w->Intensity = -1;
    } else if (group.TakeIf('+')) {
        w->Intensity = 1;
    }
    if (group.TakeWordIf("VC")) w->Vicinity = 1;
    // At most two descriptors are read, each setting its own bit.
    for (int descriptors = 0; group.Left() >= 2 && descriptors < 2; ++descriptors) {
        const int d = FindDescriptor(group.At);
        if (d < 0) break;
        w->Descriptors = static_cast<uint8_t>(w->Descriptors | (1u << d));
        group.Skip(2);
    }
    while (group.Left() >= 2) {
        const int code = FindPhenomenon(group.At);
        if (code < 0 || w->PhenomenonCount >= METAR_MAX_PHENOMENA) return false;
        w->Phenomena[w->PhenomenonCount++] = static_cast<uint8_t>(code);
        group.Skip(2);
    }
    if (!group.AtEnd() || !group.Ok()) return false;
    // Without a phenomenon only a thunderstorm (TS) and showers nearby (VCSH) are groups.
    return w->PhenomenonCount > 0 || w->Descriptors == METAR_DESC_TS ||
           (w->Vicinity && w->Descriptors == METAR_DESC_SH);
}

// The text between p and the trailing SM is read. "10SM" gives 1000. "1/4SM" gives (1*200+4)/(2*4)
// = 25, and "1/8SM" gives 208/16 = 13, which rounds half up. The fraction must be proper with a
// non-zero denominator, so "3/2SM" and "1/0SM" fail.
bool ParseMiles(const Token& t, uint32_t p, uint32_t* hundredths) {
    if (t.Length < p + 3 || !RestIs(t, t.Length - 2, "SM")) return false;
    ByteCursor miles(t.Text + p, t.Text + t.Length - 2);
    uint32_t whole = 0, denominator = 0;
    if (miles.TakeNumber(3, whole) == 0) return false;
    if (miles.AtEnd()) {
        *hundredths = whole * 100;
        return true;
    }
    miles.Expect(miles.TakeIf('/') && miles.TakeNumber(2, denominator) > 0);
    miles.ExpectEnd();
    if (!miles.Ok() || denominator == 0 || whole >= denominator) return false;
    *hundredths = (whole * 200 + denominator) / (2 * denominator);
    return true;
}

bool IsStation(const Token& t) {
    // Four characters: a capital letter, then capitals or digits, e.g. "K1G4".
    if (t.Length != 4 || !IsUpper(t.Text[0])) return false;
    for (int i = 1; i < 4; ++i)
        if (!IsUpper(t.Text[i]) && !IsDigit(t.Text[i])) return false;
    return true;
}

bool IsStopWord(const Token& t) {
    uint32_t v;
    // PROB needs two digits after it, as in "PROB30".
    return Is(t, "RMK") || Is(t, "NOSIG") || Is(t, "BECMG") || Is(t, "TEMPO") || Is(t, "INTER") ||
           (t.Length >= 6 && StartsWith(t, "PROB") && ReadDigits(t, 4, 2, &v));
}

namespace {

// Whether t has the shape of the first half of one of the split groups MendSplitGroup
// joins; only then is the next group read ahead. Each test is a part of a mend's own
// condition: a wind before its unit begins as one (ddd, VRB, ///) and ends in a digit or a
// slash.
bool MayBeFirstHalf(const Token& t) {
    // e.g. "27015" before "KT", "VC" before "SH", "12/" before "08", "Q10" before "13".
    const uint32_t n = t.Length;
    if (n == 0) return false;
    const char first = t.Text[0], last = t.Text[n - 1];
    const bool wind =
        n >= 4 && (IsDigit(first) || first == 'V' || first == '/') && (IsDigit(last) || last == '/');
    const bool vicinity = n == 2 && first == 'V' && last == 'C';
    const bool temperature = n >= 3 && last == '/';
    const bool pressure = (first == 'Q' || first == 'A') && n >= 2 && n <= 4;
    return wind || vicinity || temperature || pressure;
}

}  // namespace

void MendSplitGroup(Scanner& s, Token& t) {
    if (t.TooLong) return;
    uint32_t v;
    MetarWeather w;
    // Four digits glued to a weather group, as in "4000-RA". The token is cut to "4000", and the
    // scanner starts again at "-RA", but only if that rest parses as weather. Either way no
    // lookahead follows.
    if (t.Length > 4 && ReadDigits(t, 0, 4, &v) &&
        (t.Text[4] == '-' || t.Text[4] == '+' || IsUpper(t.Text[4]))) {
        Token rest{};
        rest.Length = t.Length - 4;
        // Length + 1 copies the terminator, so rest stays 0-terminated.
        std::memcpy(rest.Text, t.Text + 4, rest.Length + 1);
        if (ParseWeather(rest, 0, &w)) {
            RescanFrom(s, t.Start + 4);
            t.Length = 4;
            t.Text[4] = 0;
        }
        return;
    }
    if (!MayBeFirstHalf(t)) return;
    Token next;
    if (!PeekToken(s, next) || next.TooLong) return;
    Token joined = t;
    if (!Append(joined, next)) return;
    const uint32_t n = t.Length;
    const bool windAndUnit = (Is(next, "KT") || Is(next, "MPS") || Is(next, "KMH")) && IsWindShape(joined);
    // "VC-RA" is no form, so a sign after VC blocks the join.
    const bool vicinity =
        Is(t, "VC") && next.Text[0] != '-' && next.Text[0] != '+' && ParseWeather(joined, 0, &w);
    // "12/" + "08" or "M05/" + "M10": two digits and a slash, optionally after M, then two digits
    // optionally after M.
    const bool temperature = n >= 3 && t.Text[n - 1] == '/' && ReadDigits(t, n - 3, 2, &v) &&
                             (n == 3 || (n == 4 && t.Text[0] == 'M')) &&
                             (next.Length == 2 || (next.Length == 3 && next.Text[0] == 'M')) &&
                             ReadDigits(next, next.Length - 2, 2, &v);
    // "Q10" + "13" becomes "Q1013"; the joined group must be exactly the letter and four digits.
    const bool pressure = (t.Text[0] == 'Q' || t.Text[0] == 'A') && n >= 2 && n <= 4 &&
                          ReadDigits(t, 1, n - 1, &v) && joined.Length == 5 && ReadDigits(joined, 1, 4, &v);
    if (windAndUnit || vicinity || temperature || pressure) {
        t = joined;
        // Consumes the group that PeekToken only looked at, so it is not read twice.
        NextToken(s, next);
    }
}

}  // namespace metar_detail

using namespace metar_detail;

int MetarWeatherText(const MetarWeather& w, char* out, size_t outSize) {
    // The worst case fits: a sign, VC, all eight descriptors and four phenomena make 27 characters
    // plus the terminator.
    char text[4 + 2 * 8 + 2 * METAR_MAX_PHENOMENA + 1];
    size_t n = 0;
    if (w.Intensity < 0) text[n++] = '-';
    if (w.Intensity > 0) text[n++] = '+';
    if (w.Vicinity) {
        text[n++] = 'V';
        text[n++] = 'C';
    }
    // Descriptors are written in bit order (MI, PR, BC, DR, BL, SH, TS, FZ), whatever order they
    // were read in.
    for (int d = 0; d < 8; ++d) {
        if (w.Descriptors & (1u << d)) {
            text[n++] = DESCRIPTOR_CODES[d][0];
            text[n++] = DESCRIPTOR_CODES[d][1];
        }
    }
    for (int k = 0; k < w.PhenomenonCount && k < METAR_MAX_PHENOMENA; ++k) {
        // A code out of range is written as DZ.
        const uint8_t code = w.Phenomena[k] < METAR_WX_COUNT ? w.Phenomena[k] : 0;
        text[n++] = PHENOMENON_CODES[code][0];
        text[n++] = PHENOMENON_CODES[code][1];
    }
    text[n] = 0;
    // out must have room for the terminator, so outSize must exceed n.
    if (out == nullptr || outSize <= n) {
        if (out != nullptr && outSize > 0) out[0] = 0;
        return 0;
    }
    std::memcpy(out, text, n + 1);
    return 1;
}
