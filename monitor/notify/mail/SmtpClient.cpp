/*
 * Asks an SMTP server what it offers, or hands it one mail, with a fresh libcurl easy handle for
 * each call. A Connection turns endpoint, trust store and limits into options and runs on the
 * SmtpChannel passed in by the caller. Meanwhile libcurl's callbacks work on a Session: onDebug
 * fills in the mechanisms and the TLS flag, onRead takes the message from it. Addresses, host and
 * port are checked before the transfer starts, and failures leave as SmtpError.
 */
#include "monitor/notify/mail/SmtpClient.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "monitor/notify/mail/CurlLibrary.h"
#include "monitor/notify/mail/MailMessage.h"
#include "monitor/notify/mail/SmtpReplies.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::monitor {

namespace {

constexpr const char kDebugPrefix[] = "GQMV: SMTP ";

struct HandleCloser {
    void operator()(CURL* handle) const { curlLibrary().easyCleanup(handle); }
};
using Handle = std::unique_ptr<CURL, HandleCloser>;

struct ListFreer {
    void operator()(curl_slist* list) const { curlLibrary().slistFreeAll(list); }
};
using List = std::unique_ptr<curl_slist, ListFreer>;

// Letters, digits and the separators of host names and address literals;
// anything else could change what the URL names.
bool isPlainHost(const std::string& host) {
    if (host.empty()) return false;
    return std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_' || c == ':';
    });
}

// Addresses go into SMTP commands as they stand: no line breaks, blanks or brackets.
bool isPlainAddress(const std::string& address) {
    // The first test also covers tab, CR and LF. Bytes from 0x80 up pass, since c is unsigned.
    return !address.empty() && std::none_of(address.begin(), address.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7F || c == '<' || c == '>';
    });
}

std::string urlOf(const SmtpEndpoint& endpoint) {
    if (!isPlainHost(endpoint.host)) {
        throw SmtpError("The SMTP server name \"" + endpoint.host + "\" is not a host name.");
    }
    if (endpoint.port < 1 || endpoint.port > 65535) {
        throw SmtpError("The SMTP port " + std::to_string(endpoint.port) + " is not valid.");
    }
    const bool literal6 = endpoint.host.find(':') != std::string::npos;
    const std::string host = literal6 ? "[" + endpoint.host + "]" : endpoint.host;
    const char* scheme = endpoint.security == SmtpSecurity::ImplicitTls ? "smtps" : "smtp";
    return std::string(scheme) + "://" + host + ":" + std::to_string(endpoint.port);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// What one connection saw: the capability lines of the latest EHLO reply,
// and what must never reach the debug output.
struct Session {
    std::vector<std::string> secrets;
    std::vector<std::string> authMechanisms;
    bool tls = false;  // TLS records came in
    // Borrowed from send() and null during a probe, which uploads nothing; onRead relies on it
    // being set.
    const std::string* message = nullptr;
    // Bytes of message already given to libcurl, where the next onRead goes on.
    std::size_t sent = 0;

    std::string scrubbed(std::string text) const { return maskSecrets(std::move(text), secrets); }

    void serverLine(std::string line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        platform::outputDebugString(kDebugPrefix + std::string("< ") + scrubbed(line));
        readAuthMechanisms(line, authMechanisms);
    }
};

// The protocol exchange as the library reports it. Server replies and the
// library's notes go to the debug output; what we send never does, as it
// carries the login.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto& session = *static_cast<Session*>(user);
    // libcurl does not end data with a null character, so the length must come from size.
    const std::string text(data, size);
    switch (type) {
        case CURLINFO_HEADER_IN: {
            // One call can bring several lines: "250-SIZE\r\n250 AUTH LOGIN\r\n" makes two calls
            // of serverLine, which strips the \r. Text after the last \n counts as a line of its
            // own.
            std::size_t at = 0;
            while (at < text.size()) {
                auto end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                session.serverLine(text.substr(at, end - at));
                at = end + 1;
            }
            break;
        }
        case CURLINFO_HEADER_OUT:
            // A new EHLO reply replaces what the server offered before STARTTLS.
            if (upper(text.substr(0, 5)) == "EHLO ") session.authMechanisms.clear();
            break;
        case CURLINFO_SSL_DATA_IN:
            session.tls = true;
            break;
        case CURLINFO_TEXT: {
            std::string note = session.scrubbed(text);
            while (!note.empty() && note.back() == '\n') note.pop_back();
            platform::outputDebugString(kDebugPrefix + note);
            break;
        }
        default:
            break;
    }
    return 0;
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto& session = *static_cast<Session*>(user);
    // size * count is the room in libcurl's buffer. A message of 100000 bytes with room for 65536
    // goes out as 65536, then 34464, then 0, and that 0 tells libcurl that the message is
    // complete.
    const std::size_t n = std::min(size * count, session.message->size() - session.sent);
    std::memcpy(buffer, session.message->data() + session.sent, n);
    session.sent += n;
    return n;
}

// The system's own CA bundle as a file: the library caches a store built
// from a file, but not from a folder, so the default folder is left out
// when the bundle is known (it holds the same certificates).
void trustSystemBundle(const CurlLibrary& curl, CURL* handle) {
    char* bundle = nullptr;
    if (curl.easyGetinfo(handle, CURLINFO_CAINFO, &bundle) != CURLE_OK || bundle == nullptr) return;
    curl.easySetopt(handle, CURLOPT_CAINFO, bundle);
    curl.easySetopt(handle, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
}

// One configured easy handle. The constructor sets what probe() and send() have in common; they
// add their own options through set() before perform(). libcurl keeps the addresses of errorText_
// and the session, so this object must stay in place and the session must be declared before it.
class Connection {
  public:
    Connection(const SmtpEndpoint& endpoint, const TrustStore& trust, SmtpLimits limits,
               SmtpChannel& channel, Session& session)
        : curl_(curlLibrary()), handle_(curl_.easyInit()), channel_(channel) {
        if (!handle_) throw SmtpError("The mail library could not start a connection.");
        // Empty means that libcurl wrote no text of its own; perform() tests for that.
        errorText_[0] = '\0';
        // May end with the constructor, as libcurl copies string options. A bad host or port
        // throws here, before any connection.
        const std::string url = urlOf(endpoint);
        set(CURLOPT_ERRORBUFFER, errorText_);
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        set(CURLOPT_PROXY, "");  // mail goes straight to its server
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_CONNECTTIMEOUT_MS, std::min(limits.connectMs, limits.deliveryMs));
        set(CURLOPT_TIMEOUT_MS, limits.deliveryMs);
        // CURLUSESSL_TRY carries on in plain text when STARTTLS is not offered, while
        // CURLUSESSL_ALL makes the transfer fail.
        const long tls =
            endpoint.security == SmtpSecurity::StartTlsIfOffered ? CURLUSESSL_TRY : CURLUSESSL_ALL;
        set(CURLOPT_USE_SSL, tls);
        set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        // Only without a trust store of the caller's: trustSystemBundle clears the folder option,
        // and a path given below replaces just its own half of the defaults.
        if (trust.caFile.empty() && trust.caFolder.empty()) trustSystemBundle(curl_, get());
        if (!trust.caFile.empty()) set(CURLOPT_CAINFO, trust.caFile.c_str());
        if (!trust.caFolder.empty()) set(CURLOPT_CAPATH, trust.caFolder.c_str());
        set(CURLOPT_VERBOSE, 1L);
        set(CURLOPT_DEBUGFUNCTION, onDebug);
        set(CURLOPT_DEBUGDATA, &session);
    }

    CURL* get() const { return handle_.get(); }
    // Sets an option on the handle.
    template <typename Value>
    void set(CURLoption option, Value value) {
        // libcurl reads the value as a variadic argument, so numbers must arrive as long: 1L, not
        // 1.
        curl_.easySetopt(handle_.get(), option, value);
    }

    void perform(const Session& session) {
        const CURLcode code = channel_.run(handle_.get());
        // Asked before the code, because libcurl's text for an aborted transfer would not mention
        // the closing. A transfer that finished just as abandon() came is reported as abandoned
        // too.
        if (channel_.abandoned()) throw SmtpError("The mail was abandoned as the program closed.");
        if (code != CURLE_OK) {
            const std::string text = errorText_[0] ? errorText_ : curl_.easyStrerror(code);
            platform::outputDebugString(kDebugPrefix + std::string("failed: ") +
                                        session.scrubbed(text));
            throw SmtpError(session.scrubbed(text));
        }
    }

  private:
    // Must stay ahead of handle_, whose initializer calls easyInit() through it.
    const CurlLibrary& curl_;
    Handle handle_;
    SmtpChannel& channel_;
    char errorText_[CURL_ERROR_SIZE];
};

// AUTH LOGIN sends the password in base64, so both forms are masked: "secret" gives "secret" and
// "c2VjcmV0". Without a password there is nothing to mask.
std::vector<std::string> secretsOf(const std::optional<SmtpLogin>& login) {
    if (!login || login->password.empty()) return {};
    return {login->password, base64Encode(login->password)};
}

}  // namespace

// readAuthMechanisms stores upper case, so upper-casing the argument lets "login" find "LOGIN".
bool SmtpOffer::offers(const std::string& mechanism) const {
    return std::find(authMechanisms.begin(), authMechanisms.end(), upper(mechanism)) !=
           authMechanisms.end();
}

SmtpClient::SmtpClient(TrustStore trust, SmtpLimits limits, SmtpChannel& channel)
    : trust_(std::move(trust)), limits_(limits), channel_(channel) {}

// All calls draw on one budget: of 60000 ms, a probe that ends at 12000 leaves 48000 for the send.
// Zero must throw and not be passed on, since libcurl takes a time-out of 0 as no limit.
long SmtpClient::timeLeft() const {
    const long left = limits_.deliveryMs - static_cast<long>(realTime_.monotonicMs());
    if (left <= 0) {
        throw SmtpError("The mail server did not finish within " +
                        std::to_string(limits_.deliveryMs) + " ms.");
    }
    return left;
}

SmtpOffer SmtpClient::probe(const SmtpEndpoint& endpoint) const {
    Session session;
    Connection connection(endpoint, trust_, {limits_.connectMs, timeLeft()}, channel_, session);
    // Ends the transfer once the connection is set up, which for SMTP includes EHLO and STARTTLS;
    // by then onDebug has filled the session.
    connection.set(CURLOPT_CONNECT_ONLY, 1L);
    connection.perform(session);
    SmtpOffer offer;
    offer.tls = session.tls;
    offer.authMechanisms = session.authMechanisms;
    return offer;
}

void SmtpClient::send(const SmtpEndpoint& endpoint, const std::optional<SmtpLogin>& login,
                      const SmtpEnvelope& envelope, const std::string& message) const {
    SmtpEndpoint route = endpoint;
    // Otherwise a server without STARTTLS would get the login in plain text. Mail without a login
    // keeps that fallback.
    if (login && route.security == SmtpSecurity::StartTlsIfOffered) {
        route.security = SmtpSecurity::RequireStartTls;
    }
    if (!isPlainAddress(envelope.from)) {
        throw SmtpError("The sender \"" + envelope.from + "\" is not a mail address.");
    }
    if (envelope.recipients.empty()) throw SmtpError("No recipient address.");
    List recipients;
    for (const auto& to : envelope.recipients) {
        if (!isPlainAddress(to)) throw SmtpError("\"" + to + "\" is not a mail address.");
        // Returns the head of the list, the same one from the second recipient on. release() must
        // therefore come before reset(), which would otherwise free the list it is given. On null
        // the old list is intact and still owned by recipients.
        curl_slist* grown = curlLibrary().slistAppend(recipients.get(), ("<" + to + ">").c_str());
        if (!grown) throw SmtpError("Out of memory.");
        recipients.release();
        recipients.reset(grown);
    }

    Session session;
    session.secrets = secretsOf(login);
    session.message = &message;
    Connection connection(route, trust_, {limits_.connectMs, timeLeft()}, channel_, session);
    const std::string from = "<" + envelope.from + ">";
    connection.set(CURLOPT_MAIL_FROM, from.c_str());
    // Unlike strings, this list is not copied by libcurl, so recipients must live until perform()
    // returns.
    connection.set(CURLOPT_MAIL_RCPT, recipients.get());
    connection.set(CURLOPT_UPLOAD, 1L);
    connection.set(CURLOPT_READFUNCTION, onRead);
    connection.set(CURLOPT_READDATA, &session);
    if (login) {
        connection.set(CURLOPT_USERNAME, login->user.c_str());
        connection.set(CURLOPT_PASSWORD, login->password.c_str());
        // Keeps libcurl from picking another mechanism the server offers, whose encoding of the
        // password secretsOf() does not cover.
        connection.set(CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    connection.perform(session);
}

}  // namespace qmv::monitor
