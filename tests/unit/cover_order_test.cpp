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
