// Easing needs no heap: a full block's transition walked to its end, and the book begun,
// retargeted, stepped, ended and finished, allocate nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "bench/full_block.h"
#include "easing/ease_book.h"
#include "easing/ease_plan.h"
#include "tests/noheap/allocation_counter.h"

namespace {

TEST(EasingNoHeap, EasingAFullBlockAndKeepingTheBookAllocateNothing) {
    static EaseBook book;
    static WeatherBlock start, wanted, out;
    start = FullWeatherBlock();
    wanted = start;
    for (int32_t k = 0; k < CLOUD_CAPACITY; ++k) {  // every cloud moved, half of them far
        StoreU16(CloudAt(wanted, k) + CLD_LOWER_ALTITUDE, static_cast<uint16_t>(5000 + 700 * k));
        StoreU16(CloudAt(wanted, k) + CLD_UPPER_ALTITUDE, static_cast<uint16_t>(5300 + 700 * k));
    }
    StoreU16(wanted.Bytes + OFS_PRESSURE + PRS_QNH, 16000);
    const EaseRates rates;
    int32_t steps = 0;
    {
        AllocationWindow window;
        while (!EaseBlockAt(start, wanted, 10.0 * steps, rates, out) && steps < 1000) ++steps;
        EaseBookClear(&book);
        EaseBookBegin(&book, start, wanted, 0, 1, rates);
        EaseBookStep(&book, BlockIcao(wanted), 10000, 1, rates, &out);
        StoreU16(wanted.Bytes + OFS_PRESSURE + PRS_QNH, 16300);
        EaseBookBegin(&book, out, wanted, 15000, 1, rates);
        uint8_t due[EASE_BOOK_CAPACITY][4];
        EaseBookDue(book, 20000, EaseStepIntervalMs(rates, 1, 250), due);
        EaseBookFinishAll(&book);
        EaseBookStep(&book, BlockIcao(wanted), 20000, 1, rates, &out);
        EaseBookEnd(&book, BlockIcao(wanted));
    }
    EXPECT_EQ(Allocations, 0);
    EXPECT_GT(steps, 10);
}

}  // namespace
