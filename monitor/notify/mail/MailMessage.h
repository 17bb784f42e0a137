// One HTML mail as it goes on the wire: the recipients parsed from the
// settings' address list and the message text with its headers, in UTF-8,
// quoted-printable so that no line is too long for SMTP.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qmv::monitor {

struct MailAddress {
    std::string name;     // display name, may be empty
    std::string address;  // local@domain
};

// Addresses separated by commas; each either a bare address or a display
// name followed by the address in angle brackets. Blank entries are skipped.
std::vector<MailAddress> parseAddressList(std::string_view text);

struct MailMessage {
    MailAddress from;
    std::vector<MailAddress> to;
    std::string subject;
    std::string htmlBody;
    std::int64_t wallMs = 0;  // the Date header, Unix milliseconds
    std::string messageIdDomain;
};

// The message text: headers (From, To, Subject, Date, Message-ID, MIME,
// highest priority) and the body, lines ending in CRLF.
std::string composeMessage(const MailMessage& message);

// Body text as quoted-printable lines of at most 76 characters; the body's
// own line breaks (LF or CRLF) become CRLF, a lone CR stays a character.
std::string quotedPrintable(std::string_view text);

std::string base64Encode(std::string_view bytes);

// A header value that is not plain ASCII, or has a word too long for one
// line, as encoded words (UTF-8, base64) separated by blanks.
std::string encodeHeaderText(std::string_view text);

// "Name: value" and CRLF, folded before blanks so that lines stay within 78
// characters wherever the value has a blank to fold at.
std::string foldHeader(std::string_view name, std::string_view value);

}  // namespace qmv::monitor
