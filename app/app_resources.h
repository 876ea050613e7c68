#pragma once
// The application's pictures, drawn from SVG sources (resources/) at the
// sizes the frames use: the main window icon (48, 32 and 16 pixels), the
// child window icon (32 and 16) and the toolbar images (65 x 35 each).

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

inline constexpr QSize kToolbarImageSize(65, 35);

// Registers the resource block compiled into the application library; safe
// to call any number of times.
void InitAppResources();

QIcon LoadMainIcon();
QIcon LoadChildIcon();
// The toolbar image for a command (57601, 131, 132, 135, 138); null if none.
QPixmap LoadToolbarImage(int commandId);

// An SVG file drawn at size, transparent around the drawing.
QPixmap RenderSvg(const QString& path, const QSize& size);
