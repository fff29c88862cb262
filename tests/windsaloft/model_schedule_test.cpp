// The politeness of the model's calls, as a table of calls and answers in time order: the
// time each call could start, the hold after a refusal doubling up to an hour, the same URL
// once in 10 minutes, 120 calls in any minute.
#include "windsaloft/model_schedule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Step {
    enum Kind { ASK, START, END } What;
    const char* Url;
    int32_t Status;  // END: the answer's status
    int64_t Now;
    int64_t Expected;  // ASK: when that URL may go
};

void Play(const char* name, const std::initializer_list<Step>& steps) {
    ModelSchedule schedule{};
    int n = 0;
    for (const Step& s : steps) {
        ++n;
        if (s.What == Step::ASK)
            EXPECT_EQ(ModelNextCallAt(schedule, s.Url, s.Now), s.Expected) << name << ", step " << n;
        else if (s.What == Step::START)
            ModelCallStarted(&schedule, s.Url, s.Now);
        else
            ModelCallEnded(&schedule, s.Status, s.Now);
    }
}

constexpr Step::Kind ASK = Step::ASK, START = Step::START, END = Step::END;

TEST(ModelSchedule, CallsAsTheServiceAsks) {
    Play("a first call goes at once; the same URL waits 10 minutes, another does not",
         {{ASK, "a", 0, 100, 100},
          {START, "a", 0, 100, 0},
          {END, nullptr, 200, 101, 0},
          {ASK, "a", 0, 101, 700},
          {ASK, "b", 0, 101, 101},
          {ASK, nullptr, 0, 101, 101},
          {ASK, "a", 0, 700, 700}});
    Play("refusals hold every call, doubling from a minute",
         {{START, "a", 0, 0, 0},
          {END, nullptr, 429, 1, 0},
          {ASK, "b", 0, 1, 61},
          {START, "b", 0, 61, 0},
          {END, nullptr, 503, 62, 0},
          {ASK, "c", 0, 62, 182},
          {START, "c", 0, 182, 0},
          {END, nullptr, 403, 182, 0},
          {ASK, "d", 0, 182, 422},
          {START, "d", 0, 422, 0},
          {END, nullptr, 200, 423, 0},  // an answer ends the row
          {START, "e", 0, 423, 0},
          {END, nullptr, 503, 424, 0},
          {ASK, "f", 0, 424, 484}});
    Play("no answer holds nothing but the same URL",
         {{START, "a", 0, 0, 0}, {END, nullptr, 0, 15, 0}, {ASK, "b", 0, 15, 15}, {ASK, "a", 0, 15, 600}});
    Play("a 404 is an answer: no hold",
         {{START, "a", 0, 0, 0}, {END, nullptr, 404, 1, 0}, {ASK, "b", 0, 1, 1}});
}

TEST(ModelSchedule, TheLongestWaitIsAnHour) {
    ModelSchedule schedule{};
    const int64_t waits[] = {60, 120, 240, 480, 960, 1920, 3600, 3600, 3600};
    int64_t now = 0;
    for (int64_t wait : waits) {
        ModelCallStarted(&schedule, "a", now);
        ModelCallEnded(&schedule, 503, now);
        EXPECT_EQ(ModelNextCallAt(schedule, nullptr, now), now + wait);
        now += wait;
    }
}

TEST(ModelSchedule, AtMost120CallsInAnyMinute) {
    ModelSchedule schedule{};
    for (int i = 0; i < MODEL_CALLS_PER_MINUTE; ++i) {
        const std::string url = "u" + std::to_string(i);
        ASSERT_EQ(ModelNextCallAt(schedule, url.c_str(), 10 + i / 4), 10 + i / 4) << i;
        ModelCallStarted(&schedule, url.c_str(), 10 + i / 4);
    }
    // The 121st waits until the first is a minute old, the 122nd until the second is.
    EXPECT_EQ(ModelNextCallAt(schedule, "next", 40), 70);
    ModelCallStarted(&schedule, "next", 70);
    EXPECT_EQ(ModelNextCallAt(schedule, "later", 70), 70);
    ModelCallStarted(&schedule, "later", 70);
    ModelCallStarted(&schedule, "more", 70);
    ModelCallStarted(&schedule, "again", 70);
    EXPECT_EQ(ModelNextCallAt(schedule, "fifth", 70), 71);
    // The first URL, 120 calls ago, is forgotten; one of the last 120 still waits its 10 minutes.
    EXPECT_EQ(ModelNextCallAt(schedule, "u119", 100), 39 + MODEL_SAME_URL_SECONDS);
}

}  // namespace
