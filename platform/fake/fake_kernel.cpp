/*
 * Stands in for the platform's kernel calls. Sections are heap buffers addressed by index plus
 * one, atoms are strings numbered from FAKE_FIRST_ATOM, and windows and modules are lists the test
 * fills. PlatformSendMessageTimeout ties these together: it consumes a scripted outcome, finds the
 * module attached to the target window, and runs that module over the section named by the atom in
 * wparam. Failure settings and counters in FakeKernel let a test force errors and count calls. The
 * tick clock moves only through sleeps and slow sends.
 */
#include "platform/fake/fake_kernel.h"

#include <cstring>

FakeKernelState FakeKernel;

void FakeKernelReset() { FakeKernel = FakeKernelState(); }

// Window 0 removes the class's entry, or does nothing if the class has none; any other handle
// replaces the first entry of that class or appends one.
void FakeSetTopLevelWindow(const char* className, WindowHandle window) {
    std::vector<FakeTopLevelWindow>& windows = FakeKernel.Windows;
    for (size_t i = 0; i < windows.size(); i++)
        if (windows[i].ClassName == className) {
            if (window == 0)
                windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
            else
                windows[i].Window = window;
            return;
        }
    if (window != 0) windows.push_back({className, window});
}

void FakeAttachModule(WindowHandle window, FakeModuleAnswer answer, void* context) {
    // Detaching first keeps at most one module per window, so a second attach replaces the first.
    FakeDetachModule(window);
    FakeKernel.Modules.push_back({window, answer, context});
}

void FakeDetachModule(WindowHandle window) {
    std::vector<FakeModule>& modules = FakeKernel.Modules;
    for (size_t i = 0; i < modules.size(); i++)
        if (modules[i].Window == window) {
            modules.erase(modules.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void FakeScriptSends(int count, FakeSendKind kind, intptr_t result, uint32_t durationMs) {
    for (int i = 0; i < count; i++) FakeKernel.Outcomes.push_back({kind, result, durationMs});
}

FakeSection* FakeSectionOf(SectionHandle section) {
    // Handles are indexes plus one, so handle 3 is Sections[2]. Handle 0, a handle past the end
    // and a closed section all give null.
    if (section == 0 || section > FakeKernel.Sections.size()) return nullptr;
    FakeSection& s = FakeKernel.Sections[section - 1];
    return s.Open ? &s : nullptr;
}

FakeSection* FakeSectionNamed(const char* name) {
    for (FakeSection& s : FakeKernel.Sections)
        if (s.Open && s.Name == name) return &s;
    return nullptr;
}

static const char* AtomName(uintptr_t atom) {
    // Atom 0xC002 is Atoms[2]. The first test guards the unsigned subtraction, and a deleted
    // atom's empty string also reads as no atom.
    if (atom < FAKE_FIRST_ATOM || atom - FAKE_FIRST_ATOM >= FakeKernel.Atoms.size()) return nullptr;
    const std::string& name = FakeKernel.Atoms[atom - FAKE_FIRST_ATOM];
    return name.empty() ? nullptr : name.c_str();
}

int FakeLiveAtoms() {
    int live = 0;
    for (const std::string& name : FakeKernel.Atoms) live += name.empty() ? 0 : 1;
    return live;
}

int FakeOpenSections() {
    int open = 0;
    for (const FakeSection& s : FakeKernel.Sections) open += s.Open ? 1 : 0;
    return open;
}

uint32_t PlatformRegisterMessage(const char* name) {
    // Every accepted name gets the same id, FAKE_MESSAGE_ID, which is the id the send checks for a
    // batch.
    if (FakeKernel.FailRegisterMessage || name == nullptr) return 0;
    FakeKernel.MessagesRegistered++;
    return FAKE_MESSAGE_ID;
}

uint16_t PlatformAddAtom(const char* name) {
    if (FakeKernel.FailAddAtom || name == nullptr || name[0] == 0) return 0;
    FakeKernel.AtomsAdded++;
    // Entries are emptied, never removed, so an atom number is never handed out twice.
    FakeKernel.Atoms.push_back(name);
    return static_cast<uint16_t>(FAKE_FIRST_ATOM + FakeKernel.Atoms.size() - 1);
}

void PlatformDeleteAtom(uint16_t atom) {
    // Deleting an unknown or already deleted atom changes nothing and is not counted.
    if (AtomName(atom) == nullptr) return;
    FakeKernel.Atoms[atom - FAKE_FIRST_ATOM].clear();
    FakeKernel.AtomsDeleted++;
}

void FakeLoseAtom(uint16_t atom) {
    if (AtomName(atom) != nullptr) FakeKernel.Atoms[atom - FAKE_FIRST_ATOM].clear();
}

uint32_t PlatformGetAtomName(uint16_t atom, char* out, uint32_t outSize) {
    if (outSize == 0) return 0;
    out[0] = '\0';
    const char* name = AtomName(atom);
    if (name == nullptr) return 0;
    // Clamps to outSize - 1 and terminates with a zero: name "abc" with outSize 3 copies "ab" and
    // returns 2.
    const size_t length = std::strlen(name) < outSize - 1 ? std::strlen(name) : outSize - 1;
    std::memcpy(out, name, length);
    out[length] = '\0';
    return static_cast<uint32_t>(length);
}

SectionHandle PlatformCreateSection(const char* name, uint32_t size, uint32_t* lastError) {
    // The name and size are recorded even when this creation then fails.
    FakeKernel.LastSectionName = name ? name : "";
    FakeKernel.LastSectionSize = size;
    // One-shot: the error is cleared by the failure it causes.
    if (FakeKernel.SectionFailureError != 0) {
        *lastError = FakeKernel.SectionFailureError;
        FakeKernel.SectionFailureError = 0;
        return 0;
    }
    *lastError = 0;
    // An already-exists report still creates a fresh section with its own handle and counts it.
    if (FakeKernel.SectionAlreadyExistsCount > 0) {
        FakeKernel.SectionAlreadyExistsCount--;
        *lastError = PLATFORM_ERROR_ALREADY_EXISTS;
    }
    FakeKernel.SectionsCreated++;
    FakeKernel.Sections.push_back({FakeKernel.LastSectionName, std::vector<uint8_t>(size), true});
    // The new handle is the vector's size, which is the new entry's index plus one.
    return FakeKernel.Sections.size();
}

void PlatformCloseSection(SectionHandle section) {
    FakeSection* s = FakeSectionOf(section);
    if (s == nullptr) return;
    s->Open = false;
    FakeKernel.SectionsClosed++;
}

uint8_t* PlatformMapSection(SectionHandle section, uint32_t* lastError) {
    // Also one-shot, and checked before the handle, so it applies even to an invalid handle.
    if (FakeKernel.MapFailureError != 0) {
        *lastError = FakeKernel.MapFailureError;
        FakeKernel.MapFailureError = 0;
        return nullptr;
    }
    FakeSection* s = FakeSectionOf(section);
    // A section created with size 0 also fails to map.
    if (s == nullptr || s->Memory.empty()) {
        *lastError = 6;  // invalid handle
        return nullptr;
    }
    *lastError = 0;
    FakeKernel.ViewsMapped++;
    return s->Memory.data();
}

void PlatformUnmapSection(uint8_t* view) {
    // Only counts non-null views; the memory stays with its section.
    if (view != nullptr) FakeKernel.ViewsUnmapped++;
}

bool PlatformSendMessageTimeout(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                                uint32_t timeoutMs, intptr_t* result) {
    FakeKernel.Sends++;
    FakeKernel.LastSendWindow = window;
    FakeKernel.LastSendMessage = message;
    FakeKernel.LastSendWparam = wparam;
    FakeKernel.LastSendLparam = lparam;
    FakeKernel.LastSendTimeoutMs = timeoutMs;

    bool scripted = false;
    FakeSendOutcome outcome = {FAKE_SEND_RESULT, 0};
    // One outcome is consumed per send, front first; with none left, the module decides.
    if (!FakeKernel.Outcomes.empty()) {
        scripted = true;
        outcome = FakeKernel.Outcomes.front();
        FakeKernel.Outcomes.erase(FakeKernel.Outcomes.begin());
        // A duration of at least the time-out waits the whole time-out and fails, whatever the
        // kind. With timeoutMs 1000 and DurationMs 1500, NowMs grows by 1000 and the send returns
        // false. A duration of 0 never times out.
        if (outcome.DurationMs != 0 && outcome.DurationMs >= timeoutMs) {
            FakeKernel.NowMs += timeoutMs;
            return false;
        }
        FakeKernel.NowMs += outcome.DurationMs;
        // A failing outcome that arrives in time still advances the clock by its duration.
        if (outcome.Kind == FAKE_SEND_FAIL) return false;
    }

    const FakeModule* module = nullptr;
    for (const FakeModule& m : FakeKernel.Modules)
        if (m.Window == window) module = &m;
    // An unscripted send succeeds only toward a window with a module; a scripted one succeeds
    // without one.
    if (module == nullptr && !scripted) return false;  // no such window

    intptr_t answer = 0;
    const char* name = AtomName(wparam);
    FakeSection* section = name != nullptr ? FakeSectionNamed(name) : nullptr;
    // The module runs only for the batch message: the registered id, lparam 0 and a wparam atom
    // naming an open section.
    if (module != nullptr && message == FAKE_MESSAGE_ID && lparam == 0 && section != nullptr) {
        FakeKernel.ModuleRuns++;
        answer = module->Answer(section->Memory.data(), static_cast<uint32_t>(section->Memory.size()),
                                module->Context);
    }
    // The hook sees the section after the module has run, and it runs whenever the section is
    // found, with or without a module.
    if (section != nullptr && FakeKernel.AnswerHook != nullptr)
        FakeKernel.AnswerHook(section->Memory.data(), static_cast<uint32_t>(section->Memory.size()),
                              FakeKernel.AnswerContext);
    *result = scripted ? outcome.Result : answer;
    return true;
}

void PlatformSleep(uint32_t milliseconds) {
    FakeKernel.Sleeps++;
    FakeKernel.SleptMs += milliseconds;
    // Sleeping advances the tick clock instead of waiting.
    FakeKernel.NowMs += milliseconds;
}

uint32_t PlatformTickCount() { return FakeKernel.NowMs; }

int64_t PlatformMonotonicMs() { return FakeKernel.MonotonicMs; }

uint64_t PlatformThreadCpuMicroseconds() { return FakeKernel.ThreadCpuUs; }

uint32_t PlatformProcessId() { return FakeKernel.ProcessId; }

WindowHandle PlatformFindTopLevelWindow(const char* className) {
    for (const FakeTopLevelWindow& w : FakeKernel.Windows)
        if (w.ClassName == className) return w.Window;
    return 0;
}
