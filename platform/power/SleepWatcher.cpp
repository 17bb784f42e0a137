#include "platform/power/SleepWatcher.h"

#include <systemd/sd-bus.h>

#include "platform/debug/DebugOutput.h"

namespace qmv::platform {

namespace {

constexpr const char kLoginService[] = "org.freedesktop.login1";
constexpr const char kLoginPath[] = "/org/freedesktop/login1";
constexpr const char kLoginManager[] = "org.freedesktop.login1.Manager";
constexpr const char kPrepareForSleep[] = "PrepareForSleep";

}  // namespace

struct SleepWatcher::Bus {
    EventSource& events;
    std::function<void(bool)> onSleep;
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    int fd = -1;

    static int signal(sd_bus_message* message, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Bus*>(userdata);
        int starting = 0;
        if (sd_bus_message_read(message, "b", &starting) < 0) return 0;
        self->onSleep(starting != 0);
        return 0;
    }

    void drain() {
        while (sd_bus_process(bus, nullptr) > 0) {
        }
    }

    ~Bus() {
        if (fd >= 0) events.unwatchFd(fd);
        sd_bus_slot_unref(slot);
        sd_bus_flush_close_unref(bus);
    }
};

SleepWatcher::SleepWatcher(EventSource& events, std::function<void(bool)> onSleep)
    : bus_(new Bus{events, std::move(onSleep)}) {
    Bus& b = *bus_;
    if (sd_bus_open_system(&b.bus) < 0 ||
        sd_bus_match_signal(b.bus, &b.slot, kLoginService, kLoginPath, kLoginManager,
                            kPrepareForSleep, &Bus::signal, &b) < 0) {
        outputDebugString("power: no system bus to hear sleep and wake-up from");
        bus_.reset();
        return;
    }
    b.fd = sd_bus_get_fd(b.bus);
    if (b.fd < 0) {
        bus_.reset();
        return;
    }
    events.watchFd(b.fd, [&b] { b.drain(); });
    b.drain();
}

SleepWatcher::~SleepWatcher() = default;

bool SleepWatcher::subscribed() const {
    return bus_ != nullptr;
}

}  // namespace qmv::platform
