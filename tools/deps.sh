# Installs what the build needs when it is missing (sourced by the scripts).
need=()
for pkg in cmake ninja-build g++ pkg-config libsdl2-dev libfreetype-dev fonts-dejavu-core libgtest-dev libgmock-dev \
           libbenchmark-dev libpng-dev libxxhash-dev xvfb xauth clang xdotool imagemagick; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
  echo "Installing: ${need[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" </dev/null
fi
# libFuzzer's runtime comes with the clang of the same version.
if command -v clang++ >/dev/null 2>&1; then
  fuzzer_rt=$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)
  if [ ! -f "$fuzzer_rt" ]; then
    clang_major=$(clang++ -dumpversion | cut -d. -f1)
    if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
    echo "Installing: libclang-rt-$clang_major-dev"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "libclang-rt-$clang_major-dev" </dev/null
  fi
fi
