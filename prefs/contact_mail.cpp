// The text of the build's contact e-mail. The definition is a bare token
// sequence, so it is turned into a text here, in a file that includes
// nothing: no header's macro can stand for a word of the address.

#ifndef FOLVANE_CONTACT_MAIL
#error "FOLVANE_CONTACT_MAIL is a build setting (cmake/build_settings.cmake)"
#endif

#define FOLVANE_TEXT_OF_(x) #x
#define FOLVANE_TEXT_OF(x) FOLVANE_TEXT_OF_(x)

namespace folvane {

extern const char CONTACT_MAIL[];
const char CONTACT_MAIL[] = FOLVANE_TEXT_OF(FOLVANE_CONTACT_MAIL);

} // namespace folvane
