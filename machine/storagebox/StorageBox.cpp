/*
 * Reads one description section into drive and volume settings and answers the SDK's calls from
 * them through a table of plain function pointers. Drive statuses and the volume count are
 * schedules looked up at the current virtual time; the other texts stay fixed after construction.
 */
#include "machine/storagebox/StorageBox.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace qmv::machine {

namespace {

// What open returns while the box is not ready; 0 means opened.
constexpr int32_t kNotYet = 1;

// indexed("drive", 0, "status") gives "drive0-status". The allowed keys and the lookups both use
// it, so their spelling cannot drift apart.
std::string indexed(const char* stem, int n, const char* field) {
    return stem + std::to_string(n) + "-" + field;
}

}  // namespace

StorageBox::StorageBox(const DescriptionSection& s, const SimulatedTime& time) : time_(time) {
    std::vector<std::string> keys = {"serial", "open-after", "volumes"};
    for (int d = 0; d < kDrives; ++d) {
        for (const char* f : {"status", "capacity", "serial", "expected-serial", "usage"})
            keys.push_back(indexed("drive", d, f));
    }
    for (int v = 0; v < kVolumes; ++v) {
        for (const char* f : {"policy", "capacity"}) keys.push_back(indexed("volume", v, f));
    }
    s.allowOnly(keys);

    serial_ = s.text("serial", "SV-" + s.argument);
    // The accepted -1 becomes -1000 ms, and open takes a negative value as never.
    openAfterMs_ = s.integer("open-after", 0, -1, 24 * 3600) * 1000;
    volumes_ = Schedule::parse(s, "volumes", "1");
    for (int d = 0; d < kDrives; ++d) {
        const size_t i = static_cast<size_t>(d);
        // By default the first two drives are present and normal, and the other two have empty
        // texts.
        status_[i] = Schedule::parse(s, indexed("drive", d, "status"), d < 2 ? "Normal" : "");
        capacity_[i] = s.text(indexed("drive", d, "capacity"), d < 2 ? "931.5 GB" : "");
        driveSerial_[i] = s.text(indexed("drive", d, "serial"), "");
        // Falls back to the drive's own serial, so the two differ only when the description says
        // so.
        expectedSerial_[i] = s.text(indexed("drive", d, "expected-serial"), driveSerial_[i]);
        usage_[i] = s.text(indexed("drive", d, "usage"), "");
    }
    for (int v = 0; v < kVolumes; ++v) {
        policy_[static_cast<size_t>(v)] = s.text(indexed("volume", v, "policy"), "");
        volumeCapacity_[static_cast<size_t>(v)] = s.text(indexed("volume", v, "capacity"), "");
    }

    // The link points back at this object, so the box must stay where it was built; a copy's link
    // would still call the old one. The lambdas capture nothing, which lets them convert to plain
    // function pointers, and they find the box through the context.
    link_.context = this;
    link_.open = [](void* c) { return static_cast<StorageBox*>(c)->open(); };
    link_.close = [](void* c) { static_cast<StorageBox*>(c)->closed_ = true; };
    link_.firstBox = [](void*, uint32_t* box) {
        *box = kBoxHandle;
        return 1;
    };
    link_.volumeCount = [](void* c, uint32_t box, uint32_t* count) {
        auto* self = static_cast<StorageBox*>(c);
        if (box != kBoxHandle) return 0;
        const std::string& v = self->volumes_.at(self->now());
        uint32_t n = 0;
        // n stays 0 when the text does not start with a number.
        std::from_chars(v.data(), v.data() + v.size(), n);
        *count = n;
        return 1;
    };
    link_.text = [](void* c, uint32_t box, int what, uint32_t index, uint32_t, char* out,
                    uint32_t size) {
        std::string t;
        const int32_t n = static_cast<StorageBox*>(c)->text(box, what, index, t);
        if (n < 0) return n;
        // The text is cut to the caller's buffer and gets no terminating zero; the caller must go
        // by the returned length. A negative result is passed on before anything is written.
        const uint32_t copied = std::min<uint32_t>(size, static_cast<uint32_t>(t.size()));
        std::memcpy(out, t.data(), copied);
        return static_cast<int32_t>(copied);
    };
}

// Each call counts and clears the closed mark, even when the box is not ready. With open-after 5,
// a call at 4999 ms returns 1 and one at 5000 ms returns 0.
int32_t StorageBox::open() {
    ++openCalls_;
    closed_ = false;
    return openAfterMs_ >= 0 && now() >= openAfterMs_ ? 0 : kNotYet;
}

// Texts the box does not have are an empty answer (length 0), an unknown
// box or index a failure.
int32_t StorageBox::text(uint32_t box, int what, uint32_t index, std::string& out) const {
    if (box != kBoxHandle) return -1;
    // The valid range depends on what is asked: index 3 is a drive but not a volume. The box
    // serial ignores the index.
    const bool drive = index < kDrives;
    const bool volume = index < kVolumes;
    switch (what) {
        case QMV_BOX_DRIVE_STATUS:
            if (!drive) return -1;
            out = status_[index].at(now());
            break;
        case QMV_BOX_DRIVE_SERIAL:
            if (!drive) return -1;
            out = driveSerial_[index];
            break;
        case QMV_BOX_DRIVE_EXPECTED_SERIAL:
            if (!drive) return -1;
            out = expectedSerial_[index];
            break;
        case QMV_BOX_DRIVE_CAPACITY:
            if (!drive) return -1;
            out = capacity_[index];
            break;
        case QMV_BOX_DRIVE_USAGE:
            if (!drive) return -1;
            out = usage_[index];
            break;
        case QMV_BOX_VOLUME_POLICY:
            if (!volume) return -1;
            out = policy_[index];
            break;
        case QMV_BOX_VOLUME_CAPACITY:
            if (!volume) return -1;
            out = volumeCapacity_[index];
            break;
        case QMV_BOX_SERIAL:
            out = serial_;
            break;
        default:
            return -1;
    }
    return static_cast<int32_t>(out.size());
}

}  // namespace qmv::machine
