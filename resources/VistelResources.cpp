// The application resources the platform reads: signature, single launch,
// the image supertype, version and icons.
#include "VistelResources.h"

#include "AppResources.h"
#include "VistelIcons.h"

namespace {

const char* const kFileTypes[] = {"image", nullptr};

const app_resources kResources = {
        kAppSignature,
        B_SINGLE_LAUNCH,
        kFileTypes,
        {0, 0, 1, B_ALPHA_VERSION, 0, "0.0.1", "Vistel 0.0.1 alpha: an image viewer"},
        "application/x-vnd.Be-elfexecutable",
        kLargeIcon.data(),
        kMiniIcon.data(),
        kDrawnIcons,
};

} // namespace

VISTEL_APP_RESOURCES(kResources);
