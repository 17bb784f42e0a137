// The mail thread: alarm mails and test mails go out one at a time, in the
// order they were handed over, while the loop goes on. Nothing of the window
// is touched there; each result comes back to the loop as a posted message.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "monitor/notify/mail/MailDelivery.h"
#include "monitor/notify/mail/SmtpChannel.h"
#include "platform/app/Application.h"

namespace qmv::monitor {

class MailCourier {
  public:
    // Empty when the server took the mail, else why it did not.
    using Failure = std::optional<std::string>;
    using Outcome = std::function<void(const Failure&)>;

    explicit MailCourier(platform::Application& app);
    // Abandons the mail under way and those still waiting.
    ~MailCourier();
    MailCourier(const MailCourier&) = delete;
    MailCourier& operator=(const MailCourier&) = delete;

    // Queues the mail; outcome runs on the loop's thread once it is sent or failed.
    void deliver(PreparedMail mail, Outcome outcome);

    // Mails handed over whose outcome has not run yet.
    std::size_t underWay() const { return underWay_; }

  private:
    struct Job {
        PreparedMail mail;
        Outcome outcome;
    };

    void work();
    void answer(Outcome outcome, Failure failure);

    platform::Application& app_;
    SmtpChannel channel_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool closing_ = false;
    std::size_t underWay_ = 0;
    // Outcomes posted after the courier is gone find this expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::thread thread_;
};

}  // namespace qmv::monitor
