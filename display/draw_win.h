// Composing the viewer's picture in the back buffer and putting it on screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "content/pictures/image_fitting.h"
#include "display/zoom_view.h"

namespace folvane {

// Draws the frame into the back buffer: active -1 decides from the active
// window, 0 and 1 force the look. In the rolled-up shape it also draws the
// strip's text and shows the result.
void drawFrame(int active);
void presentBackBuffer(HDC dc);
// Fills the content area with the image or the text and shows the whole
// back buffer on the window.
void renderContent();
// What an image decoded now is for: the content area and fit settings of
// the viewer as it is. Window thread.
DecodeTarget currentDecodeTarget();

// Zooming into the shown picture and panning it (window thread). The view
// holds for the picture shown under the fit it was made in: another
// picture, another fit or fitPictureAgain shows it fitted.
struct PictureZoom {
    ZoomView view;
    // What it was made for.
    std::string path;
    int32_t index = -1;
    int32_t fitImage = 0;
    int32_t keepRatio = 0;
};
// Zooms by steps (in when positive) around a point of the window in the
// content area and redraws; false when no picture is drawn there.
bool zoomPicture(PictureZoom& zoom, int steps, int x, int y);
void zoomPictureAtCentre(PictureZoom& zoom, int steps);
void panPicture(PictureZoom& zoom, int dx, int dy); // a drag's move, redrawn
void fitPictureAgain(PictureZoom& zoom);            // the caller redraws
bool pictureZoomed(const PictureZoom& zoom);
bool pictureCanZoomIn(const PictureZoom& zoom);

} // namespace folvane
