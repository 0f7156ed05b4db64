// Names that the system opens as something other than a file on disk: a
// device (the console, the null device, a serial port), a pipe or a folder,
// as a model, a material library or a texture map could be named. Every
// opener of the plug-in refuses them at once; a test that tries one holds
// it to that time bound.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The names, relative to a folder unless absolute.
std::vector<std::string> NonFileNames();
// Makes in `folder` what the relative names stand for that is not there by
// itself: the folder "mats" and natively the FIFO "fifo.mtl".
void MakeNonFiles(const std::filesystem::path& folder);
// Both: the names, once made in `folder`.
std::vector<std::string> NonFiles(const std::filesystem::path& folder);

// A test's name for one of them, as parameterised tests take it.
std::string NonFileCaseName(const ::testing::TestParamInfo<std::string>& info);

// The full path of one of those names.
std::u16string NonFilePath(const std::filesystem::path& folder, const std::string& name);

// Runs `body` on a thread of its own and fails the test when it has not
// ended within ten seconds (traces of the caller do not reach that thread,
// so `body` names its case in its own messages). The thread is joined even
// then, never detached: the toolchain's thread library gives a detached
// thread's record back for reuse before the thread has ended, and the block
// heap's end-of-thread work still reads it through the thread-local storage
// that the compiler emulates, so that on a busy machine the ending thread
// or the next one on that record spun past the bound, for good at times;
// and a thread left behind would go on reporting to a test that is over. A
// body stuck for good ends the run at its time limit.
template <class Body>
void WithinTenSeconds(Body body) {
    std::packaged_task<void()> task(std::move(body));
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting after ten seconds";
    }
    thread.join();
    done.get();
}
