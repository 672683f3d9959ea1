// Starts a program and prints the milliseconds from its start to the first top-level window mapped on the X display,
// then ends the program. For bench/start_time.sh, on a display of its own where nothing else maps windows.
// Usage: tolvek_start_timer [--libraries | --first-frame] <program> [arguments...]
// With --libraries the program is stopped at its first window and the file names of the shared libraries it has
// loaded by then follow the time, one a line (for the runner's test of what the start loads).
// With --first-frame the time runs to the first picture the program draws into its mapped window (what the user
// sees, where a mapped window may still show nothing), and the colour of that picture near the window's top left
// corner follows on the next line as #rrggbb.
// The program's start is handed to it in TOLVEK_START_T0_NS (CLOCK_MONOTONIC, nanoseconds), against which tolvek notes
// its own steps on standard error.
// Exit status 0 with the time on stdout; 1 when the program ended or mapped nothing within 60 s; 2 on misuse or
// without a display.

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

/// The file names of the shared libraries mapped into the process.
std::set<std::string> bibliotheken(pid_t kind)
{
    std::set<std::string> namen;
    const std::string pfad = "/proc/" + std::to_string(kind) + "/maps";
    FILE *maps = std::fopen(pfad.c_str(), "r");
    if (!maps)
        return namen;
    char zeile[4096];
    while (std::fgets(zeile, sizeof zeile, maps)) {
        const char *datei = std::strrchr(zeile, '/');
        if (!datei || !std::strstr(datei, ".so"))
            continue;
        std::string name(datei + 1);
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        namen.insert(name);
    }
    std::fclose(maps);
    return namen;
}

/// A patch of the screen as the X server shows it, 32 bits a pixel; empty when it cannot be read.
std::string flecken(xcb_connection_t *x, xcb_window_t root, int16_t px, int16_t py, uint16_t breite, uint16_t hoehe)
{
    xcb_get_image_reply_t *bild =
        xcb_get_image_reply(x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, px, py, breite, hoehe, ~0u), nullptr);
    if (!bild)
        return {};
    std::string daten(reinterpret_cast<const char *>(xcb_get_image_data(bild)),
                      size_t(xcb_get_image_data_length(bild)));
    std::free(bild);
    return daten;
}

/// Where a top-level window lies on the screen.
bool fensterOrt(xcb_connection_t *x, xcb_window_t fenster, xcb_window_t root, int16_t &px, int16_t &py)
{
    xcb_translate_coordinates_reply_t *ort =
        xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, fenster, root, 0, 0), nullptr);
    if (!ort)
        return false;
    px = ort->dst_x;
    py = ort->dst_y;
    std::free(ort);
    return true;
}

void beenden(pid_t kind)
{
    kill(kind, SIGTERM);
    kill(kind, SIGCONT); // a stopped program takes the end only once it runs again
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
    const bool mitBibliotheken = argc > 1 && std::strcmp(argv[1], "--libraries") == 0;
    const bool erstesBild = argc > 1 && std::strcmp(argv[1], "--first-frame") == 0;
    const int programm = mitBibliotheken || erstesBild ? 2 : 1;
    if (argc <= programm) {
        std::fprintf(stderr, "usage: %s [--libraries | --first-frame] <program> [arguments...]\n", argv[0]);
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

    // The screen before the program: a window that is mapped but not yet drawn still shows it.
    const xcb_screen_t *bildschirm = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const std::string vorher =
        erstesBild ? flecken(x, root, 0, 0, bildschirm->width_in_pixels, bildschirm->height_in_pixels) : std::string();

    const Clock::time_point start = Clock::now();
    // The program may note its own steps against this start (tolvek does, on standard error).
    timespec t0{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const std::string t0Text = std::to_string((long long)t0.tv_sec * 1'000'000'000LL + t0.tv_nsec);
    const pid_t kind = fork();
    if (kind < 0)
        return 2;
    if (kind == 0) {
        setenv("TOLVEK_START_T0_NS", t0Text.c_str(), 1);
        execvp(argv[programm], argv + programm);
        _exit(127);
    }

    double ms = -1;
    xcb_window_t gezeigt = XCB_NONE;
    std::string farbe;
    while (ms < 0 && Clock::now() - start < std::chrono::seconds(60)) {
        while (xcb_generic_event_t *ereignis = xcb_poll_for_event(x)) {
            if ((ereignis->response_type & 0x7f) == XCB_MAP_NOTIFY && gezeigt == XCB_NONE) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(ereignis);
                if (map->event == root && !map->override_redirect) {
                    gezeigt = map->window;
                    if (!erstesBild)
                        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                    if (mitBibliotheken)
                        kill(kind, SIGSTOP);
                }
            }
            std::free(ereignis);
        }
        if (ms >= 0)
            break;
        // The first picture: a patch near the window's corner no longer shows what the screen showed before.
        int16_t px = 0;
        int16_t py = 0;
        if (erstesBild && gezeigt != XCB_NONE && fensterOrt(x, gezeigt, root, px, py)) {
            constexpr uint16_t kSeite = 8;
            px = int16_t(px + 16);
            py = int16_t(py + 16);
            const std::string jetzt = flecken(x, root, px, py, kSeite, kSeite);
            const size_t breite = bildschirm->width_in_pixels;
            bool anders = false;
            for (uint16_t zeile = 0; zeile < kSeite && !jetzt.empty(); ++zeile) {
                const size_t alt = (size_t(py + zeile) * breite + size_t(px)) * 4;
                anders = anders || alt + kSeite * 4 > vorher.size() ||
                         jetzt.compare(size_t(zeile) * kSeite * 4, kSeite * 4, vorher, alt, kSeite * 4) != 0;
            }
            if (anders) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                const auto *p = reinterpret_cast<const unsigned char *>(jetzt.data()) + (4 * kSeite + 4) * 4;
                char text[8];
                std::snprintf(text, sizeof text, "#%02x%02x%02x", p[2], p[1], p[0]);
                farbe = text;
                break;
            }
            usleep(500);
            continue;
        }
        int status = 0;
        if (waitpid(kind, &status, WNOHANG) == kind) {
            std::fprintf(stderr, "%s ended before it mapped a window\n", argv[programm]);
            return 1;
        }
        pollfd warten{fd, POLLIN, 0};
        poll(&warten, 1, 5);
    }
    std::set<std::string> geladen;
    if (mitBibliotheken && ms >= 0) {
        int status = 0;
        waitpid(kind, &status, WUNTRACED);
        geladen = bibliotheken(kind);
    }
    beenden(kind);
    xcb_disconnect(x);
    if (ms < 0) {
        std::fprintf(stderr, "%s mapped no window within 60 s\n", argv[programm]);
        return 1;
    }
    std::printf("%.1f\n", ms);
    if (erstesBild)
        std::printf("%s\n", farbe.c_str());
    for (const std::string &name : geladen)
        std::printf("%s\n", name.c_str());
    return 0;
}
