#pragma once
// Progress and cancelling of one construction, counted block by block on any thread of its
// passes. Only the thread that started the construction reports and asks whether to stop (a
// window's observer is not called from threads it does not know), at most every few
// milliseconds; the other threads read one flag a block.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

namespace zel_scalable {

// report(done, total): false asks the construction to stop.
using StepReport = std::function<bool(size_t done, size_t total)>;

class Steps {
public:
    Steps(const StepReport& report, size_t total) : report_(report), total_(total) {}
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    // Adds units of work done. False once the construction is to stop.
    bool Add(size_t units)
    {
        const size_t done = done_.fetch_add(units, std::memory_order_relaxed) + units;
        if (std::this_thread::get_id() == owner_) Report(done, false);
        return !stopped();
    }
    // Reports at once (the owner thread only; a pass's end).
    bool Flush()
    {
        Report(done_.load(std::memory_order_relaxed), true);
        return !stopped();
    }
    // All done: the total reported (the owner thread only).
    bool Finish()
    {
        done_.store(total_, std::memory_order_relaxed);
        return Flush();
    }
    bool stopped() const { return stop_.load(std::memory_order_relaxed); }
    size_t total() const { return total_; }

private:
    void Report(size_t done, bool now)
    {
        if (!report_ || stopped()) return;
        const auto t = std::chrono::steady_clock::now();
        if (!now && t - last_ < std::chrono::milliseconds(5)) return;
        last_ = t;
        if (!report_(std::min(done, total_), total_)) stop_.store(true, std::memory_order_relaxed);
    }

    const StepReport& report_;
    const size_t total_;
    const std::thread::id owner_ = std::this_thread::get_id();
    std::atomic<size_t> done_{0};
    std::atomic<bool> stop_{false};
    std::chrono::steady_clock::time_point last_{};
};

// Add on steps that may be absent (a piece run on its own, as the tests do): true = go on.
inline bool Step(Steps* steps, size_t units) { return !steps || steps->Add(units); }
inline bool Stopped(const Steps* steps) { return steps && steps->stopped(); }

}  // namespace zel_scalable
