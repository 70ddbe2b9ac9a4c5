#pragma once
// What every record-file operation reports: an error code (0 = success) and,
// for code 90 only, the driver's own code and text.

#include <string>
#include <string_view>

namespace chronoly {

namespace err {
inline constexpr int kNone = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInsufficientMemory = 8;
inline constexpr int kEntryNotFound = 30;
inline constexpr int kFileLocked = 32;
inline constexpr int kRecordNotAvailable = 33;
inline constexpr int kRecordNotFound = 35;
inline constexpr int kInvalidDataFile = 36;
inline constexpr int kFileNotOpen = 37;
inline constexpr int kDuplicateKey = 40;
inline constexpr int kInvalidFilename = 45;
inline constexpr int kKeysMustBeRebuilt = 46;
inline constexpr int kInvalidRecordDeclaration = 47;
inline constexpr int kFileAlreadyOpen = 52;
inline constexpr int kTransactionActive = 56;
inline constexpr int kUnsupportedFunction = 80;
inline constexpr int kRecordChanged = 89;
inline constexpr int kDriverError = 90;
}  // namespace err

// Driver codes reported under code 90.
namespace driver_err {
inline constexpr int kDamagedFile = 1001;    // a page, entry or definition does not parse
inline constexpr int kTableExists = 1002;    // create of a table the file already has
inline constexpr int kFileTooLarge = 1003;   // the page area would pass 4 GiB
inline constexpr int kNoTransaction = 1004;  // commit or roll back with none begun
}  // namespace driver_err

struct Status {
    int code = err::kNone;
    int driverCode = 0;
    std::string driverText;

    bool ok() const { return code == err::kNone; }

    static Status success() { return {}; }
    static Status error(int code) { return {code, 0, {}}; }
    static Status driver(int driverCode, std::string text) {
        return {err::kDriverError, driverCode, std::move(text)};
    }
    // An operating-system error: the common ones map onto their own codes,
    // the rest are reported as the driver's with the system's text.
    static Status fromErrno(int errnoValue, std::string_view what);
};

// The text for a code, as users see it ("File Not Found"); empty for 0, 90
// and codes the store never reports.
std::string_view errorCodeText(int code);

}  // namespace chronoly
