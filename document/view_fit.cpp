#include "document/view_fit.h"

QSize FitPictureSize(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return {};
    // Both sides strictly smaller: a picture is never enlarged, and one exactly
    // as large as the area goes through the scaling branch below.
    if (clientWidth > pictureWidth && clientHeight > pictureHeight)
        return {pictureWidth, pictureHeight};

    // The ratio is rounded to single precision once; the quotient and the
    // product are then taken without rounding back to single precision (as
    // the original's floating-point unit did), so 400 / 1.3333334 stays
    // 299.99999 and truncates to 299 where a float quotient would round to 300.
    const float ratio = static_cast<float>(pictureWidth) / static_cast<float>(pictureHeight);
    const double exactRatio = static_cast<double>(ratio);
    int width = clientWidth;
    int height = static_cast<int>(static_cast<double>(clientWidth) / exactRatio);
    if (height > clientHeight) {
        height = clientHeight;
        width = static_cast<int>(static_cast<double>(clientHeight) * exactRatio);
    }
    return {width, height};
}
