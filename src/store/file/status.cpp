/*
 * Turns operating-system errors and store error codes into what callers see: fromErrno maps errno
 * values onto the store's own codes, and errorCodeText gives each code its user-facing text. Both
 * switch over fixed sets; anything outside those sets goes to the driver error in fromErrno or to
 * empty text in errorCodeText.
 */
#include "store/file/status.h"

#include <cerrno>
#include <cstring>

namespace chronoly {

// Several errno values share one code: EMFILE and ENFILE both become kTooManyOpenFiles, and
// EACCES, EPERM and EROFS all become kAccessDenied. Any value not listed here becomes a driver
// error.
Status Status::fromErrno(int errnoValue, std::string_view what) {
    switch (errnoValue) {
        case ENOENT:
            return error(err::kFileNotFound);
        case ENOTDIR:
            return error(err::kPathNotFound);
        case EMFILE:
        case ENFILE:
            return error(err::kTooManyOpenFiles);
        case EACCES:
        case EPERM:
        case EROFS:
            return error(err::kAccessDenied);
        case ENOMEM:
            return error(err::kInsufficientMemory);
        case ENAMETOOLONG:
            return error(err::kInvalidFilename);
        default:
            // For this fallback the driver code is the errno value itself, not one of the
            // driver_err codes, and the text is "what: " followed by the system's message.
            return driver(errnoValue, std::string(what) + ": " + std::strerror(errnoValue));
    }
}

// The result views string literals, so it stays valid for the whole program. Both 0 and 90 fall to
// the default, as does any code not listed, and the caller gets an empty view for them.
std::string_view errorCodeText(int code) {
    switch (code) {
        case 2:
            return "File Not Found";
        case 3:
            return "Path Not Found";
        case 4:
            return "Too Many Open Files";
        case 5:
            return "Access Denied";
        case 8:
            return "Insufficient Memory";
        case 30:
            return "Entry Not Found";
        case 32:
            return "File Is Already Locked";
        case 33:
            return "Record Not Available";
        case 35:
            return "Record Not Found";
        case 36:
            return "Invalid Data File";
        case 37:
            return "File Not Open";
        case 38:
            return "Invalid Key File";
        case 40:
            return "Creates Duplicate Key";
        case 43:
            return "Record Is Already Held";
        case 45:
            return "Invalid Filename";
        case 46:
            return "Key File Must Be Rebuilt";
        case 47:
            return "Invalid Record Declaration";
        case 48:
            return "Unable To Log Transaction";
        case 52:
            return "File Already Open";
        case 53:
            return "Invalid Veltra File";
        case 54:
            return "No Create Attribute";
        case 55:
            return "File Must Be Shared";
        case 56:
            return "LOGOUT Already Active";
        case 57:
            return "Invalid Memo File";
        case 63:
            return "Exclusive Access Required";
        case 64:
            return "Sharing Violation";
        case 65:
            return "Unable To ROLLBACK Transaction";
        case 73:
            return "Memo File Missing";
        case 75:
            return "Invalid Field Type Descriptor";
        case 76:
            return "Invalid Index String";
        case 77:
            return "Unable To Access Index";
        case 78:
            return "Invalid Number Of Parameters ";
        case 79:
            return "Unsupported Data Type In File";
        case 80:
            return "Unsupported File Driver Function";
        case 81:
            return "Unknown Error Posted";
        case 88:
            return "Invalid Key Length";
        case 89:
            return "Record Changed By Another Station";
        default:
            return {};
    }
}

}  // namespace chronoly
