// Lifting a button left down on the XTest pointer, against a private Xvfb: only a
// button that the XTest device itself holds goes up, never one a mouse holds.
#include <gtest/gtest.h>

#include "platform/x11/XTestButton.h"

#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "XServer.h"

namespace {

// Who holds the button: no one, a client that pressed it through XTest and then disconnected, or
// the server's mouse device.
enum class Holder { nobody, goneClient, mouse };

struct Case {
    const char* name;
    Holder holder;
    unsigned button;  // the button held
    bool lifted;      // whether button 1 is lifted
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Every case gets its own connection and window on the server that main started. The server's
// button state outlasts a case, so the test must release whatever it pressed.
class LiftXTestButton : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 400, 400, 0, 0, 0);
        XSelectInput(d, window, ButtonPressMask | ButtonReleaseMask);
        XMapWindow(d, window);
        // Puts the pointer inside the window, so button events are reported there. Screen -1 means
        // the current one; the last argument is a delay, and CurrentTime is 0, so there is none.
        XTestFakeMotionEvent(d, -1, 100, 100, CurrentTime);
        XSync(d, False);
    }
    void TearDown() override {
        XDestroyWindow(d, window);
        XCloseDisplay(d);
    }

    /// The server's own mouse: a slave pointer that is not an XTest device.
    XDevice* openMouse() {
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(d, XIAllDevices, &count);
        // 0 can mean "none found": XInput2 reserves that id for XIAllDevices.
        int id = 0;
        for (int i = 0; i < count && !id; ++i)
            if (devices[i].use == XISlavePointer && std::string(devices[i].name).find("XTEST") == std::string::npos)
                id = devices[i].deviceid;
        XIFreeDeviceInfo(devices);
        // The XTest device calls take an XInput 1 XDevice, so the id found through XInput2 is
        // opened that way. The caller closes it.
        return id ? XOpenDevice(d, static_cast<XID>(id)) : nullptr;
    }
    void mouseButton(XDevice* mouse, unsigned button, bool down) {
        int at[2] = {100, 100};
        XTestFakeDeviceButtonEvent(d, mouse, button, down, at, 2, CurrentTime);
        XSync(d, False);
    }
    /// The buttons released in the window since the last call.
    std::vector<unsigned> releases() {
        // The round trip brings in events the server has already sent; the loop then empties the
        // queue and drops whatever is not a release.
        XSync(d, False);
        std::vector<unsigned> got;
        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == ButtonRelease) got.push_back(event.xbutton.button);
        }
        return got;
    }
    /// As the guardian asks: on a connection that has made no request yet, so no pointer is chosen for it.
    static bool onAFreshConnection(bool (*ask)(Display*, unsigned), unsigned button) {
        Display* fresh = XOpenDisplay(nullptr);
        const bool answer = ask(fresh, button);
        XCloseDisplay(fresh);
        return answer;
    }
    // The core pointer's state, which shows a button held on the mouse as well as one held on the
    // XTest device. The mask carries modifier keys too.
    unsigned coreButtons() {
        Window root, child;
        int rx, ry, wx, wy;
        unsigned mask = 0;
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return mask;
    }

    Display* d = nullptr;
    Window window = 0;
};

TEST_P(LiftXTestButton, LiftsOnlyTheLeftButtonTheXTestDeviceHolds) {
    const Case c = GetParam();
    XDevice* mouse = nullptr;
    switch (c.holder) {
        case Holder::nobody: break;
        case Holder::goneClient: {
            Display* other = XOpenDisplay(nullptr);
            XTestFakeButtonEvent(other, c.button, True, CurrentTime);
            // The press must reach the server before the connection closes, as it has to outlive
            // this client.
            XSync(other, False);
            XCloseDisplay(other);
            break;
        }
        case Holder::mouse:
            mouse = openMouse();
            ASSERT_NE(mouse, nullptr);
            mouseButton(mouse, c.button, true);
            break;
    }
    XSync(d, False);
    // Proves the setup worked before anything is lifted. Button 3 gives Button1Mask << 2, which is
    // Button3Mask; with nobody holding, button is 0 and the shift would make no sense.
    if (c.holder != Holder::nobody) {
        ASSERT_TRUE(coreButtons() & (Button1Mask << (c.button - 1)));
    }
    EXPECT_EQ(onAFreshConnection(x11::xtestButtonDown, c.button), c.holder == Holder::goneClient)
        << "the XTest device's own state";
    // Discards earlier events, so the next call counts only releases caused by the lift.
    releases();

    EXPECT_EQ(onAFreshConnection(x11::liftXTestButton, Button1), c.lifted);
    EXPECT_EQ(releases(), c.lifted ? std::vector<unsigned>{Button1} : std::vector<unsigned>{});
    // Holds in all cases: button 1 was either lifted or never down on the XTest device.
    EXPECT_FALSE(onAFreshConnection(x11::xtestButtonDown, Button1));
    if (c.holder != Holder::nobody && !c.lifted) {
        EXPECT_TRUE(coreButtons() & (Button1Mask << (c.button - 1))) << "the button is still down";
    }

    // Let go of what the case held, on the device that holds it.
    if (mouse) {
        mouseButton(mouse, c.button, false);
        XCloseDevice(d, mouse);
    } else if (c.holder == Holder::goneClient && !c.lifted) {
        // The client that pressed is gone, but the XTest device is shared, so this connection can
        // release the button.
        XTestFakeButtonEvent(d, c.button, False, CurrentTime);
    }
    XSync(d, False);
    EXPECT_EQ(coreButtons() & (Button1Mask | Button2Mask | Button3Mask), 0u);
}

// The right-button case shows that only the button asked for is lifted, the mouse case that the
// same button on another device is left alone.
INSTANTIATE_TEST_SUITE_P(Holders, LiftXTestButton,
                         ::testing::Values(Case{"NothingDown", Holder::nobody, 0, false},
                                           Case{"LeftLeftByAClientThatIsGone", Holder::goneClient, 1, true},
                                           Case{"RightLeftByAClientThatIsGone", Holder::goneClient, 3, false},
                                           Case{"LeftHeldOnTheMouse", Holder::mouse, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Must exist before the tests run, because their XOpenDisplay(nullptr) reads the DISPLAY it
    // sets, and it stops Xvfb when main returns.
    testx::XServer server;
    // A failed start leaves DISPLAY as it was, so going on would press buttons on whatever display
    // the caller uses.
    if (!server.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
