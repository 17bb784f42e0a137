/*
 * Runs libcurl easy handles to their end on a multi handle that is created on first use and kept
 * until the destructor. run() alternates between performing and polling until the transfer reports
 * its result. abandon() sets a flag that the loop checks and wakes the poll, so that it ends
 * early.
 */
#include "monitor/notify/mail/SmtpChannel.h"

#include "monitor/notify/mail/CurlLibrary.h"
#include "monitor/notify/mail/SmtpClient.h"

namespace qmv::monitor {

namespace {

// The longest the thread waits on the sockets before looking again; the
// library's own time-outs and a wake-up end the wait sooner.
constexpr int kPollSliceMs = 1000;

}  // namespace

SmtpChannel::~SmtpChannel() {
    if (multi_ != nullptr) curlLibrary().multiCleanup(multi_);
}

CURLM* SmtpChannel::handle() {
    const std::lock_guard guard(lock_);
    if (multi_ == nullptr) {
        multi_ = curlLibrary().multiInit();
        if (multi_ == nullptr) throw SmtpError("The mail library could not start a connection.");
    }
    return multi_;
}

CURLcode SmtpChannel::run(CURL* easy) {
    const CurlLibrary& curl = curlLibrary();
    CURLM* multi = handle();
    if (curl.multiAddHandle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    // Stays the result when abandon() ends the loop or came before it began.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    bool done = false;
    while (!done && !abandoned_) {
        int running = 0;
        if (curl.multiPerform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl.multiInfoRead(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                done = true;
            }
        }
        if (!done && !abandoned_) curl.multiPoll(multi, nullptr, 0, kPollSliceMs, nullptr);
    }
    curl.multiRemoveHandle(multi, easy);
    return result;
}

void SmtpChannel::abandon() {
    // The flag goes first, so that a woken run() already finds it set. With no handle yet there is
    // nothing to wake, and the next run() sees the flag before it performs.
    abandoned_ = true;
    const std::lock_guard guard(lock_);
    if (multi_ != nullptr) curlLibrary().multiWakeup(multi_);
}

}  // namespace qmv::monitor
