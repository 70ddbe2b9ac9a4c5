/*
 * Lets one running copy at a time claim an occurrence id through a named lock in a shared record
 * file. The holder shows it is alive by beat(), which moves its hold round kPulses pulse locks. A
 * copy that fails to claim records which pulse lock is held on each pass. Once that pulse has
 * stayed the same for kStoppedAfter passes, the claim is reported as taken over.
 */
#include "engine/occurrence_claims.h"

#include <chrono>
#include <iterator>

namespace chronoly {

OccurrenceClaims::Claim OccurrenceClaims::claim(const std::shared_ptr<RecordFile>& file,
                                                std::int32_t id) {
    // Only one claim is held at a time: any earlier one is dropped first, whatever this attempt's
    // outcome.
    release();
    if (file->lockNamed(claimLock(id), std::chrono::milliseconds(0)).ok()) {
        held_ = Held{file, id, -1};
        // Any watch kept on this id is forgotten, since this copy now holds the id.
        seen_.erase(id);
        beat();
        return Claim::Ours;
    }
    return stopped(*file, id) ? Claim::TakenOver : Claim::OtherCopy;
}

void OccurrenceClaims::release() {
    if (!held_) return;
    if (held_->pulse >= 0) held_->file->unlockNamed(pulseLock(held_->id, held_->pulse));
    held_->file->unlockNamed(claimLock(held_->id));
    held_.reset();
}

void OccurrenceClaims::beat() {
    if (!held_) return;
    // The next pulse lock first, then the last one goes: a copy probing
    // the next one at this moment makes this beat fail, and the next
    // tick tries again.
    const int next = (held_->pulse + 1) % kPulses;
    if (!held_->file->lockNamed(pulseLock(held_->id, next), std::chrono::milliseconds(0)).ok()) {
        return;
    }
    if (held_->pulse >= 0) held_->file->unlockNamed(pulseLock(held_->id, held_->pulse));
    held_->pulse = next;
}

bool OccurrenceClaims::stopped(RecordFile& file, std::int32_t id) {
    for (auto it = seen_.begin(); it != seen_.end();) {
        // Watch entries last updated before the previous pass are dropped.
        it = it->second.pass + 1 < pass_ ? seen_.erase(it) : std::next(it);
    }
    int pulse = -1;
    for (int p = 0; p < kPulses && pulse < 0; ++p) {
        // The first pulse lock found held is taken as the holder's current beat; -1 when none is
        // held.
        if (!file.namedLockFree(pulseLock(id, p))) pulse = p;
    }
    auto [it, first] = seen_.try_emplace(id, Seen{pulse, 0, pass_});
    Seen& seen = it->second;
    // A first sighting starts the count at 0. Later sightings count at most once per pass, rising
    // while the pulse is unchanged and resetting to 0 when it moved.
    if (!first && seen.pass != pass_) {
        seen.still = seen.pulse == pulse ? seen.still + 1 : 0;
        seen.pulse = pulse;
        seen.pass = pass_;
    }
    return seen.still >= kStoppedAfter;
}

}  // namespace chronoly
