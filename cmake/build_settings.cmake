# Settings of a build that the sources read as compile definitions.

# The maker's contact e-mail: drawn and linked on the Credits page and named
# in the Information page's tip. It is defined as a bare token, not as a
# quoted string, because the resource compiler hands its definitions on
# through a shell that drops the quotes; prefs/contact_mail.cpp makes the
# text of it. Hence the plain form that the check below asks for.
set(FOLVANE_CONTACT_MAIL "folvane@example.org" CACHE STRING "The maker's contact e-mail shown in the preferences")
if(NOT FOLVANE_CONTACT_MAIL MATCHES "^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+$")
  message(FATAL_ERROR "FOLVANE_CONTACT_MAIL: '${FOLVANE_CONTACT_MAIL}' is not a plain e-mail address")
endif()
add_compile_definitions(FOLVANE_CONTACT_MAIL=${FOLVANE_CONTACT_MAIL})
