/*
 * Ranks the pictures found for a song, given as candidates that are either files or embedded, and
 * returns positions in the caller's list rather than the pictures themselves. songImageOrder
 * builds the order in stages: images named after the song, images of the song's disc, one front
 * cover, then the rest. The name tests it uses look only at files lying directly in the song's
 * folder, a check made by nameInFolder; an embedded picture can lead only as the front cover. The
 * comparisons with names and folders ignore case.
 */
#include "content/search/cover_order.h"

#include <algorithm>

#include "content/search/disc_folder.h"
#include "content/search/image_list.h"
#include "content/tags/embedded_pictures.h"
#include "core/ascii.h"

namespace folvane {

namespace {

constexpr std::string_view kDiscWords[] = {"cd", "disc", "disk"};

// The sizes are compared first because std::equal reads b for as long as a lasts.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool startsIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && sameIgnoringCase(text.substr(0, start.size()), start);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A drive's root keeps its backslash in songFolder ("C:\"); the folder
// part of a path in it has none.
std::string_view withoutTrailingSeparator(std::string_view folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
    return folder;
}

// The last name of a folder's path ("CD2" of D:\Album\CD2).
std::string_view lastName(std::string_view folder) {
    // Without this trim, a path ending in a separator would give an empty name.
    folder = withoutTrailingSeparator(folder);
    const size_t slash = folder.find_last_of("\\/");
    return slash == std::string_view::npos ? folder : folder.substr(slash + 1);
}

// The file name of an entry that lies in the song's own folder, else none.
std::optional<std::string_view> nameInFolder(const CoverCandidate& entry, std::string_view songFolder) {
    if (entry.embedded) return std::nullopt;
    const size_t slash = entry.path.find_last_of("\\/");
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : entry.path.substr(0, slash);
    // An entry without any separator has an empty folder, so it matches only a song that has none
    // either.
    if (!sameIgnoringCase(withoutTrailingSeparator(folder), withoutTrailingSeparator(songFolder))) return std::nullopt;
    return slash == std::string_view::npos ? entry.path : entry.path.substr(slash + 1);
}

bool isCoverFile(const CoverCandidate& entry, std::string_view songFolder) {
    const std::optional<std::string_view> file = nameInFolder(entry, songFolder);
    if (!file) return false;
    const size_t dot = file->rfind('.');
    if (dot == std::string_view::npos) return false; // an image always has its extension
    const std::string_view name = file->substr(0, dot);
    // The whole name before the last dot must match: "cover.old.jpg" is compared as "cover.old".
    return std::any_of(std::begin(kCoverNames), std::end(kCoverNames),
                       [&](std::string_view cover) { return sameIgnoringCase(name, cover); });
}

} // namespace

// Two passes, so that a cover file in the song's folder wins over an embedded front cover even
// when the embedded one stands earlier in the list.
std::optional<size_t> frontCoverIndex(std::span<const CoverCandidate> entries, std::string_view songFolder) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (isCoverFile(entries[i], songFolder)) return i;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].embedded && entries[i].pictureType == PICTURE_FRONT_COVER) return i;
    return std::nullopt;
}

bool isSongImageName(std::string_view imageName, std::string_view songStem) {
    // The image name must be longer than the stem, which keeps the read of the next character in
    // range.
    if (songStem.empty() || imageName.size() <= songStem.size() || !startsIgnoringCase(imageName, songStem))
        return false;
    // The separator keeps "Song 1" from claiming "Song 10.jpg", while "Song 1.jpg" and "Song
    // 1-back.jpg" pass.
    const char next = imageName[songStem.size()];
    return next == '.' || next == ' ' || next == '-' || next == '_';
}

// Gives 0 for a name without a disc number. "CD2-back.jpg" gives 2: the word ends at 2, one digit
// is read, and a separator follows. "CD2nd.jpg" gives 0, as a letter follows the digit.
uint32_t discImageNumber(std::string_view imageName) {
    const size_t dot = imageName.rfind('.');
    if (dot == std::string_view::npos) return 0;
    const std::string_view name = imageName.substr(0, dot);
    for (std::string_view word : kDiscWords) {
        if (!startsIgnoringCase(name, word)) continue;
        size_t at = word.size();
        while (at < name.size() && (name[at] == ' ' || name[at] == '-' || name[at] == '_')) ++at;
        size_t digits = 0;
        uint32_t disc = 0;
        // Digits past the limit are counted but not added, so a long run cannot overflow disc and
        // is turned down below by its count.
        for (; at < name.size() && isDigit(name[at]); ++at)
            if (++digits <= MAX_DISC_NUMBER_DIGITS) disc = disc * 10 + uint32_t(name[at] - '0');
        if (digits == 0 || digits > MAX_DISC_NUMBER_DIGITS || disc == 0) continue;
        if (at == name.size() || name[at] == ' ' || name[at] == '-' || name[at] == '_') return disc;
    }
    return 0;
}

// Each index of entries appears exactly once in the result, and within a stage the given order is
// kept. With both rules on, an embedded front cover, "page.jpg" and "Song.jpg" beside "Song.mp3"
// come out as 2, 0, 1, provided neither file bears a cover name.
std::vector<size_t> songImageOrder(std::span<const CoverCandidate> entries, std::string_view song,
                                   const SongImageRules& rules, const DiscNumberSource& discNumber) {
    const std::string folder = songFolder(std::string(song));
    std::vector<size_t> order;
    order.reserve(entries.size());
    std::vector<bool> placed(entries.size(), false);
    const auto place = [&](size_t i) {
        order.push_back(i);
        placed[i] = true;
    };

    if (rules.songImagesFirst) {
        // A path without a folder (a CD track's title) names no file.
        const size_t slash = song.rfind('\\');
        std::string_view stem = slash == std::string_view::npos ? std::string_view() : song.substr(slash + 1);
        if (const size_t dot = stem.rfind('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
        // Stays 0 for entries outside the folder, for images already placed by the song's name,
        // and for names without a disc number.
        std::vector<uint32_t> discOf(entries.size(), 0);
        bool discImages = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::optional<std::string_view> name = nameInFolder(entries[i], folder);
            if (!name) continue;
            if (isSongImageName(*name, stem)) place(i);
            else if ((discOf[i] = discImageNumber(*name)) != 0) discImages = true;
        }
        // A disc folder's own images lead already (see searchSongImages),
        // whatever they are named.
        if (discImages && discNumber && !isDiscFolderName(lastName(folder))) {
            // The source is asked only once an image with a disc number has turned up. An answer
            // of 0 must be skipped, since it would match every entry whose discOf is 0.
            if (const uint32_t disc = discNumber(); disc != 0)
                for (size_t i = 0; i < entries.size(); ++i)
                    if (!placed[i] && discOf[i] == disc) place(i);
        }
    }

    if (rules.frontCoverFirst) {
        // The cover is sought only among entries not yet placed, so none is listed twice. The
        // index found counts within rest, and restIndex turns it back into one of entries.
        std::vector<CoverCandidate> rest;
        std::vector<size_t> restIndex;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (placed[i]) continue;
            rest.push_back(entries[i]);
            restIndex.push_back(i);
        }
        if (const std::optional<size_t> cover = frontCoverIndex(rest, folder)) place(restIndex[*cover]);
    }

    for (size_t i = 0; i < entries.size(); ++i)
        if (!placed[i]) order.push_back(i);
    return order;
}

} // namespace folvane
