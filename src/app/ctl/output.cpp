#include "app/ctl/output.h"

namespace chronoly::ctl {

std::string escapedForLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string statusText(const Status& status) {
    if (status.code == err::kDriverError) {
        return status.driverText + " (" + std::to_string(status.driverCode) + ")";
    }
    const std::string_view text = errorCodeText(status.code);
    return (text.empty() ? "Error" : std::string(text)) + " (" + std::to_string(status.code) + ")";
}

}  // namespace chronoly::ctl
