// The fake fetch worker keeps the contract of the real one (tested under Wine in
// win32/http_win32_test.cpp), so that the window's tests over it mean the same: one fetch at a
// time, an answer taken once, a cancelled answer dropped and the worker free again.
#include "platform/fake/fake_http.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

HttpRequest Request(const char* url) {
    HttpRequest request{};
    std::snprintf(request.Url, sizeof request.Url, "%s", url);
    std::snprintf(request.UserAgent, sizeof request.UserAgent, "Nimbrel/test");
    return request;
}

TEST(FakeFetchWorker, KeepsTheWorkersContract) {
    FakeHttpReset();
    FakeHttpReply first;
    first.Body = "EGLL 262120Z 24008KT 9999 FEW030 14/09 Q1019\n";
    FakeHttpReply dropped;
    dropped.Status = 500;
    FakeHttpReply second;
    second.Status = 429;
    second.RetryAfter = "120";
    FakeHttp.Replies = {first, dropped, second};
    const WindowHandle window = 42;
    FetchResult result{};

    EXPECT_FALSE(FakeFetchComplete());  // nothing handed over
    const uint32_t one = PlatformFetchStart(window, Request("http://127.0.0.1/a"));
    ASSERT_NE(one, 0u);
    EXPECT_EQ(PlatformFetchStart(window, Request("http://127.0.0.1/b")), 0u);  // busy
    EXPECT_FALSE(PlatformFetchTake(&result));                                  // no answer yet
    ASSERT_TRUE(FakeFetchComplete());
    ASSERT_EQ(FakeHttp.Posts.size(), 1u);
    EXPECT_EQ(FakeHttp.Posts[0].Window, window);
    EXPECT_EQ(FakeHttp.Posts[0].Message, PLATFORM_FETCH_DONE_MESSAGE);
    EXPECT_EQ(FakeHttp.Posts[0].Generation, one);
    EXPECT_EQ(PlatformFetchStart(window, Request("http://127.0.0.1/b")), 0u);  // answer not taken
    ASSERT_TRUE(PlatformFetchTake(&result));
    EXPECT_EQ(result.Generation, one);
    EXPECT_EQ(result.Answer.Status, 200);
    EXPECT_EQ(std::string(result.Body, result.Answer.BodyLength), first.Body);
    EXPECT_FALSE(PlatformFetchTake(&result));  // taken once

    // Cancelled in flight: still completes and posts, but its answer is dropped.
    const uint32_t two = PlatformFetchStart(window, Request("http://127.0.0.1/b"));
    ASSERT_NE(two, 0u);
    EXPECT_NE(two, one);
    PlatformFetchCancel();
    EXPECT_EQ(PlatformFetchStart(window, Request("http://127.0.0.1/c")), 0u);
    ASSERT_TRUE(FakeFetchComplete());
    EXPECT_EQ(FakeHttp.Posts.back().Generation, two);
    EXPECT_FALSE(PlatformFetchTake(&result));

    const uint32_t three = PlatformFetchStart(window, Request("http://127.0.0.1/c"));
    ASSERT_NE(three, 0u);
    ASSERT_TRUE(FakeFetchComplete());
    ASSERT_TRUE(PlatformFetchTake(&result));
    EXPECT_EQ(result.Generation, three);
    EXPECT_EQ(result.Answer.Status, 429);
    EXPECT_STREQ(result.Answer.RetryAfter, "120");

    ASSERT_EQ(FakeHttp.Calls.size(), 3u);
    EXPECT_EQ(FakeHttp.Calls[2].Url, "http://127.0.0.1/c");
    EXPECT_EQ(FakeHttp.Calls[2].UserAgent, "Nimbrel/test");
}

}  // namespace
