#pragma once
// The error state every record-store operation leaves behind, the snapshot
// of it kept while a failed transaction is rolled back, and the error text
// the standard warnings quote.

#include <string>

#include "store/file/status.h"

namespace chronoly {

struct ErrorState {
    int code = 0;
    std::string text;    // the code's text ("File Not Found")
    int driverCode = 0;  // for code 90 only
    std::string driverText;

    static ErrorState of(const Status& status);
    // The error as the runtime words it for messages without a code: the
    // driver's own text for a driver error, else the code's text.
    const std::string& message() const { return code == err::kDriverError ? driverText : text; }
    friend bool operator==(const ErrorState&, const ErrorState&) = default;
};

// A snapshot taken as soon as an operation inside a transaction fails, so
// that the message shown afterwards describes that failure and not the roll
// back that followed. Texts are kept to 255 characters.
class SavedError {
public:
    void save(const ErrorState& error);
    bool holdsError() const { return saved_.code != 0; }
    const ErrorState& saved() const { return saved_; }
    void clear() { saved_ = {}; }

private:
    ErrorState saved_;
};

// "Text (code)", or for code 90 "driver text (driver code)", from the saved
// error when it holds one, else from `current`; the saved error is cleared.
std::string takeErrorText(SavedError& saved, const ErrorState& current);

}  // namespace chronoly
