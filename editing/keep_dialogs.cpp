/*
 * Runs the two keep-and-restore dialogs, Apply and Set from METAR, through TextDialogHooks, with
 * an ApplySession or a MetarSession as the context. Each Open hook fills the controls from the
 * session and then shows the derived state. Each Changed hook recomputes that state when a control
 * it depends on changes. Each Accept hook reads the fields again and returns whether OK may close.
 * The question, the warnings, the target checks and the OK button are always derived again from
 * the current field text. ReadMetarText is shared by display and accept, so what OK writes is what
 * was shown.
 */
#include "editing/keep_dialogs.h"

#include <cstdio>
#include <cstring>

#include "resources/dialog_ids.h"

namespace {

constexpr int32_t OK_BUTTON = 1;
// Room for the typed target; ReadTargetStation accepts at most four characters plus surrounding
// blanks.
constexpr size_t TARGET_FIELD_SIZE = 16;

// Recomposes the question from the field as it now reads and enables OK only when that text reads
// as a station; icao here is scratch.
void ShowApplyQuestion(DialogHandle dialog, const ApplySession& session) {
    char typed[TARGET_FIELD_SIZE];
    PlatformGetItemText(dialog, IDC_APPLY_TARGET, typed, sizeof typed);
    char question[KEEP_TEXT_SIZE];
    ComposeApplyQuestion(typed, session.FileName, question, sizeof question);
    PlatformSetItemText(dialog, IDC_APPLY_QUESTION, question);
    uint8_t icao[4];
    PlatformEnableItem(dialog, OK_BUTTON, ReadTargetStation(typed, icao));
}

// The suggestion is shown through ShowApplyQuestion, so the question and OK state match it before
// any typing.
void ApplyOpen(DialogHandle dialog, void* context) {
    auto& session = *static_cast<ApplySession*>(context);
    PlatformSetItemText(dialog, IDC_APPLY_TARGET, session.SuggestedTarget);
    ShowApplyQuestion(dialog, session);
}

// Only the target field affects the question; other controls are ignored.
void ApplyChanged(DialogHandle dialog, int32_t controlId, void* context) {
    if (controlId == IDC_APPLY_TARGET) ShowApplyQuestion(dialog, *static_cast<ApplySession*>(context));
}

// Reads the field again rather than relying on the last display; on false, Target is left
// unchanged, because ReadTargetStation writes only on success.
bool ApplyAccept(DialogHandle dialog, void* context) {
    auto& session = *static_cast<ApplySession*>(context);
    char typed[TARGET_FIELD_SIZE];
    PlatformGetItemText(dialog, IDC_APPLY_TARGET, typed, sizeof typed);
    return ReadTargetStation(typed, session.Target);
}

// Has side effects: decodes the current text into session.Text, Report and Decoded before anything
// is shown.
void ShowMetarState(DialogHandle dialog, MetarSession& session) {
    char text[METAR_REPORT_TEXT_SIZE];
    PlatformGetItemText(dialog, IDC_METAR_REPORT, text, sizeof text);
    ReadMetarText(session, text);
    char warnings[KEEP_TEXT_SIZE];
    // An empty field passes emptyText, so it shows no warnings at all rather than a reason line.
    FormatMetarWarnings(session.Report, session.Decoded, text[0] == 0, warnings, sizeof warnings);
    if (session.Note[0] != 0) {
        char noted[2 * KEEP_TEXT_SIZE + 4];
        // CR LF goes between the note and the warnings only when there are warnings; the buffer
        // holds both texts plus the separator.
        std::snprintf(noted, sizeof noted, "%s%s%s", session.Note, warnings[0] != 0 ? "\r\n" : "", warnings);
        PlatformSetItemText(dialog, IDC_METAR_WARNINGS, noted);
    } else {
        PlatformSetItemText(dialog, IDC_METAR_WARNINGS, warnings);
    }

    const bool named = MetarNamedTargetAllowed(session);
    char label[96];
    if (session.Report.Station[0] != 0)
        std::snprintf(label, sizeof label, "To the station the report names: %s", session.Report.Station);
    else
        std::snprintf(label, sizeof label, "To the station the report names");
    PlatformSetItemText(dialog, IDC_METAR_TO_NAMED, label);
    PlatformEnableItem(dialog, IDC_METAR_TO_NAMED, named);
    // The station the report names, unless the user chose otherwise; a choice that cannot
    // be had moves to the other one.
    bool toShown = session.Chosen ? session.ChoseShown : !named;
    // Worked cases: nothing chosen and the named station readable gives the named one; nothing
    // chosen, the name unreadable and the shown source editable gives shown; a shown source that
    // is not editable always forces named, even when that leaves OK disabled.
    if (toShown && !session.ShownEditable) toShown = false;
    if (!toShown && !named && session.ShownEditable) toShown = true;
    PlatformCheckItem(dialog, IDC_METAR_TO_SHOWN, toShown);
    PlatformCheckItem(dialog, IDC_METAR_TO_NAMED, !toShown);
    // OK needs a decoded report and the checked target actually available.
    PlatformEnableItem(dialog, OK_BUTTON, session.Decoded && (toShown ? session.ShownEditable : named));
}

void MetarOpen(DialogHandle dialog, void* context) {
    auto& session = *static_cast<MetarSession*>(context);
    char label[96];
    if (session.ShownEditable)
        std::snprintf(label, sizeof label, "To the weather shown: %s", session.ShownName);
    else
        std::snprintf(label, sizeof label, "To the weather shown (it cannot be changed)");
    PlatformSetItemText(dialog, IDC_METAR_TO_SHOWN, label);
    PlatformEnableItem(dialog, IDC_METAR_TO_SHOWN, session.ShownEditable);
    // Starts unchecked; ShowMetarState then sets both checks from the session.
    PlatformCheckItem(dialog, IDC_METAR_TO_SHOWN, false);
    PlatformSetItemText(dialog, IDC_METAR_REPORT, session.Text);
    ShowMetarState(dialog, session);
}

// A click on either target records the user's choice, which ShowMetarState keeps while it can be
// had. Report edits and target clicks recompute the state.
void MetarChanged(DialogHandle dialog, int32_t controlId, void* context) {
    auto& session = *static_cast<MetarSession*>(context);
    if (controlId == IDC_METAR_TO_NAMED || controlId == IDC_METAR_TO_SHOWN) {
        session.Chosen = true;
        session.ChoseShown = controlId == IDC_METAR_TO_SHOWN;
    }
    if (controlId == IDC_METAR_REPORT || controlId == IDC_METAR_TO_NAMED || controlId == IDC_METAR_TO_SHOWN)
        ShowMetarState(dialog, session);
}

// Repeats the decode on the final text and takes the target from the check. It refuses OK under
// the same conditions that disable the button.
bool MetarAccept(DialogHandle dialog, void* context) {
    auto& session = *static_cast<MetarSession*>(context);
    char text[METAR_REPORT_TEXT_SIZE];
    PlatformGetItemText(dialog, IDC_METAR_REPORT, text, sizeof text);
    ReadMetarText(session, text);
    session.ToShown = PlatformItemChecked(dialog, IDC_METAR_TO_SHOWN);
    if (!session.Decoded) return false;
    return session.ToShown ? session.ShownEditable : MetarNamedTargetAllowed(session);
}

}  // namespace

// A null text is read as empty, and text longer than Text is truncated. Decoded is true only when
// MetarDecode returns 1.
void ReadMetarText(MetarSession& session, const char* text) {
    std::snprintf(session.Text, sizeof session.Text, "%s", text ? text : "");
    session.Decoded = MetarDecode(session.Text, std::strlen(session.Text), &session.Report) == 1;
}

bool MetarNamedTargetAllowed(const MetarSession& session) {
    uint8_t icao[4];
    return session.Decoded && ReadTargetStation(session.Report.Station, icao);
}

// Positional initialisers: the order must match the TextDialogHooks members, open, changed,
// accept.
const TextDialogHooks ApplyDialogHooks = {ApplyOpen, ApplyChanged, ApplyAccept};
const TextDialogHooks MetarDialogHooks = {MetarOpen, MetarChanged, MetarAccept};
