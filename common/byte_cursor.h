// A bounded read over a span of untrusted text, the way a packet reader works: every read
// checks the bound once; a read that fails (past the end, or not the form asked for)
// latches Failed and gives a harmless value (0, an empty span), and the caller asks Ok()
// once at the end instead of after every step. Looking ahead (Peek, Sees, the TakeWhile
// family) never fails: they stop at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/char_class.h"

struct ByteCursor {
    const char* Begin = nullptr;
    const char* At = nullptr;
    const char* End = nullptr;
    bool Failed = false;

    ByteCursor() = default;
    ByteCursor(const char* begin, const char* end) : Begin(begin), At(begin), End(end) {}
    explicit ByteCursor(Span span) : ByteCursor(span.Begin, span.End) {}

    bool Ok() const { return !Failed; }
    bool AtEnd() const { return At == End; }
    size_t Left() const { return static_cast<size_t>(End - At); }
    size_t Offset() const { return static_cast<size_t>(At - Begin); }
    Span Rest() const { return {At, End}; }
    // What was read since mark, a position taken from At before.
    Span Since(const char* mark) const { return {mark, At}; }
    // Latches a failed check of the caller's own, so that it too is asked once at the end.
    void Expect(bool condition) {
        if (!condition) Failed = true;
    }
    void ExpectEnd() { Expect(AtEnd()); }

    // ---- looking ahead: never fails ----

    // The byte ahead places on, '\0' past the end.
    char Peek(size_t ahead = 0) const { return ahead < Left() ? At[ahead] : '\0'; }
    bool Sees(char c) const { return At < End && *At == c; }
    bool SeesWord(const char* word) const {
        const size_t size = std::strlen(word);
        return size <= Left() && std::memcmp(At, word, size) == 0;
    }

    // ---- reading ----

    // Goes to offset from Begin; past the end fails and stays at the end.
    void MoveTo(size_t offset) {
        if (offset > static_cast<size_t>(End - Begin)) {
            Failed = true;
            At = End;
            return;
        }
        At = Begin + offset;
    }
    void Skip(size_t count) {
        if (count > Left()) {
            Failed = true;
            At = End;
            return;
        }
        At += count;
    }
    char Take() {
        if (At == End) {
            Failed = true;
            return '\0';
        }
        return *At++;
    }
    // Takes c when it comes next; its absence is no failure.
    bool TakeIf(char c) {
        if (!Sees(c)) return false;
        ++At;
        return true;
    }
    // Takes word when the text goes on with it; its absence is no failure.
    bool TakeWordIf(const char* word) {
        if (!SeesWord(word)) return false;
        At += std::strlen(word);
        return true;
    }
    // The bytes up to the first one that fails the test (or the end).
    template <typename Test>
    Span TakeWhile(Test test) {
        const char* begin = At;
        while (At < End && test(*At)) ++At;
        return {begin, At};
    }
    template <typename Test>
    Span TakeUntil(Test test) {
        return TakeWhile([&](char c) { return !test(c); });
    }
    // The bytes up to the first c, which is left to read (the rest when there is none).
    Span TakeUntilByte(char c) {
        const void* found = At < End ? std::memchr(At, c, Left()) : nullptr;
        const char* begin = At;
        At = found != nullptr ? static_cast<const char*>(found) : End;
        return {begin, At};
    }
    // The next line without its LF or CR LF, which are taken.
    Span TakeLine() {
        Span line = TakeUntilByte('\n');
        TakeIf('\n');
        if (line.End > line.Begin && line.End[-1] == '\r') --line.End;
        return line;
    }
    void SkipBlanks() { TakeWhile(IsBlank); }
    // Exactly count decimal digits as a number; fewer fail, giving 0.
    uint32_t TakeDigits(size_t count) {
        if (count > Left()) {
            Failed = true;
            At = End;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i) {
            if (!IsDigit(At[i])) {
                Failed = true;
                return 0;
            }
            value = value * 10 + static_cast<uint32_t>(At[i] - '0');
        }
        At += count;
        return value;
    }
    // As many decimal digits as there are, at most max, into value; returns how many.
    // None is no failure.
    size_t TakeNumber(size_t max, uint32_t& value) {
        value = 0;
        size_t count = 0;
        while (count < max && At < End && IsDigit(*At)) {
            value = value * 10 + static_cast<uint32_t>(*At++ - '0');
            ++count;
        }
        return count;
    }
};
