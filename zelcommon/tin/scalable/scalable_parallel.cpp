#include "tin/scalable/scalable_parallel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zel_scalable {
namespace {

// Threads kept for the passes of the engine: a construction runs a dozen passes one after
// another, and starting and ending threads for each cost more than the shorter ones take
// (about half a millisecond for eight on a loaded machine). The workers wait for the next
// job, spinning briefly first, since the next pass follows within microseconds.
class Pool {
public:
    // Runs part(k) for k in [0, parts): the caller and up to parts - 1 workers take the parts
    // in turn. False, with nothing run, when the pool is busy with another caller's job.
    bool Run(int parts, const std::function<void(int)>& part)
    {
        std::unique_lock<std::mutex> job_lock(busy_, std::try_to_lock);
        if (!job_lock.owns_lock()) return false;
        Grow(parts - 1);
        const auto job = std::make_shared<Job>(part, parts);
        {
            const std::lock_guard<std::mutex> lock(m_);
            job_ = job;
            generation_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_all();
        job->Work();
        // The caller waits for the parts the workers took.
        while (job->unfinished.load(std::memory_order_acquire) > 0) std::this_thread::yield();
        const std::lock_guard<std::mutex> lock(m_);
        job_.reset();
        return true;
    }

private:
    // One call's parts; a worker that comes late finds none left.
    struct Job {
        Job(const std::function<void(int)>& p, int n) : part(p), parts(n), unfinished(n) {}
        void Work()
        {
            for (int k; (k = next.fetch_add(1)) < parts;) {
                part(k);
                unfinished.fetch_sub(1, std::memory_order_release);
            }
        }
        const std::function<void(int)>& part;
        const int parts;
        std::atomic<int> next{0};
        std::atomic<int> unfinished;
    };

    void Grow(int workers)
    {
        while (workers_ < workers) {
            std::thread([this] { Loop(); }).detach();
            ++workers_;
        }
    }

    void Loop()
    {
        uint64_t seen = 0;
        for (;;) {
            // A short spin for the next pass, then sleep.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
            while (generation_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_);
                wake_.wait(lock, [&] { return generation_.load() != seen; });
                seen = generation_.load();
                job = job_;
            }
            if (job) job->Work();
        }
    }

    std::mutex busy_;  // one job at a time
    std::mutex m_;
    std::condition_variable wake_;
    std::atomic<uint64_t> generation_{0};
    std::shared_ptr<Job> job_;
    int workers_ = 0;
};

}  // namespace

void RunParts(int parts, const std::function<void(int)>& part)
{
    if (parts <= 1) {
        if (parts == 1) part(0);
        return;
    }
    // The workers live as long as the process (detached, waiting while idle).
    static Pool* const pool = new Pool();
    if (pool->Run(parts, part)) return;
    // Another construction holds the pool: threads of this call's own.
    std::vector<std::thread> threads;
    for (int k = 1; k < parts; ++k) threads.emplace_back([&part, k] { part(k); });
    part(0);
    for (std::thread& t : threads) t.join();
}

}  // namespace zel_scalable
