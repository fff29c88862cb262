#include "editing/edit_dialog.h"

#include <cstdio>
#include <cstring>

#include "common/byte_order.h"
#include "editing/parse_field_dialog.h"
#include "platform/ui.h"
#include "resources/dialog_ids.h"
#include "weather/exchange.h"
#include "weather/weather_block.h"

namespace {

enum FieldLock : uint8_t {
    LOCK_NEVER = 0,
    LOCK_ON_EDIT = 1,
    LOCK_BELOW_FIRST_ROW = 2,  // on Edit and on Insert, when EditedRow is not 0
};

struct EditField {
    int32_t ControlId;
    int32_t Column;        // list column the Edit prefill reads
    uint32_t Offset;       // in the EditRecord
    FieldStorage Storage;  // the record field's type: what a result is clamped to
    int32_t Kind;          // a FieldKind
    FieldLock Lock;
};

constexpr int MAX_DIALOG_FIELDS = EDIT_MAX_FIELDS;

struct EditTemplate {
    const char* Name;
    const char* Caption;
    int FieldCount;
    EditField Fields[MAX_DIALOG_FIELDS];  // in the order the dialog lists them
    int ReadOrder[MAX_DIALOG_FIELDS];     // indexes into Fields, the order OK reads them
};

// Indexed by ListKind. The Station dialog's fields are handled on their own below.
constexpr EditTemplate EDIT_TEMPLATES[LIST_COUNT] = {
    {"VISEDIT",
     "Visibility Layer",
     3,
     {{IDC_VIS_LOWER_ALTITUDE, 1, VIS_LOWER_ALTITUDE, STORAGE_SIGNED16, FIELD_FEET, LOCK_NEVER},
      {IDC_VIS_UPPER_ALTITUDE, 2, VIS_UPPER_ALTITUDE, STORAGE_UNSIGNED16, FIELD_FEET, LOCK_NEVER},
      {IDC_VIS_RANGE, 3, VIS_RANGE, STORAGE_UNSIGNED16, FIELD_RANGE, LOCK_NEVER}},
     {0, 1, 2}},
    {"PRSEDIT",
     "Pressure (QNH) Settings",
     2,
     {{IDC_PRS_QNH, 1, PRS_QNH, STORAGE_UNSIGNED16, FIELD_QNH, LOCK_NEVER},
      {IDC_PRS_DRIFT, 2, PRS_DRIFT, STORAGE_SIGNED16, FIELD_DRIFT, LOCK_NEVER}},
     {0, 1}},
    {"TMPEDIT",
     "Temperature Layer",
     4,
     {{IDC_TMP_ALTITUDE, 1, TMP_ALTITUDE, STORAGE_UNSIGNED16, FIELD_FEET, LOCK_ON_EDIT},
      {IDC_TMP_DAY, 2, TMP_DAY, STORAGE_SIGNED16, FIELD_TEMPERATURE, LOCK_NEVER},
      {IDC_TMP_DAY_NIGHT_VARIATION, 3, TMP_DAY_NIGHT_VARIATION, STORAGE_SIGNED16, FIELD_TEMPERATURE_DIFF,
       LOCK_NEVER},
      {IDC_TMP_DEW_POINT, 4, TMP_DEW_POINT, STORAGE_SIGNED16, FIELD_TEMPERATURE, LOCK_NEVER}},
     {0, 1, 2, 3}},
    {"STNEDIT", "Station (blank=User, GLOB=Global)", 0, {}, {}},
    {"CLDEDIT",
     "Cloud Layer",
     11,
     {{IDC_CLD_LOWER_ALTITUDE, 1, CLD_LOWER_ALTITUDE, STORAGE_UNSIGNED16, FIELD_FEET, LOCK_ON_EDIT},
      {IDC_CLD_UPPER_ALTITUDE, 2, CLD_UPPER_ALTITUDE, STORAGE_UNSIGNED16, FIELD_FEET, LOCK_ON_EDIT},
      {IDC_CLD_DEVIATION, 3, CLD_DEVIATION, STORAGE_UNSIGNED16, FIELD_FEET, LOCK_NEVER},
      {IDC_CLD_COVER, 4, CLD_COVER, STORAGE_BYTE, FieldClampedTo(8), LOCK_NEVER},
      {IDC_CLD_TYPE, 5, CLD_TYPE, STORAGE_BYTE, FieldClampedTo(10), LOCK_NEVER},
      {IDC_CLD_TURBULENCE, 6, CLD_TURBULENCE, STORAGE_BYTE, FieldClampedTo(4), LOCK_NEVER},
      {IDC_CLD_ICING, 7, CLD_ICING, STORAGE_BYTE, FieldClampedTo(4), LOCK_NEVER},
      {IDC_CLD_PRECIP_TYPE, 8, CLD_PRECIP_TYPE, STORAGE_BYTE, FIELD_PRECIPITATION, LOCK_NEVER},
      {IDC_CLD_PRECIP_RATE, 9, CLD_PRECIP_RATE, STORAGE_BYTE, FieldClampedTo(5), LOCK_NEVER},
      {IDC_CLD_PRECIP_BASE, 10, CLD_PRECIP_BASE, STORAGE_SIGNED16, FIELD_FEET, LOCK_NEVER},
      {IDC_CLD_TOP_SHAPE, 11, CLD_TOP_SHAPE, STORAGE_BYTE, FieldClampedTo(10), LOCK_NEVER}},
     {1, 0, 2, 3, 4, 5, 6, 9, 7, 8, 10}},
    {"WNDEDIT",
     "Wind Layer",
     8,
     {{IDC_WND_UPPER_ALTITUDE, 1, WND_UPPER_ALTITUDE, STORAGE_UNSIGNED16, FIELD_FEET, LOCK_ON_EDIT},
      {IDC_WND_SPEED, 2, WND_SPEED, STORAGE_UNSIGNED16, FIELD_INTEGER, LOCK_NEVER},
      {IDC_WND_DIRECTION, 3, WND_DIRECTION, STORAGE_UNSIGNED16, FIELD_DIRECTION, LOCK_NEVER},
      {IDC_WND_GUST, 4, WND_GUST, STORAGE_UNSIGNED16, FIELD_INTEGER, LOCK_NEVER},
      {IDC_WND_TURBULENCE, 5, WND_TURBULENCE, STORAGE_BYTE, FieldClampedTo(4), LOCK_NEVER},
      {IDC_WND_SHEAR, 6, WND_SHEAR, STORAGE_BYTE, FieldClampedTo(3), LOCK_NEVER},
      {IDC_WND_VARIANCE, 7, WND_VARIANCE, STORAGE_UNSIGNED16, FIELD_DIRECTION, LOCK_NEVER},
      {IDC_WND_GAP_ABOVE, 8, WND_GAP_ABOVE, STORAGE_UNSIGNED16, FIELD_FEET, LOCK_BELOW_FIRST_ROW}},
     {0, 1, 3, 2, 4, 5, 6, 7}},
};

const EditTemplate* TemplateOf(ListKind list) { return IsListKind(list) ? &EDIT_TEMPLATES[list] : nullptr; }

constexpr int32_t STATION_ICAO_COLUMN = 1;
constexpr int32_t CLOUD_PRECIP_COLUMN = 8;
constexpr int32_t PRESSURE_DRIFT_COLUMN = 2;
constexpr size_t ICAO_SIZE = 4;

bool IsNumberCharacter(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// Copies at most outSize - 1 characters of text[0, length).
void CopyCut(const char* text, size_t length, char* out, size_t outSize) {
    if (outSize == 0) return;
    if (length > outSize - 1) length = outSize - 1;
    std::memcpy(out, text, length);
    out[length] = 0;
}

// The station identifier without the blanks around it: a position request's four
// spaces prefill an empty field rather than blanks that would read as a position.
void PrefillIdentifier(const char* cell, char* out, size_t outSize) {
    size_t start = 0;
    while (cell[start] == ' ') start++;
    size_t end = start + std::strlen(cell + start);
    while (end > start && cell[end - 1] == ' ') end--;
    CopyCut(cell + start, end - start, out, outSize);
}

void PrefillPositions(DialogHandle dialog, EditSession& session) {
    char* latitude = session.PrefillTexts[STATION_LATITUDE_PREFILL];
    char* longitude = session.PrefillTexts[STATION_LONGITUDE_PREFILL];
    latitude[0] = 0;
    longitude[0] = 0;
    const StationRequest& request = session.Request;
    if (IcaoIsFourSpaces(request.Bytes + SRQ_ICAO)) {
        FormatPositionField(LoadF64(request.Bytes + SRQ_LATITUDE), true, latitude, PREFILL_CELL_SIZE);
        FormatPositionField(LoadF64(request.Bytes + SRQ_LONGITUDE), false, longitude, PREFILL_CELL_SIZE);
    }
    PlatformSetFieldText(dialog, IDC_STN_LATITUDE, latitude);
    PlatformSetFieldText(dialog, IDC_STN_LONGITUDE, longitude);
}

// A field still showing its prefill was left alone: OK keeps what it was shown from.
bool LeftAsPrefilled(const EditSession& session, int prefillIndex, const char* text) {
    return session.Prefilled && prefillIndex >= 0 && prefillIndex < EDIT_MAX_FIELDS &&
           std::strcmp(text, session.PrefillTexts[prefillIndex]) == 0;
}

// The position of the request in force, kept when its field still shows it: the field
// rounds it to a hundredth of a minute. Only a position that reads as one is kept.
uint32_t ReadPosition(DialogHandle dialog, const EditSession& session, bool latitude, double* position) {
    const int32_t controlId = latitude ? IDC_STN_LATITUDE : IDC_STN_LONGITUDE;
    const int32_t kind = latitude ? FIELD_LATITUDE : FIELD_LONGITUDE;
    const int prefillIndex = latitude ? STATION_LATITUDE_PREFILL : STATION_LONGITUDE_PREFILL;
    char text[FIELD_TEXT_LIMIT + 1];
    FetchFieldText(dialog, controlId, text);
    if (text[0] != 0 && PositionOnTheGlobe(*position, latitude) &&
        LeftAsPrefilled(session, prefillIndex, text))
        return latitude ? POSITION_LATITUDE_BIT : POSITION_LONGITUDE_BIT;
    return ParseFieldText(text, kind, nullptr, position);
}

bool FieldLocked(const EditField& field, const EditSession& session) {
    switch (field.Lock) {
        case LOCK_ON_EDIT:
            return !session.InsertFlag;
        case LOCK_BELOW_FIRST_ROW:
            return session.EditedRow != 0;
        default:
            return false;
    }
}

void AcceptStation(DialogHandle dialog, EditSession& session) {
    StationRequest& request = session.Request;
    char typed[FIELD_TEXT_LIMIT + 1];
    PlatformGetFieldText(dialog, IDC_STN_ICAO, typed, sizeof typed);
    // All four bytes are written: a short identifier leaves no bytes of the last one.
    uint8_t* icao = request.Bytes + SRQ_ICAO;
    size_t length = std::strlen(typed);
    for (size_t i = 0; i < ICAO_SIZE; i++) icao[i] = i < length ? static_cast<uint8_t>(typed[i]) : 0;
    StoreU32(request.Bytes + SRQ_RESERVED, 0);

    session.PositionValid = 0;
    double latitude = LoadF64(request.Bytes + SRQ_LATITUDE);
    double longitude = LoadF64(request.Bytes + SRQ_LONGITUDE);
    session.PositionValid |= ReadPosition(dialog, session, true, &latitude);
    session.PositionValid |= ReadPosition(dialog, session, false, &longitude);
    if (session.PositionValid == POSITION_BOTH_BITS) {
        std::memset(icao, ' ', ICAO_SIZE);
    } else {
        latitude = 0.0;
        longitude = 0.0;
    }
    StoreF64(request.Bytes + SRQ_LATITUDE, latitude);
    StoreF64(request.Bytes + SRQ_LONGITUDE, longitude);
}

}  // namespace

void BeginEditSession(EditSession& session, ListKind list, int32_t row, bool insert, WindowHandle listWindow,
                      const WeatherBlock& block, const StationRequest& request) {
    session = EditSession{};
    session.EditedList = list;
    session.EditedRow = row;
    session.InsertFlag = insert;
    session.ListWindow = listWindow;
    session.Request = request;
    if (!insert) session.HasStoredRecord = CopyLayer(block, list, row, session.StoredRecord);
}

const char* EditTemplateName(ListKind list) {
    const EditTemplate* t = TemplateOf(list);
    return t ? t->Name : nullptr;
}

const char* EditTemplateCaption(ListKind list) {
    const EditTemplate* t = TemplateOf(list);
    return t ? t->Caption : nullptr;
}

bool ComposeEditCaption(ListKind list, bool insert, char* out, size_t outSize) {
    const char* caption = EditTemplateCaption(list);
    if (!caption || outSize == 0) return false;
    int written = std::snprintf(out, outSize, "%s%s", insert ? "Insert " : "Edit ", caption);
    return written >= 0 && static_cast<size_t>(written) < outSize;
}

void PrefillText(ListKind list, int32_t column, const char* cell, char* out, size_t outSize) {
    if (outSize == 0) return;
    if (list == LIST_CLOUD && column == CLOUD_PRECIP_COLUMN) {
        CopyCut(cell[0] == 'S' ? "2" : cell[0] == 'R' ? "1" : "0", 1, out, outSize);
        return;
    }
    if (list == LIST_STATION && column == STATION_ICAO_COLUMN) {
        PrefillIdentifier(cell, out, outSize);
        return;
    }
    size_t length = 0;
    while (IsNumberCharacter(cell[length])) length++;
    if (list == LIST_TEMPERATURE && cell[length] == 'C') {
        length++;
    } else if (list == LIST_PRESSURE && column == PRESSURE_DRIFT_COLUMN && cell[length] == 'm' &&
               cell[length + 1] == 'b') {
        // The drift is shown in millibars; its unit keeps it from reading as inches.
        length += 2;
    }
    CopyCut(cell, length, out, outSize);
}

void FormatPositionField(double degrees, bool latitude, char* out, size_t outSize) {
    if (outSize == 0) return;
    char hemisphere = latitude ? (degrees < 0.0 ? 'S' : 'N') : (degrees < 0.0 ? 'W' : 'E');
    double magnitude = degrees < 0.0 ? -degrees : degrees;
    const int32_t maxDegrees = latitude ? 89 : 180;
    if (!(magnitude < maxDegrees + 1.0)) magnitude = maxDegrees + 1.0;  // also NaN
    int32_t whole = static_cast<int32_t>(magnitude);
    char minutes[32];
    std::snprintf(minutes, sizeof minutes, "%02.2f", (magnitude - whole) * 60.0);
    if (std::strcmp(minutes, "60.00") == 0) {
        // Rounded up to a whole degree: show that degree, which reads back as typed.
        whole++;
        std::snprintf(minutes, sizeof minutes, "0.00");
    }
    if (whole > maxDegrees) {
        // Beyond the last degree that reads back: the nearest position that does.
        whole = maxDegrees;
        std::snprintf(minutes, sizeof minutes, "59.99");
    }
    std::snprintf(out, outSize, latitude ? "%c%02d %s" : "%c%03d %s", hemisphere, static_cast<int>(whole),
                  minutes);
}

void PrefillField(DialogHandle dialog, const EditSession& session, int32_t controlId, int32_t column,
                  char* shown, size_t shownSize) {
    char cell[PREFILL_CELL_SIZE] = "";
    if (session.ListWindow != 0)
        PlatformListCellText(session.ListWindow, session.EditedRow, column, cell, sizeof cell);
    char text[PREFILL_CELL_SIZE];
    PrefillText(session.EditedList, column, cell, text, sizeof text);
    PlatformSetFieldText(dialog, controlId, text);
    if (shown != nullptr) CopyCut(text, std::strlen(text), shown, shownSize);
}

void OpenEditDialog(DialogHandle dialog, EditSession& session) {
    const EditTemplate* t = TemplateOf(session.EditedList);
    if (!t) return;
    char caption[EDIT_CAPTION_SIZE];
    if (ComposeEditCaption(session.EditedList, session.InsertFlag, caption, sizeof caption))
        PlatformSetCaption(dialog, caption);

    if (!session.InsertFlag) {
        if (session.EditedList == LIST_STATION) {
            PrefillField(dialog, session, IDC_STN_ICAO, STATION_ICAO_COLUMN);
            PrefillPositions(dialog, session);
        }
        for (int i = 0; i < t->FieldCount; i++)
            PrefillField(dialog, session, t->Fields[i].ControlId, t->Fields[i].Column,
                         session.PrefillTexts[i], sizeof session.PrefillTexts[i]);
        session.Prefilled = true;
    }
    for (int i = 0; i < t->FieldCount; i++)
        if (FieldLocked(t->Fields[i], session)) PlatformLockField(dialog, t->Fields[i].ControlId);
}

void AcceptEditDialog(DialogHandle dialog, EditSession& session) {
    const EditTemplate* t = TemplateOf(session.EditedList);
    if (!t) return;
    uint8_t* record = session.EditRecord;
    std::memset(record, 0, EDIT_RECORD_SIZE);
    if (session.EditedList == LIST_STATION) {
        AcceptStation(dialog, session);
        session.Accepted = true;
        return;
    }
    bool gustRead = false;
    for (int i = 0; i < t->FieldCount; i++) {
        const int index = t->ReadOrder[i];
        const EditField& field = t->Fields[index];
        char text[FIELD_TEXT_LIMIT + 1];
        FetchFieldText(dialog, field.ControlId, text);
        if (session.HasStoredRecord && LeftAsPrefilled(session, index, text)) {
            // The cell rounded the stored value (a tenth of a mile or millibar, whole feet
            // or degrees): reading its text back would change what the user left alone.
            std::memcpy(record + field.Offset, session.StoredRecord + field.Offset,
                        StorageWidth(field.Storage));
            continue;
        }
        StoreFieldText(text, field.Kind, field.Storage, record + field.Offset);
        if (field.ControlId == IDC_WND_GUST) gustRead = true;
    }
    if (session.EditedList == LIST_WINDS && gustRead) {
        // The list shows a stored gust up to the speed as speed plus that excess, and a larger
        // one as itself: the excess is stored where it shows as the gust typed, else the gust
        // (speed 10, gust 30: an excess of 20 would show as 20). A gust left alone is the
        // stored one, excess or not.
        const uint16_t speed = LoadU16(record + WND_SPEED);
        const uint16_t gust = LoadU16(record + WND_GUST);
        const uint16_t excess = static_cast<uint16_t>(gust - speed);
        if (gust > speed && ShownGust(excess, speed) == gust) StoreU16(record + WND_GUST, excess);
    }
    session.Accepted = true;
}

const DialogHooks EditDialogHooks = {
    [](DialogHandle dialog, void* context) { OpenEditDialog(dialog, *static_cast<EditSession*>(context)); },
    [](DialogHandle dialog, void* context) { AcceptEditDialog(dialog, *static_cast<EditSession*>(context)); },
};
