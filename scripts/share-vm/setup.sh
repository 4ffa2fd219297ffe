#!/bin/bash
# In the VM: a file server on 127.0.0.1 (samba or the kernel NFS server) over a tmpfs export,
# and two independent client mounts of it: /mnt/A and /mnt/B.  Usage: setup.sh cifs|nfs OPTS
# Run again with other options, it mounts the two anew over the server already running.
set -u
kind=$1; opts=${2:-}
for m in /mnt/A /mnt/B; do mountpoint -q $m && { umount $m || umount -l $m; }; done
mkdir -p /srv/tanglo /mnt/A /mnt/B /tmp/nsl
mountpoint -q /srv/tanglo || mount -t tmpfs -o size=2g tmpfs /srv/tanglo
chmod 777 /srv/tanglo
case $kind in
cifs)
  modprobe cifs || exit 1
  if ! pgrep -x smbd >/dev/null; then
  mkdir -p /run/samba/{lock,state,cache,private,log,pid}
  cat > /run/samba/smb.conf <<CFG
[global]
  server role = standalone server
  interfaces = lo
  bind interfaces only = no
  smb ports = 445
  security = user
  passdb backend = tdbsam:/run/samba/private/passdb.tdb
  lock directory = /run/samba/lock
  state directory = /run/samba/state
  cache directory = /run/samba/cache
  private dir = /run/samba/private
  pid directory = /run/samba/pid
  log file = /run/samba/log/log.%m
  load printers = no
  disable spoolss = yes
  store dos attributes = no
  ea support = no
[tanglo]
  path = /srv/tanglo
  read only = no
  force user = root
CFG
  (echo tanglo-test; echo tanglo-test) | smbpasswd -c /run/samba/smb.conf -s -a root >/dev/null || exit 1
  smbd -D -s /run/samba/smb.conf || exit 1
  sleep 2
  fi
  # machine A reaches the server as 127.0.0.1, machine B as 127.0.0.2
  mount -t cifs //127.0.0.1/tanglo /mnt/A -o username=root,password=tanglo-test,nosharesock${opts:+,$opts} || exit 1
  mount -t cifs //127.0.0.2/tanglo /mnt/B -o username=root,password=tanglo-test,nosharesock${opts:+,$opts} || exit 1 ;;
nfs)
  modprobe nfsd && modprobe nfsv4 || exit 1
  if ! mountpoint -q /proc/fs/nfsd; then
  mount -t nfsd nfsd /proc/fs/nfsd
  echo 10 > /proc/fs/nfsd/nfsv4leasetime; echo 10 > /proc/fs/nfsd/nfsv4gracetime
  mkdir -p /var/lib/nfs/v4recovery /run/rpcbind
  rpcbind -w 2>/dev/null || rpcbind
  exportfs -o rw,sync,no_root_squash,no_subtree_check,insecure,fsid=0 127.0.0.0/8:/srv/tanglo || exit 1
  rpc.mountd -N 3 || exit 1
  rpc.nfsd -N 3 8 || exit 1
  sleep 1
  fi
  # two machines: their own server address (so their own NFS client) and their own host name
  # (so their own NFSv4 client identity at the server)
  unshare -u sh -c "hostname machineA; mount -t nfs4 -o vers=4.2,hard${opts:+,$opts} 127.0.0.1:/ /mnt/A" || exit 1
  unshare -u sh -c "hostname machineB; mount -t nfs4 -o vers=4.2,hard${opts:+,$opts} 127.0.0.2:/ /mnt/B" || exit 1
  ls /proc/fs/nfsd/clients/ 2>/dev/null | wc -l | sed 's/^/nfsd clients: /'
  for c in /proc/fs/nfsd/clients/*/info; do grep -h "name" $c; done ;;
esac
mount | grep -E " /mnt/[AB] " 
echo hello > /mnt/A/probe.txt && cat /mnt/B/probe.txt && ln /mnt/A/probe.txt /mnt/A/probe.lnk && ls -li /mnt/B/ && rm -f /mnt/A/probe.txt /mnt/A/probe.lnk
