#pragma once
// The lock keys the status bar shows (CAP, NUM, SCRL). Under X11 they come
// from the XKB keyboard indicators; where the windowing system does not tell
// (Wayland, the offscreen platform), there is no answer and the panes stay
// blank rather than guess.

#include <QString>

#include <optional>

struct LockKeyState {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;

    bool operator==(const LockKeyState&) const = default;
};

// The current state, or nothing when it cannot be known here.
std::optional<LockKeyState> QueryLockKeyState();

inline constexpr int kIndicatorCount = 3;

// The fixed text of indicator pane 0..2: "CAP", "NUM", "SCRL".
QString IndicatorName(int index);
// What pane index shows for state: its name while the key is on, else blank.
QString IndicatorText(int index, const std::optional<LockKeyState>& state);
