/*
 * Gives fetching commands whole seconds of the steady clock, a wait until one of those seconds,
 * and a printable first line of an answer body for messages.
 */
#include "cli/command_http.h"

#include <chrono>
#include <cstdio>
#include <thread>

int64_t MonotonicSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepUntil(int64_t second) {
    // Rechecks after each sleep, since sleep_for can return early.
    for (int64_t now = MonotonicSeconds(); now < second; now = MonotonicSeconds())
        std::this_thread::sleep_for(std::chrono::seconds(second - now));
}

void AnswerFirstLine(const char* body, size_t length, char* out, size_t outSize) {
    size_t n = 0;
    for (size_t i = 0; i < length && n + 1 < outSize && body[i] != '\n' && body[i] != '\r'; ++i) {
        // Whether char is signed or not, a byte of 128 or above fails one of these comparisons, so
        // a 300-byte binary body gives "300 bytes that are no text".
        if ((body[i] < ' ' || body[i] > '~') && body[i] != '\t') {
            std::snprintf(out, outSize, "%llu bytes that are no text",
                          static_cast<unsigned long long>(length));
            return;
        }
        out[n++] = body[i];
    }
    out[n] = '\0';
}
