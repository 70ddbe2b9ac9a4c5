#include "engine/occurrence_claims.h"

#include <chrono>
#include <iterator>

namespace chronoly {

OccurrenceClaims::Claim OccurrenceClaims::claim(const std::shared_ptr<RecordFile>& file,
                                                std::int32_t id) {
    release();
    if (file->lockNamed(claimLock(id), std::chrono::milliseconds(0)).ok()) {
        held_ = Held{file, id, false};
        seen_.erase(id);
        beat();
        return Claim::Ours;
    }
    return stopped(*file, id) ? Claim::TakenOver : Claim::OtherCopy;
}

void OccurrenceClaims::release() {
    if (!held_) return;
    if (held_->pulse) held_->file->unlockNamed(pulseLock(held_->id));
    held_->file->unlockNamed(claimLock(held_->id));
    held_.reset();
}

void OccurrenceClaims::beat() {
    if (!held_) return;
    if (held_->pulse) {
        held_->file->unlockNamed(pulseLock(held_->id));
        held_->pulse = false;
    } else {
        // A copy probing the pulse holds it for a moment; then this beat
        // is missed and the next one flips it.
        held_->pulse =
            held_->file->lockNamed(pulseLock(held_->id), std::chrono::milliseconds(0)).ok();
    }
}

bool OccurrenceClaims::stopped(RecordFile& file, std::int32_t id) {
    for (auto it = seen_.begin(); it != seen_.end();) {
        it = it->second.pass + 1 < pass_ ? seen_.erase(it) : std::next(it);
    }
    const bool free = file.namedLockFree(pulseLock(id));
    auto [it, first] = seen_.try_emplace(id, Seen{free, 0, pass_});
    Seen& seen = it->second;
    if (!first && seen.pass != pass_) {
        seen.still = seen.pulseFree == free ? seen.still + 1 : 0;
        seen.pulseFree = free;
        seen.pass = pass_;
    }
    return seen.still >= kStoppedAfter;
}

}  // namespace chronoly
