// The cursor the text readers walk their bytes with, and their character classes.
#include "common/byte_cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The cursor spans strlen(text) bytes, so the terminating NUL lies outside its range.
ByteCursor Over(const char* text) { return ByteCursor(text, text + std::strlen(text)); }

// Copies the span's bytes into a string so tests can compare it with a literal.
std::string Text(Span span) { return std::string(span.Begin, span.Size()); }

// After two characters the span is used up. The third Take returns '\0' and sets Ok to false.
// Later TakeDigits and Skip calls keep returning harmless values, and the cursor stays at the end.
TEST(ByteCursor, AReadPastTheEndLatchesAndGivesAHarmlessValue) {
    ByteCursor c = Over("12");
    EXPECT_EQ(c.Take(), '1');
    EXPECT_EQ(c.Take(), '2');
    EXPECT_TRUE(c.Ok());
    EXPECT_EQ(c.Take(), '\0');
    EXPECT_FALSE(c.Ok());
    // Once failed it stays failed, and later reads stay inside the span.
    EXPECT_EQ(c.TakeDigits(3), 0u);
    c.Skip(1);
    EXPECT_TRUE(c.AtEnd());
    EXPECT_FALSE(c.Ok());
}

TEST(ByteCursor, EachBoundedReadFailsOnlyPastTheEnd) {
    struct Case {
        const char* Name;
        size_t Skip;    // bytes of "abcd" skipped
        size_t MoveTo;  // then the position from the start
        bool Ok;
        size_t Offset;
    };
    // The last case shows that a move past the end leaves the cursor at the end, offset 4. The
    // third shows that after a failed skip, MoveTo(0) still puts the cursor at 0, but Ok stays
    // false.
    const Case cases[] = {
        {"inside", 1, 3, true, 3},
        {"to the end", 4, 4, true, 4},
        {"skip past the end", 5, 0, false, 0},
        {"move past the end", 0, 5, false, 4},
    };
    for (const Case& t : cases) {
        ByteCursor c = Over("abcd");
        c.Skip(t.Skip);
        c.MoveTo(t.MoveTo);
        EXPECT_EQ(c.Ok(), t.Ok) << t.Name;
        EXPECT_EQ(c.Offset(), t.Offset) << t.Name;
    }
}

// Peeks past the end give '\0'. Sees('b') is false because the cursor is on 'a', and conditional
// takes that do not match return false. None of these fails the cursor. TakeWordIf("ab") consumes
// both bytes, so TakeWhile then returns an empty span.
TEST(ByteCursor, LookingAheadNeverFails) {
    ByteCursor c = Over("ab");
    EXPECT_EQ(c.Peek(1), 'b');
    EXPECT_EQ(c.Peek(2), '\0');
    EXPECT_EQ(c.Peek(1000), '\0');
    EXPECT_FALSE(c.Sees('b'));
    EXPECT_FALSE(c.SeesWord("abc"));
    EXPECT_FALSE(c.TakeIf('x'));
    EXPECT_FALSE(c.TakeWordIf("abc"));
    EXPECT_TRUE(c.TakeWordIf("ab"));
    EXPECT_TRUE(Text(c.TakeWhile(IsDigit)).empty());
    EXPECT_TRUE(c.Ok());
}

TEST(ByteCursor, DigitsAreExactOrTakenAsFarAsTheyGo) {
    // TakeDigits(n) needs exactly n digits, and the leading zero of 0427 still counts, giving 427.
    // On 'Z' it returns 0 and fails without moving.
    ByteCursor exact = Over("0427Z");
    EXPECT_EQ(exact.TakeDigits(4), 427u);
    EXPECT_TRUE(exact.Ok());
    EXPECT_EQ(exact.TakeDigits(1), 0u);  // 'Z'
    EXPECT_FALSE(exact.Ok());
    EXPECT_EQ(exact.Peek(), 'Z');  // a failed read moves nowhere

    // TakeNumber takes up to the given number of digits and returns how many it took: 123 with 3,
    // then 45 with 2. When no digit is left it sets the value to 0 and returns 0 without failing.
    ByteCursor some = Over("12345");
    uint32_t value = 99;
    EXPECT_EQ(some.TakeNumber(3, value), 3u);
    EXPECT_EQ(value, 123u);
    EXPECT_EQ(some.TakeNumber(3, value), 2u);
    EXPECT_EQ(value, 45u);
    EXPECT_EQ(some.TakeNumber(3, value), 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(some.Ok());
}

TEST(ByteCursor, LinesEndWithLfOrCrLfAndTheLastMayHaveNone) {
    // Only LF ends a line, and a CR just before it is dropped. The lone CR in three\rx stays
    // inside the line, two LFs in a row give an empty line, and the last line ends at the end of
    // the span.
    ByteCursor c = Over("one\r\ntwo\n\nthree\rx");
    const char* expected[] = {"one", "two", "", "three\rx"};
    for (const char* line : expected) {
        ASSERT_FALSE(c.AtEnd()) << line;
        EXPECT_EQ(Text(c.TakeLine()), line);
    }
    EXPECT_TRUE(c.AtEnd());
    EXPECT_TRUE(c.Ok());
}

TEST(CharClass, EveryByteIsClassedAsTheAsciiRulesSay) {
    // Covers all 256 byte values, including those above 127. IsSpace accepts tab through carriage
    // return (9 to 13) and space. Case conversion changes only ASCII letters, by a difference of
    // 32.
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        const bool upper = i >= 'A' && i <= 'Z', lower = i >= 'a' && i <= 'z', digit = i >= '0' && i <= '9';
        EXPECT_EQ(IsBlank(c), i == ' ' || i == '\t') << i;
        EXPECT_EQ(IsSpace(c), i == ' ' || (i >= '\t' && i <= '\r')) << i;
        EXPECT_EQ(IsDigit(c), digit) << i;
        EXPECT_EQ(IsUpper(c), upper) << i;
        EXPECT_EQ(IsLetter(c), upper || lower) << i;
        EXPECT_EQ(IsLetterOrDigit(c), upper || lower || digit) << i;
        EXPECT_EQ(UpperAscii(c), lower ? static_cast<char>(i - 32) : c) << i;
        EXPECT_EQ(LowerAscii(c), upper ? static_cast<char>(i + 32) : c) << i;
        const int hex = digit                  ? i - '0'
                        : i >= 'a' && i <= 'f' ? i - 'a' + 10
                        : i >= 'A' && i <= 'F' ? i - 'A' + 10
                                               : -1;
        EXPECT_EQ(HexDigitValue(c), hex) << i;
    }
}

TEST(CharClass, ASpanIsAWordExactlyOrWithoutRegardToCase) {
    const char text[] = "  Window\t";
    // Subtracting 1 drops the literal's NUL. TrimmedBlanks removes the leading spaces and the
    // trailing tab. Is needs the exact length and case, IsNoCase ignores case but still needs the
    // same length, and an all-blank span trims to empty.
    const Span all{text, text + sizeof text - 1};
    const Span word = all.TrimmedBlanks();
    EXPECT_EQ(Text(word), "Window");
    EXPECT_TRUE(word.Is("Window"));
    EXPECT_FALSE(word.Is("window"));
    EXPECT_FALSE(word.Is("Windows"));
    EXPECT_FALSE(word.Is("Windo"));
    EXPECT_TRUE(word.IsNoCase("wINDOW"));
    EXPECT_FALSE(word.IsNoCase("windows"));
    EXPECT_TRUE((Span{text, text}.Is("")));
    EXPECT_TRUE((Span{text, text + 2}.TrimmedBlanks().Empty()));
}

}  // namespace
