# Sourced by the build scripts: the Debian packages every native build
# needs, so that a library bundle links is added in one place.
# shellcheck disable=SC2034
bundle_libraries=(libpng-dev libgif-dev libsndfile1-dev libsamplerate0-dev pkg-config)
build_packages=(cmake ninja-build g++ libgtest-dev "${bundle_libraries[@]}")
