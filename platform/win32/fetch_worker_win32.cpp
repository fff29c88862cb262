// The fetch worker: one thread that makes the window's fetches, one at a time, so that the
// window never waits for the network. The request, the answer and the body live in one
// exchange that belongs to one side at a time, handed over whole:
//   IDLE  the window's: it may write a request and start (-> BUSY);
//   BUSY  the worker's: it fetches, fills the answer, then posts the done message (-> DONE);
//   DONE  the window's again: it takes the answer (-> IDLE).
// The worker touches nothing else: no weather, no link, no window but the post. It is never
// joined: at exit the process ends it wherever it waits (in WinHTTP at worst), so that closing
// the window during a fetch does not wait for the fetch.
#include <process.h>
#include <windows.h>

#include <cstring>

#include "platform/http.h"

namespace {

enum ExchangeState : LONG { EXCHANGE_IDLE = 0, EXCHANGE_BUSY = 1, EXCHANGE_DONE = 2 };

struct Exchange {
    volatile LONG State;
    HWND Window;
    uint32_t Generation;      // of the fetch handed over last; written by the window only
    volatile LONG Cancelled;  // a generation whose answer is to be discarded
    HttpRequest Request;
    FetchResult Result;
    char Body[HTTP_BODY_LIMIT];
};
Exchange Shared;

HANDLE WorkerThread = nullptr;
HANDLE Wake = nullptr;  // set when a request is handed over

unsigned __stdcall WorkerMain(void*) {
    for (;;) {
        if (WaitForSingleObject(Wake, INFINITE) != WAIT_OBJECT_0) return 0;
        if (InterlockedCompareExchange(&Shared.State, EXCHANGE_BUSY, EXCHANGE_BUSY) != EXCHANGE_BUSY)
            continue;
        PlatformHttpGet(Shared.Request, Shared.Body, sizeof Shared.Body, &Shared.Result.Answer);
        Shared.Result.Generation = Shared.Generation;
        Shared.Result.Body = Shared.Body;
        const HWND window = Shared.Window;
        const WPARAM generation = Shared.Generation;
        // The exchange is the window's from here on (a full barrier: the answer is written).
        InterlockedExchange(&Shared.State, EXCHANGE_DONE);
        PostMessageW(window, PLATFORM_FETCH_DONE_MESSAGE, generation, 0);
    }
}

bool StartWorker() {
    if (WorkerThread != nullptr) return true;
    Wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (Wake == nullptr) return false;
    // The worker's buffers are in the exchange, but the stack is the size Windows gives a
    // thread: a proxy's auto-config script runs on it, in WinHTTP's script engine, whose
    // needs are not ours to know. _beginthreadex rather than CreateThread: the C runtime is
    // used on the thread.
    const uintptr_t thread = _beginthreadex(nullptr, 1024 * 1024, WorkerMain, nullptr, 0, nullptr);
    if (thread == 0) {
        CloseHandle(Wake);
        Wake = nullptr;
        return false;
    }
    WorkerThread = reinterpret_cast<HANDLE>(thread);
    return true;
}

}  // namespace

uint32_t PlatformFetchStart(WindowHandle window, const HttpRequest& request) {
    if (Shared.State != EXCHANGE_IDLE || !StartWorker()) return 0;
    std::memcpy(&Shared.Request, &request, sizeof request);
    Shared.Request.Url[HTTP_URL_SIZE - 1] = '\0';
    Shared.Request.UserAgent[HTTP_USER_AGENT_SIZE - 1] = '\0';
    Shared.Window = reinterpret_cast<HWND>(window);
    Shared.Generation = Shared.Generation + 1 == 0 ? 1 : Shared.Generation + 1;
    InterlockedExchange(&Shared.State, EXCHANGE_BUSY);
    SetEvent(Wake);
    return Shared.Generation;
}

void PlatformFetchCancel() {
    if (Shared.State != EXCHANGE_IDLE)
        InterlockedExchange(&Shared.Cancelled, static_cast<LONG>(Shared.Generation));
}

bool PlatformFetchTake(FetchResult* result) {
    if (InterlockedCompareExchange(&Shared.State, EXCHANGE_DONE, EXCHANGE_DONE) != EXCHANGE_DONE)
        return false;
    const bool cancelled = static_cast<uint32_t>(Shared.Cancelled) == Shared.Result.Generation;
    if (!cancelled) *result = Shared.Result;
    InterlockedExchange(&Shared.State, EXCHANGE_IDLE);
    return !cancelled;
}
