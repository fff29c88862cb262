// GoogleTest's porting hook, put ahead of Debian's (empty) one for the MinGW builds only
// (windows-tests.cmake). GCC 12's win32 thread model has no std::mutex and no
// std::condition_variable, which GoogleTest's Notification is built on; GoogleTest built
// without thread safety instead does not compile on MinGW (its Windows death tests need
// the thread-safe parts). So GoogleTest stays thread-safe over its own Windows locks, and
// Notification comes from here. Only GoogleTest's threading helpers use it; our tests
// run on one thread.
#ifndef NIMBREL_GTEST_CUSTOM_PORT_H
#define NIMBREL_GTEST_CUSTOM_PORT_H

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { notified_.store(true, std::memory_order_release); }

    void WaitForNotification() {
        while (!notified_.load(std::memory_order_acquire)) {
        }
    }

private:
    std::atomic<bool> notified_{false};
};

}  // namespace internal
}  // namespace testing

#endif
