/*
 * Checks the warning builder and the error-text helpers against fixed expectations. The first test
 * runs every table row through standardWarning with "E" as the error text and compares each field
 * of the result. The second test drives takeErrorText through a sequence of saved and current
 * errors. In that sequence, a saved error is used before the current one and is cleared once
 * taken, and driver errors show their own text.
 */
#include "store/records/standard_warnings.h"

#include <gtest/gtest.h>

#include "store/records/error_state.h"

namespace chronoly {
namespace {

using namespace button;
// Short alias for the Information icon, so the table rows stay readable.
constexpr auto I = MessageIcon::Information;
// Alias for the Exclamation icon; the table gives it to warnings 2, 27, 29 and 32, while the
// question warnings 16 and 18 use Information.
constexpr auto Q = MessageIcon::Exclamation;

// One expected warning: the arguments passed to standardWarning, then every field the result must
// carry.
struct Case {
    // Warning numbers may repeat, as 15 and 29 do, with first and code choosing which wording
    // applies.
    int number;
    // Names substituted into the message, such as a file, key, field or direction; empty where the
    // warning names nothing.
    const char* first;
    // Second substitution, used here only by the range bounds of warning 10 and the file of
    // warning 34.
    const char* second;
    int code;  // the code the error text describes
    // Expected full message text, with every "E" standing where the error text was inserted.
    const char* text;
    const char* caption;
    MessageIcon icon;
    // Bitwise OR of the button constants offered.
    int buttons;
    // Must be one of the buttons in the mask above.
    int defaultButton;
    const char* halt;  // nullptr: the program goes on
};

// Every warning, word for word, with "E" standing for the error text.
const Case kCases[] = {
    {1, "SM\\!Schedule  ", "", 47,
     "Error: (E) accessing SM\\!Schedule.  Press OK to end this application.", "Invalid File", I,
     kOk, kOk, "Invalid File!"},
    {2, "SM\\!ToDo", "", 46, "SM\\!ToDo key file is invalid.  Do you want to rebuild the key?",
     "Invalid Key", Q, kYes | kNo, kYes, "Invalid Key!"},
    {3, "SM\\!ToDo", "", 5,
     "Error: (E) repairing key for SM\\!ToDo.  Press OK to end this application.",
     "Key Rebuild Error", I, kOk, kOk, "Error Rebuilding Key!"},
    {4, "SM\\!ToDo", "", 5, "Error: (E) creating SM\\!ToDo.  Press OK to end this application.",
     "File Creation Error", I, kOk, kOk, "File Creation Error!"},
    {5, "SM\\!ToDo", "", 5,
     "Error: (E) opening created file:SM\\!ToDo.  Press OK to end this application.",
     "File Creation Error", I, kOk, kOk, "File Creation Error!"},
    {10, "Priority", "1 and 10", 0, "The value of Priority must be between 1 and 10.",
     "Range Error", I, kOk, kOk, nullptr},
    {12, "Schedule", "", 0,
     "This record is referenced from the file Schedule.  Linking field(s) have been restricted "
     "from change and have been reset to original values.",
     "Referential Integrity Update Error", I, kOk, kOk, nullptr},
    {13, "Schedule", "", 0,
     "This record is referenced from the file Schedule.  This record cannot be deleted while "
     "these references exist.",
     "Referential Integrity Delete Error", I, kOk, kOk, nullptr},
    {14, "", "", 5, "An error was experienced during the update of record.  Error: E.",
     "Record Insert Error", I, kOk, kOk, nullptr},
    {15, "Record Changed by Another Station", "", 89, "This record was changed by another station.",
     "Update Operation Error", I, kOk, kOk, nullptr},
    {15, "Todo", "", 0, "This record was changed by another station.", "Update Operation Error", I,
     kOk, kOk, nullptr},
    {15, "Todo", "", 35,
     "An error (E) was experienced when attempting to update a record from the file.  Probable "
     "Cause: Todo.",
     "Update Operation Error", I, kOk, kOk, nullptr},
    {16, "", "", 0,
     "An error was experienced changing this record.  Do you want to try to save again?",
     "Record Update Error", I, kYes | kNo | kCancel, kCancel, nullptr},
    {17, "Scripting", "", 35,
     "An error (E) was experienced when attempting to delete a record from the file Scripting.",
     "Delete Operation Error", I, kOk, kOk, nullptr},
    {18, "", "", 0,
     "An error was experienced deleting this record.  Do you want to try to save again?",
     "Record Update Error", I, kYes | kNo | kCancel, kCancel, nullptr},
    {19, "", "", 0,
     "This procedure was called to insert a record, however inserts are not allowed for this "
     "procedure.  Press OK to return to the calling procedure",
     "Invalid Request", I, kOk, kOk, nullptr},
    {20, "", "", 0,
     "This procedure was called to change a record, however changes are not allowed for this "
     "procedure.  Press OK to return to the calling procedure",
     "Invalid Request", I, kOk, kOk, nullptr},
    {21, "", "", 0,
     "This procedure was called to delete a record, however deletions are not allowed for this "
     "procedure.  Press OK to return to the calling procedure",
     "Invalid Request", I, kOk, kOk, nullptr},
    {24, "By System ID", "", 40,
     "Adding this record creates a duplicate entry for the key:By System ID", "Duplicate Key Error",
     I, kOk, kOk, nullptr},
    {25, "", "", 40, "Attempts to automatically number this record have failed.  Error: E.",
     "Auto Increment Error", I, kRetry | kCancel, kCancel, nullptr},
    {26, "KEYCODES.TXT", "", 2, "KEYCODES.TXT File Load Error.  Error: E.", "File Load Error", I,
     kOk, kOk, nullptr},
    {27, "KEYCODES.TXT", "", 0, "Are you certain you want to stop loading KEYCODES.TXT?",
     "Cancel Request", Q, kOk | kCancel, kCancel, nullptr},
    {28, "KEYCODES.TXT", "", 0,
     "KEYCODES.TXT File Load Error.  The file you've requested contains no text.",
     "File Load Error", I, kOk, kOk, nullptr},
    {29, "Down", "", 0,
     "The end of the viewed file was encountered.  Do you want to start again from the beginning?",
     "End of File Error", Q, kYes | kNo, kYes, nullptr},
    {29, "Up", "", 0,
     "The beginning of the viewed file was encountered.  Do you want to start again from the end "
     "of the file?",
     "Beginning of File Error", Q, kYes | kNo, kYes, nullptr},
    {30, "SM\\!Schedule", "", 36, "File (SM\\!Schedule) could not be opened.  Error: E.",
     "File Access Error", I, kOk, kOk, "Disk Error"},
    {32, "", "", 0,
     "You've selected to delete the highlighted record.  Press OK to confirm deletion of this "
     "record.",
     "Confirm Delete", Q, kOk | kCancel, kCancel, nullptr},
    {34, "Delete", "Todo", 32,
     "Error: (E) attempting to frame the Delete transaction on Todo.  Delete transaction "
     "cancelled.",
     "Transaction Framing Error", I, kOk, kOk, nullptr},
    {35, "Scripting", "", 33,
     "Error: (E) attempting to access a record from the Scripting file.  Returning to previous "
     "window.",
     "Record Retrieval Error", I, kOk, kOk, nullptr},
    {36, "", "", 30,
     "Error: (E) attempting to open the current VIEW. Filter and Range Limits ignored.",
     "View Open Error", I, kOk, kOk, nullptr},
};

// Passing the literal "E" as error text makes each expected string show exactly where, and how
// often, the error text lands.
TEST(StandardWarnings, EveryWarningWordForWord) {
    for (const Case& c : kCases) {
        // Labels any failure with the number and first argument, because the number alone does not
        // identify a row.
        SCOPED_TRACE(testing::Message() << "warning " << c.number << " " << c.first);
        // The "E" argument is the error text and c.code is the error code the warning describes.
        const StandardWarning w = standardWarning(c.number, c.first, c.second, "E", c.code);
        EXPECT_EQ(w.message.text, c.text);
        EXPECT_EQ(w.message.caption, c.caption);
        EXPECT_EQ(w.message.icon, c.icon);
        EXPECT_EQ(w.message.buttons, c.buttons);
        EXPECT_EQ(w.message.defaultButton, c.defaultButton);
        // A halt text is required exactly when the row gives one, and absent otherwise.
        EXPECT_EQ(w.haltText.has_value(), c.halt != nullptr);
        if (c.halt) {
            EXPECT_EQ(*w.haltText, c.halt);
        }
    }
}

// The error text is formatted as a description followed by the code in parentheses, taken from the
// saved error if one is held, else from the current one.
TEST(ErrorText, SavedErrorFirstThenCurrentWithDriverTextForCode90) {
    SavedError saved;
    // With nothing saved, the current error gives its standard description and code 2.
    ErrorState current = ErrorState::of(Status::error(err::kFileNotFound));
    EXPECT_EQ(takeErrorText(saved, current), "File Not Found (2)");

    // Once an error is saved, it outranks the current one.
    saved.save(ErrorState::of(Status::error(err::kFileLocked)));
    EXPECT_EQ(takeErrorText(saved, current), "File Is Already Locked (32)");
    EXPECT_FALSE(saved.holdsError());  // taking the text clears it
    // With the saved error cleared, the text falls back to the current error.
    EXPECT_EQ(takeErrorText(saved, current), "File Not Found (2)");

    // A driver status carries its own message, which replaces the standard description.
    const ErrorState driver =
        ErrorState::of(Status::driver(28, "Writing a page: No space left on device"));
    // Nothing is saved here, so the current driver error gives its own text with code 28.
    EXPECT_EQ(takeErrorText(saved, driver), "Writing a page: No space left on device (28)");
    saved.save(driver);
    // A saved driver error outranks a current error that is not a driver error.
    EXPECT_EQ(takeErrorText(saved, current), "Writing a page: No space left on device (28)");

    // Saving clips the driver text: here a 400-character driver text is kept as 255 characters.
    saved.save(ErrorState{90, "", 1, std::string(400, 'x')});
    EXPECT_EQ(saved.saved().driverText.size(), 255u);
}

}  // namespace
}  // namespace chronoly
