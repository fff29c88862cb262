#include "display/refresh.h"

#include <cstdio>
#include <cstring>

#include "display/error_box.h"
#include "display/list_update.h"
#include "display/row_format.h"
#include "display/shell.h"
#include "display/weather_lists.h"
#include "link/request_batch.h"
#include "platform/ui.h"

RefreshState Refresh;

const char* const MODE_TEXTS[6] = {
    "No weather to show!",       "Global weather",           "Local weather at station",
    "Local weather at aircraft", "Not connected to Vorlink", "Local weather at location",
};
const char* const NOT_ANSWERING_TEXT = "Simulator not answering";

namespace {
// Outside RefreshState: a status lives on across the resets of the refresh state.
char TitleStatus[TITLE_CAPACITY / 2];
}  // namespace

void SetTitleStatus(const char* status) {
    std::snprintf(TitleStatus, sizeof TitleStatus, "%s", status != nullptr ? status : "");
}

void UpdateTitle() {
    const uint8_t* icao = Exchange.CurrentBlock.Bytes + OFS_ICAO;
    int32_t mode = Refresh.CurrentMode;
    const char* modeText = mode >= 0 && mode < 6 ? MODE_TEXTS[mode] : "";
    if (mode == MODE_NOT_CONNECTED && Link.View != nullptr) modeText = NOT_ANSWERING_TEXT;
    size_t base = static_cast<size_t>(Shell.BaseTitleLength);
    if (base >= sizeof Refresh.Title) base = 0;
    std::memcpy(Refresh.Title, BASE_TITLE, base);
    char* tail = Refresh.Title + base;
    size_t room = sizeof Refresh.Title - base;
    if (mode == MODE_STATION && icao[0] != 0) {
        char icaoText[5];
        FormatIcao(icao, icaoText);
        std::snprintf(tail, room, ": %s%s  ICAO=%.4s", modeText, "", icaoText);
    } else if (mode == MODE_AIRCRAFT && IcaoIsGlob(icao)) {
        std::snprintf(tail, room, ": %s%s", modeText, " (GLOBAL)");
    } else {
        std::snprintf(tail, room, ": %s%s", modeText, "");
    }
    const size_t used = std::strlen(Refresh.Title);
    if (TitleStatus[0] != 0 && used < sizeof Refresh.Title)
        std::snprintf(Refresh.Title + used, sizeof Refresh.Title - used, "  -  %s", TitleStatus);
    PlatformSetWindowTitle(Shell.MainWindow, Refresh.Title);
}

struct ByteRange {
    uint32_t Begin;
    uint32_t End;  // one past the last byte
};

// The bytes whose equality with the snapshot keeps a list as it is.
static bool ListUnchanged(ListKind kind) {
    static const ByteRange ranges[LIST_COUNT][2] = {
        {{OFS_BASE_VISIBILITY, OFS_BASE_VISIBILITY + VISIBILITY_LAYER_SIZE},
         {OFS_UPPER_VISIBILITIES, OFS_RESERVED1008}},
        {{OFS_PRESSURE, OFS_PRESSURE + PRESSURE_RECORD_SIZE}, {0, 0}},
        {{OFS_TEMPERATURES, OFS_WIND_COUNT}, {0, 0}},
        {{OFS_ICAO, OFS_TIMESTAMP}, {0, 0}},
        {{OFS_CLOUDS, OFS_RESERVED896}, {0, 0}},
        {{OFS_WINDS, OFS_CLOUD_COUNT}, {0, 0}},
    };
    for (const ByteRange& r : ranges[kind])
        if (std::memcmp(Exchange.CurrentBlock.Bytes + r.Begin, Refresh.PreviousBlock.Bytes + r.Begin,
                        r.End - r.Begin) != 0)
            return false;
    if (kind == LIST_STATION && std::memcmp(Exchange.Runways.Bytes + RWY_DEPARTURE,
                                            Refresh.PreviousRunwayCodes, RUNWAY_CODES_SIZE) != 0)
        return false;
    return true;
}

static void RebuildList(ListKind kind, bool connected) {
    WindowHandle list = Shell.WeatherLists[kind];
    if (list == 0) return;
    int32_t rows = connected ? ListLayerRows(Exchange.CurrentBlock, kind) : 0;
    // A list stays untouched while it shows as many layers as the block holds and their
    // bytes are equal; a list that shows no layer (not connected, or count 0) is brought
    // up to date whenever layers arrive, whatever the snapshot says.
    if (rows > 0 && Refresh.ShownLayerRows[kind] == rows && ListUnchanged(kind)) return;
    // Lists without a closing row still show row 0 when they show no layer.
    const bool closingRow = rows == 0 || (kind != LIST_PRESSURE && kind != LIST_STATION);
    UpdateShownList(ShownLists, kind, list, rows, closingRow, Exchange.CurrentBlock, Exchange.Runways,
                    Exchange.Request);
    Refresh.ShownLayerRows[kind] = rows;
}

// The mode whose requests a refresh queues. In NoWeather and NotConnected none would be
// sent; but the module of a new connection (a restarted simulator) knows nothing of the
// chosen source, so the first refresh of each opening asks it with the source's mode.
static WeatherMode RequestMode() {
    const WeatherMode mode = Refresh.CurrentMode;
    const WeatherMode source = Exchange.SourceMode;
    const bool sourceIsRequested = source == MODE_GLOBAL || source == MODE_STATION || source == MODE_LOCATION;
    const bool modeSendsNothing = mode == MODE_NO_WEATHER || mode == MODE_NOT_CONNECTED;
    if (sourceIsRequested && modeSendsNothing && Refresh.SourceAskedAtOpening != Link.Openings) return source;
    return mode;
}

static void TellListener() {
    if (Refresh.Listener.Refreshed != nullptr) Refresh.Listener.Refreshed(Refresh.Listener.Context);
}

// The exchange and the lists, under Busy; 1 when the lists were rebuilt.
static int RefreshUnderBusy() {
    const BusySpell busy;
    if (!Shell.CommandsEnabled) {
        EnableWeatherCommands(Shell.MainWindow, true);
        Shell.CommandsEnabled = true;
    }
    QueueRefreshRequests(RequestMode());
    bool connected = LinkProcess() != 0;
    if (connected) Refresh.SourceAskedAtOpening = Link.Openings;
    uint32_t stamp = LoadU32(Exchange.CurrentBlock.Bytes + OFS_TIMESTAMP);
    Refresh.CurrentMode = !connected   ? MODE_NOT_CONNECTED
                          : stamp == 0 ? MODE_NO_WEATHER
                                       : Exchange.SourceMode;
    Refresh.ShownMode = Refresh.CurrentMode;
    UpdateTitle();
    // After a not-connected rebuild the lists hold only row 0: the first connected
    // refresh rebuilds them whatever the stamp says.
    if (connected && !Refresh.ListsShowNotConnected && Refresh.LastStamp != 0 && Refresh.LastStamp == stamp)
        return 0;

    for (int32_t k = 0; k < LIST_COUNT; k++) {
        const ListKind kind = static_cast<ListKind>(k);
        RebuildList(kind, connected);
        EnterList(kind);  // only records the list while Busy
    }
    Refresh.PreviousBlock = Exchange.CurrentBlock;
    Refresh.LastStamp = stamp;
    std::memcpy(Refresh.PreviousRunwayCodes, Exchange.Runways.Bytes + RWY_DEPARTURE, RUNWAY_CODES_SIZE);
    Refresh.ListsShowNotConnected = !connected;
    return 1;
}

int RefreshWeather() {
    const ListKind rememberedList = Shell.CurrentList;
    if (Shell.Busy) return 0;
    if (RefreshUnderBusy() == 0) {
        TellListener();
        return 0;
    }
    Shell.CurrentList = rememberedList;
    // While an error box is up the focus stays in it: focusing a list would bring the main
    // window over the box.
    if (IsListKind(rememberedList) && ErrorBoxes.Open == 0) FocusListRow(rememberedList);
    UpdateTitle();
    TellListener();
    return 1;
}
