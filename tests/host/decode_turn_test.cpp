// The decode turn as the loader's threads meet it: one decode at a time in
// the process, the decodes that wait served in the order they came, and a
// waiting decode whose stop fires leaving at once, the queue behind it intact.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/loader/image_decode_win.h"
#include "tests/host/fixtures.h"
#include "tests/host/test_host.h"

using namespace host;

namespace {

const folvane::DecodeTarget kTarget{{0, 0, 64, 64}, 1, 1, 1, false};

// Which decode's stop was asked, in the order asked.
class AskLog {
public:
    void add(int who) {
        std::lock_guard<std::mutex> lock(mutex_);
        asks_.push_back(who);
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        asks_.clear();
    }
    // The decodes in the order their asks came, each once per run of asks.
    std::vector<int> runs() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<int> out;
        for (int who : asks_)
            if (out.empty() || out.back() != who) out.push_back(who);
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<int> asks_;
};

// A decode on a thread of its own whose stop is asked through the log. A
// decode that waits for the turn is asked as it comes and once more each
// time it is woken; one that gets the turn at once is asked as it comes and
// then inside its decode, where hold, when given, keeps it until set.
class Decode {
public:
    Decode(int who, const std::string& path, AskLog& log, HANDLE hold = nullptr) : who_(who), log_(log), hold_(hold) {
        thread_ = std::thread([this, path] {
            folvane::DecodedImage* image = folvane::loadDecodedImage(path.c_str(), "JPG", kTarget, {}, [this] {
                if (!stopped_) log_.add(who_);
                if (++asks_ == 2 && hold_) WaitForSingleObject(hold_, 20000);
                return stopped_.load();
            });
            gotImage_ = image != nullptr;
            folvane::releaseImage(image);
            ended_ = true;
        });
    }
    ~Decode() {
        if (thread_.joinable()) thread_.join();
    }

    bool asked(int times) {
        return TestHost::pumpUntil([&] { return asks_ >= times; }, 10000);
    }
    void stop() { stopped_ = true; }
    bool endsWithin(DWORD ms) {
        TestHost::pumpUntil([&] { return ended_.load(); }, ms);
        return ended_;
    }
    bool gotImage() const { return gotImage_; }

private:
    int who_;
    AskLog& log_;
    HANDLE hold_;
    std::atomic<int> asks_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> ended_{false};
    bool gotImage_ = false;
    std::thread thread_;
};

} // namespace

TEST(DecodeTurn, WaitingDecodesAreServedInTheOrderTheyCameAndAStoppedOneLeavesAtOnce) {
    const std::string dir = tempFolder("decode-turn");
    const std::string big = dir + "\\big.jpg";
    const std::string small = dir + "\\small.jpg";
    ASSERT_TRUE(makeJpeg(big, 256, 256, 0x3060A0));
    ASSERT_TRUE(makeJpeg(small, 64, 64, 0xA06030));

    AskLog log;
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(release, nullptr);
    // The holder stops inside its decode, the turn held, until released.
    Decode holder(0, big, log, release);
    ASSERT_TRUE(holder.asked(2));
    // Each is in the queue before the next comes; 9 will be stopped.
    std::vector<std::unique_ptr<Decode>> waiters;
    for (int who : {1, 2, 9, 3, 4}) {
        waiters.push_back(std::make_unique<Decode>(who, small, log));
        ASSERT_TRUE(waiters.back()->asked(2)) << who;
    }
    Decode& stopped = *waiters[2];

    // Stopped while it waits, it leaves with the turn still held, once told
    // that a stop may have fired; the others, woken too, wait on.
    stopped.stop();
    folvane::wakeWaitingDecodes();
    EXPECT_TRUE(stopped.endsWithin(5000));
    EXPECT_FALSE(stopped.gotImage());
    for (int i : {0, 1, 3, 4}) ASSERT_TRUE(waiters[i]->asked(3)) << i;
    for (int i : {0, 1, 3, 4}) EXPECT_FALSE(waiters[i]->endsWithin(0)) << i;

    log.clear();
    SetEvent(release);
    EXPECT_TRUE(holder.endsWithin(10000));
    for (int i : {0, 1, 3, 4}) {
        EXPECT_TRUE(waiters[i]->endsWithin(10000)) << i;
        EXPECT_TRUE(waiters[i]->gotImage()) << i;
    }
    EXPECT_TRUE(holder.gotImage());
    // None asked its stop again until it held the turn, and the turns came
    // one after another: the holder's last rows, then the waiters as they came.
    EXPECT_EQ(log.runs(), (std::vector<int>{0, 1, 2, 3, 4}));
    CloseHandle(release);
}
