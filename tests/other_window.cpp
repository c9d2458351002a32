// Another program's window for the screensaver tests, as a daemon or a
// widget toolkit makes one: a top-level window of WIDTH x HEIGHT with a
// child that always fills it, painted white by the server, whose number is
// printed on stdout. Runs until it is killed.
//   orbeline_other_window WIDTH HEIGHT
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: orbeline_other_window WIDTH HEIGHT\n", stderr);
    return 2;
  }
  const unsigned width = unsigned(std::atoi(argv[1])), height = unsigned(std::atoi(argv[2]));
  Display* x = XOpenDisplay(nullptr);
  if (!x) {
    std::fputs("orbeline_other_window: no X display\n", stderr);
    return 1;
  }
  const int screen = DefaultScreen(x);
  const Window top = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, width, height, 0, 0,
                                         BlackPixel(x, screen));
  const Window child = XCreateSimpleWindow(x, top, 0, 0, width, height, 0, 0, WhitePixel(x, screen));
  XStoreName(x, top, "orbeline_other_window");
  XSelectInput(x, top, StructureNotifyMask);
  XMapWindow(x, child);
  XMapWindow(x, top);
  XSync(x, False);
  std::printf("0x%lx 0x%lx\n", top, child);
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(x, &event);
    if (event.type == ConfigureNotify && event.xconfigure.window == top) {
      XResizeWindow(x, child, unsigned(event.xconfigure.width), unsigned(event.xconfigure.height));
      XFlush(x);
    }
  }
}
