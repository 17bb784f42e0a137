/*
 * Runs a Python SMTP server as a child process and reads back what it recorded. The constructor
 * starts the script and waits until it reports its port. From then on the two sides share a
 * folder: the script leaves numbered message folders and a transcript there, and the accessors
 * read them afresh on every call. A test therefore asks for messages or lines after its delivery
 * has ended, while the server object still exists.
 */
#include "tests/monitor/notify/mail/LoopbackSmtpServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qmv::monitor::test_support {

namespace fs = std::filesystem;

namespace {

constexpr const char kPython[] = "/usr/bin/python3";

// A file that cannot be opened gives an empty string, so a missing transcript reads as no lines.
// Binary mode keeps the CR LF pairs that tests look for in the raw mail.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits at "\n" alone, so a CR before it stays on the line. A final newline adds no empty entry,
// and empty text gives an empty list.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> argumentsFor(const SmtpServerOptions& o, const fs::path& folder,
                                      const fs::path& certs) {
    std::vector<std::string> args{LoopbackSmtpServer::script().string(),
                                  "--folder",
                                  folder.string(),
                                  "--mode",
                                  o.mode,
                                  "--certs",
                                  certs.string(),
                                  "--auth",
                                  o.auth,
                                  "--mechanisms",
                                  o.mechanisms,
                                  "--user",
                                  kUser,
                                  "--password",
                                  kPassword};
    // The option is repeated for each recipient, and an empty list adds nothing.
    for (const auto& r : o.reject) {
        args.push_back("--reject");
        args.push_back(r);
    }
    return args;
}

// One CA and server certificate for the whole test program.
const test::TempFolder& certificates() {
    static const test::TempFolder folder;
    // Runs once, on first use, after the folder above exists. If it throws, the static stays
    // uninitialised and the next call tries again.
    static const bool made = [] {
        test::ProgramRun make(
            kPython, {},
            {LoopbackSmtpServer::script().string(), "--make-certs", folder.path().string()});
        if (make.finish() != 0) throw std::runtime_error("certificates: " + make.output());
        return true;
    }();
    (void)made;
    return folder;
}

}  // namespace

fs::path LoopbackSmtpServer::script() {
    return fs::path(QMV_SOURCE_DIR) / "tests/monitor/notify/mail/smtp_server.py";
}

fs::path LoopbackSmtpServer::caFile() {
    return certificates() / "ca.pem";
}

// The script's arguments need the folder's path, so folder_ must stay declared before run_.
// Destruction goes the other way round: run_ ends before its folder does.
LoopbackSmtpServer::LoopbackSmtpServer(const SmtpServerOptions& options)
    : run_(kPython, {}, argumentsFor(options, folder_.path(), certificates().path())) {
    if (!run_.waitFor(" listening")) throw std::runtime_error("SMTP server: " + run_.output());
    const auto at = run_.output().find("PORT ");
    // The offset 5 skips "PORT "; from "PORT 40123 listening", stoi takes 40123 and stops at the
    // blank.
    port_ = std::stoi(run_.output().substr(at + 5));
}

std::vector<ReceivedMail> LoopbackSmtpServer::messages() const {
    std::vector<ReceivedMail> mails;
    // Counting starts at 1 and ends at the first missing number: with message-1, message-2 and
    // message-4 present, two mails are returned.
    for (int n = 1; fs::exists(folder_ / ("message-" + std::to_string(n))); ++n) {
        const fs::path dir = folder_ / ("message-" + std::to_string(n));
        ReceivedMail mail;
        mail.raw = readFile(dir / "raw.eml");
        mail.body = readFile(dir / "body.bin");
        mail.envelope = lines(readFile(dir / "envelope.txt"));
        mail.login = readFile(dir / "login.txt");
        for (const auto& line : lines(readFile(dir / "headers.txt"))) {
            // The first ": " divides name from value, so "Subject: Alarm: fan" keeps "Alarm: fan"
            // whole. A repeated name keeps its last value.
            const auto colon = line.find(": ");
            if (colon != std::string::npos)
                mail.headers[line.substr(0, colon)] = line.substr(colon + 2);
        }
        mails.push_back(std::move(mail));
    }
    return mails;
}

std::vector<std::string> LoopbackSmtpServer::transcript(char kind) const {
    std::vector<std::string> picked;
    for (const auto& line : lines(readFile(folder_ / "transcript.log"))) {
        // For kind 'P', "P EHLO host" gives "EHLO host". The size test comes first because the
        // line may be empty.
        if (line.size() >= 2 && line[0] == kind && line[1] == ' ') picked.push_back(line.substr(2));
    }
    return picked;
}

std::vector<std::string> LoopbackSmtpServer::clearLines() const {
    return transcript('P');
}

std::vector<std::string> LoopbackSmtpServer::tlsLines() const {
    return transcript('T');
}

std::vector<std::string> LoopbackSmtpServer::credentialsInClear() const {
    std::vector<std::string> found;
    for (const auto& line : clearLines()) {
        std::string upper = line;
        // The upper-case copy serves the AUTH test, as SMTP commands ignore case. Base64 does not,
        // so the secrets are sought in the untouched line.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bool secret = upper.rfind("AUTH", 0) == 0;
        for (const char* s : {kPassword, kUserBase64, kPasswordBase64, kPlainLoginBase64}) {
            secret = secret || line.find(s) != std::string::npos;
        }
        if (secret) found.push_back(line);
    }
    return found;
}

int closedLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // Port 0, left by the zeroed address, lets the system choose a free port, and getsockname
    // reads it back. A failed socket call also ends in the throw, because bind refuses -1.
    if (bind(s, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        close(s);
        throw std::runtime_error("no free loopback port");
    }
    close(s);
    return ntohs(a.sin_port);
}

}  // namespace qmv::monitor::test_support
