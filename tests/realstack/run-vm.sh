#!/usr/bin/env bash
# The real stack's round trips: boots Debian's kernel under QEMU with this
# machine's root read-only (a tmpfs over it), no network card and a shared
# directory for results, runs guest/stack.sh inside and checks what it wrote.
# Prints "skipped: WHY" and exits 0 where the machine cannot run it.
# Usage: run-vm.sh SOURCE_DIR BUILD_DIR
# FENMARK_REALSTACK_ROWS=round_trip,host_killed runs only those rows.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${2:?usage: run-vm.sh SOURCE_DIR BUILD_DIR}" && pwd)
work=$build/tests/realstack
results=$work/results

skip() { echo "skipped: $*"; exit 0; }

[[ $(id -u) -eq 0 ]] || skip "the test machine needs root (QEMU's 9p shares of /)"
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is not installed (qemu-system-x86)"
busybox=/bin/busybox
file_is_static() { ! ldd "$1" >/dev/null 2>&1; }
[[ -x $busybox ]] && file_is_static "$busybox" ||
  skip "no static busybox for the initramfs (busybox-static)"
for tool in hostapd wpa_supplicant NetworkManager nmcli iw /lib/systemd/systemd-udevd dbus-daemon \
  dbus-send /usr/lib/polkit-1/polkitd setpriv useradd; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/install-deps.sh installs it)"
done
kernel_dir=$("$here/fetch-kernel.sh" 2>"$work.fetch-err" || true)
[[ -n $kernel_dir && -f $kernel_dir/ready ]] ||
  skip "Debian's kernel could not be had: $(cat "$work.fetch-err" 2>/dev/null)"
rm -f "$work.fetch-err"
version=$(ls "$kernel_dir/lib/modules")
vmlinuz=$kernel_dir/boot/vmlinuz-$version
for built in lib/libFenmark.so lib/libwlanapi.so bin/fenmark_host bin/fenmark_agent; do
  [[ -e $build/$built ]] || { echo "realstack: $build/$built is not built" >&2; exit 1; }
done

# The initramfs: busybox, the modules that reach the 9p root, and /init.
mkdir -p "$work"
initramfs=$work/initramfs
rm -rf "$initramfs" "$results"
mkdir -p "$initramfs"/{bin,modules,proc,sys,dev} "$results"
cp "$busybox" "$initramfs/bin/busybox"
ln -s busybox "$initramfs/bin/sh"
cp "$here/guest/init" "$initramfs/init"
: >"$initramfs/modules/order"
for module in virtio_pci 9pnet_virtio 9p overlay; do
  modprobe -d "$kernel_dir" -S "$version" --show-depends "$module" | awk '$1 == "insmod" { print $2 }'
done | awk '!seen[$0]++' | while read -r path; do
  cp "$path" "$initramfs/modules/"
  basename "$path" >>"$initramfs/modules/order"
done
(cd "$initramfs" && find . | busybox cpio -o -H newc 2>/dev/null | gzip -1) >"$work/initramfs.cpio.gz"

# KVM only when asked: where the host itself is virtualized it may take a
# stock kernel nowhere, and TCG always works.
accel=(-accel tcg -cpu max)
[[ ${FENMARK_REALSTACK_ACCEL:-tcg} == kvm ]] && accel=(-accel kvm -cpu host)

echo "realstack: booting $version under QEMU (${accel[1]}), log in $work/console.log"
started=$SECONDS
status=0
timeout --signal=KILL "${FENMARK_REALSTACK_TIMEOUT:-840}" qemu-system-x86_64 \
  "${accel[@]}" -smp 2 -m 2048 -nic none -display none -no-reboot \
  -serial "file:$work/console.log" -monitor none \
  -kernel "$vmlinuz" -initrd "$work/initramfs.cpio.gz" \
  -append "console=ttyS0 panic=-1 loglevel=4 fenmark.stack=$here/guest/stack.sh fenmark.modules=$kernel_dir/lib/modules fenmark.build=$build fenmark.rows=${FENMARK_REALSTACK_ROWS:-}" \
  -fsdev local,id=hostroot,path=/,security_model=none,readonly=on,multidevs=remap \
  -device virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot \
  -fsdev local,id=results,path="$results",security_model=none \
  -device virtio-9p-pci,fsdev=results,mount_tag=results || status=$?
echo "realstack: the machine ran $((SECONDS - started)) s (QEMU exit $status)"

# The start and the stop of the first row, in their parts.
[[ -s $results/marks.txt ]] && python3 "$here/figures.py" "$results" | tee "$results/figures.txt"
exec "$here/check-results.sh" "$results"
