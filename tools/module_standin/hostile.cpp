#include "tools/module_standin/hostile.h"

#include <cfloat>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "common/byte_order.h"
#include "link/request_batch.h"
#include "tools/module_standin/batch_tools.h"
#include "tools/module_standin/weather_model.h"
#include "weather/exchange.h"

namespace {

// How many of each fault a deck of HOSTILE_DECK_SIZE batches holds; the rest answer
// plainly, so the program also sees good weather between the faults. One hang per
// deck keeps a run of a few hundred batches to a few minutes.
struct FaultShare {
    HostileFault Fault;
    uint32_t Behaviour;
    uint32_t Count;
};
// The counts add up to 47, so 53 of each deck's 100 entries are FAULT_NONE; a behaviour masked off
// turns its entries into FAULT_NONE too, so the deck always keeps its full size.
constexpr FaultShare FAULT_SHARES[] = {
    {FAULT_ANSWER, HOSTILE_ANSWERS, 10},
    {FAULT_LATE, HOSTILE_LATE, 6},
    {FAULT_NO_COPY, HOSTILE_NO_COPY, 8},
    {FAULT_RECORD_FIELD, HOSTILE_RECORD_FIELDS, 12},
    {FAULT_PAST_TERMINATOR, HOSTILE_PAST_TERMINATOR, 8},
    {FAULT_RESTART, HOSTILE_RESTART, 2},
    {FAULT_HANG, HOSTILE_HANG, 1},
};

// The content changes of a deck: every kind of block under every stamp rule, and back
// to the model's weather now and then.
struct ContentShare {
    HostileContent Content;
    HostileStamp Stamp;
    uint32_t Count;
};
// These entries add up to 16; the other 84 entries of a deck are CONTENT_KEEP, so a content
// usually stays in force over several batches.
constexpr ContentShare CONTENT_SHARES[] = {
    {CONTENT_RANDOM, STAMP_ONCE, 1},       {CONTENT_RANDOM, STAMP_FROZEN, 1},
    {CONTENT_RANDOM, STAMP_ALWAYS, 1},     {CONTENT_RANDOM, STAMP_ZERO, 1},
    {CONTENT_STRUCTURED, STAMP_ONCE, 5},   {CONTENT_STRUCTURED, STAMP_FROZEN, 1},
    {CONTENT_STRUCTURED, STAMP_ALWAYS, 1}, {CONTENT_STRUCTURED, STAMP_ZERO, 1},
    {CONTENT_MODEL, STAMP_ONCE, 2},        {CONTENT_MODEL, STAMP_FROZEN, 1},
    {CONTENT_MODEL, STAMP_ALWAYS, 1},
};

// NewStamp counts up from here and wraps back to it, so a hostile stamp is never 0.
constexpr uint32_t HOSTILE_FIRST_STAMP = 0xF0000000u;  // apart from the model's stamps

// Xorshift32 step with shifts 13, 17 and 5; a state of 0 would stay 0 forever.
uint32_t Next(uint32_t& state) {
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

// A bound of 0 returns 0 without drawing, so it leaves the state as it was; otherwise one draw is
// reduced modulo bound, so bound 4 gives 0..3.
uint32_t Below(uint32_t& state, uint32_t bound) { return bound == 0 ? 0 : Next(state) % bound; }

template <typename T, size_t N>
T Pick(uint32_t& state, const T (&values)[N]) {
    // One draw picks an entry, so listing a value twice doubles its weight.
    return values[Below(state, static_cast<uint32_t>(N))];
}

// Fisher–Yates shuffle from the back: each slot i swaps with one of 0..i, using count-1 draws.
void Shuffle(uint8_t* deck, uint32_t count, uint32_t& state) {
    for (uint32_t i = count - 1; i > 0; --i) {
        const uint32_t j = Below(state, i + 1);
        const uint8_t swap = deck[i];
        deck[i] = deck[j];
        deck[j] = swap;
    }
}

// Fills both decks from the share tables and shuffles each. The fault deck is shuffled first, so
// both decks take their draws from the same state in a fixed order. DeckPosition is reset so
// HostileNextPlan starts at the top of the fresh decks.
void DealDecks(HostileState& s) {
    uint32_t at = 0;
    for (const FaultShare& share : FAULT_SHARES) {
        const uint8_t fault = (s.Mask & share.Behaviour) != 0 ? share.Fault : FAULT_NONE;
        for (uint32_t k = 0; k < share.Count; ++k) s.FaultDeck[at++] = fault;
    }
    while (at < HOSTILE_DECK_SIZE) s.FaultDeck[at++] = FAULT_NONE;
    Shuffle(s.FaultDeck, HOSTILE_DECK_SIZE, s.RandomState);

    at = 0;
    for (const ContentShare& share : CONTENT_SHARES) {
        HostileContent content = share.Content;
        // A block kind that is switched off falls back to the model's weather instead of dropping
        // its entries, so a deck still holds 16 content changes.
        if (content == CONTENT_RANDOM && (s.Mask & HOSTILE_RANDOM_BLOCK) == 0) content = CONTENT_MODEL;
        if (content == CONTENT_STRUCTURED && (s.Mask & HOSTILE_STRUCTURED_BLOCK) == 0)
            content = CONTENT_MODEL;
        // Without HOSTILE_STAMPS, every change uses STAMP_ONCE.
        const HostileStamp stamp = (s.Mask & HOSTILE_STAMPS) != 0 ? share.Stamp : STAMP_ONCE;
        // Packs the content into the high nibble and the stamp into the low one. For example,
        // CONTENT_STRUCTURED (3) with STAMP_FROZEN (1) gives 0x31, which HostileNextPlan splits
        // again.
        for (uint32_t k = 0; k < share.Count; ++k)
            s.ContentDeck[at++] = static_cast<uint8_t>(content << 4 | stamp);
    }
    while (at < HOSTILE_DECK_SIZE) s.ContentDeck[at++] = static_cast<uint8_t>(CONTENT_KEEP << 4);
    Shuffle(s.ContentDeck, HOSTILE_DECK_SIZE, s.RandomState);
    s.DeckPosition = 0;
}

// Returns the current counter and then advances it; after 0xFFFFFFFF is handed out, the counter
// wraps to 0 and is set back to HOSTILE_FIRST_STAMP.
uint32_t NewStamp(HostileState& s) {
    const uint32_t stamp = s.NextStamp++;
    if (s.NextStamp == 0) s.NextStamp = HOSTILE_FIRST_STAMP;
    return stamp;
}

// Draws the fault's Variant, Index and Value; FAULT_NONE and FAULT_RESTART draw nothing. The
// number and order of draws in each case shape every later plan of the seed, so reordering them
// changes what a seed reproduces.
void DrawFaultDetails(HostilePlan& plan, uint32_t& r) {
    switch (plan.Fault) {
        case FAULT_ANSWER: {
            // 0 appears four times, so half of the drawn answers are 0; 0xFFFFFFFF reads as -1
            // once HostileCarryOut casts it to int.
            static constexpr uint32_t ANSWERS[] = {0, 0, 0, 2, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x10001u, 3};
            plan.Value = Pick(r, ANSWERS);
            // Variant 1 carries the batch out before the answer is given.
            plan.Variant = static_cast<uint8_t>(Below(r, 2));
            break;
        }
        case FAULT_LATE:
            // 100 plus 0..2900 gives 100 to 3000 ms inclusive.
            plan.Value = 100 + Below(r, HOSTILE_LATE_MAX_MS - 100 + 1);
            break;
        case FAULT_NO_COPY:
            plan.Variant = static_cast<uint8_t>(Below(r, 3));
            // Only a shortened batch needs a length: the first 0..1199 bytes of the section are
            // carried out.
            plan.Value = plan.Variant == NO_COPY_SHORTENED ? Below(r, 1200) : 0;
            break;
        case FAULT_RECORD_FIELD: {
            // Index is 0 unless a 1-in-4 draw picks one of 0..3, so record 0 is chosen with
            // probability 3/4 + 1/16 = 13/16.
            plan.Variant = static_cast<uint8_t>(Below(r, 4));
            // Mostly the first record (the only one of a refresh at the aircraft).
            plan.Index = Below(r, 4) == 0 ? Below(r, 4) : 0;
            // Never 1 or 2: a record the module spoils must not pass for one the program wrote.
            static constexpr uint32_t TYPES[] = {0, 3, 0x7F, 0xFFFFFFFFu, 0x80000001u};
            static constexpr uint32_t SIZES[] = {0,     1,           1023,        1025,        2048,       16,
                                                 32684, 0x7FFFFFF0u, 0xFFFFFFFFu, 0xFFFFFFF0u, 0x80000000u};
            static constexpr uint32_t DESTINATIONS[] = {0, 1, 2, 3, 17, 0xFFFFFFFFu, 0x80000000u};
            switch (plan.Variant) {
                case FIELD_TYPE:
                    plan.Value = Pick(r, TYPES);
                    break;
                case FIELD_SIZE:
                    // One time in six this is any 32-bit size; otherwise it is a listed one.
                    plan.Value = Below(r, 6) == 0 ? Next(r) : Pick(r, SIZES);
                    break;
                case FIELD_DESTINATION:
                    // One time in four this is any value; otherwise it is a listed destination.
                    plan.Value = Below(r, 4) == 0 ? Next(r) : Pick(r, DESTINATIONS);
                    break;
                default:
                    // FIELD_SIZE_FLIPPED always takes HOSTILE_FLIPPED_SIZE and draws nothing.
                    plan.Value = HOSTILE_FLIPPED_SIZE;
                    break;
            }
            break;
        }
        case FAULT_PAST_TERMINATOR: {
            static constexpr uint32_t LENGTHS[] = {4, 16, 64, 1024, 4096, 0xFFFFFFFFu};
            // Variant chooses what is written behind the terminator (random bytes, record heads or
            // 0xFF). Value is the length, which SpoilPastTerminator cuts to the room left.
            plan.Variant = static_cast<uint8_t>(Below(r, 3));
            plan.Value = Pick(r, LENGTHS);
            break;
        }
        case FAULT_HANG:
            // 5000 plus 0..15000 gives 5000 to 20000 ms inclusive.
            plan.Value = HOSTILE_HANG_MIN_MS + Below(r, HOSTILE_HANG_MAX_MS - HOSTILE_HANG_MIN_MS + 1);
            break;
        default:
            break;
    }
}

// ---- hostile blocks ------------------------------------------------------------------

uint64_t DoubleBits(double value) {
    // Copying through memcpy reads the double's bit pattern without aliasing it, so the table
    // below can mix converted finite values with written-out bit patterns.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void StoreExtremeAngle(uint8_t* at, uint32_t& r) {
    // Built on the first call. It mixes NaNs, infinities and values outside any valid angle with
    // in-range ones, so a reader must check each value.
    static const uint64_t ANGLES[] = {
        0x7FF8000000000000ull,  // quiet NaN
        0xFFF8000000000000ull,  // negative NaN
        0x7FF0000000000001ull,  // signalling NaN
        0x7FF0000000000000ull,  // +infinity
        0xFFF0000000000000ull,  // -infinity
        DoubleBits(DBL_MAX),
        DoubleBits(-DBL_MAX),
        DoubleBits(1e300),
        DoubleBits(2147483648.0),  // one past the largest int
        DoubleBits(-2147483649.0),
        DoubleBits(4294967296.5),
        0x0000000000000001ull,  // the smallest subnormal
        0x8000000000000000ull,  // -0.0
        0,
        DoubleBits(90.0),
        DoubleBits(-180.0),
        DoubleBits(1e-300),
        DoubleBits(-999.999999),
    };
    // One time in eight this is a fully random 64-bit pattern made from two draws; otherwise it is
    // a listed one.
    const uint64_t bits = Below(r, 8) == 0 ? (uint64_t{Next(r)} << 32 | Next(r)) : Pick(r, ANGLES);
    StoreU64(at, bits);
}

// One draw chooses among ten cases. Cases 0–1 and 2–3 share bodies, which gives control bytes and
// high bytes twice the weight of the others.
void StoreExtremeIcao(uint8_t* icao, uint32_t& r) {
    switch (Below(r, 10)) {
        case 0:  // control bytes
        case 1:
            // 1 + 0..30 gives 1..31, never 0, so the identifier does not end early.
            for (int i = 0; i < 4; ++i) icao[i] = static_cast<uint8_t>(1 + Below(r, 0x1F));
            break;
        case 2:  // high bytes
        case 3:
            // 0x80 + 0..127 covers 0x80..0xFF.
            for (int i = 0; i < 4; ++i) icao[i] = static_cast<uint8_t>(0x80 + Below(r, 0x80));
            break;
        case 4:  // a letter, a control byte, a high byte, a letter
            icao[0] = 'K';
            icao[1] = static_cast<uint8_t>(1 + Below(r, 0x1F));
            icao[2] = static_cast<uint8_t>(0x80 + Below(r, 0x80));
            icao[3] = 'X';
            break;
        case 5:
            std::memcpy(icao, "\x7F\x7F\x7F\x7F", 4);
            break;
        case 6:  // a format string, should the identifier ever reach one
            std::memcpy(icao, "%s%n", 4);
            break;
        case 7:  // an escape sequence
            std::memcpy(icao, "\x1B[2J", 4);
            break;
        case 8:
            StoreGlobIcao(icao);
            break;
        default:  // no station, with bytes behind the first 0
            icao[0] = 0;
            for (int i = 1; i < 4; ++i) icao[i] = static_cast<uint8_t>(Next(r));
            break;
    }
}

// Each call draws twice: once for the random entry built into the table, and once for the pick,
// even when another entry is chosen. With capacity 10, the candidates include 10, 11 and 20.
int32_t ExtremeCount(int32_t capacity, uint32_t& r) {
    const int32_t counts[] = {-1,
                              INT32_MIN,
                              0,
                              capacity,
                              capacity + 1,
                              capacity * 2,
                              25,
                              1000,
                              INT32_MAX,
                              INT32_MIN + 1,
                              static_cast<int32_t>(Next(r))};
    return Pick(r, counts);
}

// ---- answers -------------------------------------------------------------------------

// Where the terminator stands; false when the batch has none inside the section.
bool FindTerminator(const uint8_t* section, uint32_t sectionSize, uint32_t* at) {
    // Position is 64-bit, so adding a record length cannot wrap. A zero type word at a record
    // boundary is the terminator, and a RecordLength of 0 ends the walk with no terminator found.
    uint64_t position = 0;
    for (;;) {
        if (position + 4 > sectionSize) return false;
        if (LoadU32(section + position) == 0) {
            *at = static_cast<uint32_t>(position);
            return true;
        }
        const uint64_t length = RecordLength(section, sectionSize, position);
        if (length == 0) return false;
        position += length;
    }
}

// Zeroes the data behind each read's head, leaving every head as it was, until RecordLength
// returns 0. Returns true when at least one read had data to clear.
bool ClearReadData(uint8_t* section, uint32_t sectionSize) {
    bool changed = false;
    uint64_t position = 0;
    for (;;) {
        const uint64_t length = RecordLength(section, sectionSize, position);
        if (length == 0) return changed;
        if (LoadU32(section + position) == RECORD_READ && length > READ_HEAD_SIZE) {
            std::memset(section + position + READ_HEAD_SIZE, 0, length - READ_HEAD_SIZE);
            changed = true;
        }
        position += length;
    }
}

bool SpoilField(const HostilePlan& plan, uint8_t* section, uint32_t sectionSize) {
    uint32_t at = 0;
    // Returns false when the batch has no record at plan.Index; then nothing is spoilt and the
    // section is not tracked.
    if (!FindRecord(section, sectionSize, plan.Index, &at)) return false;
    const bool read = LoadU32(section + at) == RECORD_READ;
    switch (plan.Variant) {
        case FIELD_TYPE:
            // The record's type word is at offset 0, its size at 8 and a read's destination at 12.
            StoreU32(section + at, plan.Value);
            return true;
        case FIELD_SIZE:
        case FIELD_SIZE_FLIPPED:
            StoreU32(section + at + 8, plan.Value);
            return true;
        case FIELD_DESTINATION:
            // Only a read has a destination; a write's data start there.
            if (!read) return false;
            StoreU32(section + at + 12, plan.Value);
            return true;
        default:
            return false;
    }
}

// Behind the terminator: random bytes, heads of records that would read far past the
// section, or 0xFF.
bool SpoilPastTerminator(HostileState& s, const HostilePlan& plan, uint8_t* section, uint32_t sectionSize) {
    uint32_t terminator = 0;
    if (!FindTerminator(section, sectionSize, &terminator)) return false;
    // The first byte after the 4-byte terminator; when no room is left behind it, nothing is
    // written.
    const uint64_t start = uint64_t{terminator} + 4;
    if (start >= sectionSize) return false;
    const uint64_t room = sectionSize - start;
    // Value is cut to the room left. For example, a 4096-byte section with its terminator at 100
    // has 3992 bytes from 104, so a Value of 4096 writes 3992 bytes.
    const uint32_t length = static_cast<uint32_t>(plan.Value < room ? plan.Value : room);
    uint8_t* out = section + start;
    switch (plan.Variant) {
        case 0:
            for (uint32_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(Next(s.RandomState));
            break;
        case 1: {
            // Heads of reads of the weather areas with sizes beyond the section, and of unknown types.
            static constexpr uint32_t WORDS[] = {RECORD_READ, AREA_AIRCRAFT_WEATHER, 0xFFFFFFF0u, 1,
                                                 0x7F,        0xFFFFFFFFu,           0x7FFFFFF0u, 2048};
            constexpr uint32_t WORD_COUNT = sizeof WORDS / sizeof WORDS[0];
            // Whole words cycle through the eight WORDS, and a length that is not a multiple of 4
            // ends in 0xFF bytes: a length of 10 gives two words and then two 0xFF bytes.
            for (uint32_t i = 0; i + 4 <= length; i += 4) StoreU32(out + i, WORDS[(i / 4) % WORD_COUNT]);
            for (uint32_t i = length & ~3u; i < length; ++i) out[i] = 0xFF;
            break;
        }
        default:
            std::memset(out, 0xFF, length);
            break;
    }
    // True only when at least one byte was written.
    return length > 0;
}

// 64-bit FNV-1a over the whole section, so nearly any changed byte changes the hash.
uint64_t SectionHash(const uint8_t* section, uint32_t sectionSize) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint32_t i = 0; i < sectionSize; ++i) {
        hash ^= section[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// HostileDescribe indexes these tables modulo their size, so an out-of-range value still reads a
// valid entry.
const char* const CONTENT_NAMES[] = {"keep", "model", "random", "structured"};
const char* const STAMP_NAMES[] = {"once", "frozen", "always", "zero"};
const char* const NO_COPY_NAMES[] = {"untouched", "cleared", "shortened"};
const char* const FIELD_NAMES[] = {"type", "size", "destination", "size-flipped"};
const char* const PAST_NAMES[] = {"random", "records", "ff"};

}  // namespace

const char* HostileFaultName(HostileFault fault) {
    static const char* const NAMES[FAULT_KIND_COUNT] = {
        "none", "answer", "late", "no-copy", "record-field", "past-terminator", "restart", "hang"};
    // An out-of-range value gives "?" instead of reading past NAMES.
    return fault < FAULT_KIND_COUNT ? NAMES[fault] : "?";
}

void HostileStart(HostileState& s, uint32_t seed, uint32_t mask) {
    // Zeroes the whole state first, so the counters, the spoilt hash and the deck position all
    // restart.
    std::memset(&s, 0, sizeof s);
    s.On = seed != 0;
    s.Seed = seed;
    s.Mask = mask & HOSTILE_ALL;
    // Seed 0 switches the mode off but still needs a nonzero generator state, because xorshift
    // never leaves 0.
    s.RandomState = seed != 0 ? seed : 1;
    s.NextStamp = HOSTILE_FIRST_STAMP;
    s.Content = CONTENT_MODEL;
    s.Stamp = STAMP_ONCE;
    // The decks are dealt even with the mode off, so the state is complete either way.
    DealDecks(s);
}

HostilePlan HostileNextPlan(HostileState& s) {
    // A deck lasts HOSTILE_DECK_SIZE plans; after that, both decks are dealt anew from the running
    // generator state.
    if (s.DeckPosition >= HOSTILE_DECK_SIZE) DealDecks(s);
    HostilePlan plan{};
    // Batch counts from 1 because HostileStart zeroed it.
    plan.Batch = ++s.Batch;
    plan.Fault = static_cast<HostileFault>(s.FaultDeck[s.DeckPosition]);
    const uint8_t content = s.ContentDeck[s.DeckPosition];
    ++s.DeckPosition;
    plan.Content = static_cast<HostileContent>(content >> 4);
    plan.Stamp = static_cast<HostileStamp>(content & 0x0F);
    // The details are drawn after the deck entry is taken, from the same state that the next
    // deal's shuffles use.
    DrawFaultDetails(plan, s.RandomState);
    ++s.Faults[plan.Fault];
    // CONTENT_KEEP is not counted, so ContentChanges[0] stays 0.
    if (plan.Content != CONTENT_KEEP) ++s.ContentChanges[plan.Content];
    return plan;
}

void HostileStructuredBlock(WeatherBlock& b, uint32_t& r) {
    // Random bytes come first, so every byte that no store below covers stays random.
    for (uint32_t i = 0; i < WEATHER_BLOCK_SIZE; ++i) b.Bytes[i] = static_cast<uint8_t>(Next(r));
    StoreExtremeIcao(b.Bytes + OFS_ICAO, r);
    StoreExtremeAngle(b.Bytes + OFS_LATITUDE, r);
    StoreExtremeAngle(b.Bytes + OFS_LONGITUDE, r);
    const int32_t elevations[] = {INT32_MIN, INT32_MAX, -1, 0, static_cast<int32_t>(Next(r))};
    StoreI32(b.Bytes + OFS_ELEVATION, Pick(r, elevations));
    // Every field of every layer, in use or not, at one of the ends of its range.
    static constexpr uint16_t WORDS[] = {0, 0xFFFF, 0x8000, 0x7FFF, 1, 0xFF00, 0x00FF};
    // Covers every 16-bit word from OFS_PRESSURE up to OFS_RESERVED1008: one time in eight a fully
    // random word, otherwise a listed extreme.
    for (uint32_t at = OFS_PRESSURE; at < OFS_RESERVED1008; at += 2) {
        StoreU16(b.Bytes + at, Below(r, 8) == 0 ? static_cast<uint16_t>(Next(r)) : Pick(r, WORDS));
    }
    // Stored after the loop, so any word the loop wrote at these offsets is replaced by a count.
    StoreI32(b.Bytes + OFS_TEMPERATURE_COUNT, ExtremeCount(TEMPERATURE_CAPACITY, r));
    StoreI32(b.Bytes + OFS_WIND_COUNT, ExtremeCount(WIND_CAPACITY, r));
    StoreI32(b.Bytes + OFS_CLOUD_COUNT, ExtremeCount(CLOUD_CAPACITY, r));
    StoreI32(b.Bytes + OFS_UPPER_VISIBILITY_COUNT, ExtremeCount(UPPER_VISIBILITY_CAPACITY, r));
}

void HostileRandomBlock(WeatherBlock& b, uint32_t& r) {
    for (uint32_t i = 0; i < WEATHER_BLOCK_SIZE; ++i) b.Bytes[i] = static_cast<uint8_t>(Next(r));
}

// A content change takes the plan's content and stamp rule; a CONTENT_KEEP batch reapplies
// whatever is in force. A hostile block is written into both areas on every batch, over whatever
// the model or the program's writes left there.
void HostileApplyContent(HostileState& s, const HostilePlan& plan, ModuleSpace& space) {
    const bool changed = plan.Content != CONTENT_KEEP;
    if (changed) {
        s.Content = plan.Content;
        s.Stamp = plan.Stamp;
        // Frozen: the stamp the program saw last stays, whatever comes now.
        s.StampNow = s.Stamp == STAMP_FROZEN ? LoadU32(space.Bytes + AREA_AIRCRAFT_WEATHER + OFS_TIMESTAMP)
                                             : NewStamp(s);
    }
    // FROZEN and ALWAYS draw a new block on every batch; ONCE and ZERO keep the block drawn when
    // the content came into force.
    const bool everyBatch = s.Stamp == STAMP_FROZEN || s.Stamp == STAMP_ALWAYS;
    if (s.Content == CONTENT_MODEL) {
        ModelPublish(space);
    } else if (changed || everyBatch) {
        if (s.Content == CONTENT_RANDOM) HostileRandomBlock(s.Block, s.RandomState);
        if (s.Content == CONTENT_STRUCTURED) HostileStructuredBlock(s.Block, s.RandomState);
    }
    if (s.Content != CONTENT_MODEL) {
        std::memcpy(space.Bytes + AREA_AIRCRAFT_WEATHER, s.Block.Bytes, WEATHER_BLOCK_SIZE);
        std::memcpy(space.Bytes + AREA_REQUESTED_WEATHER, s.Block.Bytes, WEATHER_BLOCK_SIZE);
    }
    // Under STAMP_ALWAYS, structured content gets a new stamp and a new block each batch. Under
    // STAMP_FROZEN, the block changes while the stamp stays at the one the program last saw.
    uint32_t stamp = s.StampNow;
    if (s.Stamp == STAMP_ALWAYS) stamp = NewStamp(s);
    if (s.Stamp == STAMP_ZERO) stamp = 0;
    // The model keeps its own stamps under STAMP_ONCE.
    if (s.Content == CONTENT_MODEL && s.Stamp == STAMP_ONCE) return;
    StoreU32(space.Bytes + AREA_AIRCRAFT_WEATHER + OFS_TIMESTAMP, stamp);
    StoreU32(space.Bytes + AREA_REQUESTED_WEATHER + OFS_TIMESTAMP, stamp);
}

// Only FAULT_ANSWER and FAULT_NO_COPY depart from a plain run. Every other fault carries the batch
// out and returns ModuleProcessBatch's result, which is 0 for a malformed batch.
int HostileCarryOut(const HostilePlan& plan, uint8_t* section, uint32_t sectionSize, ModuleSpace& space,
                    ModuleWriteHook onWrite, void* context) {
    switch (plan.Fault) {
        case FAULT_ANSWER:
            if (plan.Variant != 0) ModuleProcessBatch(section, sectionSize, space, onWrite, context);
            // The cast turns 0xFFFFFFFF into -1. With Variant 0, nothing is carried out and the
            // reads stay as queued.
            return static_cast<int>(plan.Value);
        case FAULT_NO_COPY:
            if (plan.Variant == NO_COPY_CLEARED)
                ModuleProcessBatch(section, sectionSize, space, onWrite, context);
            if (plan.Variant == NO_COPY_SHORTENED) {
                // Cut to the section size, so a Value past it runs the whole section.
                ModuleProcessBatch(section, plan.Value < sectionSize ? plan.Value : sectionSize, space,
                                   onWrite, context);
            }
            // Returns 1 whatever ModuleProcessBatch found. For the cleared variant, the zeroing
            // happens later, in HostileSpoilAnswer.
            return 1;
        default:
            return ModuleProcessBatch(section, sectionSize, space, onWrite, context);
    }
}

// Works on the section after it was carried out and logged; faults without a spoiling step return
// false.
bool HostileSpoilAnswer(HostileState& s, const HostilePlan& plan, uint8_t* section, uint32_t sectionSize) {
    bool spoilt = false;
    switch (plan.Fault) {
        case FAULT_NO_COPY:
            // Counts as spoilt only when some read had data to zero.
            spoilt = plan.Variant == NO_COPY_CLEARED && ClearReadData(section, sectionSize);
            break;
        case FAULT_RECORD_FIELD:
            spoilt = SpoilField(plan, section, sectionSize);
            break;
        case FAULT_PAST_TERMINATOR:
            spoilt = SpoilPastTerminator(s, plan, section, sectionSize);
            break;
        default:
            break;
    }
    return spoilt;
}

// Passing track as false forgets the section, so HostileIsResent stays false until the next
// tracked answer.
void HostileTrackSection(HostileState& s, const uint8_t* section, uint32_t sectionSize, bool track) {
    s.Spoilt = track;
    s.SpoiltHash = track ? SectionHash(section, sectionSize) : 0;
}

bool HostileIsResent(const HostileState& s, const uint8_t* section, uint32_t sectionSize) {
    // Compares only the hashes of the whole section against the tracked one.
    return s.Spoilt && SectionHash(section, sectionSize) == s.SpoiltHash;
}

// Builds the fault part into a 96-byte buffer and then the whole line; snprintf cuts each at its
// buffer, so a small out gives a truncated line.
void HostileDescribe(const HostilePlan& plan, char* out, uint32_t outSize) {
    if (outSize == 0) return;
    char fault[96];
    switch (plan.Fault) {
        case FAULT_ANSWER:
            // Value is printed as signed, matching the int that HostileCarryOut returns.
            std::snprintf(fault, sizeof fault, "answer value=%d carried=%u", static_cast<int>(plan.Value),
                          plan.Variant);
            break;
        case FAULT_LATE:
            std::snprintf(fault, sizeof fault, "late ms=%u", plan.Value);
            break;
        case FAULT_NO_COPY:
            if (plan.Variant == NO_COPY_SHORTENED) {
                std::snprintf(fault, sizeof fault, "no-copy shortened bytes=%u", plan.Value);
            } else {
                std::snprintf(fault, sizeof fault, "no-copy %s", NO_COPY_NAMES[plan.Variant % 3]);
            }
            break;
        case FAULT_RECORD_FIELD:
            std::snprintf(fault, sizeof fault, "record-field %s record=%u value=0x%X",
                          FIELD_NAMES[plan.Variant % 4], plan.Index, plan.Value);
            break;
        case FAULT_PAST_TERMINATOR:
            std::snprintf(fault, sizeof fault, "past-terminator %s bytes=%u", PAST_NAMES[plan.Variant % 3],
                          plan.Value);
            break;
        case FAULT_HANG:
            std::snprintf(fault, sizeof fault, "hang ms=%u", plan.Value);
            break;
        default:
            std::snprintf(fault, sizeof fault, "%s", HostileFaultName(plan.Fault));
            break;
    }
    if (plan.Content == CONTENT_KEEP) {
        std::snprintf(out, outSize, "hostile %u fault=%s content=keep", plan.Batch, fault);
    } else {
        std::snprintf(out, outSize, "hostile %u fault=%s content=%s stamp=%s", plan.Batch, fault,
                      CONTENT_NAMES[plan.Content % 4], STAMP_NAMES[plan.Stamp % 4]);
    }
}
