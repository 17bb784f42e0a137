#!/usr/bin/env python3
# Reference CRCs for codec_test.cpp from an independent implementation
# (Debian's python3-crcmod). Each 32-bit word enters most significant byte
# first; the test data byte i is (7 * i + 3) mod 256.
import crcmod

crc = crcmod.mkCrcFun(0x104C11DB7, initCrc=0x52325032, rev=False, xorOut=0)
data = bytes((7 * i + 3) & 0xFF for i in range(512))


def big_endian_words(count):
    return b"".join(bytes(reversed(data[4 * w:4 * w + 4])) for w in range(count))


for count in (0, 1, 2, 16, 127):
    print(f"{{{count}, 0x{crc(big_endian_words(count)):08X}}},")
print(f"zero block: 0x{crc(bytes(508)):08X}")
