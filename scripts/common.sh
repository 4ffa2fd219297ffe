# Shared by the set-up commands: make sure the Debian packages the build and the tests need
# are there, installing them when running as root.
tanglo_need_packages() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        apt-get update -qq || true
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    else
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
}

# Lets this machine run the programs of the other release machines: the kernel hands them to
# qemu-user through binfmt_misc (a program that starts another with execv needs that, not just
# qemu on its command line). Mounts binfmt_misc when it is not, and enables qemu's entries.
tanglo_enable_foreign_programs() {
    local misc=/proc/sys/fs/binfmt_misc
    [ -e "$misc/status" ] || mount -t binfmt_misc binfmt_misc "$misc" 2>/dev/null || true
    if [ -e "$misc/status" ] && command -v update-binfmts >/dev/null; then
        for entry in qemu-aarch64 qemu-arm; do
            [ -e "$misc/$entry" ] || update-binfmts --enable "$entry" 2>/dev/null || true
        done
    fi
}
