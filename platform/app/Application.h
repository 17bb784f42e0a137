// The application object: one UI thread, one message loop. Posted messages
// run first; timers fire when nothing is posted, one tick per period and
// without catch-up; the loop sleeps on the event source until the next timer.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app/EventSource.h"
#include "platform/clock/Clock.h"

namespace qmv::platform {

class Timer;
class Form;
class UiBackend;

class Application {
  public:
    Application(Clock& clock, EventSource& events);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The running program's application object (set while one exists).
    static Application& current();
    static bool exists();

    Clock& clock() { return clock_; }
    EventSource& events() { return events_; }

    std::string title;
    // The form whose closing ends the program.
    Form* mainForm = nullptr;

    // The window system; null before one is chosen.
    UiBackend* backend() const { return backend_; }
    void setBackend(UiBackend* backend) { backend_ = backend; }
    // Shows a message box through the backend and returns the answer.
    int messageBox(const std::string& text, const std::string& caption, unsigned flags);
    // Shows an error that escaped a handler, as the class library does.
    void showException(const std::exception& error);
    // Runs an event handler; an error escaping it is shown, not propagated.
    void handleEvent(const std::function<void()>& handler);

    // Queues a message for the loop (PostMessage).
    void post(std::function<void()> message);
    // The same from another thread: the only entry point that is safe off
    // the loop's thread. It wakes the loop wherever it waits.
    void postFromThread(std::function<void()> message);

    // Work the loop waits on outside the program (a mail under way). While
    // any is counted, a virtual clock moves no faster than real time, so
    // the outside world's time-outs and the program's time agree.
    void outsideWorkBegins() { ++outsideWork_; }
    void outsideWorkEnds() { --outsideWork_; }

    // Runs the loop until terminate() (Application::Run).
    void run();
    // Handles what is pending now without waiting (ProcessMessages).
    void processMessages();
    // Runs the loop until the predicate holds, terminate() is called, or
    // maxMs of clock time have passed. Returns the predicate's final value.
    bool runUntil(const std::function<bool()>& done, int64_t maxMs);
    // Runs the loop for exactly ms of clock time.
    void runFor(int64_t ms);
    // One loop turn, waiting at most until deadline (monotonic ms). Returns
    // false when nothing is left to wait for.
    void step(int64_t deadlineMs);

    void terminate() { terminated_ = true; }
    bool terminated() const { return terminated_; }

    // Timer bookkeeping, called by Timer.
    void armTimer(Timer& timer);
    void disarmTimer(Timer& timer);

  private:
    bool dispatchPosted();
    bool anyPosted() const;
    Timer* nextDueTimer() const;
    void fireTimer(Timer& timer);
    void waitOnOutsideWork(int64_t wakeAt);
    bool lookOutside(int timeoutMs);
    bool timeToLookOutside() const;
    void drainWakeUps();

    Clock& clock_;
    EventSource& events_;
    UiBackend* backend_ = nullptr;
    mutable std::mutex postedLock_;
    std::deque<std::function<void()>> posted_;
    // Set while posted_ holds a message: the loop's turns need no lock
    // while nothing is posted.
    std::atomic<bool> anyPosted_ = false;
    // Written by postFromThread, watched by the event source.
    int wakeFd_ = -1;
    int outsideWork_ = 0;
    RealClock realTime_;
    // When the loop last looked at the outside world (real milliseconds).
    int64_t lastLookMs_ = INT64_MIN / 2;
    std::vector<Timer*> armed_;
    bool terminated_ = false;
};

}  // namespace qmv::platform
