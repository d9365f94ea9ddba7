// A second start of the program asks this one for what its menu offers: settings (also when it
// names nothing), a cat, or the end. Without a tray this is the way back to them.

#include "appearance/purrl.h"

namespace purrl {

void Purrl::_answer_request(platform::Request request) {
    switch (request) {
        case platform::Request::OpenSettings: openSettings(); break;
        case platform::Request::ShowCat: showCat(); break;
        case platform::Request::Quit: quitApp(); break;
    }
}

}  // namespace purrl
