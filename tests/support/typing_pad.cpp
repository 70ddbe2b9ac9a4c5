// A program for scripts to drive: a window titled as asked that appends
// each line typed into it to a file, and "closed" when it is asked to
// close, which it then does.
//
//   typing_pad TITLE FILE

#include <fstream>

#include "support/x_session.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const char* display = std::getenv("DISPLAY");
    chronoly::testing_support::TestWindow window(display ? display : "", argv[1]);
    window.show();
    std::ofstream out(argv[2], std::ios::app);
    for (;;) {
        window.pump(50);
        for (auto end = window.typed.find('\r'); end != std::string::npos;
             end = window.typed.find('\r')) {
            out << window.typed.substr(0, end) << "\n" << std::flush;
            window.typed.erase(0, end + 1);
        }
        if (window.closeRequested) {
            out << "closed\n" << std::flush;
            return 0;
        }
    }
}
