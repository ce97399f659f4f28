// The printed insert of the sample album "Printed Insert" by The Folvane
// Ensemble, as a scanner would give it: the front cover, the back card and
// three booklet pages, each made from code with a fixed seed.
#pragma once

#include <string>

#include "canvas.h"

namespace folvane::album {

extern const char* const ALBUM_ARTIST;
extern const char* const ALBUM_TITLE;
extern const char* const ALBUM_YEAR;

struct TrackEntry {
    const char* title;
    const char* length;
};
// The songs of the disc, in order.
extern const TrackEntry TRACKS[2];

Canvas makeFrontCover();  // 600 x 600
Canvas makeBackCard();    // 760 x 600
Canvas makeBookletPage(); // 1200 x 1200, the opening spread's right page
Canvas makeLyricsPage();  // 630 x 560, a wide page
Canvas makeCreditsPage(); // 420 x 594, portrait, printed in black only

} // namespace folvane::album
