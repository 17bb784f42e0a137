// A real SMTP server on loopback for the mail tests: the Python script
// beside this file on a free port, with a throw-away CA made for the test
// run. It keeps every message it takes and a transcript that says which
// lines came inside TLS.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace qmv::monitor::test_support {

// The login the server accepts when it asks for one.
inline constexpr const char kUser[] = "alarm@example.test";
inline constexpr const char kPassword[] = "Secret pass 42";
// The login as AUTH LOGIN and AUTH PLAIN put it on the wire.
inline constexpr const char kUserBase64[] = "YWxhcm1AZXhhbXBsZS50ZXN0";
inline constexpr const char kPasswordBase64[] = "U2VjcmV0IHBhc3MgNDI=";
inline constexpr const char kPlainLoginBase64[] =
    "AGFsYXJtQGV4YW1wbGUudGVzdABTZWNyZXQgcGFzcyA0Mg==";

struct SmtpServerOptions {
    SmtpServerOptions(std::string mode = "plain", std::string auth = "none",
                      std::vector<std::string> reject = {}, std::string mechanisms = "LOGIN PLAIN")
        : mode(std::move(mode)),
          auth(std::move(auth)),
          reject(std::move(reject)),
          mechanisms(std::move(mechanisms)) {}

    // plain, starttls, implicit, oldtls (implicit, TLS 1.1 at most), silent
    // (never greets), stall (greets and answers EHLO, then never answers)
    std::string mode;
    std::string auth;                 // none (no AUTH offered), login (required), refuse
    std::vector<std::string> reject;  // recipients refused with 550
    std::string mechanisms;           // the AUTH mechanisms offered
};

struct ReceivedMail {
    std::string raw;
    std::map<std::string, std::string> headers;  // decoded values
    std::string body;                            // transfer encoding undone
    std::vector<std::string> envelope;           // sender, then recipients
    std::string login;
};

class LoopbackSmtpServer {
  public:
    explicit LoopbackSmtpServer(const SmtpServerOptions& options);

    int port() const { return port_; }
    std::vector<ReceivedMail> messages() const;
    // Lines the server read before TLS protected the connection.
    std::vector<std::string> clearLines() const;
    // Lines read inside TLS.
    std::vector<std::string> tlsLines() const;
    // Clear lines that carry an AUTH command, the password or the login in
    // its wire forms (the user name alone is the public sender address).
    std::vector<std::string> credentialsInClear() const;

    // The CA file that verifies the server's certificate (for "localhost").
    static std::filesystem::path caFile();
    static std::filesystem::path script();

  private:
    std::vector<std::string> transcript(char kind) const;

    test::TempFolder folder_;
    test::ProgramRun run_;
    int port_ = 0;
};

// A loopback port nobody listens on.
int closedLoopbackPort();

}  // namespace qmv::monitor::test_support
