#pragma once
// Where the view draws a picture: at the top-left, at its natural size when it
// fits with room to spare on both sides, else shrunk to the client width with
// the aspect ratio kept, or to the client height when that is still too tall.
// The arithmetic is the original program's to the pixel: the ratio is held in
// single precision and every quotient is truncated toward zero, so an 800 x
// 600 picture in a 400 x 400 area comes out 400 x 299.

#include <QSize>

// clientWidth/clientHeight: the view's client area; pictureWidth/Height: the
// decoded picture, both positive. Returns the destination size (may be empty
// when the client area is).
QSize FitPictureSize(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);
