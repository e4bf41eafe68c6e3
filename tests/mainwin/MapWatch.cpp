// The stopwatch's far end for measure-startup.sh: one X connection, made before the
// measured program starts, that is told when a top-level window is mapped. Polling with a
// new xwininfo every few milliseconds cost the measured start CPU on a two-core machine,
// rounded its end up to the polling step, and its stream of connections made some of the
// measured programs' own connections fail.
//   velmor-map-watch TITLE
// Prints "ready" once it listens, then the wall-clock time in microseconds since the epoch
// (the clock of bash's EPOCHREALTIME) at which a window titled TITLE was mapped, and ends.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

long long nowMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

// The UTF-8 title Qt sets, else the legacy one.
std::string titleOf(Display *display, Window window)
{
    static const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &items,
                           &after, &data) == Success
        && data) {
        title.assign(reinterpret_cast<const char *>(data), items);
        XFree(data);
    }
    if (title.empty()) {
        char *legacy = nullptr;
        if (XFetchName(display, window, &legacy) && legacy) {
            title = legacy;
            XFree(legacy);
        }
    }
    return title;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmor-map-watch TITLE\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "velmor-map-watch: cannot open the display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify)
            continue;
        const long long mappedAt = nowMicroseconds();
        if (titleOf(display, event.xmap.window) == argv[1]) {
            std::printf("%lld\n", mappedAt);
            std::fflush(stdout);
            XCloseDisplay(display);
            return 0;
        }
    }
}
