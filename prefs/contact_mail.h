// The maker's contact e-mail, a setting of the build (FOLVANE_CONTACT_MAIL).
#pragma once

namespace folvane {

extern const char CONTACT_MAIL[];

} // namespace folvane
