// IsFrameChangeEvent (app/window_frame.h) on xcb: _NET_FRAME_EXTENTS changes.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>

#include "app/window_frame.h"

namespace {

// Interned on the first call and kept for the process; XCB_NONE is kept too when there is no X11
// application or no reply.
xcb_atom_t FrameExtentsAtom() {
  static const xcb_atom_t atom = [] {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return xcb_atom_t{XCB_NONE};
    xcb_connection_t* connection = x11->connection();
    static const char kName[] = "_NET_FRAME_EXTENTS";
    // The length leaves out the terminating NUL, and the 0 has the server create the atom if it
    // does not exist yet. The reply is the caller's to free.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    xcb_atom_t found = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return found;
  }();
  return atom;
}

}  // namespace

bool IsFrameChangeEvent(const QByteArray& event_type, const void* message) {
  if (event_type != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client, so 0x9C counts as 0x1C, a property change.
  if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  xcb_atom_t atom = reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom;
  return atom != XCB_NONE && atom == FrameExtentsAtom();
}
