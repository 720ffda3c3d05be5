#pragma once
// Work handed to a thread of its own, for the parts of the saved catalog's reads and writes that
// are large enough to share out.

#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

namespace velmora {

// Runs `work` on a new thread; where the system starts none, it runs on the thread that asks
// for its result, when it asks. Either way the future's get() gives the result, and the future
// waits for the work before it goes, so `work` may refer to what outlives the future.
template <class Work> std::future<std::invoke_result_t<Work>> start_work(Work work) {
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(work));
    }
}

} // namespace velmora
