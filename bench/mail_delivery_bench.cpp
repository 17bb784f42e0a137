// CPU of one alarm mail over implicit TLS to the loopback SMTP server, with
// the system's CA bundle (and the server's CA beside it) and with a file of
// one certificate. The mail thread keeps one channel, so the bundle is read
// once; "FreshChannel" reads it for every mail, as each new handle does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "monitor/notify/mail/MailDelivery.h"
#include "tests/monitor/notify/mail/LoopbackSmtpServer.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace qmv;
using monitor::test_support::LoopbackSmtpServer;

constexpr const char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";

// The system bundle with the loopback server's CA appended.
std::string systemBundleWithTestCa(const test::TempFolder& folder) {
    const auto file = folder / "bundle.pem";
    std::ofstream out(file, std::ios::binary);
    out << test::readFile(kSystemBundle) << test::readFile(LoopbackSmtpServer::caFile());
    return file.string();
}

monitor::PreparedMail mailTo(const LoopbackSmtpServer& server, const std::string& caFile) {
    monitor::PreparedMail mail;
    mail.endpoint = {"localhost", server.port(), monitor::SmtpSecurity::ImplicitTls};
    mail.authentication = true;
    mail.login = {monitor::test_support::kUser, monitor::test_support::kPassword};
    mail.envelope = {monitor::test_support::kUser, {"ops@example.test"}};
    mail.message = "Subject: bench\r\n\r\nbody\r\n";
    mail.trust.caFile = caFile;
    mail.limits = {monitor::kSmtpConnectTimeoutMs, monitor::kMailDeliveryMs};
    return mail;
}

void deliverEach(benchmark::State& state, const std::string& caFile, bool freshChannel) {
    LoopbackSmtpServer server({"implicit", "login"});
    const monitor::PreparedMail mail = mailTo(server, caFile);
    auto channel = std::make_unique<monitor::SmtpChannel>();
    monitor::deliverMail(mail, *channel);  // the library opened, the store read
    for (auto _ : state) {
        if (freshChannel) channel = std::make_unique<monitor::SmtpChannel>();
        monitor::deliverMail(mail, *channel);
    }
}

void MailWithSystemBundle(benchmark::State& state) {
    const test::TempFolder folder;
    deliverEach(state, systemBundleWithTestCa(folder), false);
}

void MailWithOneCertificate(benchmark::State& state) {
    deliverEach(state, LoopbackSmtpServer::caFile().string(), false);
}

void MailWithSystemBundleFreshChannel(benchmark::State& state) {
    const test::TempFolder folder;
    deliverEach(state, systemBundleWithTestCa(folder), true);
}

BENCHMARK(MailWithSystemBundle)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(MailWithOneCertificate)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(MailWithSystemBundleFreshChannel)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
