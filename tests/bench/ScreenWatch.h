#pragma once

// What an X display shows, seen from outside the programs that draw on it: a watcher on a
// connection of its own notes, on the monotonic clock as its events arrive, when a top-level
// window is mapped and when anything is drawn into one (the X server's damage reports, raw
// rectangles, so that every drawing request counts). Only libxcb is needed: the damage
// extension's three requests are sent by hand.
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

class ScreenWatch
{
public:
    ScreenWatch()
    {
        connection = xcb_connect(nullptr, nullptr);
        if (!connection || xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &extension);
        if (!damage || !damage->present)
            return;
        first_event = damage->first_event;
        // The version must be asked before the extension takes other requests.
        struct
        {
            std::uint8_t major_opcode;
            std::uint8_t minor_opcode;
            std::uint16_t length;
            std::uint32_t major_version;
            std::uint32_t minor_version;
        } query{0, 0, 0, 1, 1};
        if (void* reply = send(&query, sizeof query, query_version, false)) {
            std::free(reply);
        } else {
            return;
        }
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(connection);
        usable = true;
        reader = std::thread([this] { read_events(); });
    }
    ~ScreenWatch()
    {
        if (reader.joinable()) {
            ending = true;
            mark();
            reader.join();
        }
        if (connection)
            xcb_disconnect(connection);
    }
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool is_usable() const { return usable; }

    // Forgets what was seen, before a program is started.
    void reset()
    {
        std::lock_guard lock(mutex);
        first_map = -1;
        last_draw = -1;
    }
    // The monotonic nanoseconds of the first map of a top-level window since reset(); -1 when none.
    std::int64_t first_mapped() const
    {
        std::lock_guard lock(mutex);
        return first_map;
    }
    // The monotonic nanoseconds of the last drawing into a top-level window since reset(); -1 when
    // none was seen.
    std::int64_t last_drawn() const
    {
        std::lock_guard lock(mutex);
        return last_draw;
    }
    // Waits (at most a second) until every event the server sent before now has been read: a
    // message of our own to the root window comes back after them.
    void catch_up()
    {
        const std::uint32_t wanted = mark();
        for (int i = 0; i < 1000 && marks_seen.load() < wanted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    static constexpr std::uint8_t query_version = 0;
    static constexpr std::uint8_t create = 1;
    static constexpr std::uint8_t report_raw_rectangles = 0;

    static std::int64_t now_ns()
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    // Sends one request of the damage extension; its reply (to free) when it has one, else a
    // non-null dummy once sent.
    void* send(void* request, std::size_t bytes, std::uint8_t opcode, bool is_void)
    {
        iovec parts[2] = {{request, bytes}, {nullptr, 0}};
        const xcb_protocol_request_t what{1, &extension, opcode, std::uint8_t(is_void ? 1 : 0)};
        const unsigned int sequence =
            xcb_send_request(connection, is_void ? 0 : XCB_REQUEST_CHECKED, parts + 0, &what);
        if (is_void)
            return this;
        xcb_generic_error_t* error = nullptr;
        void* reply = xcb_wait_for_reply(connection, sequence, &error);
        std::free(error);
        return reply;
    }

    // Sends the root window a message that comes back to the reader; its number.
    std::uint32_t mark()
    {
        const std::uint32_t number = ++marks_sent;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = root;
        message.type = XCB_ATOM_NONE;
        message.data.data32[0] = number;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
        return number;
    }

    void watch_drawing(xcb_window_t window)
    {
        struct
        {
            std::uint8_t major_opcode;
            std::uint8_t minor_opcode;
            std::uint16_t length;
            std::uint32_t damage;
            std::uint32_t drawable;
            std::uint8_t level;
            std::uint8_t pad[3];
        } request{0, 0, 0, xcb_generate_id(connection), window, report_raw_rectangles, {}};
        send(&request, sizeof request, create, true);
        xcb_flush(connection);
    }

    void read_events()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
            const std::int64_t at = now_ns();
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                watch_drawing(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
                std::lock_guard lock(mutex);
                if (first_map < 0)
                    first_map = at;
            } else if (type == first_event) {
                std::lock_guard lock(mutex);
                last_draw = at;
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->window == root)
                    marks_seen = std::max(marks_seen.load(), message->data.data32[0]);
            }
            std::free(event);
            if (ending && marks_seen.load() == marks_sent.load())
                break;
        }
    }

    xcb_extension_t extension{"DAMAGE", 0};
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    std::uint8_t first_event = 0;
    bool usable = false;
    std::atomic<bool> ending{false};
    std::atomic<std::uint32_t> marks_sent{0};
    std::atomic<std::uint32_t> marks_seen{0};
    mutable std::mutex mutex;
    std::int64_t first_map = -1;
    std::int64_t last_draw = -1;
    std::thread reader;
};
