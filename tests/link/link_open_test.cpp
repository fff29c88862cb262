// Opening, detaching and closing the link, and its three reported failures.
#include <string>

#include "common/simulator_window.h"
#include "link/request_batch.h"
#include "tests/support/link_fixture.h"

namespace {

// Checks that the link holds nothing: every handle field is zero, the fake has no live atom and no
// open section, and each view mapped was also unmapped. Used after a close and after every failed
// open.
void ExpectNothingHeld() {
    EXPECT_EQ(Link.View, nullptr);
    EXPECT_EQ(Link.Mapping, 0u);
    EXPECT_EQ(Link.NameAtom, 0);
    EXPECT_EQ(Link.MessageId, 0u);
    EXPECT_EQ(Link.TargetWindow, 0u);
    EXPECT_EQ(FakeLiveAtoms(), 0);
    EXPECT_EQ(FakeOpenSections(), 0);
    EXPECT_EQ(FakeKernel.ViewsMapped, FakeKernel.ViewsUnmapped);
}

TEST_F(LinkTest, OpenCreatesNamedSectionAndMapsIt) {
    // With process id 0x1A2B, the section and its atom are both named with the id in upper hex and
    // the attempt number 1, as the checks below expect.
    FakeKernel.ProcessId = 0x1A2B;
    ASSERT_TRUE(Open());
    EXPECT_NE(Link.View, nullptr);
    EXPECT_EQ(Link.TargetWindow, SIM_WINDOW);
    EXPECT_EQ(Link.TimeoutMs, TIMEOUT_MS);
    EXPECT_EQ(Link.MessageId, FAKE_MESSAGE_ID);
    EXPECT_EQ(Link.Cursor, 0u);
    EXPECT_EQ(FakeKernel.LastSectionName, "FsasmLib:IPC:1A2B:1");
    EXPECT_EQ(FakeKernel.LastSectionSize, SECTION_SIZE);
    ASSERT_EQ(FakeKernel.Atoms.size(), 1u);
    EXPECT_EQ(FakeKernel.Atoms[0], "FsasmLib:IPC:1A2B:1");
    EXPECT_EQ(FakeKernel.ViewsMapped, 1);
    EXPECT_TRUE(Reported.empty());
}

// One exchange sends to the window given at open, with the atom number as wparam, zero as lparam,
// and the time-out given at open.
TEST_F(LinkTest, SendCarriesAtomWidenedAndZeroLparamWithStoredTimeout) {
    ASSERT_TRUE(Open());
    ASSERT_EQ(LinkProcess(), 1);
    EXPECT_EQ(FakeKernel.LastSendWindow, SIM_WINDOW);
    EXPECT_EQ(FakeKernel.LastSendMessage, FAKE_MESSAGE_ID);
    EXPECT_EQ(FakeKernel.LastSendWparam, static_cast<uintptr_t>(Link.NameAtom));
    EXPECT_EQ(FakeKernel.LastSendLparam, 0);
    EXPECT_EQ(FakeKernel.LastSendTimeoutMs, TIMEOUT_MS);
}

TEST_F(LinkTest, OpenOnOpenLinkChangesNothing) {
    ASSERT_TRUE(Open());
    const LinkState before = Link;
    const int atoms = FakeKernel.AtomsAdded, sections = FakeKernel.SectionsCreated;
    // A second open returns 0, keeps the first window, size and time-out, and creates nothing. The
    // link still exchanges, so 0 here does not mean it is down.
    EXPECT_EQ(LinkOpen(SIM_WINDOW + 1, 100, 50), 0);
    EXPECT_EQ(Link.View, before.View);
    EXPECT_EQ(Link.TargetWindow, SIM_WINDOW);
    EXPECT_EQ(Link.TimeoutMs, TIMEOUT_MS);
    EXPECT_EQ(Link.ViewSize, before.ViewSize);
    EXPECT_EQ(FakeKernel.AtomsAdded, atoms);
    EXPECT_EQ(FakeKernel.SectionsCreated, sections);
    EXPECT_EQ(FakeKernel.ViewsMapped, 1);
    EXPECT_EQ(LinkProcess(), 1);
}

TEST_F(LinkTest, DetachKeepsSectionAndReopenOnlyMapsAgain) {
    ASSERT_TRUE(Open());
    const uint16_t atom = Link.NameAtom;
    const SectionHandle mapping = Link.Mapping;
    // Detach unmaps the view and forgets the window but keeps the atom, section handle and message
    // id. The reopen below therefore registers, adds and creates nothing and only maps a second
    // view.
    LinkDetach();
    EXPECT_EQ(Link.View, nullptr);
    EXPECT_EQ(Link.TargetWindow, 0u);
    EXPECT_EQ(Link.NameAtom, atom);
    EXPECT_EQ(Link.Mapping, mapping);
    EXPECT_EQ(Link.MessageId, FAKE_MESSAGE_ID);
    EXPECT_EQ(FakeKernel.ViewsUnmapped, 1);

    // The simulator came back under a new window.
    FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, SIM_WINDOW + 7);
    AttachInProcessModule(SIM_WINDOW + 7, Space);
    ASSERT_EQ(LinkOpen(SIM_WINDOW + 7, SECTION_SIZE, TIMEOUT_MS), 1);
    EXPECT_EQ(FakeKernel.MessagesRegistered, 1);
    EXPECT_EQ(FakeKernel.AtomsAdded, 1);
    EXPECT_EQ(FakeKernel.SectionsCreated, 1);
    EXPECT_EQ(FakeKernel.ViewsMapped, 2);
    EXPECT_EQ(Link.NameAtom, atom);
    EXPECT_EQ(Link.Mapping, mapping);
    EXPECT_EQ(LinkProcess(), 1);
    EXPECT_EQ(FakeKernel.LastSendWindow, SIM_WINDOW + 7);
}

TEST_F(LinkTest, DetachWhenNotOpenOnlyForgetsTarget) {
    Link.TargetWindow = SIM_WINDOW;
    // With nothing mapped, detach only clears the target. A second detach after an open unmaps
    // nothing more, and the section stays open.
    LinkDetach();
    EXPECT_EQ(Link.TargetWindow, 0u);
    EXPECT_EQ(FakeKernel.ViewsUnmapped, 0);
    ASSERT_TRUE(Open());
    LinkDetach();
    LinkDetach();
    EXPECT_EQ(FakeKernel.ViewsUnmapped, 1);
    EXPECT_EQ(FakeOpenSections(), 1);
}

TEST_F(LinkTest, CloseReleasesEverythingOnceAndKeepsTimeout) {
    ASSERT_TRUE(Open());
    // Close releases the atom and section once and leaves the time-out. A second close deletes,
    // closes and unmaps nothing further.
    LinkClose();
    ExpectNothingHeld();
    EXPECT_EQ(FakeKernel.AtomsDeleted, 1);
    EXPECT_EQ(FakeKernel.SectionsClosed, 1);
    EXPECT_EQ(Link.TimeoutMs, TIMEOUT_MS);
    LinkClose();
    EXPECT_EQ(FakeKernel.AtomsDeleted, 1);
    EXPECT_EQ(FakeKernel.SectionsClosed, 1);
    EXPECT_EQ(FakeKernel.ViewsUnmapped, 1);
    // A closed link opens afresh.
    ASSERT_TRUE(Open());
    // Unlike a reopen after detach, this creates a second section and registers the message again.
    EXPECT_EQ(FakeKernel.SectionsCreated, 2);
    EXPECT_EQ(FakeKernel.MessagesRegistered, 2);
}

TEST_F(LinkTest, CloseFromDetachedReleasesSection) {
    ASSERT_TRUE(Open());
    LinkDetach();
    LinkClose();
    ExpectNothingHeld();
}

TEST_F(LinkTest, FailedRegistrationReturnsWithoutBoxOrCleanUp) {
    FakeKernel.FailRegisterMessage = true;
    // A failed message registration returns 0 before any atom or section exists, so nothing is
    // reported and nothing needs releasing.
    EXPECT_EQ(LinkOpen(SIM_WINDOW, SECTION_SIZE, TIMEOUT_MS), 0);
    EXPECT_TRUE(Reported.empty());
    EXPECT_EQ(FakeKernel.AtomsAdded, 0);
    EXPECT_EQ(FakeKernel.SectionsCreated, 0);
    EXPECT_EQ(Link.View, nullptr);
    FakeKernel.FailRegisterMessage = false;
    EXPECT_TRUE(Open());
}

// Each case sets one fault in the fake kernel and names the code and text that the single report
// must carry. The atom case expects code 0, and the section and view cases expect the error number
// they inject.
struct OpenFailureCase {
    const char* Name;
    void (*Inject)();
    int32_t Code;
    const char* Text;
};

const OpenFailureCase OPEN_FAILURES[] = {
    {"atom", [] { FakeKernel.FailAddAtom = true; }, 0, "can't create atom for mapped filename"},
    {"section", [] { FakeKernel.SectionFailureError = 5; }, 5, "can't create file mapping"},
    {"view", [] { FakeKernel.MapFailureError = 8; }, 8, "can't get a view of the mapped file"},
    {"section keeps existing", [] { FakeKernel.SectionAlreadyExistsCount = LINK_MAX_CREATE_ATTEMPTS; }, 183,
     "can't create file mapping"},
};

class LinkOpenFailureTest : public LinkTest, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(LinkOpenFailureTest, ReportsTheFailureAndReleasesEverything) {
    GetParam().Inject();
    EXPECT_EQ(LinkOpen(SIM_WINDOW, SECTION_SIZE, TIMEOUT_MS), 0);
    ASSERT_EQ(Reported.size(), 1u);
    EXPECT_EQ(Reported[0].Code, GetParam().Code);
    EXPECT_EQ(Reported[0].Text, GetParam().Text);
    ExpectNothingHeld();
    EXPECT_EQ(LinkProcess(), 0);
    EXPECT_EQ(FakeKernel.Sends, 0);
    // Once the fault is gone the next attempt succeeds.
    FakeKernel.FailAddAtom = false;
    EXPECT_TRUE(Open());
}

INSTANTIATE_TEST_SUITE_P(Failures, LinkOpenFailureTest, ::testing::ValuesIn(OPEN_FAILURES),
                         [](const auto& info) {
                             // Spaces become underscores, since gtest parameter names allow only
                             // letters, digits and underscores.
                             std::string name = info.param.Name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// A section of the program's name that exists already is someone else's: the module must
// not be sent it. The next numbers are tried before the failure is reported.
TEST_F(LinkTest, ATakenSectionNameGivesWayToTheNextNumber) {
    // For taken = 1, the open skips name 1 and succeeds at 2: two sections are created, one is
    // closed and one atom is deleted. The second value checks the last number still allowed.
    for (int taken : {1, LINK_MAX_CREATE_ATTEMPTS - 1}) {
        SCOPED_TRACE(taken);
        // Each pass starts from a released link and fresh fake counters, with the module attached
        // again.
        LinkClose();
        FakeKernelReset();
        AttachInProcessModule(SIM_WINDOW, Space);
        FakeKernel.SectionAlreadyExistsCount = taken;
        ASSERT_TRUE(Open());
        const std::string name = "FsasmLib:IPC:1A2B:" + std::to_string(taken + 1);
        EXPECT_EQ(FakeKernel.LastSectionName, name);
        EXPECT_EQ(FakeKernel.SectionsCreated, taken + 1);
        EXPECT_EQ(FakeKernel.SectionsClosed, taken);
        EXPECT_EQ(FakeKernel.AtomsDeleted, taken);
        // Atom entries left empty are skipped; each remaining one must carry the final name.
        for (const std::string& atomName : FakeKernel.Atoms) {
            if (!atomName.empty()) {
                EXPECT_EQ(atomName, name);
            }
        }
        EXPECT_EQ(FakeLiveAtoms(), 1);
        EXPECT_EQ(FakeOpenSections(), 1);
        EXPECT_TRUE(Reported.empty());
        EXPECT_EQ(LinkProcess(), 1);
        EXPECT_EQ(FakeKernel.ModuleRuns, 1) << "the module finds the section by the atom";
        // Detached and opened again: the same section, under its number.
        LinkDetach();
        ASSERT_TRUE(Open());
        // Reopening creates no section, so the numbered section survives the detach.
        EXPECT_EQ(FakeKernel.SectionsCreated, taken + 1);
        EXPECT_EQ(LinkProcess(), 1);
    }
}

TEST(SectionName, FormatsProcessIdInUpperHex) {
    struct Case {
        uint32_t ProcessId;
        const char* Name;
    } cases[] = {
        {255, "FsasmLib:IPC:FF:1"},
        {0, "FsasmLib:IPC:0:1"},
        {0xDEADBEEF, "FsasmLib:IPC:DEADBEEF:1"},
        {0x10, "FsasmLib:IPC:10:1"},
    };
    for (const Case& c : cases) {
        char name[64];
        // Without a number argument the name ends in 1. The id is written in upper hex without
        // leading zeros, so 0 gives a single 0.
        FormatSectionName(name, sizeof name, c.ProcessId);
        EXPECT_STREQ(name, c.Name);
    }
    char numbered[64];
    // The number is written in hex too: 12 becomes C.
    FormatSectionName(numbered, sizeof numbered, 255, 12);
    EXPECT_STREQ(numbered, "FsasmLib:IPC:FF:C");
    char small[8];
    // Prefilling shows a terminator is written: 8 bytes hold 7 characters plus the terminator.
    std::memset(small, 'x', sizeof small);
    FormatSectionName(small, sizeof small, 255);
    EXPECT_STREQ(small, "FsasmLi");
}

TEST_F(LinkTest, SectionNameUsesTheProcessId) {
    FakeKernel.ProcessId = 255;
    ASSERT_TRUE(Open());
    EXPECT_EQ(FakeKernel.LastSectionName, "FsasmLib:IPC:FF:1");
}

}  // namespace

namespace {

TEST_F(LinkTest, FakeWindowTableFollowsTheTest) {
    EXPECT_EQ(PlatformFindTopLevelWindow(SIMULATOR_WINDOW_CLASS), SIM_WINDOW);
    EXPECT_EQ(PlatformFindTopLevelWindow("Other"), 0u);
    // A restarted simulator: a new window, and the old one no longer answers.
    FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, SIM_WINDOW + 1);
    // The module no longer answers at SIM_WINDOW, so the exchange below returns 0 although the
    // lookup now finds SIM_WINDOW + 1.
    FakeDetachModule(SIM_WINDOW);
    EXPECT_EQ(PlatformFindTopLevelWindow(SIMULATOR_WINDOW_CLASS), SIM_WINDOW + 1);
    ASSERT_TRUE(Open());
    EXPECT_EQ(LinkProcess(), 0);
    FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, 0);
    EXPECT_EQ(PlatformFindTopLevelWindow(SIMULATOR_WINDOW_CLASS), 0u);
}

}  // namespace
