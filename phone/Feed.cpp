/*
 * Keeps the player's state as a snapshot with the time it was taken, and works out the present
 * state when asked instead of ticking. Timed changes first settle the snapshot at their own time
 * and then alter it; otherwise a new speed or pause would also count for time already played.
 */
#include "Feed.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace phone {

std::string toJson(const State& s) {
    // to_chars: the numbers stay JSON whatever locale the toolkit has set.
    char position[32];
    auto end = std::to_chars(position, position + sizeof position, s.position, std::chars_format::fixed, 2).ptr;
    std::string line = "{\"episode\":" + std::to_string(s.episode);
    line += ",\"playing\":";
    line += s.playing ? "true" : "false";
    line += ",\"position\":";
    line.append(position, end);
    line += ",\"speed\":" + std::to_string(s.speed);
    line += ",\"clear\":";
    line += s.clear ? "true" : "false";
    line += "}";
    return line;
}

State Feed::at(double now) const {
    State s = base_;
    if (s.playing && now > since_) {
        // From position 30 at double speed, 5 s later gives 40, which wraps to 2. A time before
        // the snapshot leaves the position as it was.
        s.position += (now - since_) * s.speed;
        // The end of an episode starts it again; only a gesture changes the episode.
        if (s.position >= episodeSecs) s.position = std::fmod(s.position, episodeSecs);
    }
    return s;
}

void Feed::settle(double now) {
    base_ = at(now);
    since_ = now;
}

void Feed::setPlaying(bool playing, double now) {
    settle(now);
    base_.playing = playing;
}

void Feed::setSpeed(int speed, double now) {
    settle(now);
    base_.speed = speed;
}

void Feed::show(int episode, double now) {
    settle(now);
    // Asking for episode 31 shows 30, again from its start.
    base_.episode = std::clamp(episode, 1, episodeCount);
    base_.position = 0;
    base_.playing = true;
    base_.speed = 1;
}

void Feed::seekTo(double position, double now) {
    settle(now);
    base_.position = std::clamp(position, 0.0, episodeSecs);
}

}  // namespace phone
