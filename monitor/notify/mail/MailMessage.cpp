/*
 * Composes the complete text of a mail, headers and HTML body, and parses the recipient list.
 * Header values pass through oneLine where they come from outside, then through encoding where
 * plain ASCII will not do, and last through foldHeader, which breaks lines at blanks. The body
 * takes a separate path through quotedPrintable. Both paths produce short ASCII lines ending in CR
 * LF, so text in any language travels unchanged over servers that handle only 7-bit data.
 */
#include "monitor/notify/mail/MailMessage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace qmv::monitor {

namespace {

// Counts the "=" of a soft line break too, which leaves 75 characters for content.
constexpr std::size_t kQuotedLineLimit = 76;
// Header lines are folded to stay within 78 characters; a word longer than
// kLongestPlainWord goes as encoded words, which can be split anywhere.
constexpr std::size_t kHeaderLineLimit = 78;
constexpr std::size_t kLongestPlainWord = 70;
// Bytes of UTF-8 text per encoded word, so that a word stays within 75 characters.
constexpr std::size_t kEncodedWordBytes = 42;
constexpr std::string_view kCrLf = "\r\n";

// Returns a view into the caller's text, so it is valid only as long as that text.
std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Control characters, tabs included, and all bytes above 0x7E fail, so every UTF-8 sequence beyond
// ASCII leads to encoding.
bool isPlainAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// Plain ASCII whose every word fits on a folded line.
bool foldsAsPlainText(std::string_view s) {
    if (!isPlainAscii(s)) return false;
    std::size_t word = 0;
    for (char c : s) {
        // Length of the current run without a blank; a text of 71 letters in a row fails, the same
        // letters with a blank in the middle pass.
        word = c == ' ' ? 0 : word + 1;
        if (word > kLongestPlainWord) return false;
    }
    return true;
}

// Header values never carry line breaks of their own: a break would start a
// new header.
std::string oneLine(std::string_view s) {
    // Each break character becomes one blank, so CR LF leaves two.
    std::string out;
    for (char c : s) out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

}  // namespace

// Three bytes become four digits of 6 bits each; "Man" gives "TWFu".
std::string base64Encode(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
    }
    // The remainder is padded to a full group: "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
    }
    return out;
}

namespace {

// A plain name is always quoted, so a comma in it cannot be read as the end of the address. Quotes
// and backslashes inside get a backslash in front. Other names go as encoded words, which must
// stay outside quotes to be decoded.
std::string displayName(std::string_view name) {
    if (!foldsAsPlainText(name)) return encodeHeaderText(name);
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string mailbox(const MailAddress& a) {
    if (a.name.empty()) return oneLine(a.address);
    return displayName(oneLine(a.name)) + " <" + oneLine(a.address) + ">";
}

// Uses UTC, which is why the offset is a fixed +0000, and its own English names, since strftime
// would follow the locale. For 0 ms it gives "Thu, 01 Jan 1970 00:00:00 +0000".
std::string dateHeader(std::int64_t wallMs) {
    const std::time_t seconds = static_cast<std::time_t>(wallMs / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday],
                  utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

// The running number keeps two mails of the same millisecond apart. It is a plain static without a
// lock, so messages have to be composed on one thread. Characters of the computer name other than
// letters, digits, "-" and "." are dropped, and a name with nothing left becomes "localhost".
std::string messageId(const MailMessage& m) {
    static unsigned sequence = 0;
    std::string domain;
    for (char c : m.messageIdDomain) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (ok) domain += c;
    }
    if (domain.empty()) domain = "localhost";
    return "<" + std::to_string(m.wallMs) + "." + std::to_string(++sequence) + ".qmv-orvesta@" +
           domain + ">";
}

}  // namespace

std::vector<MailAddress> parseAddressList(std::string_view text) {
    std::vector<MailAddress> list;
    std::size_t start = 0;
    bool quoted = false;
    // Runs one step past the end, so that the end of the text closes the last entry as a comma
    // would.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '"') quoted = !quoted;
        // A comma inside quotes does not split: "Ops, Night" <box> stays one entry. After an
        // unclosed quote the rest of the text is a single entry.
        if (i < text.size() && (text[i] != ',' || quoted)) continue;
        std::string_view entry = trim(text.substr(start, i - start));
        start = i + 1;
        if (entry.empty()) continue;
        MailAddress a;
        // The last brackets count, so a "<" within the name does not cut it short. Without a
        // proper pair the whole entry is the address.
        const auto open = entry.rfind('<');
        const auto close = entry.rfind('>');
        if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
            std::string_view name = trim(entry.substr(0, open));
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
                name = name.substr(1, name.size() - 2);
            }
            a.name = std::string(name);
            a.address = std::string(trim(entry.substr(open + 1, close - open - 1)));
        } else {
            a.address = std::string(entry);
        }
        // Entries such as "<>" have no address and are left out, so the list may come back empty.
        if (!a.address.empty()) list.push_back(std::move(a));
    }
    return list;
}

// Each word carries up to 42 bytes, which become 56 base64 digits plus 12 characters of frame, 68
// in all.
std::string encodeHeaderText(std::string_view text) {
    if (foldsAsPlainText(text)) return std::string(text);
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.size(), at + kEncodedWordBytes);
        // Never split a UTF-8 sequence between two words.
        while (end < text.size() && end > at + 1 &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            // Steps back over continuation bytes to the start of a character. The lower bound of
            // at + 1 guarantees progress even on malformed text.
            --end;
        }
        // The blank gives foldHeader a place to break; mail readers drop it between two encoded
        // words.
        if (!out.empty()) out += ' ';
        out += "=?utf-8?B?" + base64Encode(text.substr(at, end - at)) + "?=";
        at = end;
    }
    return out;
}

std::string quotedPrintable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::string line;
    auto breakSoft = [&] {
        out += line;
        out += "=\r\n";
        line.clear();
    };
    auto put = [&](const std::string& piece) {
        // An escape such as =C3 arrives as one piece, so a soft break cannot cut it in two.
        if (line.size() + piece.size() > kQuotedLineLimit - 1) breakSoft();
        line += piece;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool crBeforeLf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        // The CR of a CR LF pair is skipped and the LF writes both, so either kind of line end
        // comes out as CR LF. A lone CR is encoded as =0D.
        if (crBeforeLf) continue;
        if (c == '\n') {
            out += line;
            out += kCrLf;
            line.clear();
            continue;
        }
        // A blank or tab at the end of a line is encoded (=20 or =09), because servers may strip
        // trailing white space.
        const bool atLineEnd = i + 1 == text.size() || text[i + 1] == '\n' ||
                               (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n');
        const bool literal =
            (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd);
        // A dot that would open a line is written encoded, so no relay can
        // take it for the end of the data.
        const bool openingDot = c == '.' && line.empty();
        if (literal && !openingDot) {
            put(std::string(1, static_cast<char>(c)));
        } else {
            put(std::string{'=', kHex[c >> 4], kHex[c & 15]});
        }
        // A soft break may have left the dot at the start of a new line.
        if (line.size() == 1 && line[0] == '.') line = "=2E";
    }
    out += line;
    return out;
}

// Returns the finished header with its closing CR LF; an empty value gives just the name, the
// colon and the break.
std::string foldHeader(std::string_view name, std::string_view value) {
    std::string text(name);
    text += ':';
    std::size_t lineStart = 0;
    std::size_t at = 0;
    while (at < value.size()) {
        // Each piece is a blank and the word after it; a line breaks before a blank.
        std::size_t end = value.find(' ', at + 1);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view word = value.substr(at, end - at);
        const bool first = at == 0;
        // The piece includes its leading blank, which after a break marks the line as a
        // continuation. The first word is never moved down, whatever its length.
        if (!first && text.size() - lineStart + word.size() > kHeaderLineLimit) {
            text += kCrLf;
            lineStart = text.size();
        }
        if (first) text += ' ';
        text += word;
        at = end;
    }
    text += kCrLf;
    return text;
}

std::string composeMessage(const MailMessage& m) {
    std::string to;
    for (const auto& a : m.to) {
        if (!to.empty()) to += ", ";
        to += mailbox(a);
    }
    std::string text;
    auto header = [&text](std::string_view name, std::string_view value) {
        text += foldHeader(name, value);
    };
    header("Date", dateHeader(m.wallMs));
    header("From", mailbox(m.from));
    header("To", to);
    // Line breaks are removed before encoding; afterwards they would be hidden inside the base64
    // text.
    header("Subject", encodeHeaderText(oneLine(m.subject)));
    header("Message-ID", messageId(m));
    header("MIME-Version", "1.0");
    header("Content-Type", "text/html; charset=utf-8");
    header("Content-Transfer-Encoding", "quoted-printable");
    header("X-Priority", "1 (Highest)");
    header("Importance", "high");
    // The empty line that separates headers from body.
    text += kCrLf;
    // The data ends with a line break; when the body itself does not, a soft
    // break takes it, so the body arrives without one added.
    text += quotedPrintable(m.htmlBody);
    // A body of "Hi" ends as "Hi=" and a break. An empty body adds nothing, since the text already
    // ends with the separating line.
    if (!text.ends_with(kCrLf)) text += "=\r\n";
    return text;
}

}  // namespace qmv::monitor
