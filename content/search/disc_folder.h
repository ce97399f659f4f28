// The folders of a multi-disc album: a song in "CD1" or "Disc 2 (Bonus)"
// belongs to the album folder above it, whose own images (the booklet's
// scans, the cover) are the song's too. Names are told by their form alone,
// without regard to ASCII case. Portable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace folvane {

// "CD", "Disc" or "Disk", then blanks, '-', '_' or '.' if any, then a disc
// number of one to three digits, then the end of the name or anything that
// does not go on as a word ("CD1 - Title", "Disc 2 (Bonus)"). So "CD" and
// "Disc" alone, "CDs of 1999", "Discography", "CD 1999" and "CD1a" are none.
bool isDiscFolderName(std::string_view name);

// The album folder of a disc folder given by its full path (backslashes,
// trailing ones allowed): the folder above it. None when the folder's name
// is not a disc folder's, or when the folder above it is a drive's or a
// share's root: a root holds far more than one album, and searching it
// (to the set depth) for every song of the disc would walk the drive.
std::optional<std::string> albumFolderOf(const std::string& discFolder);

} // namespace folvane
