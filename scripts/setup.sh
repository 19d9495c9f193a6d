#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the suite.
# Qt 6 is for the kit's windowed view (platform/kit/qt; libqt6opengl6-dev
# gives the Qt6::OpenGL that qt6-base-dev's OpenGLWidgets needs, qt6-svg-dev
# the SVG icons); xvfb and xauth run the tests of real windows, tesseract-ocr
# reads their grabs back as text and xdotool clicks in them; openbox is the
# window manager the placement tests run windows under; acl and attr give
# the files of the run-files tables their access-control lists and notes.
set -euo pipefail
pkgs=(g++ cmake python3 time clang-format ninja-build ccache libgtest-dev libgmock-dev libbenchmark-dev liblapack-dev libfftw3-dev python3-pythran pkg-config clang libclang-rt-14-dev gnuplot-nox libcminpack-dev libxy-dev libxy-bin ncompress p7zip-full python3-pyflakes clang-tidy
  qt6-base-dev libqt6opengl6-dev qt6-svg-dev xvfb xauth tesseract-ocr xdotool openbox
  libcairo2-dev libglu1-mesa-dev fonts-dejavu-core ghostscript poppler-utils librsvg2-bin acl attr)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
