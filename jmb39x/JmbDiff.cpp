/*
 * Turns the difference between two records of one controller into a list of events. diffJmbStatus
 * reads a fresh record, makes it the new baseline and hands the old and new ones to
 * diffJmbRecords, which runs a Diff over them. Diff traces the disks on the new ports back to old
 * ports, then handles old disks that were not found, then the RAIDs; the second step depends on
 * the matched_ marks left by the first. Disks and RAIDs are recognised by their text, model or
 * name plus serial, and not by port or index.
 */
#include "jmb39x/JmbDiff.h"

#include <algorithm>
#include <cstring>

namespace qmv::jmb39x {

namespace {

namespace code = jmb_event;
namespace disk = jmb_disk;
namespace state = jmb_raid_state;

// Kind 2 reports disk errors alone and skips the comparison, kind 5 does both, and other kinds
// only compare.
constexpr uint8_t kDiskErrorKind = 2;
constexpr uint8_t kChangeWithErrorKind = 5;

size_t textLength(const char* text, size_t size) {
    // A field filled to its last byte has no terminator; its length is then size.
    return static_cast<size_t>(std::find(text, text + size, '\0') - text);
}
bool sameText(const char* a, size_t aSize, const char* b, size_t bSize) {
    // Bytes after the terminator do not count and the two fields may differ in size. Two empty
    // texts are equal.
    const size_t n = textLength(a, aSize);
    return n == textLength(b, bSize) && std::memcmp(a, b, n) == 0;
}

bool sameDisk(const JmbPortRecord& a, const JmbPortRecord& b) {
    return sameText(a.model, sizeof a.model, b.model, sizeof b.model) &&
           sameText(a.serial, sizeof a.serial, b.serial, sizeof b.serial);
}

bool sameRaid(const JmbRaidRecord& a, const JmbRaidRecord& b) {
    return sameText(a.name, sizeof a.name, b.name, sizeof b.name) &&
           sameText(a.serial, sizeof a.serial, b.serial, sizeof b.serial);
}

bool isRecordedRaid(const JmbRaidRecord& r, const char* name, size_t nameSize, const char* serial,
                    size_t serialSize) {
    return sameText(r.name, sizeof r.name, name, nameSize) &&
           sameText(r.serial, sizeof r.serial, serial, serialSize);
}

// One of the record's RAIDs is the one recorded first (or second) on the port.
bool holdsRecordedRaid(const JmbControllerRecord& rec, const JmbPortRecord& p, bool second) {
    for (const auto& r : rec.raids) {
        if (second ? isRecordedRaid(r, p.raidName2, sizeof p.raidName2, p.raidSerial2,
                                    sizeof p.raidSerial2)
                   : isRecordedRaid(r, p.raidName1, sizeof p.raidName1, p.raidSerial1,
                                    sizeof p.raidSerial1))
            return true;
    }
    return false;
}

bool hasMemberOn(const JmbRaidRecord& r, int port) {
    // Looks at no more than five member slots, whatever count the record gives.
    const int n = std::min<int>(r.memberCount, 5);
    for (int s = 0; s < n; ++s) {
        if (r.members[s].port == port) return true;
    }
    return false;
}

// Checks a membership from both sides: the port names RAID v and slot s, and that slot must point
// back to the same port and segment. RAIDs with a single member do not count. The range checks
// come first because the numbers in a port record may lie outside the tables.
bool properMember(const JmbControllerRecord& rec, int port, uint8_t v, uint8_t s, uint8_t segment) {
    if (v >= kJmbRaids || s >= 5) return false;
    const JmbRaidRecord& r = rec.raids[v];
    return r.present == 1 && r.memberCount > 1 && r.members[s].port == port &&
           r.members[s].segment == segment;
}

// Bit 0 stands for the port's first membership and bit 1 for the second, so a disk in two RAIDs
// gives 3. A bit is set when the RAID's slot points back to the port, or when a member disk merely
// records a RAID without an index and the record holds that RAID.
uint8_t ownerMask(const JmbControllerRecord& rec, int port) {
    const JmbPortRecord& p = rec.ports[port];
    uint8_t mask = 0;
    const JmbMembership* memberships[2] = {&p.first, &p.second};
    for (uint8_t g = 0; g < 2; ++g) {
        const JmbMembership& m = *memberships[g];
        if (m.kind != 0 && m.raid < kJmbRaids && m.slot < 5) {
            const JmbRaidRecord& r = rec.raids[m.raid];
            if (r.present < 4 && r.memberCount > 1 && r.members[m.slot].port == port &&
                r.members[m.slot].segment == g)
                mask |= static_cast<uint8_t>(1u << g);
        }
        if (p.diskState == disk::Member && m.kind == kJmbRecordedOnly &&
            m.raid == kJmbNoRaidIndex && holdsRecordedRaid(rec, p, g == 1))
            mask |= static_cast<uint8_t>(1u << g);
    }
    return mask;
}

// Serves one comparison: matched_ and count_ start clear and are not reset, and both records are
// held by reference.
class Diff {
  public:
    Diff(const JmbControllerRecord& O, const JmbControllerRecord& N, int k, JmbDiffMemory memory,
         JmbEventList& events)
        : O(O), N(N), k_(static_cast<uint8_t>(k)), memory_(memory), events_(events) {
        std::memset(events_, 0, sizeof(JmbEventList));
    }

    // Kind 5 with detail 0x03, for example, first compares the records and then adds DiskError for
    // ports 0 and 1. Returns how many entries of the list are filled.
    int run(uint8_t kind, uint8_t detail) {
        if (kind != kDiskErrorKind) {
            newPorts();
            vanishedPorts();
            volumes();
        }
        if (kind == kDiskErrorKind || kind == kChangeWithErrorKind) {
            for (uint8_t b = 0; b < kJmbPorts; ++b) {
                if (detail & (1u << b)) emit(code::DiskError, 0, b);
            }
        }
        if (!memory_.saveFlag) memory_.saveFlag = true;
        return count_;
    }

  private:
    // A code of 0 means that the rules found nothing to report.
    struct Result {
        uint32_t code = 0;
        uint8_t raid = 0;
    };

    // Events beyond kJmbMaxEvents are dropped, so the count never passes the end of the list. The
    // raid argument differs by caller: a RAID index, a mask from ownerMask, or 1 or 2 for the
    // first or second membership.
    void emit(uint32_t c, uint8_t raid, uint8_t port) {
        if (count_ < kJmbMaxEvents) events_[count_++] = {c, k_, raid, port};
    }

    // Step 1: disks on the new ports.
    void newPorts() {
        for (int i = 0; i < kJmbPorts; ++i) {
            const JmbPortRecord& n = N.ports[i];
            if (n.diskState != disk::Single && n.diskState != disk::Member) continue;
            const JmbPortRecord& o = O.ports[i];
            // An empty old port has no disk to miss later, but the new disk may have come from
            // another port, so the search still runs.
            if (o.diskState == disk::None) {
                matched_[i] = true;
            } else if (sameDisk(o, n)) {
                matched_[i] = true;
                samePort(i);
                continue;
            }
            search(i);
        }
    }

    // The disk stayed on its port, so only its part in RAIDs can have changed. A disk that was and
    // is single yields nothing.
    void samePort(int i) {
        const JmbPortRecord& n = N.ports[i];
        const JmbPortRecord& o = O.ports[i];
        const uint8_t port = static_cast<uint8_t>(i);
        if (n.diskState == disk::Member && o.diskState == disk::Member) {
            Result first, second;
            rulesM(i, i, first, second);
            // Rebuilding carries the RAID index, while the other codes carry 1 for the first
            // membership.
            if (first.code == code::Rebuilding)
                emit(code::Rebuilding, first.raid, port);
            else if (first.code != 0)
                emit(first.code, 1, port);
            if (second.code != 0) emit(second.code, 2, port);
        } else if (n.diskState == disk::Member && o.diskState == disk::Single &&
                   o.first.kind == kJmbRecordedOnly) {
            const uint8_t r1 = n.first.raid;
            // The index may lie outside the table, so it is checked before N.raids is read.
            const uint8_t st = r1 < kJmbRaids ? N.raids[r1].state : 0xFF;
            if (st == state::Rebuilding)
                emit(code::Rebuilding, r1, port);
            else if (st == state::Degraded)
                emit(code::Degrading, r1, port);
            else if (st == state::Normal)
                emit(code::Other19, ownerMask(N, i), port);
        } else if (n.diskState == disk::Member && o.diskState == disk::Single) {
            emit(code::Other19, ownerMask(N, i), port);
        } else if (n.diskState == disk::Single && o.diskState == disk::Member) {
            // The mask comes from the old record, because the new one no longer shows the disk as
            // a member.
            emit(code::Deleted, ownerMask(O, i), port);
        }
    }

    void search(int i) {
        const JmbPortRecord& n = N.ports[i];
        const uint8_t port = static_cast<uint8_t>(i);
        int found = -1;
        // If two disks swap ports 0 and 1, new port 0 finds old port 1 and new port 1 then finds
        // old port 0, so neither counts as plugged or unplugged.
        for (int j = 0; j < kJmbPorts && found < 0; ++j) {
            if (matched_[j]) continue;
            if (O.ports[j].diskState == disk::None) {
                matched_[j] = true;
            } else if (sameDisk(O.ports[j], n)) {
                // The mark keeps a later port from claiming the same old disk and vanishedPorts
                // from reporting it as gone.
                matched_[j] = true;
                found = j;
            }
        }
        if (found >= 0) {
            const JmbPortRecord& o = O.ports[found];
            if (n.diskState == disk::Member && o.diskState == disk::Member) {
                Result first, second;
                rulesM(i, found, first, second);
                emitMoved(first, 1, port, static_cast<uint8_t>(found));
                emitMoved(second, 2, port, static_cast<uint8_t>(found));
            } else if (n.diskState == disk::Member && o.diskState == disk::Single &&
                       o.first.kind != kJmbRecordedOnly) {
                emit(code::Other19, ownerMask(N, i), port);
            } else if (n.diskState == disk::Single && o.diskState == disk::Member) {
                // Names the old port, since that is where the membership was.
                emit(code::Deleted, ownerMask(O, found), static_cast<uint8_t>(found));
            }
            return;
        }
        if (n.diskState == disk::Single || n.first.kind == kJmbRecordedOnly) {
            emit(code::Plugged, 0, port);
            return;
        }
        // The first RAID with a member on this port decides the event, and the search ends there.
        // A RAID of one member is treated like a plain disk.
        for (uint8_t v = 0; v < kJmbRaids; ++v) {
            const JmbRaidRecord& r = N.raids[v];
            if (r.present == 0 || !hasMemberOn(r, i)) continue;
            if (r.memberCount == 1) {
                emit(code::Plugged, 0, port);
                return;
            }
            switch (r.state) {
                case state::Normal:
                    emit(code::DiskNormal, v, port);
                    break;
                case state::Rebuilding:
                    emit(code::Rebuilding, v, port);
                    break;
                case state::Degraded:
                    emit(code::Degrading, v, port);
                    break;
                case state::Special:
                    emit(code::Other14, v, port);
                    break;
                default:
                    emit(code::Other5, v, port);
            }
            return;
        }
    }

    // Ownership is reported on the new port and deletion on the old one. Other results of rulesM,
    // such as Rebuilding, give no event for a moved disk.
    void emitMoved(const Result& r, uint8_t segment, uint8_t newPort, uint8_t oldPort) {
        if (r.code == code::Owner) emit(code::Owner, segment, newPort);
        if (r.code == code::Deleted) emit(code::Deleted, segment, oldPort);
    }

    // Rules M: the memberships of new port a against old port b.
    void rulesM(int a, int b, Result& first, Result& second) {
        const JmbPortRecord& n = N.ports[a];
        const JmbPortRecord& o = O.ports[b];
        if (n.first.kind == kJmbRecordedOnly && n.first.raid == kJmbNoRaidIndex &&
            o.first.kind == 0) {
            // The saved byte must be twice the port number: port 3 needs 6. If this fails, the
            // first membership yields nothing, as the branches below are not tried.
            if (holdsRecordedRaid(N, n, false) && memory_.savedEventByte == 2 * a) {
                first = {code::Plugged, n.first.raid};
                memory_.savedEventByte = 0;
                memory_.saveFlag = true;
            }
        } else if (n.first.kind == 2 && n.diskState == disk::Member &&
                   O.ports[a].diskState == disk::Member &&
                   O.ports[a].first.kind == kJmbRecordedOnly &&
                   O.ports[a].first.raid == kJmbNoRaidIndex && n.first.raid < kJmbRaids &&
                   isRecordedRaid(N.raids[n.first.raid], O.ports[a].raidName1,
                                  sizeof O.ports[a].raidName1, O.ports[a].raidSerial1,
                                  sizeof O.ports[a].raidSerial1)) {
            // The old record of port a knew this RAID only by name and serial, and the disk is now
            // listed in it.
            first = {code::Rebuilding, n.first.raid};
        } else if (!properMember(N, a, n.first.raid, n.first.slot, 0)) {
            // No proper member now, so there is something to report only if it was one before.
            if (properMember(O, b, o.first.raid, o.first.slot, 0))
                first = {code::Deleted, o.first.raid};
        } else if (o.first.raid >= kJmbRaids ||
                   !sameRaid(N.raids[n.first.raid], O.raids[o.first.raid])) {
            // A proper member now, but not of the RAID it had before. RAIDs are compared by name
            // and serial, so one that merely moves from index 0 to 1 is no change.
            first = {code::Owner, n.first.raid};
        }
        // The second membership has only the gain, change and loss rules, without the cases for
        // recorded RAIDs.
        if (properMember(N, a, n.second.raid, n.second.slot, 1)) {
            if (o.second.raid >= kJmbRaids ||
                !sameRaid(N.raids[n.second.raid], O.raids[o.second.raid]))
                second = {code::Owner, n.second.raid};
        } else if (properMember(O, b, o.second.raid, o.second.slot, 1)) {
            second = {code::Deleted, o.second.raid};
        }
    }

    // Step 2: disks that were on ports nothing new matched.
    void vanishedPorts() {
        for (int j = 0; j < kJmbPorts; ++j) {
            const JmbPortRecord& o = O.ports[j];
            const uint8_t port = static_cast<uint8_t>(j);
            // Relies on newPorts having run: with matched_ still clear, each old disk would look
            // as if it had gone.
            if (matched_[j] || o.diskState == disk::None) continue;
            if (o.diskState == disk::Single || o.first.kind == kJmbRecordedOnly) {
                emit(code::Unplugged, 0, port);
                continue;
            }
            for (uint8_t v = 0; v < kJmbRaids; ++v) {
                const JmbRaidRecord& old = O.raids[v];
                if (old.present == 0 || !hasMemberOn(old, j)) continue;
                if (old.memberCount == 1) {
                    emit(code::Unplugged, v, port);
                    break;
                }
                // The RAID may have another index by now. If it is not found, v itself comes back,
                // and w is whatever the new record holds there.
                const JmbRaidRecord& w = N.raids[sameNewRaid(v)];
                if (old.state == state::Rebuilding) {
                    if (w.state == state::Degraded)
                        emit(code::Degraded10, v, port);
                    else if (w.state == state::Broken)
                        emit(code::Other7, v, port);
                    else if (w.state == state::Rebuilding && w.rebuildingMember != kJmbNoRebuild)
                        emit(code::Other12, v, port);
                } else {
                    // Here the RAID was not rebuilding: a loss that leaves it degraded gives
                    // Degraded9, and any other outcome gives Other6.
                    emit(w.state == state::Degraded ? code::Degraded9 : code::Other6, v, port);
                }
                break;
            }
        }
    }

    uint8_t sameNewRaid(uint8_t v) const {
        // The same index is tried first, so two RAIDs with equal name and serial are not crossed.
        if (N.raids[v].present != 0 && sameRaid(N.raids[v], O.raids[v])) return v;
        for (uint8_t w = 0; w < kJmbRaids; ++w) {
            if (N.raids[w].present != 0 && sameRaid(N.raids[w], O.raids[v])) return w;
        }
        return v;
    }

    uint8_t sameOldRaid(uint8_t v) const {
        if (O.raids[v].present != 0 && sameRaid(O.raids[v], N.raids[v])) return v;
        for (uint8_t u = 0; u < kJmbRaids; ++u) {
            if (O.raids[u].present != 0 && sameRaid(O.raids[u], N.raids[v])) return u;
        }
        return v;
    }

    // Step 3: volumes that finished or go on rebuilding.
    void volumes() {
        for (uint8_t v = 0; v < kJmbRaids; ++v) {
            const JmbRaidRecord& n = N.raids[v];
            if (n.present == 0 || (n.state != state::Normal && n.state != state::Rebuilding))
                continue;
            const JmbRaidRecord& u = O.raids[sameOldRaid(v)];
            // sameOldRaid falls back to index v when nothing matches, so the identity check keeps
            // the rebuild of a replaced RAID from being reported as done.
            if (n.state == state::Normal && u.state == state::Rebuilding && sameRaid(O.raids[v], n))
                emit(code::RebuildDone, v, 0);
            // The rebuild goes on only if both records name the same member; a switch to another
            // member gives no event here.
            if (n.state == state::Rebuilding && u.state == state::Rebuilding &&
                n.rebuildingMember != kJmbNoRebuild && n.rebuildingMember == u.rebuildingMember)
                emit(code::Other13, v, 0);
        }
    }

    const JmbControllerRecord& O;
    const JmbControllerRecord& N;
    uint8_t k_;
    JmbDiffMemory memory_;
    JmbEventList& events_;
    // Set for an old port once it is found empty or its disk turns up in the new record.
    bool matched_[kJmbPorts] = {};
    int count_ = 0;
};

}  // namespace

int diffJmbRecords(const JmbControllerRecord& O, const JmbControllerRecord& N, int controller,
                   uint8_t kind, uint8_t detail, JmbDiffMemory memory, JmbEventList& events) {
    return Diff(O, N, controller, memory, events).run(kind, detail);
}

#ifndef QMV_JMB_RAIDINFO
// Returns 0 both when nothing changed and when no comparison was possible. old and now are written
// only if a baseline was found.
int diffJmbStatus(JmbControllers& controllers, int k, uint8_t kind, uint8_t detail,
                  JmbEventList& events, int& count, JmbControllerRecord* old,
                  JmbControllerRecord* now) {
    std::memset(events, 0, sizeof(JmbEventList));
    count = 0;
    JmbControllerRecord fresh;
    if (!controllers.readJmbControllerStatus(k, fresh)) return 0;
    // The baseline is looked up by ID, so its index p may differ from k; the events still carry k.
    int p = 0;
    while (p < kJmbMaxControllers && controllers.previousRecord(p).id != fresh.id) ++p;
    if (p == kJmbMaxControllers) return 0;
    // Copied because the next line overwrites it. As the fresh record becomes the baseline at
    // once, the next call does not compare against the old state again.
    JmbControllerRecord baseline = controllers.previousRecord(p);
    controllers.previousRecord(p) = fresh;
    if (old != nullptr) *old = baseline;
    if (now != nullptr) *now = fresh;
    count = diffJmbRecords(baseline, fresh, k, kind, detail,
                           {controllers.saveFlag, controllers.savedEventByte}, events);
    return count;
}

#endif

}  // namespace qmv::jmb39x
