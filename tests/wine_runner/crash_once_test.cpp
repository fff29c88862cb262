// A GoogleTest program whose tests crash the first time they run and pass the next time,
// for check_crashes.sh: whatever status Wine gives a crashed program, and however the
// runner restarts programs, the crash must fail the run. Windows builds only.
//
// NIMBREL_CRASH_ONCE_DIR (a folder, as Windows names it) holds one flag file per crash: a
// crash whose flag is missing writes it and happens; one whose flag is there does not.
// Without the variable nothing crashes. NIMBREL_CRASH_WHILE_LISTING=<crash> makes the
// listing of the tests (--gtest_list_tests) crash that way instead.
#include <gtest/gtest.h>
#include <windows.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile int Seven = 7;
volatile int Zero = 0;
volatile double ZeroDouble = 0.0;
volatile uintptr_t UnmappedAddress = 16;
volatile int NeverDepth = -1;

// Each frame keeps a page of its own, so the stack runs out after a few hundred calls.
__attribute__((noinline)) int Recurse(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth == NeverDepth) return 0;
    return Recurse(depth + 1) + frame[0];
}

void OverflowStack() { std::printf("%d\n", Recurse(0)); }

void DivideIntegerByZero() { std::printf("%d\n", Seven / Zero); }

// Floating-point faults are masked by default; a program that unmasks one gets a crash.
void DivideFloatByZero() {
    _mm_setcsr(_mm_getcsr() & ~_MM_MASK_DIV_ZERO);
    std::printf("%f\n", 1.0 / ZeroDouble);
}

void WriteUnmappedMemory() { *reinterpret_cast<volatile int*>(UnmappedAddress) = 1; }

// What Wine's automatic debugger made of a stack overflow: the process is gone with status
// 0 before GoogleTest's closing line, and without the CRT flushing what was printed.
void EndWithStatusZero() { TerminateProcess(GetCurrentProcess(), 0); }

struct Crash {
    const char* Name;
    void (*Happen)();
};

constexpr Crash CRASHES[] = {
    {"StackOverflow", OverflowStack},          {"IntegerDivideByZero", DivideIntegerByZero},
    {"FloatDivideByZero", DivideFloatByZero},  {"AccessViolation", WriteUnmappedMemory},
    {"EndsWithStatusZero", EndWithStatusZero},
};

// True the first time for this flag: the flag did not exist and has now been written.
bool FirstTime(const char* flag) {
    const char* folder = std::getenv("NIMBREL_CRASH_ONCE_DIR");
    if (folder == nullptr) return false;
    char path[MAX_PATH];
    const int length = std::snprintf(path, sizeof path, "%s\\%s", folder, flag);
    if (length < 0 || length >= static_cast<int>(sizeof path)) return false;
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

const Crash* CrashNamed(const char* name) {
    for (const Crash& crash : CRASHES)
        if (std::strcmp(crash.Name, name) == 0) return &crash;
    return nullptr;
}

class CrashOnce : public testing::TestWithParam<Crash> {};

TEST_P(CrashOnce, Crashes) {
    if (FirstTime(GetParam().Name)) GetParam().Happen();
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashOnce, testing::ValuesIn(CRASHES),
                         [](const testing::TestParamInfo<Crash>& info) {
                             return std::string(info.param.Name);
                         });

TEST(NoCrash, Passes) { SUCCEED(); }

// A plain failure, for a run that has GoogleTest's PASSED line and a FAILED one (only when
// the check asks: a run of every test must pass).
TEST(NoCrash, Fails) {
    if (std::getenv("NIMBREL_CRASH_ONCE_DIR") != nullptr) ADD_FAILURE() << "failing as asked";
}

}  // namespace

int main(int argc, char** argv) {
    // Every test program prints before anything else (GoogleTest's main does the same).
    std::printf("crash_once: started\n");
    std::fflush(stdout);
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    const char* whileListing = std::getenv("NIMBREL_CRASH_WHILE_LISTING");
    const Crash* crash = whileListing != nullptr ? CrashNamed(whileListing) : nullptr;
    if (listing && crash != nullptr && FirstTime("listing")) crash->Happen();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
