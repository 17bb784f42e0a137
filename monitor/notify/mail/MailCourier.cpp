#include "monitor/notify/mail/MailCourier.h"

#include <signal.h>

#include <exception>

namespace qmv::monitor {

namespace {

// The mail thread takes no signal: the session's signals are the loop's to
// read, and a signal the thread took would end the program by its default.
// The thread inherits the mask it is started with, so nothing arrives before
// it could block them itself.
std::thread startWithoutSignals(std::function<void()> work) {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread thread(std::move(work));
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread;
}

}  // namespace

MailCourier::MailCourier(platform::Application& app)
    : app_(app), thread_(startWithoutSignals([this] { work(); })) {}

MailCourier::~MailCourier() {
    {
        const std::lock_guard guard(lock_);
        closing_ = true;
        jobs_.clear();
    }
    channel_.abandon();
    wake_.notify_one();
    thread_.join();
    for (; underWay_ > 0; --underWay_) app_.outsideWorkEnds();
}

void MailCourier::deliver(PreparedMail mail, Outcome outcome) {
    ++underWay_;
    app_.outsideWorkBegins();
    {
        const std::lock_guard guard(lock_);
        jobs_.push_back({std::move(mail), std::move(outcome)});
    }
    wake_.notify_one();
}

void MailCourier::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return closing_ || !jobs_.empty(); });
            if (closing_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Failure failure;
        try {
            deliverMail(job.mail, channel_);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        answer(std::move(job.outcome), std::move(failure));
    }
}

// On the mail thread: the outcome goes to the loop.
void MailCourier::answer(Outcome outcome, Failure failure) {
    std::weak_ptr<bool> alive = alive_;
    app_.postFromThread([this, alive, outcome = std::move(outcome), failure = std::move(failure)] {
        if (alive.expired()) return;
        --underWay_;
        app_.outsideWorkEnds();
        if (outcome) outcome(failure);
    });
}

}  // namespace qmv::monitor
