#pragma once

// Weston 10 puts a new unmanaged Xwayland window on the screen's layers without working out which
// screen it lies on, and repaints a screen only for surfaces it already knows to be there. A new
// walk's windows then wait, blank, until something else repaints the screen: the pointer's motion,
// a click, the panel's clock. Over a still window that can be the whole walk. Xwayland meanwhile
// holds back their later frames until the first one has been shown.
//
// So under Weston one clear pixel of ours stays on the screen for the whole run, at its top-left
// corner, under Weston's panel where it has one. Drawn again, it makes the compositor repaint that
// screen, and with it the walk's windows: it is drawn for a moment after each new window.
// Elsewhere this does nothing.

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace purrl::platform::qt {

class RepaintNudge {
public:
    RepaintNudge();
    ~RepaintNudge();
    RepaintNudge(const RepaintNudge&) = delete;
    RepaintNudge& operator=(const RepaintNudge&) = delete;

    // A window of ours has just been put on the screen (a no-op without a nudge in this run).
    static void after_new_window();

private:
    // Puts the pixel up once the window manager is known to be Weston's.
    void start_if_needed();
    void nudge();

    QPointer<QWidget> pixel_;
    QTimer repeats_;
    int repeats_left_ = 0;
    int checks_left_;
};

}  // namespace purrl::platform::qt
