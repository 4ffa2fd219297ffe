# Builds Tanglo for x86-64 Linux with Debian's compiler for that machine (g++ on an x86-64 host,
# g++-x86-64-linux-gnu elsewhere).
#   cmake -S . -B build-x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-x86_64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-linux-gnu-g++)
