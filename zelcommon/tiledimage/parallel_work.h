#pragma once
// Internal: items of work shared out to threads started for one call. The calling thread takes
// part and the call returns once every item is done: it does not wait for a helper that has not
// started yet (on a busy machine that can take milliseconds), which then finds nothing left and
// ends. Helpers touch the caller's work only while items remain, so nothing of the call is used
// after it returns.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace internal::ppt {

// Threads for a call with `items` items: ZEL_PPT_THREADS when set (1 = the calling thread alone),
// else the cores up to `most`; min_items_per_thread items a thread at least, since starting one
// costs about as much as a few items.
inline int threads_for(int items, int min_items_per_thread, int most)
{
    int limit = most;
    if (const char* env = std::getenv("ZEL_PPT_THREADS")) {
        const int t = std::atoi(env);
        if (t >= 1) limit = std::min(t, 64);
    } else {
        limit = std::min<int>(most, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    }
    return std::clamp(items / std::max(1, min_items_per_thread), 1, limit);
}

namespace detail {

struct SharedItems {
    int items = 0;
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    // Valid while finished < items: the caller waits for that before it returns.
    const std::function<void(int, int)>* work = nullptr;

    // Takes items until none is left; true when this call finished the last one.
    void take(int worker)
    {
        for (int k; (k = next.fetch_add(1, std::memory_order_relaxed)) < items;) {
            (*work)(k, worker);
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == items) finished.notify_all();
        }
    }
};

}  // namespace detail

// Calls work(item, worker) for every item 0 .. items - 1, each once, on up to `threads` threads
// (worker 0 is the calling thread); items go out in increasing order as threads become free.
// after_item(worker) runs on the calling thread after each item it did.
template <class Work, class After>
void share_items(int items, int threads, Work&& work, After&& after_item)
{
    if (items <= 0) return;
    if (threads <= 1) {
        for (int k = 0; k < items; ++k) {
            work(k, 0);
            after_item(0);
        }
        return;
    }
    const std::function<void(int, int)> each = [&](int k, int worker) {
        work(k, worker);
        if (worker == 0) after_item(0);
    };
    std::shared_ptr<detail::SharedItems> shared;
    try {
        shared = std::make_shared<detail::SharedItems>();
        shared->items = items;
        shared->work = &each;
        for (int t = 1; t < threads; ++t) std::thread([shared, t] { shared->take(t); }).detach();
    } catch (const std::exception&) {
        // No more threads (or no memory for them): those started and this one do the work.
        if (!shared) {
            for (int k = 0; k < items; ++k) each(k, 0);
            return;
        }
    }
    shared->take(0);
    for (int f; (f = shared->finished.load(std::memory_order_acquire)) < items;) shared->finished.wait(f);
}

template <class Work>
void share_items(int items, int threads, Work&& work)
{
    share_items(items, threads, std::forward<Work>(work), [](int) {});
}

}  // namespace internal::ppt
