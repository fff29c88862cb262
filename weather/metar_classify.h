// What a report group is, told from its shape alone: the METAR decoder's classifier. Not
// part of the decoder's interface.
#pragma once

#include <cstdint>

#include "weather/metar.h"
#include "weather/metar_tokens.h"

namespace metar_detail {

enum GroupKind : uint8_t {
    G_UNKNOWN,
    G_TIME,
    G_MODIFIER,
    G_NIL,
    G_WIND,
    G_WIND_RANGE,
    G_VIS_METRES,  // dddd, dddd NDV, Mdddd, Pdddd, dddd with a direction, nnKM
    G_VIS_MILES,   // [M|P] n SM, n/d SM
    G_VIS_WHOLE,   // the whole miles of "1 1/2SM", when the next group is a fraction in SM
    G_CAVOK,
    G_RUNWAY,  // Rdd/...: visual range or runway state
    G_WEATHER,
    G_CLOUD,
    G_VERTICAL,
    G_SKY_CLEAR,
    G_TEMPERATURE,
    G_QNH,
    G_ALTIMETER,
    G_OTHER_PRESSURE,  // QFE, QFF: not the sea-level pressure the block holds
    G_RECENT,
    G_WIND_SHEAR,
    G_SEA_STATE,
    G_RUNWAY_STATE,  // the 8-digit and CLRD forms
    G_COLOUR,        // military colour states
    G_MISSING,       // only slashes, maybe with a unit: not observed
};

GroupKind Classify(const Token& t);

// A weather group from position p: [-|+|VC] descriptors codes. False if it is not one.
bool ParseWeather(const Token& t, uint32_t p, MetarWeather* w);
// A miles figure "n", "n/d" from p up to the letters SM; value in hundredths, rounded
// half up. Returns false if the text is not one.
bool ParseMiles(const Token& t, uint32_t p, uint32_t* hundredths);
// Four characters, a letter first, then letters or digits.
bool IsStation(const Token& t);
// A word from which the rest is remarks or a trend: RMK, NOSIG, BECMG, TEMPO, INTER, PROBnn.
bool IsStopWord(const Token& t);
// Groups split by a stray space where the two halves can only be one group: a wind and
// its unit ("07004 KT"), VC and its phenomenon ("VC SH"), a temperature and its dew point
// ("27/ 23"), a pressure and its last digits ("Q10 13"). And the other way round, a
// visibility run into the weather group after it ("7000-RA") is read as two groups.
void MendSplitGroup(Scanner& s, Token& t);

}  // namespace metar_detail
