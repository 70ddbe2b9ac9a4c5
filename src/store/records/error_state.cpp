/*
 * Turns a Status into an ErrorState, keeps a snapshot cut to 255 characters, and formats the text
 * warnings quote, preferring the snapshot to the current error.
 */
#include "store/records/error_state.h"

namespace chronoly {

ErrorState ErrorState::of(const Status& status) {
    ErrorState e;
    e.code = status.code;
    e.text = std::string(errorCodeText(status.code));
    // Driver fields stay empty for other codes, so two states with the same code compare equal.
    if (status.code == err::kDriverError) {
        e.driverCode = status.driverCode;
        e.driverText = status.driverText;
    }
    return e;
}

void SavedError::save(const ErrorState& error) {
    saved_ = error;
    saved_.text = saved_.text.substr(0, 255);
    saved_.driverText = saved_.driverText.substr(0, 255);
}

namespace {

std::string describe(const ErrorState& e) {
    if (e.code == err::kDriverError)
        return e.driverText + " (" + std::to_string(e.driverCode) + ")";
    return e.text + " (" + std::to_string(e.code) + ")";
}

}  // namespace

std::string takeErrorText(SavedError& saved, const ErrorState& current) {
    std::string text = saved.holdsError() ? describe(saved.saved()) : describe(current);
    // Clearing here makes the next call describe the current error again.
    saved.clear();
    return text;
}

}  // namespace chronoly
