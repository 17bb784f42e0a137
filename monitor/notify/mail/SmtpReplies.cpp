/*
 * Masks secrets in text and picks the authentication mechanisms out of EHLO reply lines. Both
 * functions work on strings alone and keep no state. Mechanisms pile up in the caller's list, so
 * the caller must clear it before a new EHLO reply.
 */
#include "monitor/notify/mail/SmtpReplies.h"

#include <algorithm>
#include <cctype>

namespace qmv::monitor {

namespace {

constexpr std::string_view kMask = "****";
constexpr std::string_view kOkCode = "250";
constexpr std::string_view kAuthKeyword = "AUTH";

std::string upper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string maskSecrets(std::string text, const std::vector<std::string>& secrets) {
    for (const auto& secret : secrets) {
        if (secret.empty()) continue;
        // On past the mask: a secret that holds the mask itself is not found
        // again in what replaced it.
        for (auto at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + kMask.size())) {
            text.replace(at, secret.size(), kMask);
        }
    }
    return text;
}

void readAuthMechanisms(std::string_view line, std::vector<std::string>& mechanisms) {
    if (line.size() < 4 || line.substr(0, 3) != kOkCode) return;
    const std::string capability = upper(line.substr(4));
    if (capability.rfind(kAuthKeyword, 0) != 0 || capability.size() <= kAuthKeyword.size()) return;
    // Tells the AUTH capability from a longer word that merely begins with it: "250-AUTHX" stops
    // here.
    const char separator = capability[kAuthKeyword.size()];
    if (separator != ' ' && separator != '=') return;
    std::size_t at = kAuthKeyword.size() + 1;
    while (at < capability.size()) {
        // At the last word find gives npos, which min cuts to the length. Doubled blanks make end
        // equal at and add nothing.
        const auto end = std::min(capability.find(' ', at), capability.size());
        if (end > at) mechanisms.push_back(capability.substr(at, end - at));
        at = end + 1;
    }
}

}  // namespace qmv::monitor
