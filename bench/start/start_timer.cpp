// Starts a program and prints the milliseconds from its start to the first top-level window mapped on the X display,
// then ends the program. For bench/start_time.sh, on a display of its own where nothing else maps windows.
// Usage: tolvek_start_timer <program> [arguments...]
// Exit status 0 with the time on stdout; 1 when the program ended or mapped nothing within 60 s; 2 on misuse or
// without a display.

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

void beenden(pid_t kind)
{
    kill(kind, SIGTERM);
    const auto frist = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(kind, &status, WNOHANG) == 0) {
        if (Clock::now() > frist) {
            kill(kind, SIGKILL);
            waitpid(kind, &status, 0);
            return;
        }
        usleep(10'000);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const int fd = xcb_get_file_descriptor(x);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t maske = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t *fehler =
        xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &maske));
    if (fehler) {
        std::fprintf(stderr, "cannot watch the display's windows\n");
        std::free(fehler);
        return 2;
    }

    const Clock::time_point start = Clock::now();
    const pid_t kind = fork();
    if (kind < 0)
        return 2;
    if (kind == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    double ms = -1;
    while (ms < 0 && Clock::now() - start < std::chrono::seconds(60)) {
        while (xcb_generic_event_t *ereignis = xcb_poll_for_event(x)) {
            if ((ereignis->response_type & 0x7f) == XCB_MAP_NOTIFY && ms < 0) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(ereignis);
                if (map->event == root && !map->override_redirect)
                    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            std::free(ereignis);
        }
        if (ms >= 0)
            break;
        int status = 0;
        if (waitpid(kind, &status, WNOHANG) == kind) {
            std::fprintf(stderr, "%s ended before it mapped a window\n", argv[1]);
            return 1;
        }
        pollfd warten{fd, POLLIN, 0};
        poll(&warten, 1, 5);
    }
    beenden(kind);
    xcb_disconnect(x);
    if (ms < 0) {
        std::fprintf(stderr, "%s mapped no window within 60 s\n", argv[1]);
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
