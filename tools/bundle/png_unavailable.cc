// Builds without libpng (the Windows cross build, for now) draw no PNG.
#include "bundle/png_writer.h"

namespace debundle {

Bytes encodePng(const Sheet&) {
  throw BundleError("preview: this build of bundle has no PNG writer");
}

}  // namespace debundle
