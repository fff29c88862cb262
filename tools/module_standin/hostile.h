// The stand-in's hostile mode: a module that misbehaves on purpose, in every way a
// real module (or a broken one) could, so a test can prove the program survives it.
// Seeded and reproducible: batch k of a run with seed S gets the same plan every time.
// Portable: the generator, the hostile blocks and every change to an answer work over
// plain byte buffers; the stand-in program adds the timing (late answers, a hung
// window, a new window).
#pragma once

#include <cstdint>

#include "tools/module_standin/module_contract.h"
#include "weather/weather_block.h"

// The behaviours, one bit each, for the mask that switches them on.
enum HostileBehaviour : uint32_t {
    HOSTILE_RANDOM_BLOCK = 1u << 0,      // weather areas of random bytes
    HOSTILE_STRUCTURED_BLOCK = 1u << 1,  // plausible blocks with every field at an extreme
    HOSTILE_STAMPS = 1u << 2,            // stamps that never change, always change, or are 0
    HOSTILE_ANSWERS = 1u << 3,           // answers 0, 2, -1, large; carried out or not
    HOSTILE_LATE = 1u << 4,              // answers up to 3 s late
    HOSTILE_NO_COPY = 1u << 5,           // answer 1, read data untouched, cleared or cut short
    HOSTILE_RECORD_FIELDS = 1u << 6,     // type, size or destination overwritten in the answer
    HOSTILE_PAST_TERMINATOR = 1u << 7,   // bytes written behind the terminator
    HOSTILE_RESTART = 1u << 8,           // the window destroyed and a new one opened
    HOSTILE_HANG = 1u << 9,              // the window thread takes no messages for 5-20 s
};
constexpr uint32_t HOSTILE_ALL = (1u << 10) - 1;

// What one batch's answer does. One fault per batch, so a failure in the log points
// at one cause.
enum HostileFault : uint8_t {
    FAULT_NONE = 0,         // carried out and answered 1, like the plain stand-in
    FAULT_ANSWER,           // Value is the answer; Variant 1: carried out first
    FAULT_LATE,             // carried out, answered 1 after Value ms
    FAULT_NO_COPY,          // answer 1; Variant: NO_COPY_* below
    FAULT_RECORD_FIELD,     // carried out, then a field of record Index overwritten
    FAULT_PAST_TERMINATOR,  // carried out, then Value bytes behind the terminator spoilt
    FAULT_RESTART,          // answered, then the window replaced
    FAULT_HANG,             // answered, then no messages for Value ms
    FAULT_KIND_COUNT,
};

enum HostileNoCopy : uint8_t {
    NO_COPY_UNTOUCHED = 0,  // nothing carried out: the read data stay as queued
    NO_COPY_CLEARED = 1,    // carried out, then every read's data zeroed
    NO_COPY_SHORTENED = 2,  // only the records within the first Value bytes carried out
};

// Which field FAULT_RECORD_FIELD overwrites; FIELD_SIZE_FLIPPED keeps changing the size
// between its own value and Value for a while after the answer (a module that rewrites
// while the program walks the batch; done by the stand-in program).
enum HostileField : uint8_t {
    FIELD_TYPE = 0,
    FIELD_SIZE = 1,
    FIELD_DESTINATION = 2,
    FIELD_SIZE_FLIPPED = 3,
};

// What the weather areas hold from a batch on.
enum HostileContent : uint8_t {
    CONTENT_KEEP = 0,    // no change this batch
    CONTENT_MODEL,       // the stand-in's own weather
    CONTENT_RANDOM,      // random bytes
    CONTENT_STRUCTURED,  // extremes
};

enum HostileStamp : uint8_t {
    STAMP_ONCE = 0,  // a new stamp when the content comes into force (the model: its own)
    STAMP_FROZEN,    // the content changes with every batch, the stamp never
    STAMP_ALWAYS,    // a new stamp with every batch
    STAMP_ZERO,      // 0: no weather
};

struct HostilePlan {
    uint32_t Batch;  // 1 for the first batch after the mode was switched on
    HostileFault Fault;
    uint8_t Variant;
    uint32_t Index;  // record index for FAULT_RECORD_FIELD
    uint32_t Value;  // answer, milliseconds, bytes or field value, by fault
    HostileContent Content;
    HostileStamp Stamp;
};

constexpr uint32_t HOSTILE_DECK_SIZE = 100;
constexpr uint32_t HOSTILE_LATE_MAX_MS = 3000;
constexpr uint32_t HOSTILE_HANG_MIN_MS = 5000;
constexpr uint32_t HOSTILE_HANG_MAX_MS = 20000;
constexpr uint32_t HOSTILE_FLIPPED_SIZE = 2048;

// The hostile mode's state, one for the stand-in. Decks of HOSTILE_DECK_SIZE plans are
// shuffled from the seed, so every behaviour switched on comes within each deck.
struct HostileState {
    bool On;
    uint32_t Seed;
    uint32_t Mask;
    uint32_t RandomState;
    uint32_t Batch;
    uint8_t FaultDeck[HOSTILE_DECK_SIZE];
    uint8_t ContentDeck[HOSTILE_DECK_SIZE];  // HostileContent << 4 | HostileStamp
    uint32_t DeckPosition;
    // What the weather areas hold now.
    HostileContent Content;
    HostileStamp Stamp;
    WeatherBlock Block;  // the hostile block (random or structured contents)
    uint32_t StampNow;   // the stamp the areas carry under STAMP_FROZEN, STAMP_ONCE
    uint32_t NextStamp;  // hostile stamps, apart from the model's
    // The section as the last spoilt answer left it, so that the program's resending of
    // that very section (a retry) is told apart from a batch it wrote.
    bool Spoilt;
    uint64_t SpoiltHash;
    // Counters, for the status line and the tests.
    uint32_t Faults[FAULT_KIND_COUNT];
    uint32_t ContentChanges[4];
};

// Switches the mode on with a seed and a mask (HOSTILE_ALL for everything), or off
// (seed 0). Either way the plan sequence starts afresh.
void HostileStart(HostileState& state, uint32_t seed, uint32_t mask);

// The plan for the next batch. Reproducible: depends only on seed, mask and the
// number of plans drawn before.
HostilePlan HostileNextPlan(HostileState& state);

// Puts the plan's content into the weather areas (0xC000 and 0xCC00) of the space,
// over whatever the model published. CONTENT_MODEL leaves the model's blocks and only
// applies the stamp rule. Call before carrying out the batch.
void HostileApplyContent(HostileState& state, const HostilePlan& plan, ModuleSpace& space);

// Carries out the batch as the plan says and returns the answer to give.
int HostileCarryOut(const HostilePlan& plan, uint8_t* section, uint32_t sectionSize, ModuleSpace& space,
                    ModuleWriteHook onWrite, void* context);

// Spoils the carried-out answer as the plan says (record fields, cleared data, bytes
// past the terminator). Call after the batch was logged. Returns true when the
// section was changed.
bool HostileSpoilAnswer(HostileState& state, const HostilePlan& plan, uint8_t* section, uint32_t sectionSize);

// Remembers the section as the answer leaves it (track: it was spoilt, or was itself a
// resend of a spoilt one), or forgets it.
void HostileTrackSection(HostileState& state, const uint8_t* section, uint32_t sectionSize, bool track);

// True when the section is byte for byte what the last tracked answer left: the program
// sent it again without writing a batch (a retry), so its records are not all the program's.
bool HostileIsResent(const HostileState& state, const uint8_t* section, uint32_t sectionSize);

// The log line for a plan, "hostile BATCH fault=... content=...".
void HostileDescribe(const HostilePlan& plan, char* out, uint32_t outSize);

// Fills a block with every field at an extreme (counts beyond the arrays, positions
// that are not numbers, identifiers of control and high bytes), drawn from random.
void HostileStructuredBlock(WeatherBlock& block, uint32_t& randomState);

// A block of random bytes.
void HostileRandomBlock(WeatherBlock& block, uint32_t& randomState);

const char* HostileFaultName(HostileFault fault);
