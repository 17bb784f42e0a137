#!/usr/bin/python3
"""A loopback SMTP server for the alarm mail tests.

Prints "PORT <n> listening" once it listens on 127.0.0.1. Every message it takes is
kept in FOLDER/message-<n>/: raw.eml (as received), headers.txt (one line
per header, encoded words decoded), body.bin (the body after its transfer
encoding is undone), envelope.txt (sender, then recipients) and
login.txt (the user that logged in, if any). FOLDER/transcript.log holds every
line the server read, each prefixed "T " when it came inside TLS and "P "
when it came in the clear, so tests can see what crossed the wire unprotected.

    --make-certs FOLDER   writes a throw-away CA (ca.pem) and a certificate
                          for "localhost" signed by it (server.pem, server.key)
"""
import argparse
import asyncio
import email
import email.policy
import os
import socket
import ssl
import subprocess
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def make_certs(folder):
    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr = os.path.join(folder, "server.key"), os.path.join(folder, "server.csr")
    cert, ext = os.path.join(folder, "server.pem"), os.path.join(folder, "server.ext")
    openssl("req", "-x509", *ec, "-keyout", ca_key, "-out", ca, "-days", "2",
            "-subj", "/CN=QMV test CA")
    openssl("req", "-new", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=localhost")
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:localhost\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", ext)


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def line(self, tls, data):
        with open(os.path.join(self.folder, "transcript.log"), "ab") as f:
            f.write((b"T " if tls else b"P ") + data.rstrip(b"\r\n") + b"\n")


class Handler:
    def __init__(self, args, recorder):
        self.args = args
        self.recorder = recorder

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if self.args.auth == "none":
            return [r for r in responses if not r[4:].upper().startswith("AUTH")]
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.args.reject:
            return "550 5.1.1 Recipient rejected"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.recorder.count += 1
        folder = os.path.join(self.recorder.folder, "message-%d" % self.recorder.count)
        os.makedirs(folder + ".part")
        content = envelope.original_content or envelope.content
        message = email.message_from_bytes(content, policy=email.policy.default)
        files = {
            "raw.eml": content,
            "body.bin": message.get_payload(decode=True) or b"",
            "headers.txt": "".join("%s: %s\n" % (k, v) for k, v in message.items()).encode(),
            "envelope.txt": "\n".join([envelope.mail_from, *envelope.rcpt_tos]).encode(),
            "login.txt": getattr(session.auth_data, "login", None) or b"",
        }
        for name, data in files.items():
            with open(os.path.join(folder + ".part", name), "wb") as f:
                f.write(data if isinstance(data, bytes) else data.encode())
        os.rename(folder + ".part", folder)
        return "250 Message accepted"


class RecordingSMTP(SMTP):
    """Notes every line it reads and whether TLS protected it."""

    recorder = None

    def _tls_now(self):
        return self.transport is not None and \
            self.transport.get_extra_info("ssl_object") is not None

    def connection_made(self, transport):
        first = self.transport is None
        super().connection_made(transport)
        if first:
            reader = self._reader
            for name in ("readuntil",):  # readline reads through readuntil
                original = getattr(reader, name)

                def wrapped(*a, _original=original, **kw):
                    async def run():
                        data = await _original(*a, **kw)
                        self.recorder.line(self._tls_now(), data)
                        return data
                    return run()
                setattr(reader, name, wrapped)


def authenticator_for(args):
    def authenticate(server, session, envelope, mechanism, auth_data):
        if args.auth == "refuse" or not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        ok = auth_data.login == args.user.encode() and auth_data.password == args.password.encode()
        return AuthResult(success=ok, handled=False, auth_data=auth_data)
    return authenticate


async def silent(conn_reader, conn_writer):
    await asyncio.Event().wait()  # accepts and never says a word


async def stall(conn_reader, conn_writer):
    """Greets and answers EHLO, then reads what comes and never answers."""
    conn_writer.write(b"220 qmv-test ESMTP\r\n")
    await conn_writer.drain()
    line = await conn_reader.readline()
    if line.upper().startswith(b"EHLO"):
        conn_writer.write(b"250 qmv-test\r\n")
        await conn_writer.drain()
    while await conn_reader.read(4096):
        pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--make-certs")
    p.add_argument("--folder")
    p.add_argument("--mode", choices=["plain", "starttls", "implicit", "oldtls", "silent", "stall"],
                   default="plain")
    p.add_argument("--certs", help="folder of server.pem and server.key")
    p.add_argument("--auth", choices=["none", "login", "refuse"], default="none")
    p.add_argument("--mechanisms", default="LOGIN PLAIN")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    p.add_argument("--reject", action="append", default=[])
    args = p.parse_args()
    if args.make_certs:
        make_certs(args.make_certs)
        return

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    recorder = Recorder(args.folder)
    RecordingSMTP.recorder = recorder
    context = None
    if args.mode in ("starttls", "implicit", "oldtls"):
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(os.path.join(args.certs, "server.pem"),
                                os.path.join(args.certs, "server.key"))
    if args.mode == "oldtls":
        # Implicit TLS that goes no further than TLS 1.1.
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        context.minimum_version = ssl.TLSVersion.TLSv1
        context.maximum_version = ssl.TLSVersion.TLSv1_1

    if args.mode in ("silent", "stall"):
        handler = silent if args.mode == "silent" else stall
        server = loop.run_until_complete(asyncio.start_server(handler, "127.0.0.1", 0))
    else:
        excluded = [m for m in ("LOGIN", "PLAIN") if m not in args.mechanisms.split()]

        def factory():
            return RecordingSMTP(
                Handler(args, recorder), hostname="qmv-test", loop=loop,
                tls_context=context if args.mode == "starttls" else None,
                # AUTH is offered before STARTTLS too, so a client that would
                # log in the clear gets the chance and is caught in the transcript.
                auth_require_tls=False, auth_required=args.auth == "login",
                auth_exclude_mechanism=excluded, authenticator=authenticator_for(args))

        ssl_context = context if args.mode in ("implicit", "oldtls") else None
        server = loop.run_until_complete(
            loop.create_server(factory, "127.0.0.1", 0, ssl=ssl_context))
    port = server.sockets[0].getsockname()[1]
    print("PORT %d listening" % port, flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
