// Registered window messages between processes of one user. A name maps to
// a process-wide identifier; a receiver listens on a datagram socket in the
// user's runtime folder (mode 0700) and accepts only datagrams from the same
// user. Posting broadcasts the name to every listening process of the user.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace qmv::platform {

class EventSource;

// Identifiers start at 0xC000 as the system's registered messages do.
unsigned registerWindowMessage(const std::string& name);
std::string registeredMessageName(unsigned id);

// The folder of the user's message sockets.
std::filesystem::path messageFolder();

class MessageReceiver {
  public:
    // Listens in folder and delivers each received registered message id.
    MessageReceiver(EventSource& events, std::function<void(unsigned id)> deliver,
                    std::filesystem::path folder = messageFolder());
    ~MessageReceiver();
    MessageReceiver(const MessageReceiver&) = delete;
    MessageReceiver& operator=(const MessageReceiver&) = delete;
    bool listening() const { return fd_ >= 0; }

  private:
    void receive();

    EventSource& events_;
    std::function<void(unsigned)> deliver_;
    std::filesystem::path socketPath_;
    int fd_ = -1;
};

// Sends the message to every receiver in folder; returns how many got it.
int broadcastWindowMessage(const std::string& name,
                           const std::filesystem::path& folder = messageFolder());

}  // namespace qmv::platform
