/*
 * Reads the Caps, Num and Scroll Lock states from XKB when built with it and running on the xcb
 * platform; otherwise it gives no answer. The indicator functions turn a state into the text of
 * pane 0, 1 or 2.
 */
#include "app/lock_keys.h"

#include <QGuiApplication>

#if TAVRISK_HAVE_XKB
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace {
#if TAVRISK_HAVE_XKB
std::optional<LockKeyState> QueryXkb()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    // Named indicators: their numbering differs between keymaps, their names do not.
    auto indicator = [display](const char* name, bool& on) {
        const Atom atom = XInternAtom(display, name, True);
        // Asked with only-if-exists set to True, XInternAtom yields 0 for an unknown name, so an
        // indicator this display lacks is skipped.
        if (atom == 0)
            return false;
        Bool state = 0;
        if (!XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr))
            return false;
        on = state != 0;
        return true;
    };
    LockKeyState keys;
    const bool caps = indicator("Caps Lock", keys.capsLock);
    const bool num = indicator("Num Lock", keys.numLock);
    const bool scroll = indicator("Scroll Lock", keys.scrollLock);
    // One readable indicator is enough to return a state; unreadable ones stay false.
    if (!caps && !num && !scroll)
        return std::nullopt;
    return keys;
}
#endif
} // namespace

std::optional<LockKeyState> QueryLockKeyState()
{
#if TAVRISK_HAVE_XKB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QueryXkb();
#endif
    return std::nullopt;
}

QString IndicatorName(int index)
{
    switch (index) {
    case 0: return QStringLiteral("CAP");
    case 1: return QStringLiteral("NUM");
    case 2: return QStringLiteral("SCRL");
    default: return {};
    }
}

QString IndicatorText(int index, const std::optional<LockKeyState>& state)
{
    if (!state)
        return {};
    // Index 2 carries its own test, so any index outside 0..2 yields false and a blank pane.
    const bool on = index == 0 ? state->capsLock : index == 1 ? state->numLock : index == 2 && state->scrollLock;
    return on ? IndicatorName(index) : QString();
}
