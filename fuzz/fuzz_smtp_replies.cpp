// The SMTP client's reading of replies and its masking of the login
// (monitor/notify/mail/SmtpReplies). Input: a secret up to the first NUL,
// then reply text. Checks (abort on violation): no secret (nor its base64
// form, as the client masks both) survives masking when it holds no '*';
// masking leaves text without a secret unchanged; the mechanisms read from a
// line are upper case, without blanks, and named in the line.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/notify/mail/MailMessage.h"
#include "monitor/notify/mail/SmtpReplies.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_smtp_replies: violated: %s\n", what);
        std::abort();
    }
}

std::string upper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = std::min(input.find('\0'), input.size());
    const std::string password(input.substr(0, split));
    const std::string text(input.substr(std::min(split + 1, input.size())));
    const std::vector<std::string> secrets =
        password.empty() ? std::vector<std::string>{}
                         : std::vector<std::string>{password, qmv::monitor::base64Encode(password)};

    const std::string masked = qmv::monitor::maskSecrets(text, secrets);
    bool anyFound = false;
    for (const auto& secret : secrets) {
        anyFound = anyFound || text.find(secret) != std::string::npos;
        if (secret.find('*') == std::string::npos) {
            check(masked.find(secret) == std::string::npos, "secret survives masking");
        }
    }
    if (!anyFound) check(masked == text, "text without a secret changed");

    // Each line of the reply as the client reads it.
    std::size_t at = 0;
    while (at <= text.size()) {
        const auto end = std::min(text.find('\n', at), text.size());
        const std::string_view line = std::string_view(text).substr(at, end - at);
        std::vector<std::string> mechanisms;
        qmv::monitor::readAuthMechanisms(line, mechanisms);
        const std::string named = upper(line);
        for (const auto& mechanism : mechanisms) {
            check(!mechanism.empty() && mechanism.find(' ') == std::string::npos,
                  "mechanism is one word");
            check(upper(mechanism) == mechanism, "mechanism upper case");
            check(named.find(mechanism) != std::string::npos, "mechanism named in the line");
        }
        check(mechanisms.empty() || line.substr(0, 3) == "250", "mechanisms only from 250");
        at = end + 1;
    }
    return 0;
}
