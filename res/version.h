// The build's one version number, handed to the compilers and to windres as
// the definitions FOLVANE_VERSION (a bare token such as 1.02, so that no
// quotes have to survive windres's call of the preprocessor) and its numeric
// parts, as the texts and numbers that the resources and the code use.
#pragma once

#if !defined(FOLVANE_VERSION) || !defined(FOLVANE_VERSION_MAJOR) || !defined(FOLVANE_VERSION_MINOR) || \
    !defined(FOLVANE_VERSION_PATCH)
#error "FOLVANE_VERSION and its parts come from the top-level CMakeLists.txt"
#endif

#define FOLVANE_TEXT_OF_(token) #token
#define FOLVANE_TEXT_OF(token) FOLVANE_TEXT_OF_(token)

#define FOLVANE_VERSION_TEXT FOLVANE_TEXT_OF(FOLVANE_VERSION)
#define FOLVANE_PRODUCT_NAME "Winamp Folvane"
#define FOLVANE_COPYRIGHT "Copyright (C) 2026 The Folvane developers"
