/*
 * Builds the program's numbered standard warnings: each number picks a message box (caption, text,
 * icon, buttons, default button), filled from two slot texts and the current error text. Warnings
 * 1 to 5 and 30 also carry a halt text, which RecordStore::openTableChecked returns when the
 * program must end after the box; every other warning has none. RecordStore::showWarning supplies
 * the error text and code and shows the box.
 */
#include "store/records/standard_warnings.h"

#include "store/file/status.h"

namespace chronoly {

namespace {

// Drops trailing spaces only, so padded declared names read cleanly in messages; "SM!Schedule  "
// becomes "SM!Schedule".
std::string trimmed(std::string_view s) {
    const auto end = s.find_last_not_of(' ');
    // An empty or all-space input has no non-space character (npos), and yields an empty string
    // rather than slicing at npos + 1.
    return std::string(end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1));
}

using namespace button;
constexpr MessageIcon kInfo = MessageIcon::Information;
// Every box built with kQuestion, the ones that ask yes/no or OK/cancel, shows the exclamation
// icon.
constexpr MessageIcon kQuestion = MessageIcon::Exclamation;

}  // namespace

StandardWarning standardWarning(int number, std::string_view firstSlot, std::string_view secondSlot,
                                std::string_view errorText, int errorCode) {
    // Both slots are trimmed once here, so every case below can concatenate them directly.
    const std::string first = trimmed(firstSlot);
    const std::string second = trimmed(secondSlot);
    const std::string error(errorText);
    // Defaults give a plain information box with a single OK button that is also the default,
    // which is what most cases use.
    auto box = [](std::string text, std::string caption, MessageIcon icon = kInfo,
                  int buttons = kOk, int defaultButton = kOk) {
        return Message{std::move(caption), std::move(text), icon, buttons, defaultButton};
    };
    const std::string notAllowed = " a record, however ";
    switch (number) {
        case 1:
            return {box("Error: (" + error + ") accessing " + first +
                            ".  Press OK to end this application.",
                        "Invalid File"),
                    "Invalid File!"};
        case 2:
            // Yes is the default, so confirming the box with the default button agrees to the
            // rebuild; openTableChecked halts only on No.
            return {box(first + " key file is invalid.  Do you " + "want to rebuild the key?",
                        "Invalid Key", kQuestion, kYes | kNo, kYes),
                    "Invalid Key!"};
        case 3:
            return {box("Error: (" + error + ") repairing key for " + first +
                            ".  Press OK to end this application.",
                        "Key Rebuild Error"),
                    "Error Rebuilding Key!"};
        case 4:
            return {box("Error: (" + error + ") creating " + first +
                            ".  Press OK to end this application.",
                        "File Creation Error"),
                    "File Creation Error!"};
        case 5:
            return {box("Error: (" + error + ") opening created " + "file:" + first +
                            ".  Press OK to end this application.",
                        "File Creation Error"),
                    "File Creation Error!"};
        case 10:
            // The second slot carries the whole range wording, so callers pass text like "1 and
            // 99" to get "must be between 1 and 99.".
            return {box("The value of " + first + " must be " + "between " + second + ".",
                        "Range Error"),
                    std::nullopt};
        case 12:
            return {box("This record is referenced from the file " + first +
                            ".  Linking field(s) have been restricted from change and have "
                            "been reset to original values.",
                        "Referential Integrity Update Error"),
                    std::nullopt};
        case 13:
            return {box("This record is referenced from the file " + first +
                            ".  This record cannot be deleted while" + " these references exist.",
                        "Referential Integrity Delete Error"),
                    std::nullopt};
        case 14:
            return {
                box("An error was experienced during the update of record.  Error: " + error + ".",
                    "Record Insert Error"),
                std::nullopt};
        case 15:
            // A zero code or kRecordChanged means another process changed the record, so the box
            // says only that; any other code shows the error text and the probable cause from the
            // first slot.
            if (errorCode == 0 || errorCode == err::kRecordChanged) {
                return {
                    box("This record was changed by another station.", "Update Operation Error"),
                    std::nullopt};
            }
            return {box("An error (" + error + ") was experienced" +
                            " when attempting to update a record from the file.  Probable Cause: " +
                            first + ".",
                        "Update Operation Error"),
                    std::nullopt};
        case 16:
            // Warnings 16 and 18 default to Cancel, so the default button does not retry the save.
            return {box("An error was experienced changing this record.  Do you want to try to "
                        "save again?",
                        "Record Update Error", kInfo, kYes | kNo | kCancel, kCancel),
                    std::nullopt};
        case 17:
            return {box("An error (" + error + ") was experienced" +
                            " when attempting to delete a record from the file " + first + ".",
                        "Delete Operation Error"),
                    std::nullopt};
        case 18:
            return {box("An error was experienced deleting this record.  Do you want to try to "
                        "save again?",
                        "Record Update Error", kInfo, kYes | kNo | kCancel, kCancel),
                    std::nullopt};
        case 19:
        case 20:
        case 21: {
            // Numbers 19, 20 and 21 share one text; 20, for example, gives "This procedure was
            // called to change a record, however changes are not allowed for this procedure.".
            const char* what = number == 19 ? "insert" : number == 20 ? "change" : "delete";
            const char* plural = number == 19 ? "inserts" : number == 20 ? "changes" : "deletions";
            return {box(std::string("This procedure was called to ") + what + notAllowed + plural +
                            " are not allowed for this procedure.  Press OK to return to the "
                            "calling procedure",
                        "Invalid Request"),
                    std::nullopt};
        }
        case 24:
            // The key text follows the colon with no space, so the first slot supplies any
            // spacing.
            return {box("Adding this record creates a duplicate entry for the key:" + first,
                        "Duplicate Key Error"),
                    std::nullopt};
        case 25:
            // Retry and Cancel let the caller ask for another numbering attempt; Cancel is the
            // default.
            return {box("Attempts to automatically number this record have failed.  Error: " +
                            error + ".",
                        "Auto Increment Error", kInfo, kRetry | kCancel, kCancel),
                    std::nullopt};
        case 26:
            return {box(first + " File Load Error.  " + "Error: " + error + ".", "File Load Error"),
                    std::nullopt};
        case 27:
            return {box("Are you certain you want to stop loading " + first + "?", "Cancel Request",
                        kQuestion, kOk | kCancel, kCancel),
                    std::nullopt};
        case 28:
            return {
                box(first + " File Load Error.  " + "The file you've requested contains no text.",
                    "File Load Error"),
                std::nullopt};
        case 29:
            // Only the exact first slot "Down" gives the end-of-file box; any other value, empty
            // included, gives the beginning-of-file box.
            if (first == "Down") {
                return {box("The end of the viewed file was encountered.  Do you want to start "
                            "again from the beginning?",
                            "End of File Error", kQuestion, kYes | kNo, kYes),
                        std::nullopt};
            }
            return {box("The beginning of the viewed file was encountered.  Do you want to start "
                        "again from the end of the file?",
                        "Beginning of File Error", kQuestion, kYes | kNo, kYes),
                    std::nullopt};
        case 30:
            // The file name goes in parentheses and the error text follows; the halt text "Disk
            // Error" is what the program ends with when openTableChecked finds any error it does
            // not handle.
            return {box("File (" + first + ") could not be " + "opened.  Error: " + error + ".",
                        "File Access Error"),
                    "Disk Error"};
        case 32:
            return {box("You've selected to delete the highlighted record.  Press OK to confirm "
                        "deletion of this record.",
                        "Confirm Delete", kQuestion, kOk | kCancel, kCancel),
                    std::nullopt};
        case 34:
            // The first slot names the transaction kind and appears twice, the second names the
            // tables it was framed on.
            return {box("Error: (" + error + ") attempting to frame the " + first +
                            " transaction on " + second + ".  " + first + " transaction cancelled.",
                        "Transaction Framing Error"),
                    std::nullopt};
        case 35:
            return {box("Error: (" + error + ") attempting to access a " + "record from the " +
                            first + " file.  Returning to " + "previous window.",
                        "Record Retrieval Error"),
                    std::nullopt};
        case 36:
            return {box("Error: (" + error + ") attempting to open the " +
                            "current VIEW. Filter and Range Limits ignored.",
                        "View Open Error"),
                    std::nullopt};
        default:
            // An unknown number still yields an information box naming the number, with no halt
            // text, so a caller always gets a box to show.
            return {box("Warning " + std::to_string(number), "Warning"), std::nullopt};
    }
}

}  // namespace chronoly
