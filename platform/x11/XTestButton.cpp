#include "platform/x11/XTestButton.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace x11 {

namespace {

/// The XTest device attached to this connection's pointer (the one its XTest input goes through), or 0.
int xtestPointer(Display* display) {
    int pointer = 0;
    if (!XIGetClientPointer(display, None, &pointer)) {
        // None chosen yet: the server gives a connection its pointer at its first pointer request
        // (as it would for the XTest release); asking where the pointer is makes it choose.
        Window root, child;
        int x, y, windowX, windowY;
        unsigned mask;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
        XIGetClientPointer(display, None, &pointer);
    }
    if (!pointer) return 0;
    const Atom marked = XInternAtom(display, "XTEST Device", True);  // the server's mark on its XTest devices
    if (marked == None) return 0;
    int count = 0, found = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count && !found; ++i) {
        if (devices[i].use != XISlavePointer || devices[i].attachment != pointer) continue;
        int properties = 0;
        Atom* names = XIListProperties(display, devices[i].deviceid, &properties);
        if (names && std::find(names, names + properties, marked) != names + properties) found = devices[i].deviceid;
        if (names) XFree(names);
    }
    if (devices) XIFreeDeviceInfo(devices);
    return found;
}

}  // namespace

bool xtestButtonDown(Display* display, unsigned button) {
    const int device = xtestPointer(display);
    if (!device) return false;
    int count = 0;
    bool down = false;
    XIDeviceInfo* info = XIQueryDevice(display, device, &count);
    for (int c = 0; info && count > 0 && c < info->num_classes; ++c) {
        if (info->classes[c]->type != XIButtonClass) continue;
        const auto* buttons = reinterpret_cast<const XIButtonClassInfo*>(info->classes[c]);
        const int bit = static_cast<int>(button);
        down = bit < buttons->state.mask_len * 8 && XIMaskIsSet(buttons->state.mask, bit);
    }
    if (info) XIFreeDeviceInfo(info);
    return down;
}

bool liftXTestButton(Display* display, unsigned button) {
    if (!xtestButtonDown(display, button)) return false;
    // Asked first although a blind release would do no harm: the server drops an XTest release of a
    // button the XTest device does not hold, even while a mouse on the same pointer holds it (Xvfb 21.1).
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
    return true;
}

}  // namespace x11
