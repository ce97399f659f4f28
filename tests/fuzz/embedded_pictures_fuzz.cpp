// The embedded-picture reader over any song file: the list read from
// memory and from a file is the same; every picture lies inside the file
// and reads back whole, unsynchronisation undone to no more bytes than
// stored; the list keeps its bound; and the heap the listing holds is
// small, whatever the file's sizes claim.
//
// Input: the file.
#include <cstdint>
#include <cstdio>
#include <span>

#include "content/tags/embedded_pictures.h"
#include "fuzz_support.h"
#include "heap_watch.h"

namespace folvane::fuzz {
namespace {

// The list's entries and the reader's buffer; nothing grows with the file.
constexpr uint64_t LISTING_BYTES = 256 << 10;

bool samePicture(const EmbeddedPicture& a, const EmbeddedPicture& b) {
    return a.mime == b.mime && a.format == b.format && a.type == b.type && a.description == b.description &&
           a.offset == b.offset && a.storedLength == b.storedLength && a.unsynchronised == b.unsynchronised;
}

void check(std::span<const uint8_t> file, const char* path) {
    startHeapWatch();
    const std::vector<EmbeddedPicture> list = listEmbeddedPictures(file);
    const uint64_t peak = stopHeapWatch();
    if (peak > LISTING_BYTES) fail("listing held %llu bytes", (unsigned long long)peak);
    if (list.size() > MAX_EMBEDDED_PICTURES) fail("%zu pictures listed", list.size());

    const std::optional<std::vector<EmbeddedPicture>> fromFile = listEmbeddedPictures(path);
    if (!fromFile) fail("the file could not be listed");
    if (fromFile->size() != list.size()) fail("%zu pictures from memory, %zu from the file", list.size(), fromFile->size());
    MemoryByteReader reader(file);
    for (size_t i = 0; i < list.size(); ++i) {
        const EmbeddedPicture& p = list[i];
        if (!samePicture(p, (*fromFile)[i])) fail("picture %zu differs between memory and the file", i);
        if (p.storedLength == 0 || p.offset > file.size() || p.storedLength > file.size() - p.offset)
            fail("picture %zu at %llu, %llu bytes, in a file of %zu", i, (unsigned long long)p.offset,
                 (unsigned long long)p.storedLength, file.size());
        if (p.description.size() > MAX_PICTURE_DESCRIPTION) fail("a description of %zu bytes", p.description.size());
        const auto bytes = readEmbeddedPicture(reader, p);
        if (!bytes) fail("picture %zu does not read back", i);
        if (bytes->size() > p.storedLength || (!p.unsynchronised && bytes->size() != p.storedLength))
            fail("picture %zu: %zu bytes from %llu stored", i, bytes->size(), (unsigned long long)p.storedLength);
    }
}

} // namespace
} // namespace folvane::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folvane::fuzz::installHeapWatch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folvane::fuzz;
    static MemoryFile disk;
    const std::span<const uint8_t> file(data, size);
    check(file, disk.write(file));
    return 0;
}
