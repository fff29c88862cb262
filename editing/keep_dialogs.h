// The logic of the two dialogs of keeping and restoring weather: the confirmation of an
// opened file, which names what will change and takes the target station; and Set from
// METAR, which reads the report as it is typed and shows its warnings before OK. The
// platform runs the dialog windows and calls the hooks below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editing/keep_texts.h"
#include "platform/files.h"
#include "weather/metar.h"

constexpr const char* APPLY_TEMPLATE = "APPLYNWX";
constexpr const char* METAR_TEMPLATE = "SETMETAR";
constexpr size_t METAR_REPORT_TEXT_SIZE = 512;
constexpr size_t SHOWN_SOURCE_TEXT_SIZE = 48;

// One confirmation of an opened file. The caller sets FileName and SuggestedTarget; OK
// leaves the chosen station in Target.
struct ApplySession {
    const char* FileName = "";
    char SuggestedTarget[5] = {};
    uint8_t Target[4] = {};
};
extern const TextDialogHooks ApplyDialogHooks;

// More weather from where a fetched report came from, added to the block after the report
// (Real Weather at Station's winds aloft): its owner's function and state. None when Apply is
// nullptr.
struct ReportAddition {
    void (*Apply)(const void* context, const MetarReport& report, WeatherBlock* block) = nullptr;
    const void* Context = nullptr;
};
inline void ApplyReportAddition(const ReportAddition& addition, const MetarReport& report,
                                WeatherBlock* block) {
    if (addition.Apply != nullptr) addition.Apply(addition.Context, report, block);
}

// One Set from METAR. The caller says whether the shown source can take the report and
// how to name it; OK leaves the report read and where it goes.
struct MetarSession {
    bool ShownEditable = false;
    char ShownName[SHOWN_SOURCE_TEXT_SIZE] = {};  // "EGLL", "the global weather"
    char Text[METAR_REPORT_TEXT_SIZE] = {};       // the report the dialog opens with (a fetched one)
    // Shown above the warnings: where a fetched report came from and its age, or why none came.
    char Note[KEEP_TEXT_SIZE] = {};
    MetarReport Report{};
    bool Decoded = false;
    bool ToShown = false;  // OK: into the shown source rather than the station the report names
    bool Chosen = false;   // the user clicked a target: it is kept while it can be had
    bool ChoseShown = false;
    ReportAddition Addition;  // applied after the report, wherever it is written
};
extern const TextDialogHooks MetarDialogHooks;

// What the Set from METAR dialog shows for a report text: the warnings, which targets
// can be chosen, whether OK is allowed. Also used on OK, so that what is written is what
// the dialog showed.
void ReadMetarText(MetarSession& session, const char* text);
bool MetarNamedTargetAllowed(const MetarSession& session);
