// The text of the build's contact e-mail. The definition is a bare token
// sequence, so it is turned into a text here, in a file that includes
// nothing: no header's macro can stand for a word of the address. A tree
// that does not read the build settings (the fuzz targets' own project) has
// no address, and the text is empty there.

#define FOLVANE_TEXT_OF_(x) #x
#define FOLVANE_TEXT_OF(x) FOLVANE_TEXT_OF_(x)

namespace folvane {

extern const char CONTACT_MAIL[];
#ifdef FOLVANE_CONTACT_MAIL
const char CONTACT_MAIL[] = FOLVANE_TEXT_OF(FOLVANE_CONTACT_MAIL);
#else
const char CONTACT_MAIL[] = "";
#endif

} // namespace folvane
