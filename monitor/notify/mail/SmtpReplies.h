// What the SMTP client reads from the server's replies, and how it keeps the
// login out of everything it passes on to the debug output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qmv::monitor {

// text with every occurrence of each secret replaced by "****"; empty
// secrets are passed over.
std::string maskSecrets(std::string text, const std::vector<std::string>& secrets);

// The authentication mechanisms a reply line of EHLO names ("250-AUTH LOGIN
// PLAIN", "250 AUTH=LOGIN"), upper-cased and appended to mechanisms; other
// lines add nothing.
void readAuthMechanisms(std::string_view line, std::vector<std::string>& mechanisms);

}  // namespace qmv::monitor
