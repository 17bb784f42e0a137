#include "monitor/notify/mail/MailCourier.h"

#include <exception>

namespace qmv::monitor {

MailCourier::MailCourier(platform::Application& app) : app_(app), thread_([this] { work(); }) {}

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
