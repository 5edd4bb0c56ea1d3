// The desktop's windows and messages (platform/desktop.h) on X11 with Xlib.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's macro Status (int) would stand for the program's Status class.
#undef Status

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/encoding.h"

namespace {

// A connection of our own to the display named by DISPLAY, opened on first
// use and opened anew when DISPLAY names another one.
Display* Connection() {
  static Display* display = nullptr;
  static std::string opened_name;
  const char* env = std::getenv("DISPLAY");
  std::string name = env ? env : "";
  if (display && name == opened_name) return display;
  if (display) XCloseDisplay(display);
  opened_name = name;
  display = name.empty() ? nullptr : XOpenDisplay(name.c_str());
  return display;
}

Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

bool HasProperty(Display* d, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  int rc = XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data);
  if (data) XFree(data);
  return rc == Success && type != None;
}

bool IsMapped(Display* d, Window w) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
}

// The client window inside a window manager's frame: the first one carrying WM_STATE.
Window FindClient(Display* d, Window w, Atom wm_state, int depth) {
  if (HasProperty(d, w, wm_state)) return w;
  if (depth > 4) return None;
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (XQueryTree(d, w, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && found == None; ++i) found = FindClient(d, children[i], wm_state, depth + 1);
    if (children) XFree(children);
  }
  return found;
}

// Xlib's default error handler ends the program. Windows come and go between
// two requests (a client closes, a window manager leaves its check window
// behind), so errors are ignored while this lives; requests then just fail.
class IgnoreErrors {
 public:
  explicit IgnoreErrors(Display* d) : d_(d) {
    XSync(d_, False);
    previous_ = XSetErrorHandler(&Ignore);
  }
  ~IgnoreErrors() {
    XSync(d_, False);
    XSetErrorHandler(previous_);
  }
  IgnoreErrors(const IgnoreErrors&) = delete;
  IgnoreErrors& operator=(const IgnoreErrors&) = delete;

 private:
  static int Ignore(Display*, XErrorEvent*) { return 0; }
  Display* d_;
  XErrorHandler previous_;
};

// The window that a WINDOW property names, or None.
Window WindowProperty(Display* d, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = None;
  if (XGetWindowProperty(d, w, property, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && items == 1) {
    named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return named;
}

// A window manager runs while the check window it names on the root exists and names itself.
bool WindowManagerRuns(Display* d, Window root) {
  Atom check = Intern(d, "_NET_SUPPORTING_WM_CHECK");
  Window named = WindowProperty(d, root, check);
  return named != None && WindowProperty(d, named, check) == named;
}

std::optional<std::vector<WindowHandle>> ClientList(Display* d, Window root) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::vector<WindowHandle>> clients;
  if (XGetWindowProperty(d, root, Intern(d, "_NET_CLIENT_LIST"), 0, 1 << 16, False, XA_WINDOW, &type, &format, &items,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32) {
    auto* list = reinterpret_cast<unsigned long*>(data);
    clients.emplace(list, list + items);
  }
  if (data) XFree(data);
  return clients;
}

// Without a window manager: the root's viewable children, or the client window inside each frame.
std::vector<WindowHandle> MappedChildren(Display* d, Window root) {
  std::vector<WindowHandle> windows;
  Atom wm_state = Intern(d, "WM_STATE");
  Window root_return = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, root, &root_return, &parent, &children, &count)) return windows;
  for (unsigned int i = 0; i < count; ++i) {
    if (!IsMapped(d, children[i])) continue;
    Window client = FindClient(d, children[i], wm_state, 0);
    windows.push_back(client != None ? client : children[i]);
  }
  if (children) XFree(children);
  return windows;
}

Text ToWindowText(const std::string& utf8) { return CutToWindowTextLimit(Utf8ToGbk(utf8)); }

}  // namespace

std::vector<WindowHandle> EnumTopLevelWindows() {
  Display* d = Connection();
  if (!d) return {};
  IgnoreErrors ignore(d);
  Window root = DefaultRootWindow(d);
  // A window manager that has exited can leave its client list behind, stale
  // and often empty: it is trusted only while the manager answers its check.
  if (WindowManagerRuns(d, root)) {
    if (std::optional<std::vector<WindowHandle>> clients = ClientList(d, root)) return *clients;
  }
  return MappedChildren(d, root);
}

Text GetWindowTitle(WindowHandle window) {
  Display* d = Connection();
  if (!d || window == 0) return {};
  IgnoreErrors ignore(d);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, Intern(d, "_NET_WM_NAME"), 0, 1 << 14, False, Intern(d, "UTF8_STRING"), &type,
                         &format, &items, &after, &data) == Success &&
      data && format == 8) {
    std::string utf8(reinterpret_cast<char*>(data), items);
    XFree(data);
    return ToWindowText(utf8);
  }
  if (data) XFree(data);
  XTextProperty property{};
  if (!XGetWMName(d, window, &property) || !property.value) return {};
  std::string utf8;
  char** list = nullptr;
  int n = 0;
  if (Xutf8TextPropertyToTextList(d, &property, &list, &n) >= Success && list) {
    if (n > 0 && list[0]) utf8 = list[0];
    XFreeStringList(list);
  }
  XFree(property.value);
  return ToWindowText(utf8);
}

Text GetWindowClass(WindowHandle window) {
  Display* d = Connection();
  if (!d || window == 0) return {};
  IgnoreErrors ignore(d);
  XClassHint hint{};
  if (!XGetClassHint(d, window, &hint)) return {};
  std::string cls = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return ToWindowText(cls);
}

uint32_t RegisterDesktopMessage(const Text& name) {
  Display* d = Connection();
  if (!d) return 0;
  return static_cast<uint32_t>(Intern(d, GbkToUtf8(name).c_str()));
}

Status PostWindowMessage(WindowHandle window, uint32_t message, int64_t wparam, int64_t lparam) {
  const std::string subject = "window " + std::to_string(window);
  Display* d = Connection();
  if (!d) return Status::Failure(Status::Code::kOther, "no display", "post", subject);
  if (window == 0) return Status::Failure(Status::Code::kOther, "no window", "post", subject);
  if (message == 0) return Status::Failure(Status::Code::kOther, "the message has no number", "post", subject);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = message;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(wparam);
  event.xclient.data.l[1] = static_cast<long>(lparam);
  IgnoreErrors ignore(d);  // the window may be gone; its destructor also flushes the event
  // No event mask: the event goes to the client that created the window.
  if (XSendEvent(d, window, False, NoEventMask, &event) == 0) {
    return Status::Failure(Status::Code::kOther, "the event could not be sent", "post", subject);
  }
  return Status::Ok();
}
