# The project's compiler settings, sourced by build.sh and bench-build.sh after they set `root` (the
# checkout) and `dir` (the build folder): fills `toolchain` and `launcher` with the CMake options.
#
# clang compiles this code about twice as fast as g++ (above all under the sanitizers), lld links
# faster, and batches of files compile their shared headers once.
toolchain=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
  -DCOMIC_UNITY_BUILD=ON)
launcher=()
if command -v ccache >/dev/null; then
  # Paths are hashed relative to the checkout, so a fresh clone reuses the cache of an earlier one;
  # precompiled headers are cached only when the cache may ignore their time stamps. The settings
  # travel with the launcher, so that a plain `cmake --build` of the folder uses them too.
  cache="env;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=true;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$cache" -DCMAKE_C_COMPILER_LAUNCHER="$cache")
fi
# A folder configured earlier with another compiler is configured afresh (CMake keeps the first one).
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
