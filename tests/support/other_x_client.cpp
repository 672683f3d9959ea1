/*
 * Acts on a display's windows over an X connection of its own, held in m_x from constructor to
 * destructor. Each request is followed at once by a wait for its reply or error, so a result
 * reflects what the server has already processed. The window search walks down from the root, then
 * filters by process and visibility; the titles build on the ids it finds. Without a connection,
 * methods return false or something empty.
 */
#include "support/other_x_client.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tolvek::test {

namespace {

// xcb hands out replies as malloc memory that the caller must free; this deleter does so on every
// return path.
struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atom(xcb_connection_t *x, const char *name)
{
    // The 1 means "only if it exists": a name that nobody has interned yields XCB_ATOM_NONE
    // instead of a new atom.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The windows below `window` down to the clients inside a window manager's frames.
void collect(xcb_connection_t *x, xcb_window_t window, int depth, QList<xcb_window_t> &windows)
{
    // A window can vanish between being listed and being queried; it then has no reply, and only
    // its subtree is skipped.
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr));
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        windows << children[i];
        // With depth 3, children, grandchildren and great-grandchildren are listed, each parent
        // before its own children.
        if (depth > 1)
            collect(x, children[i], depth - 1, windows);
    }
}

} // namespace

OtherXClient::OtherXClient()
{
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, which still has to be disconnected. m_x then
    // stays null, the mark the other methods test.
    if (xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        return;
    }
    m_x = x;
}

OtherXClient::~OtherXClient()
{
    if (m_x)
        xcb_disconnect(m_x);
}

bool OtherXClient::destroyWindow(std::uint32_t window)
{
    if (!m_x)
        return false;
    // The check waits for the server's answer, so an unknown window gives false here rather than
    // an error later.
    xcb_generic_error_t *error = xcb_request_check(m_x, xcb_destroy_window_checked(m_x, window));
    std::free(error);
    return error == nullptr;
}

bool OtherXClient::killClient(std::uint32_t window)
{
    if (!m_x)
        return false;
    // Any resource of the client identifies it. Zero is no window here: the protocol reads it as
    // AllTemporary.
    xcb_generic_error_t *error = xcb_request_check(m_x, xcb_kill_client_checked(m_x, window));
    std::free(error);
    return error == nullptr;
}

bool OtherXClient::pressKey(std::uint32_t window, std::uint32_t keysym)
{
    if (!m_x)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(m_x);
    // Both ends count: keycodes 8 to 255 make 248, which still fits the uint8_t of the request.
    const int codes = setup->max_keycode - setup->min_keycode + 1;
    const Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        m_x, xcb_get_keyboard_mapping(m_x, setup->min_keycode, uint8_t(codes)), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return false;
    // The key whose first level gives the keysym, as the display's keyboard is laid out.
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    xcb_keycode_t key = 0;
    // The table has one row per keycode. With 7 keysyms each and a minimum of 8, i = 1 reads index
    // 7 and gives key 9. Zero can mean "not found" because keycodes start at 8.
    for (int i = 0; i < codes && !key; ++i)
        if (keysyms[i * mapping->keysyms_per_keycode] == keysym)
            key = xcb_keycode_t(setup->min_keycode + i);
    if (!key)
        return false;
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        // Zeroed fields leave the modifier state empty and the child window none.
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = key;
        event.time = XCB_CURRENT_TIME;
        event.root = xcb_setup_roots_iterator(setup).data->root;
        event.event = window;
        event.same_screen = 1;
        // An X event is 32 bytes on the wire, and xcb reads that many from the pointer.
        char raw[32] = {};
        static_assert(sizeof(event) == sizeof(raw));
        std::memcpy(raw, &event, sizeof(raw));
        // Without an event mask the event goes to the client that made the window.
        xcb_generic_error_t *error =
            xcb_request_check(m_x, xcb_send_event_checked(m_x, 0, window, XCB_EVENT_MASK_NO_EVENT, raw));
        std::free(error);
        if (error)
            return false;
    }
    return true;
}

QList<std::uint32_t> OtherXClient::shownWindowIds(qint64 pid)
{
    QList<std::uint32_t> shown;
    if (!m_x)
        return shown;
    const xcb_atom_t pidAtom = atom(m_x, "_NET_WM_PID");
    QList<xcb_window_t> windows;
    collect(m_x, xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root, 3, windows);
    for (const xcb_window_t window : std::as_const(windows)) {
        const Reply<xcb_get_property_reply_t> owner(
            xcb_get_property_reply(m_x, xcb_get_property(m_x, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // The length is tested before the value is read, since a missing property or one of
        // another type comes back empty.
        if (!owner || xcb_get_property_value_length(owner.get()) != 4 ||
            *static_cast<const uint32_t *>(xcb_get_property_value(owner.get())) != uint32_t(pid))
            continue;
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_x, xcb_get_window_attributes(m_x, window), nullptr));
        // Viewable also requires mapped ancestors, so a client inside an unmapped frame is left
        // out.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown << window;
    }
    return shown;
}

QStringList OtherXClient::shownWindows(qint64 pid)
{
    QStringList titles;
    if (!m_x)
        return titles;
    const xcb_atom_t nameAtom = atom(m_x, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(m_x, "UTF8_STRING");
    for (const std::uint32_t window : shownWindowIds(pid)) {
        // The length counts 32-bit units, so at most 1024 bytes of a title are read. A failed read
        // still adds an empty entry, keeping titles in step with ids.
        const Reply<xcb_get_property_reply_t> name(
            xcb_get_property_reply(m_x, xcb_get_property(m_x, 0, window, nameAtom, utf8, 0, 256), nullptr));
        titles << (name ? QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name.get())),
                                            xcb_get_property_value_length(name.get()))
                        : QString());
    }
    return titles;
}

QImage OtherXClient::screenPicture()
{
    if (!m_x)
        return {};
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
    const Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(m_x,
                            xcb_get_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                                          screen->height_in_pixels, ~0u),
                            nullptr));
    // A screen of 24 bits a pixel is sent with 32: the layout of Qt's RGB32.
    const int bytes = image ? xcb_get_image_data_length(image.get()) : 0;
    // A failed read counts as 0 bytes. At 1280 x 800, 4096000 bytes are expected; a 16-bit screen
    // sends half and is refused.
    if (bytes != screen->width_in_pixels * screen->height_in_pixels * 4)
        return {};
    // QImage only wraps the reply's buffer, which is freed on return, so the copy must be made
    // first.
    return QImage(xcb_get_image_data(image.get()), screen->width_in_pixels, screen->height_in_pixels,
                  QImage::Format_RGB32)
        .copy();
}

} // namespace tolvek::test
