#pragma once
// A step one thread waits at until another opens it, for tests that put two
// builds running at once into a chosen order. Opened again, or never waited
// at, it does nothing.
//
//   corvane::testing::Gate drawn;
//   std::thread first([&] { draw(); drawn.open(); });
//   drawn.wait();  // the first build has drawn
#include <condition_variable>
#include <mutex>

namespace corvane::testing {

class Gate {
public:
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

}  // namespace corvane::testing
