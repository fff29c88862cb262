// The refresh path must not touch the heap: a refresh runs every second for hours.
// Global operator new is replaced in this test program to count allocations while a
// window is open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "display/row_format.h"
#include "link/request_batch.h"
#include "platform/fake/fake_kernel.h"
#include "tests/noheap/allocation_counter.h"
#include "tests/support/in_process_module.h"
#include "weather/exchange.h"
#include "weather/metar.h"

namespace {

// The handle that both AttachInProcessModule and LinkOpen are given, so that the link reaches the
// module attached here.
constexpr WindowHandle SIMULATOR = 0x51;

// Proves the counter works, since a zero count in the other tests would mean nothing without it.
TEST(NoHeap, TheCounterSeesAnAllocation) {
    {
        AllocationWindow window;
        // A direct call: new-expressions may be elided by the compiler.
        void* volatile p = ::operator new(16);
        ::operator delete(p);
    }
    // Only the operator new call inside the window is counted; the matching delete adds nothing.
    EXPECT_EQ(Allocations, 1);
}

TEST(NoHeap, RefreshExchangeInEveryModeAllocatesNothing) {
    static ModuleSpace space;
    // The space is zeroed so that the two timestamps set next are its only non-zero fields.
    std::memset(&space, 0, sizeof space);
    StoreU32(space.Bytes + AREA_REQUESTED_WEATHER + OFS_TIMESTAMP, 7);
    StoreU32(space.Bytes + AREA_AIRCRAFT_WEATHER + OFS_TIMESTAMP, 9);
    // The fake kernel and the exchange state are reset before attaching, so nothing left by an
    // earlier test reaches the link.
    FakeKernelReset();
    Exchange = ExchangeState{};
    AttachInProcessModule(SIMULATOR, &space);
    ASSERT_EQ(LinkOpen(SIMULATOR, 32700, 2000), 1);
    // Gives the station mode a station to ask for.
    std::memcpy(Exchange.Request.Bytes + SRQ_ICAO, "EGLL", 4);

    int exchanges = 0;
    {
        AllocationWindow window;
        // Five modes, fifty refreshes each: 250 calls of LinkProcess.
        for (WeatherMode mode : {MODE_STATION, MODE_GLOBAL, MODE_LOCATION, MODE_AIRCRAFT, MODE_NO_WEATHER}) {
            for (int i = 0; i < 50; ++i) {
                QueueRefreshRequests(mode);
                exchanges += LinkProcess();
            }
        }
        // One write-back follows the refreshes, making the 251 expected below, one exchange per
        // LinkProcess call.
        QueueWriteBack(Exchange.CurrentBlock);
        exchanges += LinkProcess();
    }
    EXPECT_EQ(exchanges, 251);
    EXPECT_EQ(Allocations, 0);
    // The link is closed after the window has shut, so closing it is not counted.
    LinkClose();
}

TEST(NoHeap, FormattingEveryCellOfAFullBlockAllocatesNothing) {
    WeatherBlock block{};
    // Every count is set to its capacity, so each list has its largest number of rows to format.
    StoreI32(block.Bytes + OFS_UPPER_VISIBILITY_COUNT, UPPER_VISIBILITY_CAPACITY);
    StoreI32(block.Bytes + OFS_TEMPERATURE_COUNT, TEMPERATURE_CAPACITY);
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, CLOUD_CAPACITY);
    StoreI32(block.Bytes + OFS_WIND_COUNT, WIND_CAPACITY);
    StoreF64(block.Bytes + OFS_LATITUDE, 53.3575);
    StoreF64(block.Bytes + OFS_LONGITUDE, -2.072);
    std::memcpy(block.Bytes + OFS_ICAO, "EGCC", 4);
    // The runways and the request name the same station as the block.
    RunwayBuffer runways{};
    std::memcpy(runways.Bytes + RWY_ICAO, "EGCC", 4);
    StationRequest request{};
    std::memcpy(request.Bytes + SRQ_ICAO, "EGCC", 4);

    char text[CELL_TEXT_SIZE];
    int cells = 0;
    {
        AllocationWindow window;
        // Walks the six list kinds by number.
        for (int kind = 0; kind < 6; ++kind) {
            int32_t rows = ListLayerRows(block, static_cast<ListKind>(kind));
            // The row runs up to and including the count, so rows + 1 rows are formatted for each
            // kind.
            for (int32_t row = 0; row <= rows; ++row)
                for (int32_t column = 0; column < 12; ++column)
                    cells += FormatCell(block, runways, request, static_cast<ListKind>(kind), row, column,
                                        text, sizeof text);
        }
    }
    // Counts the cells that FormatCell reported, showing that most of the grid was formatted.
    EXPECT_GT(cells, 500);
    EXPECT_EQ(Allocations, 0);
}

// Reports of every kind, warnings and refusals included: decoding, merging and writing a
// report is done for every line of a pasted file, and never allocates.
TEST(NoHeap, MetarDecodeMergeAndEncodeAllocateNothing) {
    // Clean, automatic, NIL and malformed reports are mixed, so the paths for warnings and
    // refusals run inside the window too.
    static const char* const REPORTS[] = {
        "EGLL 261250Z 27015G25KT 240V300 0800 R27L/1200U -RA BKN004 OVC010 M03/M05 Q0998 RERA NOSIG",
        "KJFK 261251Z 31012G20KT 1 1/2SM -SN BKN008 OVC015 M02/M04 A2992 RMK AO2 SLP132",
        "LFRG 262130Z AUTO 00000KT 0200 R12/0800U FG VV/// 12/11 Q1027",
        "MHSR 262100Z 24004KT 1000 VC SH BKN020TCU OVC100 23/20 TCU ALL 1 KMS SW W NW HZ",
        "UTO8 M M M 205/06/-05/2817/M/ PK WND 2825 2009Z 3001 80MM",
        "EGLL 261250Z NIL",
        "egll 261250z 14008G15 7000-RA ///015 FEW02 XX/XX Q10 13 A////=",
    };
    // One block and one report are reused for every line, and MetarDefaultBlock resets the block
    // before each report is applied.
    WeatherBlock block;
    MetarReport report;
    char text[METAR_TEXT_SIZE];
    int written = 0;
    {
        AllocationWindow window;
        for (const char* r : REPORTS) {
            MetarDecode(r, std::strlen(r), &report);
            MetarDefaultBlock(report.Station, 250, &block);
            MetarApply(report, &block);
            written += MetarEncode(block, MetarTimeFromUnix(1411766100), text, sizeof text);
        }
    }
    // Seven encodes for seven reports: each report gives written text, even the NIL and malformed
    // ones.
    EXPECT_EQ(written, 7);
    EXPECT_EQ(Allocations, 0);
}

}  // namespace
