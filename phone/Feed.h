// The player's state: which of the 30 episodes shows, whether it plays, where,
// how fast, and whether the screen is cleared. Time is given by the caller.
#pragma once

#include <string>

namespace phone {

struct State {
    int episode = 1;  // from 1
    bool playing = true;
    double position = 0;  // seconds into the episode
    int speed = 1;        // 1 or 2
    bool clear = false;
};

/// One state line: {"episode":N,"playing":B,"position":S,"speed":1|2,"clear":B}, position to the hundredth.
std::string toJson(const State& state);

class Feed {
public:
    static constexpr int episodeCount = 30;
    static constexpr double episodeSecs = 38;

    explicit Feed(double now) : since_(now) {}

    /// The state at `now`: the position runs while playing and loops at the episode's end.
    State at(double now) const;

    void setPlaying(bool playing, double now);
    void setSpeed(int speed, double now);
    void setClear(bool clear) { base_.clear = clear; }
    /// Shows an episode (1…30) from its start, playing at 1×.
    void show(int episode, double now);
    /// Moves within the episode, clamped to it.
    void seekTo(double position, double now);

private:
    void settle(double now);

    State base_;    // as it was at since_
    double since_;  // when base_ was taken
};

}  // namespace phone
