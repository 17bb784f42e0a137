// The connections of the mail thread: one libcurl multi handle for all of
// them, which keeps the CA store loaded from one mail to the next, and which
// another thread can abandon (the program closing) without waiting for the
// server.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace qmv::monitor {

class SmtpChannel {
  public:
    SmtpChannel() = default;
    ~SmtpChannel();
    SmtpChannel(const SmtpChannel&) = delete;
    SmtpChannel& operator=(const SmtpChannel&) = delete;

    // Runs one transfer to its end on the calling thread; returns its result
    // (CURLE_ABORTED_BY_CALLBACK once abandoned). Opens the library and the
    // handle on the first call; throws SmtpError when that fails.
    CURLcode run(CURL* easy);

    // From any thread: the transfer under way ends now, and every later one
    // at once.
    void abandon();
    bool abandoned() const { return abandoned_; }

  private:
    CURLM* handle();

    std::mutex lock_;  // guards multi_ between run's set-up and abandon
    CURLM* multi_ = nullptr;
    std::atomic<bool> abandoned_{false};
};

}  // namespace qmv::monitor
