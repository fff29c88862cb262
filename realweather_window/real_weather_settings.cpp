/*
 * Defines real weather's settings keys and User-Agent, and reads ReportSource in the form a caller
 * needs. An empty setting falls back to the default template. A template of the other form is
 * rewritten by swapping its query key and placeholder, then parsed again. When that is impossible,
 * the source is left empty and false is returned.
 */
#include "realweather_window/real_weather_settings.h"

#include <cstdio>
#include <cstring>

#include "display/placement_store.h"
#include "version.h"  // generated into the build tree

const char* const REPORT_SOURCE_KEY = "ReportSource";
const char* const FOLLOW_MINUTES_KEY = "FollowMinutes";
const char* const FOLLOW_RADIUS_KEY = "FollowRadiusNm";
const char* const FOLLOW_WEATHER_KEY = "FollowRealWeather";
const char* const REAL_WEATHER_USER_AGENT = "Nimbrel/" NIMBREL_VERSION_STRING;

namespace {

// The template with its query's key and placeholder turned to the other form.
bool TurnTemplate(const ReportSource& source, const char* fromKey, const char* toKey, char* out,
                  size_t outSize) {
    const size_t keyLength = std::strlen(fromKey);
    const size_t at = source.PlaceholderAt;
    // PlaceholderAt is where the placeholder starts in Template, and the key must sit just before
    // it. For "...?ids={ids}&format=raw", the four bytes before "{ids}" must be "ids=".
    if (at < keyLength || std::strncmp(source.Template + at - keyLength, fromKey, keyLength) != 0)
        return false;
    // That example becomes "...?bbox={bbox}&format=raw": the prefix without the key, the new key
    // and placeholder, then the tail after the old placeholder.
    const int n = std::snprintf(out, outSize, "%.*s%s%s", static_cast<int>(at - keyLength), source.Template,
                                toKey, source.Template + at + source.PlaceholderLength);
    // A result of outSize or more means snprintf cut the text, so it is refused.
    return n > 0 && static_cast<size_t>(n) < outSize;
}

}  // namespace

bool ReportSourceFromText(const char* text, bool wantArea, ReportSource* source) {
    const char* chosen = text;
    size_t length = text != nullptr ? std::strlen(text) : 0;
    // Only leading blanks and tabs are skipped.
    while (length > 0 && (*chosen == ' ' || *chosen == '\t')) {
        ++chosen;
        --length;
    }
    if (length == 0) {
        chosen = wantArea ? DEFAULT_AREA_TEMPLATE : DEFAULT_STATIONS_TEMPLATE;
        length = std::strlen(chosen);
    }
    if (!ReportSourceParse(chosen, length, source)) return false;
    const bool isArea = source->Kind == REPORT_SOURCE_AREA;
    if (isArea == wantArea) return true;
    // Only a stations template can be turned into an area one, so an {icao} source fails here.
    if (wantArea && source->Kind != REPORT_SOURCE_STATIONS) {
        *source = ReportSource{};
        return false;
    }
    char turned[REPORT_TEMPLATE_SIZE];
    const bool made = wantArea ? TurnTemplate(*source, "ids=", "bbox={bbox}", turned, sizeof turned)
                               : TurnTemplate(*source, "bbox=", "ids={ids}", turned, sizeof turned);
    // The source is cleared on failure, so a caller never keeps a half-turned template.
    if (!made || !ReportSourceParse(turned, std::strlen(turned), source)) {
        *source = ReportSource{};
        return false;
    }
    return true;
}

bool LoadReportSource(bool wantArea, ReportSource* source) {
    char text[REPORT_TEMPLATE_SIZE];
    LoadSettingsValue(REPORT_SOURCE_KEY, text, sizeof text);
    return ReportSourceFromText(text, wantArea, source);
}
