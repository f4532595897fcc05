/*
 * Keeps a draft profile while the user drags marks over the mirrored picture, and turns it into a
 * profile file on save. start() copies the profile in use into the draft; from then until end(),
 * Calibration::profile() hands out the draft instead of the stored profile. drag() runs each new
 * position through Calibrate::moved(), and tryOut() plays the gesture of the handle touched last.
 * Saving goes through askName() and then save(), which ends the calibration only once the file is
 * written; cancel() ends it with nothing written.
 */
#include "Calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Actions.h"
#include "Context.h"
#include "KeyTap.h"
#include "Mirror.h"
#include "Profiles.h"

namespace zembrin {

using platform::Point;
using platform::Rect;

namespace Calibrate {

const char* label(Handle handle) {
    switch (handle) {
        case Handle::play: return "播放/暂停";
        case Handle::clean: return "清屏";
        case Handle::hold: return "长按倍速";
        case Handle::bar: return "进度条";
        case Handle::barLeft: return "进度条左端";
        case Handle::barRight: return "进度条右端";
        case Handle::swipeStart: return "下一集 起点";
        case Handle::swipeEnd: return "下一集 终点";
    }
    return "";
}

Point where(const Touch::Marks& marks, Handle handle) {
    switch (handle) {
        case Handle::play: return marks.play;
        case Handle::clean: return marks.clean;
        case Handle::hold: return marks.hold;
        case Handle::bar: return marks.seekForward.from;  // where a seek presses
        case Handle::barLeft: return marks.barLeft;
        case Handle::barRight: return marks.barRight;
        case Handle::swipeStart: return marks.next.from;
        case Handle::swipeEnd: return marks.next.to;
    }
    return {};
}

namespace {
// Rounds to the grid first, then clamps: 0.123456 becomes 1235 / 10000 = 0.1235, and a drop beyond
// the edge at 1.2 becomes 1.
double fraction(double v) { return std::clamp(std::round(v * steps) / steps, 0.0, 1.0); }
}  // namespace

// An empty picture or a non-finite point leaves the profile as it was; the size test is written as
// a negated "> 0" so that a NaN size is refused as well. Otherwise the point becomes a fraction of
// the picture: x = 150 on a picture starting at 100 and 200 wide gives 0.25.
AppProfile moved(AppProfile p, Handle handle, const Rect& picture, Point at) {
    if (!(picture.width() > 0 && picture.height() > 0) || !std::isfinite(at.x) || !std::isfinite(at.y)) return p;
    const Point f{fraction((at.x - picture.minX()) / picture.width()),
                  fraction((at.y - picture.minY()) / picture.height())};
    // The next episode's swipe goes up from swipeStart, or (nextDirection 1) down from its mirror image:
    // measured from that side, both work alike.
    const double u = p.nextDirection > 0 ? fraction(1 - f.y) : f.y;
    switch (handle) {
        case Handle::play: p.playPoint = f; break;
        case Handle::clean: p.cleanPoint = f; break;
        case Handle::hold: p.holdPoint = f; break;
        case Handle::bar: p.barY = f.y; break;
        case Handle::barLeft:
            p.barY = f.y;
            // Dragged past its limit, the end stops short of the other one: with barRight at 0.9,
            // a drop at 0.95 gives 0.85.
            p.barLeft = std::min(f.x, fraction(p.barRight - minBarWidth));
            break;
        case Handle::barRight:
            p.barY = f.y;
            p.barRight = std::max(f.x, fraction(p.barLeft + minBarWidth));
            break;
        case Handle::swipeStart: {
            // The old end must be worked out before swipeStart is overwritten. From start 0.8 and
            // travel 0.5 the end is 0.3; dragging the start to 0.7 leaves a travel of 0.4. A start
            // dragged beyond the end gives a negative difference, which fraction() turns into 0.
            const double end = p.swipeStart.y - p.swipeTravel;
            p.swipeStart = {f.x, u};
            p.swipeTravel = fraction(u - end);
            break;
        }
        // Only the height counts, the sideways position is dropped: with the start at 0.8, an end
        // at 0.25 gives a travel of 0.55, and an end on the wrong side of the start gives 0.
        case Handle::swipeEnd: p.swipeTravel = fraction(p.swipeStart.y - u); break;
    }
    return p;
}

bool broken(const AppProfile& profile, Handle handle) {
    if (handle != Handle::swipeStart && handle != Handle::swipeEnd) return false;
    const auto problem = Touch::flingProblem(profile);
    if (!problem) return false;
    const std::string_view field = problem->field;
    if (field == "swipeTravel") return handle == Handle::swipeEnd;
    if (field == "swipeStart") return handle == Handle::swipeStart;
    return true;  // the timing: the whole swipe
}

// Whatever is not copied here, nextDirection for one, keeps the base's value.
AppProfile placed(AppProfile base, const AppProfile& draft) {
    base.playPoint = draft.playPoint;
    base.cleanPoint = draft.cleanPoint;
    base.holdPoint = draft.holdPoint;
    base.barY = draft.barY;
    base.barLeft = draft.barLeft;
    base.barRight = draft.barRight;
    base.swipeStart = draft.swipeStart;
    base.swipeTravel = draft.swipeTravel;
    return base;
}

}  // namespace Calibrate

// ------------------------------------------------------------------ service

Calibration& Calibration::shared() { return Context::current().service<Calibration>(); }

// The result is a reference, not a snapshot: one taken while calibrating names the draft itself,
// so later drags show through it, and it still names the draft after end(). Call again after a
// start or an end.
const AppProfile& Calibration::profile() {
    const Calibration& calibration = shared();
    return calibration.active_ ? calibration.draft_ : Settings::shared().profile;
}

void Calibration::say(const std::string& message) {
    if (report)
        report(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

void Calibration::complain(const std::string& message) {
    notifyWillChange();
    message_ = message;
    say("Zembrin: " + message);
}

// A second call while active returns true and keeps the draft with its drags. The front state is
// refreshed first, so the test doesn't rest on an older reading.
bool Calibration::start() {
    if (active_) return true;
    MirrorState::shared().refresh();
    if (!MirrorState::shared().isFront || !Mirror::locate()) {
        say("Zembrin: no mirroring window is in front; bring it forward, then start calibrating again.");
        return false;
    }
    notifyWillChange();
    // The draft has to be in place before the overlay is repositioned below, because profile()
    // already answers with it.
    active_ = true;
    draft_ = Settings::shared().profile;
    origin_ = Profiles::shared().inUse();
    current_ = Handle::play;
    message_.clear();
    asking_ = false;
    KeyTap::shared().reset();  // a key held now began under the old points
    TouchPoints::shared().reposition();
    return true;
}

std::string Calibration::suggestedName() const {
    return origin_ == Profiles::builtInName ? std::string(defaultName) : origin_;
}

void Calibration::drag(Handle handle, Point at) {
    if (!active_) return;
    const Rect picture = TouchPoints::shared().picture.get();
    AppProfile next = Calibrate::moved(draft_, handle, picture, at);
    // Drags that round to the same grid point notify nobody. Touching another handle without
    // moving it still goes on, since that changes what tryOut() plays.
    if (next == draft_ && current_ == handle) return;
    notifyWillChange();
    draft_ = std::move(next);
    current_ = handle;
    message_.clear();
}

bool Calibration::allowsSwipe() {
    if (!active_) return true;
    if (auto problem = Touch::flingProblem(draft_)) {
        complain(std::string("the swipe cannot turn a page: ") + problem->field + " " + problem->what);
        return false;
    }
    return true;
}

void Calibration::tryOut() {
    if (!active_) return;
    Actions& actions = Actions::shared();
    switch (current_) {
        case Handle::play: Remote::perform(PadKey::play); break;
        case Handle::clean: Remote::perform(PadKey::clearScreen); break;
        case Handle::hold: {
            actions.holdStart();
            // The lift comes a second later, by which time the engine may be gone; a weak pointer
            // lets the callback do nothing then.
            std::weak_ptr<Actions> weak = Context::current().weak<Actions>();
            os().loop.after(holdTrial, [weak] {
                if (auto held = weak.lock()) held->holdEnd();
            });
            break;
        }
        case Handle::bar:
        case Handle::barLeft:
        case Handle::barRight: Remote::perform(PadKey::right); break;
        case Handle::swipeStart:
        case Handle::swipeEnd:
            if (allowsSwipe()) Remote::perform(PadKey::down);
            break;
    }
}

// The draft and the file store are checked before the question opens, so a refusal leaves asking_
// false and the user sees the reason instead of a name prompt.
void Calibration::askName() {
    if (!active_ || asking_) return;
    if (auto problem = Touch::flingProblem(draft_))
        return complain(std::string("cannot save: the swipe cannot turn a page: ") + problem->field + " " +
                        problem->what);
    if (!os().profileFiles) return complain("cannot save: this run keeps no profile files");
    notifyWillChange();
    asking_ = true;
    ++question_;
}

void Calibration::declineName() {
    if (!asking_) return;
    notifyWillChange();
    asking_ = false;
}

// The question is closed first, so each failure below returns to an open calibration with its
// draft intact and askName() can ask again.
bool Calibration::save(const std::string& name) {
    if (!active_) return false;
    if (asking_) {
        notifyWillChange();
        asking_ = false;
    }
    auto* files = os().profileFiles;
    if (!files) {
        complain("cannot save: this run keeps no profile files");
        return false;
    }
    if (name == Profiles::builtInName || !ProfileFile::isName(name)) {
        complain("\"" + name +
                 "\" cannot name a profile: use letters, digits, '-', '_' and '.', at most 64 bytes, not starting "
                 "with '.' or '-'");
        return false;
    }
    // The fields the file it came from sets stay as they were; the command line's choices are this run's only.
    AppProfile base = AppProfile::builtIn();
    // If the original file no longer loads, the base stays the built-in profile.
    if (origin_ != Profiles::builtInName)
        if (auto loaded = ProfileFile::load(*files, origin_); loaded.profile) base = *loaded.profile;
    const AppProfile saved = Calibrate::placed(base, draft_);
    // Passing this test in askName() is not enough: there the draft was judged, while here its
    // points are joined to the base's other fields, which can differ from the draft's.
    if (auto problem = Touch::flingProblem(saved)) {
        complain(std::string("cannot save: the swipe cannot turn a page: ") + problem->field + " " + problem->what);
        return false;
    }
    const std::string from = origin_ == Profiles::builtInName ? "the built-in profile" : "profile " + origin_;
    const std::string text = ProfileFile::format(saved, AppProfile::builtIn(),
                                                 "Calibrated on the phone with Zembrin (校准触点…), starting from " +
                                                     from + "; fields left out keep the built-in values.");
    // The text is parsed back before anything is written, so a profile that cannot be read never
    // replaces a file.
    if (auto problem = ProfileFile::parse(text, AppProfile::builtIn()).problem) {
        complain("cannot save: the profile would not read back (" + problem->describe() + ")");
        return false;
    }
    if (auto why = files->write(name, text)) {
        complain("could not save " + files->pathOf(name) + ": " + *why +
                 ". Nothing is lost: free some space or choose another name, then save again.");
        return false;
    }
    end();
    Profiles::shared().choose(name);
    say("Zembrin: saved " + files->pathOf(name) + "; it is the profile in use now.");
    return true;
}

void Calibration::cancel() {
    if (active_) end();
}

// active_ must be false before the overlay is repositioned, or profile() would still give the
// draft. No setting changes here, yet the settings' observers are notified because the points that
// profile() returns have switched source.
void Calibration::end() {
    notifyWillChange();
    active_ = false;
    asking_ = false;
    message_.clear();
    KeyTap::shared().reset();  // nothing held goes on at the draft's points
    // The marks go back to the profile in use; the overlay stays only if the user shows the marks.
    Settings::shared().notifyWillChange();
    TouchPoints::shared().reposition();
}

}  // namespace zembrin
