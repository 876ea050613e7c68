#pragma once
// The application's pictures, drawn from SVG sources (resources/) at the
// size and device pixel ratio each use asks for: the main window icon, the
// child window icon and the toolbar images (65 x 35 logical pixels each).

#include <QIcon>
#include <QSize>
#include <QString>

inline constexpr QSize kToolbarImageSize(65, 35);

// Registers the resource block compiled into the application library; safe
// to call any number of times.
void InitAppResources();

QIcon LoadMainIcon();
QIcon LoadChildIcon();
// The toolbar image for a command (57601, 131, 132, 135, 138); null if none.
QIcon LoadToolbarImage(int commandId);
