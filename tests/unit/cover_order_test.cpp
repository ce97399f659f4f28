// "Front cover first": which entry of a song's images is its cover, and the
// order once it is moved to the front.
#include "content/search/cover_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/tags/embedded_pictures.h"

namespace folvane {
namespace {

// An entry as a short text: "e3" is an embedded picture of type 3, anything
// else a file's path.
CoverCandidate candidate(const std::string& entry) {
    if (entry.size() >= 2 && entry[0] == 'e' && std::isdigit(static_cast<unsigned char>(entry[1])))
        return {"C:\\Music\\Album\\song.mp3", true, uint32_t(std::stoul(entry.substr(1)))};
    return {entry, false, 0};
}

TEST(CoverOrderTest, CoverFirstTheRestInOrder) {
    struct Case {
        int line;
        std::string folder;
        std::vector<std::string> entries;
        std::vector<std::string> expected;
    };
    const Case kCases[] = {
        // No cover: the order stays.
        {__LINE__, "C:\\Music\\Album", {"C:\\Music\\Album\\a.JPG", "C:\\Music\\Album\\b.JPG", "e4"},
         {"C:\\Music\\Album\\a.JPG", "C:\\Music\\Album\\b.JPG", "e4"}},
        // A cover file in the song's folder, any case and any image extension.
        {__LINE__, "C:\\Music\\Album", {"C:\\Music\\Album\\a.JPG", "C:\\Music\\Album\\b.BMP", "C:\\Music\\Album\\COVER.PNG"},
         {"C:\\Music\\Album\\COVER.PNG", "C:\\Music\\Album\\a.JPG", "C:\\Music\\Album\\b.BMP"}},
        {__LINE__, "C:\\Music\\Album", {"C:\\Music\\Album\\a.JPG", "C:\\Music\\Album\\Front.WEBP"},
         {"C:\\Music\\Album\\Front.WEBP", "C:\\Music\\Album\\a.JPG"}},
        {__LINE__, "C:\\Music\\Album", {"C:\\Music\\Album\\a.JPG", "C:\\Music\\Album\\folder.jpeg"},
         {"C:\\Music\\Album\\folder.jpeg", "C:\\Music\\Album\\a.JPG"}},
        // Of two cover files the first found; the other keeps its place.
        {__LINE__, "C:\\Music\\Album", {"C:\\Music\\Album\\a.JPG", "C:\\Music\\Album\\folder.JPG", "C:\\Music\\Album\\cover.JPG"},
         {"C:\\Music\\Album\\folder.JPG", "C:\\Music\\Album\\a.JPG", "C:\\Music\\Album\\cover.JPG"}},
        // A cover in a subfolder is not the song's: the embedded front cover wins.
        {__LINE__, "C:\\Music\\Album", {"C:\\Music\\Album\\scans\\cover.JPG", "C:\\Music\\Album\\a.JPG", "e4", "e3", "e3"},
         {"e3", "C:\\Music\\Album\\scans\\cover.JPG", "C:\\Music\\Album\\a.JPG", "e4", "e3"}},
        // A file cover beats an embedded front cover listed before it.
        {__LINE__, "C:\\Music\\Album", {"e3", "C:\\Music\\Album\\a.JPG", "C:\\Music\\Album\\cover.JPG"},
         {"C:\\Music\\Album\\cover.JPG", "e3", "C:\\Music\\Album\\a.JPG"}},
        // Names that only contain or extend a cover name do not count.
        {__LINE__, "C:\\Music\\Album", {"C:\\Music\\Album\\covers.JPG", "C:\\Music\\Album\\front cover.JPG", "C:\\Music\\Album\\cover.jpg.BMP", "C:\\Music\\Album\\cover"},
         {"C:\\Music\\Album\\covers.JPG", "C:\\Music\\Album\\front cover.JPG", "C:\\Music\\Album\\cover.jpg.BMP", "C:\\Music\\Album\\cover"}},
        // The song's folder compared without regard to case; a drive's root keeps its backslash.
        {__LINE__, "c:\\music\\ALBUM", {"C:\\Music\\Album\\a.JPG", "C:\\Music\\Album\\Cover.JPG"},
         {"C:\\Music\\Album\\Cover.JPG", "C:\\Music\\Album\\a.JPG"}},
        {__LINE__, "C:\\", {"C:\\a.JPG", "C:\\cover.JPG"}, {"C:\\cover.JPG", "C:\\a.JPG"}},
        // The cover first already: nothing moves.
        {__LINE__, "C:\\Music\\Album", {"C:\\Music\\Album\\cover.JPG", "C:\\Music\\Album\\a.JPG"},
         {"C:\\Music\\Album\\cover.JPG", "C:\\Music\\Album\\a.JPG"}},
        {__LINE__, "C:\\Music\\Album", {}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::vector<CoverCandidate> candidates;
        for (const std::string& e : c.entries) candidates.push_back(candidate(e));
        std::vector<std::string> order = c.entries;
        if (const auto index = frontCoverIndex(candidates, c.folder)) moveToFront(order, *index);
        EXPECT_EQ(order, c.expected);
    }
}

} // namespace
} // namespace folvane

namespace folvane {
namespace {

TEST(SongImageNames, AnImageNamedAfterTheSongFile) {
    struct Case {
        int line;
        const char* image;
        const char* stem; // the song file's name without its extension
        bool own;
    } const kCases[] = {
        {__LINE__, "Mix 4.jpg", "Mix 4", true},
        {__LINE__, "Mix 4 - front.png", "Mix 4", true},
        {__LINE__, "Mix 4_cover.jpg", "Mix 4", true},
        {__LINE__, "Mix 4-back.webp", "Mix 4", true},
        {__LINE__, "Mix 4.front.jpg", "Mix 4", true},
        {__LINE__, "Mix 3 Cover.jpg", "Mix 3", true},
        {__LINE__, "MIX 4 COVER.JPG", "mix 4", true},       // ASCII case is no difference
        {__LINE__, "01. Intro.jpg", "01. Intro", true},      // a dot in the song's name
        {__LINE__, "caf\xC3\xA9 live.jpg", "caf\xC3\xA9", true},
        {__LINE__, "Mix 40.jpg", "Mix 4", false},            // another song's number
        {__LINE__, "Mix 4cover.jpg", "Mix 4", false},
        {__LINE__, "Mix 4(1).jpg", "Mix 4", false},
        {__LINE__, "Mix.jpg", "Mix 4", false},
        {__LINE__, "Mix 4", "Mix 4", false},                 // the name alone, nothing after it
        {__LINE__, "The Mix 4.jpg", "Mix 4", false},         // the name inside another
        {__LINE__, "CAF\xC3\x89.jpg", "caf\xC3\xA9", false}, // only ASCII letters fold
        {__LINE__, ".jpg", "", false},                       // a song named ".mp3" has no own images
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.image);
        EXPECT_EQ(isSongImageName(c.image, c.stem), c.own);
    }
}

TEST(SongImageNames, AnImageNamedForADisc) {
    struct Case {
        int line;
        const char* image;
        uint32_t disc; // 0: named for none
    } const kCases[] = {
        {__LINE__, "cd2.jpg", 2},
        {__LINE__, "CD2.JPG", 2},
        {__LINE__, "cd 2.png", 2},
        {__LINE__, "cd02.jpg", 2},
        {__LINE__, "cd002.jpg", 2},
        {__LINE__, "disc2.gif", 2},
        {__LINE__, "Disc 2.webp", 2},
        {__LINE__, "disk2.bmp", 2},
        {__LINE__, "DISK 2.jpeg", 2},
        {__LINE__, "cd-2.jpg", 2},
        {__LINE__, "disc_2.jpg", 2},
        {__LINE__, "cd2 front.jpg", 2},
        {__LINE__, "CD2 - Front.jpg", 2},
        {__LINE__, "cd2-back.jpg", 2},
        {__LINE__, "cd2_inlay.jpg", 2},
        {__LINE__, "cd12.jpg", 12},
        {__LINE__, "cd.jpg", 0},
        {__LINE__, "disc.jpg", 0},
        {__LINE__, "cd2a.jpg", 0},
        {__LINE__, "cd2.5.jpg", 0},      // a dot goes on as no separator does
        {__LINE__, "cd2(front).jpg", 0},
        {__LINE__, "cd0.jpg", 0},        // no disc is number 0
        {__LINE__, "cd1234.jpg", 0},     // more digits than a disc number has
        {__LINE__, "discography.jpg", 0},
        {__LINE__, "cds2.jpg", 0},
        {__LINE__, "xcd2.jpg", 0},
        {__LINE__, "my cd2.jpg", 0},
        {__LINE__, "cd two.jpg", 0},
        {__LINE__, "cd2", 0},            // no extension: no image's name
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.image);
        EXPECT_EQ(discImageNumber(c.image), c.disc);
    }
}

// Paths as short texts: "e3" is a picture of type 3 inside the song, a path
// with a drive is as written, anything else lies in D:\Album.
std::string fullPath(const std::string& entry) {
    return entry.find(':') != std::string::npos ? entry : "D:\\Album\\" + entry;
}

TEST(SongImageOrderTest, TheSongsOwnThenItsDiscsThenTheCoverThenTheRest) {
    struct Case {
        int line;
        std::string song;
        uint32_t disc; // what the song's tag says, 0 none
        SongImageRules rules;
        std::vector<std::string> entries;
        std::vector<std::string> expected;
        bool discRead; // whether the song had to be opened for its disc
    };
    const SongImageRules both{true, true}, ownOnly{true, false}, coverOnly{false, true}, neither{false, false};
    const Case kCases[] = {
        // Loose songs with images of their own beside a shared cover.
        {__LINE__, "Mix 3.mp3", 0, both, {"folder.jpg", "Mix 3 Cover.jpg", "Mix 4.jpg"},
         {"Mix 3 Cover.jpg", "folder.jpg", "Mix 4.jpg"}, false},
        {__LINE__, "Mix 4.mp3", 0, both, {"folder.jpg", "Mix 3 Cover.jpg", "Mix 4.jpg"},
         {"Mix 4.jpg", "folder.jpg", "Mix 3 Cover.jpg"}, false},
        {__LINE__, "Mix 4.mp3", 0, both, {"folder.jpg", "Mix 40.jpg"}, {"folder.jpg", "Mix 40.jpg"}, false},
        // Several of its own keep the order found.
        {__LINE__, "Mix 4.mp3", 0, both, {"a.jpg", "Mix 4 - back.png", "cover.jpg", "Mix 4.jpg"},
         {"Mix 4 - back.png", "Mix 4.jpg", "cover.jpg", "a.jpg"}, false},
        // Only in the song's own folder, compared without regard to case.
        {__LINE__, "Mix 4.mp3", 0, both, {"Scans\\Mix 4.jpg", "folder.jpg"}, {"folder.jpg", "Scans\\Mix 4.jpg"}, false},
        {__LINE__, "d:\\album\\MIX 4.MP3", 0, both, {"a.jpg", "mix 4.JPG"}, {"mix 4.JPG", "a.jpg"}, false},
        {__LINE__, "C:\\Mix 4.mp3", 0, both, {"C:\\a.jpg", "C:\\Mix 4.jpg"}, {"C:\\Mix 4.jpg", "C:\\a.jpg"}, false},
        // The song's own pictures inside it are no image named after it;
        // its front cover still leads when the folder has no cover.
        {__LINE__, "Mix 4.mp3", 0, both, {"a.jpg", "e3"}, {"e3", "a.jpg"}, false},
        {__LINE__, "Mix 4.mp3", 0, both, {"a.jpg", "e3", "Mix 4.jpg"}, {"Mix 4.jpg", "e3", "a.jpg"}, false},
        // Each rule on its own, and neither.
        {__LINE__, "Mix 3.mp3", 0, coverOnly, {"folder.jpg", "Mix 3 Cover.jpg"}, {"folder.jpg", "Mix 3 Cover.jpg"}, false},
        {__LINE__, "Mix 4.mp3", 0, ownOnly, {"a.jpg", "cover.jpg", "Mix 4.jpg"}, {"Mix 4.jpg", "a.jpg", "cover.jpg"}, false},
        {__LINE__, "Mix 4.mp3", 0, neither, {"a.jpg", "cover.jpg", "Mix 4.jpg"}, {"a.jpg", "cover.jpg", "Mix 4.jpg"}, false},

        // A flat album of two discs: the disc's own image, then the cover.
        {__LINE__, "05.flac", 2, both, {"cd1.jpg", "cd2.jpg", "cover.jpg", "back.jpg"},
         {"cd2.jpg", "cover.jpg", "cd1.jpg", "back.jpg"}, true},
        {__LINE__, "05.flac", 1, both, {"cd1.jpg", "cd2.jpg", "cover.jpg", "back.jpg"},
         {"cd1.jpg", "cover.jpg", "cd2.jpg", "back.jpg"}, true},
        // No disc in the tag, or one without images: the cover first, as before.
        {__LINE__, "05.flac", 0, both, {"cd1.jpg", "cd2.jpg", "cover.jpg"}, {"cover.jpg", "cd1.jpg", "cd2.jpg"}, true},
        {__LINE__, "05.flac", 3, both, {"cd1.jpg", "cd2.jpg", "cover.jpg"}, {"cover.jpg", "cd1.jpg", "cd2.jpg"}, true},
        // Every image of the disc, in the order found; disc 12 is not 1 or 2.
        {__LINE__, "05.flac", 2, both, {"cd1.jpg", "CD2 - front.jpg", "cover.jpg", "cd 2_back.png", "Disc 02 inlay.jpg", "cd12.jpg"},
         {"CD2 - front.jpg", "cd 2_back.png", "Disc 02 inlay.jpg", "cover.jpg", "cd1.jpg", "cd12.jpg"}, true},
        // The disc's images lead without the cover rule too.
        {__LINE__, "05.flac", 2, ownOnly, {"cover.jpg", "cd1.jpg", "cd2.jpg"}, {"cd2.jpg", "cover.jpg", "cd1.jpg"}, true},
        // Both rules: the song's own, the disc's, the cover, the rest.
        {__LINE__, "05 Song.mp3", 2, both, {"cd2.jpg", "back.jpg", "05 Song.jpg", "cover.jpg", "cd1.jpg"},
         {"05 Song.jpg", "cd2.jpg", "cover.jpg", "back.jpg", "cd1.jpg"}, true},
        // No image named for a disc, or only in a subfolder: the song is not read.
        {__LINE__, "05.flac", 2, both, {"back.jpg", "cover.jpg"}, {"cover.jpg", "back.jpg"}, false},
        {__LINE__, "05.flac", 2, both, {"Scans\\cd2.jpg", "cover.jpg"}, {"cover.jpg", "Scans\\cd2.jpg"}, false},
        {__LINE__, "05.flac", 2, coverOnly, {"cd1.jpg", "cd2.jpg", "cover.jpg"}, {"cover.jpg", "cd1.jpg", "cd2.jpg"}, false},
        // In a disc folder the rule of disc folders stands: its own cover, then the rest as found.
        {__LINE__, "CD2\\05.flac", 2, both, {"CD2\\scan.jpg", "CD2\\cd2.jpg", "CD2\\cover.jpg", "cd2.jpg", "cover.jpg"},
         {"CD2\\cover.jpg", "CD2\\scan.jpg", "CD2\\cd2.jpg", "cd2.jpg", "cover.jpg"}, false},
        {__LINE__, "Disc 2 (Bonus)\\05.flac", 2, both, {"Disc 2 (Bonus)\\cd2.jpg", "cover.jpg"},
         {"Disc 2 (Bonus)\\cd2.jpg", "cover.jpg"}, false},
        {__LINE__, "D:\\Album\\05.flac", 2, both, {}, {}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        const std::string song = fullPath(c.song);
        std::vector<std::string> paths;
        for (const std::string& e : c.entries) paths.push_back(fullPath(e));
        std::vector<CoverCandidate> candidates;
        for (size_t i = 0; i < paths.size(); ++i) {
            const bool embedded = c.entries[i] == "e3";
            candidates.push_back(embedded ? CoverCandidate{song, true, PICTURE_FRONT_COVER} : CoverCandidate{paths[i]});
        }
        int asked = 0;
        const std::vector<size_t> order = songImageOrder(candidates, song, c.rules, [&] {
            ++asked;
            return c.disc;
        });
        std::vector<std::string> shown;
        for (size_t i : order) shown.push_back(c.entries.at(i));
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(asked, c.discRead ? 1 : 0);
    }
}

} // namespace
} // namespace folvane
