#pragma once
// Started without a display, Qt's X11 and Wayland platforms abort the program
// with a message about reinstalling it. Before QApplication is made, this says
// whether the platform Qt will use has the display server it needs; a
// platform that needs none (offscreen, vnc, linuxfb, eglfs, ...) always has.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// arguments: the whole command line (its -platform option counts before
// QT_QPA_PLATFORM); environment: DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM.
bool DisplayMissing(const QStringList& arguments, const QProcessEnvironment& environment);

// What the program prints to standard error then, before it exits with 1.
QString NoDisplayMessage();
