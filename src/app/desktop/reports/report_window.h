#pragma once
// A printed report from start to end: the table taken into use, the run
// read under its progress window, the preview, and, when the user chose
// "&Print" there, the pages sent to the printer (or, where no printer is
// installed, into a PDF file the user names). A cancelled run shows no
// preview and prints nothing.

#include <QCoroTask>

#include "reports/report_bands.h"
#include "store/records/record_store.h"

class QPrinter;

namespace chronoly {

// `retitled`: the progress window's caption turns to "Generating Report"
// (the schedule and category reports) instead of showing that text (the
// to-do list).
// REQUIRES: `store` and `printer` outlive the call.
QCoro::Task<void> runReport(RecordStore& store, ReportDefinition report, QPrinter& printer,
                            bool retitled);

}  // namespace chronoly
