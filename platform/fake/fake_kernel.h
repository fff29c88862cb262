// A fake kernel for the unit tests: top-level windows set by the test, sections as
// heap buffers, a module answer that the test attaches to a window, scripted send
// outcomes, failure injection and counters. No real sleeping: a clock that sleeps and
// slow sends advance. Reset with FakeKernelReset().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel.h"

// What the next sends do instead of (or on top of) serving the module.
enum FakeSendKind {
    FAKE_SEND_FAIL,    // the send fails or times out; the module does not run
    FAKE_SEND_RESULT,  // the module runs (if attached), then the send returns Result
};
struct FakeSendOutcome {
    FakeSendKind Kind;
    intptr_t Result;
    // How long the receiver takes. At least the send's time-out: the send waits all of it
    // and fails (a hung window, or an answer too late), whatever the kind.
    uint32_t DurationMs = 0;
};

// Called after the module has answered, with the section as the sender will see it.
using FakeAnswerHook = void (*)(uint8_t* section, uint32_t sectionSize, void* context);

struct FakeSection {
    std::string Name;
    std::vector<uint8_t> Memory;  // allocated once, at creation
    bool Open;
};

struct FakeTopLevelWindow {
    std::string ClassName;
    WindowHandle Window;
};

// Carries out the batch in section[0, size) and returns the module's answer. The fake
// knows no module of its own: a test attaches one (the stand-in's portable module code).
using FakeModuleAnswer = intptr_t (*)(uint8_t* section, uint32_t size, void* context);

struct FakeModule {
    WindowHandle Window;
    FakeModuleAnswer Answer;
    void* Context;
};

struct FakeKernelState {
    uint32_t ProcessId = 0x1A2B;
    uint32_t NowMs = 0;        // PlatformTickCount; advanced by sleeps and by slow sends
    int64_t MonotonicMs = 0;   // PlatformMonotonicMs; advanced by the tests alone
    uint64_t ThreadCpuUs = 0;  // PlatformThreadCpuMicroseconds; advanced by the tests alone
    std::vector<FakeTopLevelWindow> Windows;
    std::vector<FakeModule> Modules;
    std::vector<FakeSection> Sections;      // handle = index + 1
    std::vector<std::string> Atoms;         // atom = index + 0xC000; "" once deleted
    std::vector<FakeSendOutcome> Outcomes;  // consumed front first, one per send
    FakeAnswerHook AnswerHook = nullptr;
    void* AnswerContext = nullptr;

    // Failure injection.
    bool FailRegisterMessage = false;
    bool FailAddAtom = false;
    uint32_t SectionFailureError = 0;   // non-zero: the next creation fails with it
    int SectionAlreadyExistsCount = 0;  // the next N creations report ERROR_ALREADY_EXISTS
    uint32_t MapFailureError = 0;       // non-zero: the next mapping fails with it

    // Counters and the last calls.
    int MessagesRegistered = 0;
    int Sends = 0;
    int ModuleRuns = 0;
    int Sleeps = 0;
    uint64_t SleptMs = 0;
    int AtomsAdded = 0;
    int AtomsDeleted = 0;
    int SectionsCreated = 0;
    int SectionsClosed = 0;
    int ViewsMapped = 0;
    int ViewsUnmapped = 0;
    WindowHandle LastSendWindow = 0;
    uint32_t LastSendMessage = 0;
    uintptr_t LastSendWparam = 0;
    intptr_t LastSendLparam = -1;
    uint32_t LastSendTimeoutMs = 0;
    std::string LastSectionName;
    uint32_t LastSectionSize = 0;
};

constexpr uint32_t FAKE_MESSAGE_ID = 0xC123;
constexpr uint16_t FAKE_FIRST_ATOM = 0xC000;

extern FakeKernelState FakeKernel;
void FakeKernelReset();

// Sets (or with window 0 removes) the top-level window of a class; replacing it is how a
// test restarts the simulator.
void FakeSetTopLevelWindow(const char* className, WindowHandle window);
// The batch message sent to window (with the registered id, a live atom naming an open
// section and a second parameter of 0) is answered by answer over that section.
void FakeAttachModule(WindowHandle window, FakeModuleAnswer answer, void* context);
void FakeDetachModule(WindowHandle window);
// The next count sends fail, or answer result, each after durationMs.
void FakeScriptSends(int count, FakeSendKind kind, intptr_t result = 0, uint32_t durationMs = 0);
// The section behind a handle, or null.
FakeSection* FakeSectionOf(SectionHandle section);
// The open section of that name, or null.
FakeSection* FakeSectionNamed(const char* name);
// Atoms currently in the table.
int FakeLiveAtoms();
// Another program deletes the atom behind the program's back (not counted in AtomsDeleted).
void FakeLoseAtom(uint16_t atom);
int FakeOpenSections();
