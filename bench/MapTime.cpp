// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and prints the milliseconds until the window manager maps
// the first window of that program on the X display, then ends the program.
//
// Usage: quorvel-bench-map-time PROGRAM [ARGUMENTS...]
// Exits 0 after printing the time, 1 when no window came within 20 s, 2 when
// the display or the program cannot be used.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The process id a window, or one of the windows below it, was made by; 0
// when none says. A window manager puts the program's window inside a frame
// of its own, and the frame is what gets mapped on the root window.
pid_t WindowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom, int depth) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (property && xcb_get_property_value_length(property.get()) == 4)
        return static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(property.get())));
    if (depth == 0) return 0;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
        if (const pid_t pid = WindowPid(connection, children[index], pidAtom, depth - 1)) return pid;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: %s PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t pidAtom = InternAtom(connection, "_NET_WM_PID");

    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::fprintf(stderr, "%s: cannot start %s\n", argv[0], argv[1]);
        return 2;
    }

    int status = 1;
    pollfd display{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (status == 1) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            const auto left = std::chrono::seconds(20) - (Clock::now() - start);
            if (left <= Clock::duration::zero() || xcb_connection_has_error(connection)) break;
            poll(&display, 1,
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
            continue;
        }
        const Clock::time_point seen = Clock::now();
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (!map->override_redirect && WindowPid(connection, map->window, pidAtom, 2) == child) {
                std::printf("%.1f\n", std::chrono::duration<double, std::milli>(seen - start).count());
                status = 0;
            }
        }
        std::free(event);
    }
    if (status != 0) std::fprintf(stderr, "%s: no window of %s came up\n", argv[0], argv[1]);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    return status;
}
