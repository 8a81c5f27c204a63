// Precompiled for the test programs above the platform: GoogleTest, the
// standard headers and the lowest project layers (as core.h), with the
// headless UI most fixtures build.
#include "tests_base.h"

#include "core.h"
#include "platform/fs/fs.h"
#include "platform/ui/headless_ui.h"
