// What every mail of the monitor shares below the message: where the TLS
// trust store comes from, the port of mail sent without authentication and
// the time limits.
#pragma once

#include "platform/system/Host.h"

namespace qmv::monitor {

inline constexpr int kPlainSmtpPort = 25;
inline constexpr long kSmtpConnectTimeoutMs = 5000;
// One mail, from the first connection to the last reply, however slow the
// server: a minute of real time.
inline constexpr long kMailDeliveryMs = 60000;

struct MailTransport {
    // Host facts; SSL_CERT_FILE and SSL_CERT_DIR choose another trust store,
    // as the TLS library's own tools take them. Null: the real host.
    const platform::Host* host = nullptr;
    // The port used when "Authentication" is off.
    int plainPort = kPlainSmtpPort;
    long connectTimeoutMs = kSmtpConnectTimeoutMs;
    long deliveryMs = kMailDeliveryMs;

    const platform::Host& hostFacts() const { return host ? *host : platform::realHost(); }
};

}  // namespace qmv::monitor
